#include "cli/open_setting.h"

#include "data/setting_reader.h"

namespace kr471::cli {

QString OneLine(QString text) {
    constexpr qsizetype Longest = 160;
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
    case ReadOutcome::Failed:
        break;
    }
    err << "kr471ctl: " << OneLine(path) << ": " << OneLine(read.Reason) << "\n";
    return ExitReadFailed;
}

} // namespace kr471::cli
