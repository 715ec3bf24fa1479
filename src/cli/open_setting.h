#pragma once

#include "cli/commands.h"
#include "data/document.h"
#include "platform/linux_file_system.h"
#include "platform/program_folder.h"

#include <QString>
#include <QTextStream>
#include <optional>

namespace kr471::cli {

// One readable line for the terminal: control characters of a file's text shown as "?", and a
// text longer than a terminal line or two cut.
QString OneLine(QString text);

// Opens FILE as the application's Open does. Answers the exit code on failure.
std::optional<int> Open(Document& doc, const QString& path, LinuxFileSystem& fs, QTextStream& err);

// Runs body on a document read from args[0]; the program folder is the application's own.
template <typename Body> int WithDocument(const QString& path, QTextStream& err, Body body) {
    const QString folder = PrepareProgramFolder();
    if (folder.isEmpty()) {
        err << "kr471ctl: the program folder cannot be created\n";
        return ExitReadFailed;
    }
    Document doc(folder);
    LinuxFileSystem fs;
    if (const std::optional<int> failed = Open(doc, path, fs, err))
        return *failed;
    // What Open does after a successful read.
    doc.ApplyEdits(SecAll);
    doc.TakeSnapshot();
    return body(doc, fs);
}

} // namespace kr471::cli
