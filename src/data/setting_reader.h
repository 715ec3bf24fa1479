#pragma once

#include <QByteArray>
#include <QString>

namespace kr471 {

class Document;
class FileSystem;

enum class ReadOutcome {
    Read,        // read to the end, or to the early end mark
    FormatError, // the caller shows "Setting file error!"
    Failed,      // a value that cannot be converted, a file that ends inside a record, a file
                 // that cannot be opened: Open ends silently
};

struct ReadResult {
    ReadOutcome Outcome = ReadOutcome::Failed;
    QString Reason; // one line for the command-line tool; never shown by the application
};

// Reads a setting file into WorkSetting (the caller has called NewSetting), the surveillance
// flag and the sentence folder. A file larger than MaxSettingFileBytes or with a line longer than
// MaxSettingLineLength (data/setting_lines.h) is a format error.
ReadResult ReadSettingFile(Document& doc, const QString& path, const FileSystem& fs);
// The same for the bytes of a whole file.
ReadResult ReadSettingBytes(Document& doc, const QByteArray& bytes, const FileSystem& fs);

} // namespace kr471
