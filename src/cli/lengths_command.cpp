/*
 * Prints how long each program of a setting file plays, or with --sentences how long the file of
 * each named slot plays, as tab-separated lines. RunLengths parses the request, lets WithDocument
 * read the document, and builds one finder and one length reader, which it hands to the printer
 * chosen. A length that cannot be told does not end the listing: its line is still printed, and
 * the exit code becomes ExitCardIncomplete.
 */
#include "audio/program_length.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_setting.h"
#include "data/document.h"
#include "data/program_numbers.h"
#include "data/project_folder_path.h"
#include "platform/linux_file_system.h"

#include <QFileInfo>

#include <optional>

namespace kr471::cli {

namespace {

// Fields are tab-separated: a tab or a line break inside a name would shift them.
QString Field(QString text) {
    // text is this function's own copy, so the caller's name stays as it was.
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

// One slot without a known length is enough for ExitCardIncomplete; later slots do not set the
// result back.
int PrintSentences(const Document& doc, const SentenceFileFinder& finder,
                   const SoundLengths& lengths, QTextStream& out) {
    int result = ExitOk;
    const SettingData& data = doc.CurrentSetting;
    for (int slot = 0; slot < data.SlotCountUsed(); ++slot) {
        const QString& name = data.Slots[std::size_t(slot)].FileName;
        if (name.isEmpty())
            continue;
        QString why;
        // The finder gets why to fill for a file it does not find; when there is a path, the
        // length's own reason replaces it.
        const QString path = finder.Find(name, &why);
        if (!path.isEmpty()) {
            const SoundLength length = lengths.Of(path);
            why = length.Reason;
            if (length.Known()) {
                // Slots count from 0 in the data and from 1 in print, padded to three digits: slot
                // 0 is A001, slot 41 is A042.
                out << QStringLiteral("A%1").arg(slot + 1, 3, 10, QChar(u'0')) << '\t'
                    << Field(name) << '\t' << SecondsText(length.Seconds(), 3) << '\n';
                continue;
            }
        }
        // Reached with no path or no known length. The "? " in the third column tells a reason
        // from a number of seconds.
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
        // A program without steps gets no line and leaves the exit code alone.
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

struct LengthsRequest {
    QString SettingFile;
    QString ProjectFolder; // the document's own when empty
    bool Sentences = false;
};

// Nothing when the command goes on with request; otherwise the exit code to end with.
std::optional<int> ParseLengths(const QStringList& args, LengthsRequest& r, QTextStream& out,
                                QTextStream& err) {
    CommandLine line("lengths", "FILE",
                     "Print how long each program of FILE plays, counted from the frames of its "
                     "sentence files; with --sentences, how long each used slot's file plays.");
    line.Option(ProjectFolderOption());
    line.Option(QStringLiteral("sentences"), QStringLiteral("One line per used slot instead."));
    if (const std::optional<int> end = line.Parse(args, out, err, 1, 1))
        return end;
    // Parse was told to accept exactly one argument, so index 0 exists here.
    r.SettingFile = line.Arguments()[0];
    r.ProjectFolder = line.Value(ProjectFolderOption().names().first());
    r.Sentences = line.IsSet(QStringLiteral("sentences"));
    return std::nullopt;
}

} // namespace

// How long each program plays, for installers who fit announcements between two events.
int RunLengths(const QStringList& args, QTextStream& out, QTextStream& err) {
    LengthsRequest request;
    if (const std::optional<int> end = ParseLengths(args, request, out, err))
        return *end;
    const QString& folder = request.ProjectFolder;
    // Only a folder named by the user is checked, and before the setting file is read.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        err << "kr471ctl: " << folder << " is not a folder\n";
        return ExitReadFailed;
    }
    return WithDocument(request.SettingFile, err, [&](Document& doc, LinuxFileSystem& fs) {
        // A folder from the command line replaces the document's own instead of adding to it, so
        // the list holds one entry.
        const QStringList folders{folder.isEmpty() ? AppliedFilesFolder(doc) : folder};
        const SentenceFileFinder finder(fs, folders);
        const SoundLengths lengths(fs);
        return request.Sentences ? PrintSentences(doc, finder, lengths, out)
                                 : PrintPrograms(doc, finder, lengths, folders, out);
    });
}

} // namespace kr471::cli
