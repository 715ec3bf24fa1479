/*
 * Four commands that read one setting file and then check it, save it again, write its card part
 * or print a summary. Each takes its file names from ParseFiles and does its work in a body run by
 * WithDocument, so a file that cannot be read ends the command before any output file is written.
 * The helpers ahead of Show turn stored codes into words for the summary, and show a code they
 * cannot name as a number.
 */
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_setting.h"

#include "data/document.h"
#include "data/program_numbers.h"
#include "data/program_option.h"
#include "data/setting_reader.h"
#include "data/setting_writer.h"
#include "data/step_text.h"
#include "platform/linux_file_system.h"
#include "platform/program_folder.h"

#include <optional>

namespace kr471::cli {

namespace {

// The file arguments of a command that takes nothing else; nothing when it ends here.
std::optional<int> ParseFiles(const char* command, const char* usage, const char* summary,
                              qsizetype count, const QStringList& args, QStringList& files,
                              QTextStream& out, QTextStream& err) {
    // The same count is passed as the least and the most number of arguments, because the callers
    // go on to index files[0] and files[1] directly.
    CommandLine line(command, usage, summary);
    if (const std::optional<int> end = line.Parse(args, out, err, count, count))
        return end;
    files = line.Arguments();
    return std::nullopt;
}

// An option without a known method is shown by its MethodMask bits alone, as at least four hex
// digits: masked bits of 0x2a give "unknown method 002a".
QString MethodName(uint32_t option) {
    if (const std::optional<int> index = KnownMethodIndex(option))
        return MethodRowAt(*index).Name;
    return QStringLiteral("unknown method %1").arg(option & MethodMask, 4, 16, QChar('0'));
}

// A stored count of 0 stands for repeating without end, so it must not be printed as a plain zero.
QString CountText(int count) {
    return count == 0 ? QStringLiteral("endless") : QString::number(count);
}

// RepeatIntervalOf splits the code into a unit and an amount: 5 in minutes reads "5 min". An
// invalid code leaves the switch and is printed as its raw number, so the reader still sees what
// the file holds.
QString IntervalText(int code) {
    const RepeatInterval interval = RepeatIntervalOf(code);
    switch (interval.In) {
    case RepeatInterval::Unit::Off:
        return QStringLiteral("off");
    case RepeatInterval::Unit::Seconds:
        return QStringLiteral("%1 s").arg(interval.Amount);
    case RepeatInterval::Unit::Minutes:
        return QStringLiteral("%1 min").arg(interval.Amount);
    case RepeatInterval::Unit::Invalid:
        break;
    }
    return QStringLiteral("code %1").arg(code);
}

QString StepsText(const std::array<QString, StepCount>& steps) {
    QStringList shown;
    for (const QString& step : steps) {
        // Empty entries leave no gap in the list, so the output keeps the order of the steps but
        // not their positions.
        if (step.isEmpty())
            continue;
        const QString display = StepDisplayText(step);
        // A code the step editor would drop is shown as it stands.
        shown << (display.isEmpty() ? QLatin1Char('[') + OneLine(step) + QLatin1Char(']')
                                    : display);
    }
    // "none" means that every entry was empty, since a step without a display text still adds its
    // bracketed code.
    return shown.isEmpty() ? QStringLiteral("none") : shown.join(' ');
}

void Show(const Document& doc, const QString& path, QTextStream& out) {
    const SettingData& d = doc.CurrentSetting;
    const int n = d.SlotCountUsed();
    // Labels are padded to 17 characters, one more than "Sentence folder:", so the values line up.
    // An empty label keeps the column for the further lines of the explanation.
    const auto row = [&](const char* label, const QString& value) {
        out << QString::fromLatin1(label).leftJustified(17) << value << "\n";
    };
    row("File:", path);
    row("Project:", OneLine(d.Project.Name));
    row("Creator:", OneLine(d.Project.Creator));
    const QStringList lines = d.Project.Explanation.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i)
        row(i == 0 ? "Explanation:" : "", OneLine(lines[i]));
    row("Sentence folder:", doc.SentenceFolder);
    row("Surveillance:", doc.SurveillanceOn() ? QStringLiteral("on") : QStringLiteral("off"));
    row("Card name:", OneLine(d.Card.Name));
    row("Card size:", QStringLiteral("%1 slots").arg(n));
    // The attribute is shown in upper-case hex without a prefix, 0x1f as "1F", next to the state
    // of its write protection bit.
    row("Card attribute:",
        QStringLiteral("%1 (write protection %2)")
            .arg(QString::number(d.Card.Attribute, 16).toUpper(),
                 (d.Card.Attribute & CardAttrWriteProtect) ? QStringLiteral("on")
                                                           : QStringLiteral("off")));
    int used = 0;
    // Counts within the first n slots only, the same range the list below walks, so the number
    // agrees with the lines that follow.
    for (int i = 0; i < n; ++i)
        used += d.Slots[i].FileName.isEmpty() ? 0 : 1;
    row("Used slots:", QStringLiteral("%1 of %2").arg(used).arg(n));
    // Slots are numbered from 1 with three digits, so index 6 is listed as A007; empty slots are
    // skipped and the numbers may jump.
    for (int i = 0; i < n; ++i)
        if (!d.Slots[i].FileName.isEmpty())
            out << "  A" << QString::number(i + 1).rightJustified(3, '0') << "  "
                << OneLine(d.Slots[i].FileName) << "\n";
    out << "Programs:\n";
    for (int p = 0; p < ProgramCount; ++p) {
        const ProgramRecord& prog = d.Programs[p];
        out << "  " << ProgramNoText(p + 1) << "  " << OneLine(prog.Name).leftJustified(8) << "  "
            << MethodName(prog.Option) << ", count " << CountText(prog.RepeatCount) << ", interval "
            << IntervalText(prog.RepeatInterval) << ", busy output "
            << (BusyOutput(prog) ? "on" : "off") << ", level " << OutputLevel(prog);
        // KnownMethodIndex may give no index, which never equals EndlessRow, so an unknown method
        // gets no play interval.
        if (KnownMethodIndex(prog.Option) == EndlessRow) {
            const int play = EndlessPlaySeconds(prog.Option);
            out << ", play interval "
                << (play == 0 ? QStringLiteral("off") : QStringLiteral("%1 s").arg(play));
        }
        out << "\n        steps: " << StepsText(d.Steps[p]) << "\n";
    }
}

} // namespace

