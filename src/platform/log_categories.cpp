#include "platform/log_categories.h"

// Debug and info are off unless asked for: a user who never asks sees nothing new.
Q_LOGGING_CATEGORY(LogCard, "kr471.card", QtWarningMsg)
Q_LOGGING_CATEGORY(LogFormat, "kr471.format", QtWarningMsg)
Q_LOGGING_CATEGORY(LogDrives, "kr471.drives", QtWarningMsg)
Q_LOGGING_CATEGORY(LogCopy, "kr471.copy", QtWarningMsg)
Q_LOGGING_CATEGORY(LogImage, "kr471.image", QtWarningMsg)
Q_LOGGING_CATEGORY(LogSound, "kr471.sound", QtWarningMsg)
Q_LOGGING_CATEGORY(LogPrint, "kr471.print", QtWarningMsg)
Q_LOGGING_CATEGORY(LogSession, "kr471.session", QtWarningMsg)
Q_LOGGING_CATEGORY(LogJob, "kr471.job", QtWarningMsg)
