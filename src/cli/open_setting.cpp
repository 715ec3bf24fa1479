/*
 * Gets a setting file ready for a command: prepares the program folder, reads the file into a
 * fresh document and hands that to the command's own body. When reading fails, Open writes the
 * reason to err and gives back an exit code, which WithDocument returns without running the body.
 */
#include "cli/open_setting.h"

#include "data/setting_reader.h"
#include "platform/program_folder.h"

#include <QFileInfo>

namespace kr471::cli {

QString OneLine(QString text) {
    constexpr qsizetype Longest = 160;
    // Cutting comes before the replacing loop, so the loop visits at most 163 characters: a text
    // of 200 becomes its first 160 and three dots.
    if (text.size() > Longest)
        text = text.left(Longest) + QStringLiteral("...");
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = '?';
    return text;
}

std::optional<int> Open(Document& doc, const QString& path, LinuxFileSystem& fs, QTextStream& err) {
    doc.NewSetting();
    const ReadResult read = ReadSettingFile(doc, path, fs);
    switch (read.Outcome) {
    case ReadOutcome::Read:
        return std::nullopt;
    case ReadOutcome::FormatError:
        err << "Setting file error!\n"
            << "kr471ctl: " << OneLine(path) << ": " << OneLine(read.Reason) << "\n";
        return ExitFormatError;
    // Leaves the switch for the shared ending, so a plain read failure gets its own exit code and
    // no "Setting file error!" line.
    case ReadOutcome::Failed:
        break;
    }
    err << "kr471ctl: " << OneLine(path) << ": " << OneLine(read.Reason) << "\n";
    return ExitReadFailed;
}

int WithDocument(const QString& path, QTextStream& err, const DocumentBody& body,
                 TonePlayable playable) {
    const QString folder = PrepareProgramFolder(playable);
    if (folder.isEmpty()) {
        err << "kr471ctl: the program folder cannot be created\n";
        return ExitReadFailed;
    }
    Document doc(folder);
    LinuxFileSystem fs;
    if (const std::optional<int> failed = Open(doc, path, fs, err))
        return *failed;
    // What Open does after a successful read: the file's name and folder are the document's
    // (the printed information page shows them).
    const QString absolute = QFileInfo(path).absoluteFilePath();
    doc.SetFileNameParts(absolute);
    doc.SettingFilePath = absolute;
    doc.ApplyEdits(SecAll);
    doc.TakeSnapshot();
    return body(doc, fs);
}

} // namespace kr471::cli