int RunCheck(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList files;
    if (const std::optional<int> end = ParseFiles(
            "check", "FILE", "Read FILE as the application's Open does.", 1, args, files, out, err))
        return *end;
    // The body has nothing left to do: reaching it already means that the file was read.
    return WithDocument(files[0], err, [](Document&, LinuxFileSystem&) { return ExitOk; });
}

int RunResave(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList files;
    if (const std::optional<int> end = ParseFiles(
            "resave", "FILE OUT", "Read FILE and save it again as OUT.", 2, args, files, out, err))
        return *end;
    return WithDocument(files[0], err, [&](Document& doc, LinuxFileSystem& fs) {
        const SaveResult saved = SaveSettingFile(doc, files[1], fs);
        if (saved.Ok)
            return ExitOk;
        err << "kr471ctl: " << files[1] << ": " << OneLine(saved.ErrorText) << "\n";
        return ExitWriteFailed;
    });
}

int RunCardFile(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList files;
    if (const std::optional<int> end =
            ParseFiles("card-file", "FILE OUT",
                       "Read FILE and write its card part (the card's KR471.CSV) as OUT.", 2, args,
                       files, out, err))
        return *end;
    return WithDocument(files[0], err, [&](Document& doc, LinuxFileSystem& fs) {
        // Only the card records are written here, whereas RunResave saves the document as a
        // setting file.
        const FsResult written = fs.WriteFileAtomic(files[1], WriteCardRecords(doc));
        if (written)
            return ExitOk;
        err << "kr471ctl: " << files[1] << ": " << OneLine(written.ErrorText) << "\n";
        return ExitWriteFailed;
    });
}

int RunShow(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList files;
    if (const std::optional<int> end = ParseFiles(
            "show", "FILE", "Print a readable summary of FILE.", 1, args, files, out, err))
        return *end;
    // Show reports no failure of its own, so an error code can come only from the arguments or
    // from opening the file.
    return WithDocument(files[0], err, [&](Document& doc, LinuxFileSystem&) {
        Show(doc, files[0], out);
        return ExitOk;
    });
}

} // namespace kr471::cli
