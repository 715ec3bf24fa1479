#pragma once

#include <QLoggingCategory>

// What each long piece of work did, for support: off by default, switched on with
// QT_LOGGING_RULES (for example "kr471.*.debug=true") or by kr471ctl --verbose.
Q_DECLARE_LOGGING_CATEGORY(LogCard)    // kr471.card: the card write and the card check
Q_DECLARE_LOGGING_CATEGORY(LogFormat)  // kr471.format: the card format
Q_DECLARE_LOGGING_CATEGORY(LogDrives)  // kr471.drives: the drive list and the card slot
Q_DECLARE_LOGGING_CATEGORY(LogCopy)    // kr471.copy: card to PC, recordings into the project
Q_DECLARE_LOGGING_CATEGORY(LogImage)   // kr471.image: the card image
Q_DECLARE_LOGGING_CATEGORY(LogSound)   // kr471.sound: conversion, lengths, listening
Q_DECLARE_LOGGING_CATEGORY(LogPrint)   // kr471.print: printouts and printer settings
Q_DECLARE_LOGGING_CATEGORY(LogSession) // kr471.session: start, end, recovery copies
Q_DECLARE_LOGGING_CATEGORY(LogJob)     // kr471.job: jobs started, stopped, volumes not answering
