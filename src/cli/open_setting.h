#pragma once

#include "cli/commands.h"
#include "data/document.h"
#include "platform/linux_file_system.h"

#include <QString>
#include <QTextStream>
#include <optional>

namespace kr471::cli {

// One readable line for the terminal: control characters of a file's text shown as "?", and a
// text longer than a terminal line or two cut.
QString OneLine(QString text);

// Opens FILE as the application's Open does. Answers the exit code on failure.
std::optional<int> Open(Document& doc, const QString& path, LinuxFileSystem& fs, QTextStream& err);

} // namespace kr471::cli
