#include "audio/program_length.h"
#include "cli/commands.h"
#include "cli/open_setting.h"
#include "data/document.h"
#include "data/program_numbers.h"
#include "data/project_folder_path.h"
#include "platform/linux_file_system.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace kr471::cli {

namespace {

const char* const LengthsUsage =
    "usage: kr471ctl lengths [--project-folder DIR] [--sentences] FILE";

// Fields are tab-separated: a tab or a line break inside a name would shift them.
QString Field(QString text) {
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

int PrintSentences(const Document& doc, const SentenceFileFinder& finder,
                   const SoundLengths& lengths, QTextStream& out) {
    int result = ExitOk;
    const SettingData& data = doc.CurrentSetting;
    for (int slot = 0; slot < data.SlotCountUsed(); ++slot) {
        const QString& name = data.Slots[std::size_t(slot)].FileName;
        if (name.isEmpty())
            continue;
        QString why;
        const QString path = finder.Find(name, &why);
        if (!path.isEmpty()) {
            const SoundLength length = lengths.Of(path);
            why = length.Reason;
            if (length.Known()) {
                out << QStringLiteral("A%1").arg(slot + 1, 3, 10, QChar(u'0')) << '\t'
                    << Field(name) << '\t' << SecondsText(length.Seconds(), 3) << '\n';
                continue;
            }
        }
        out << QStringLiteral("A%1").arg(slot + 1, 3, 10, QChar(u'0')) << '\t' << Field(name)
            << "\t? " << Field(why) << '\n';
        result = ExitCardIncomplete;
    }
    return result;
}

int PrintPrograms(const Document& doc, const SentenceFileFinder& finder,
                  const SoundLengths& lengths, const QStringList& folders, QTextStream& out) {
    int result = ExitOk;
    for (int p = 0; p < ProgramCount; ++p) {
        const ProgramLength length =
            LengthOfProgram(SoundsOfProgram(doc.CurrentSetting, p, folders), finder, lengths);
        if (length.Steps.isEmpty())
            continue;
        out << ProgramNoText(p + 1) << '\t'
            << Field(doc.CurrentSetting.Programs[std::size_t(p)].Name) << '\t'
            << Field(ProgramLengthText(length)) << '\n';
        if (!length.Known())
            result = ExitCardIncomplete;
    }
    return result;
}

} // namespace

// How long each program plays, for installers who fit announcements between two events.
int RunLengths(const QStringList& args, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption projectFolder(
        QStringLiteral("project-folder"),
        QStringLiteral("where the sentence files are (the project's folder unless told)"),
        QStringLiteral("DIR"));
    const QCommandLineOption sentences(QStringLiteral("sentences"),
                                       QStringLiteral("one line per used slot instead"));
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")},
                                  QStringLiteral("show this"));
    parser.addOptions({projectFolder, sentences, help});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the setting file"));
    if (!parser.parse(QStringList{QStringLiteral("kr471ctl lengths")} + args)) {
        err << "kr471ctl: " << parser.errorText() << '\n' << LengthsUsage << '\n';
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        out << LengthsUsage << '\n';
        return ExitOk;
    }
    const QStringList plain = parser.positionalArguments();
    if (plain.size() != 1) {
        err << LengthsUsage << '\n';
        return ExitUsage;
    }
    const QString folder = parser.value(projectFolder);
    if (parser.isSet(projectFolder) && !QFileInfo(folder).isDir()) {
        err << "kr471ctl: " << folder << " is not a folder\n";
        return ExitReadFailed;
    }
    return WithDocument(plain[0], err, [&](Document& doc, LinuxFileSystem& fs) {
        const QStringList folders{folder.isEmpty() ? AppliedFilesFolder(doc) : folder};
        const SentenceFileFinder finder(fs, folders);
        const SoundLengths lengths(fs);
        return parser.isSet(sentences) ? PrintSentences(doc, finder, lengths, out)
                                       : PrintPrograms(doc, finder, lengths, folders, out);
    });
}

} // namespace kr471::cli
