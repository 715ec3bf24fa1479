/*
 * Prints chosen pages of a setting file into a PDF file. ParsePrint settles everything the
 * arguments alone can decide before a file is opened; RunPrint then opens the document through
 * WithDocument and checks the page range inside the body, because the last page depends on the
 * document. What the page printers say goes to err, and the PDF's path goes to out only after it
 * was written.
 */
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_setting.h"

#include "platform/prompter.h"
#include "print/print_pages.h"
#include "print/print_plan.h"

#include <QRegularExpression>

namespace kr471::cli {

namespace {

// The page printers' messages go to the terminal.
class TerminalPrompter : public Prompter {
public:
    explicit TerminalPrompter(QTextStream& err) : err_(err) {}
    void Message(const QString& text, PromptIcon) override { err_ << text << "\n"; }
    // Shows the question on err and answers Cancel at once, whatever buttons are offered, so a
    // print run never waits for input.
    PromptAnswer Ask(PromptId, const QString& text, PromptButtons, PromptIcon) override {
        err_ << text << "\n";
        return PromptAnswer::Cancel;
    }

private:
    // Held by reference, so the stream has to outlive the prompter.
    QTextStream& err_;
};

struct PrintRequest {
    QString File;
    QString Pdf;
    // -1 is none of the accepted kinds, so a request without --kind is refused by the same test as
    // a wrong number.
    int Kind = -1;
    int Program = 1;
    std::optional<int> First; // all pages without it
    // Has a meaning only while First is set; RunPrint ignores it otherwise.
    int Last = 0;
    bool ProgramGiven = false;
    bool Footer = true;
};

// Nothing when the command goes on with r; otherwise the exit code to end with.
std::optional<int> ParsePrint(const QStringList& args, PrintRequest& r, QTextStream& out,
                              QTextStream& err) {
    CommandLine line("print", "FILE --kind K --pdf OUT",
                     "Print FILE into the PDF file OUT: K 0 all setting data, 1 file information, "
                     "2 all programs, 4 program N.");
    line.Option("kind", "What to print: 0, 1, 2 or 4.", "K");
    line.Option("program", "The program of kind 4 (1 unless told).", "N");
    line.Option("pages", "The pages to print, counted from 1 (all unless told).", "FIRST-LAST");
    line.Option("no-footer", "Leave out the footer of each sheet.");
    line.Option("pdf", "The PDF file to write.", "OUT");
    if (const std::optional<int> end = line.Parse(args, out, err, 1, 1))
        return end;
    bool number = true;
    r.File = line.Arguments()[0];
    r.Pdf = line.Value("pdf");
    // Without --kind, number stays true and the message becomes "is needed"; a value such as "abc"
    // sets it to false and is quoted back instead.
    r.Kind = line.IsSet("kind") ? line.Value("kind").toInt(&number) : -1;
    if (!number)
        return line.WrongUse("--kind takes 0, 1, 2 or 4, not " + line.Value("kind"), err);
    const bool kindKnown = r.Kind == 0 || r.Kind == 1 || r.Kind == 2 || r.Kind == 4;
    if (!kindKnown)
        return line.WrongUse(QStringLiteral("--kind 0, 1, 2 or 4 is needed"), err);
    if (r.Pdf.isEmpty())
        return line.WrongUse(QStringLiteral("--pdf OUT is needed"), err);
    r.ProgramGiven = line.IsSet("program");
    if (r.ProgramGiven) {
        r.Program = line.Value("program").toInt(&number);
        // Kind is already checked here, so "--kind 2 --program 3" is refused for the mismatch
        // although 3 may be a valid program.
        if (!number || r.Kind != 4 || r.Program < 1 || r.Program > ProgramCount)
            return line.WrongUse(
                QStringLiteral("--program takes 1 to %1, with --kind 4 only").arg(ProgramCount),
                err);
    }
    if (line.IsSet("pages")) {
        // One to three digits on each side mean that toInt cannot fail below. The pattern does not
        // compare the numbers: "0-2" and "3-1" pass here and are turned down by RunPrint's range
        // check.
        static const QRegularExpression range(QStringLiteral("^(\\d{1,3})-(\\d{1,3})$"));
        const auto m = range.match(line.Value("pages"));
        if (!m.hasMatch() || !HasPageChoice(PrintKind(r.Kind)))
            return line.WrongUse(
                QStringLiteral("--pages takes FIRST-LAST, with --kind 0 or 2 only"), err);
        r.First = m.captured(1).toInt();
        r.Last = m.captured(2).toInt();
    }
    r.Footer = !line.IsSet("no-footer");
    return std::nullopt;
}

} // namespace

// Needs a QGuiApplication: main() makes one, on the offscreen platform, for this command.
int RunPrint(const QStringList& args, QTextStream& out, QTextStream& err) {
    PrintRequest r;
    if (const std::optional<int> end = ParsePrint(args, r, out, err))
        return *end;
    return WithDocument(r.File, err, [&](Document& doc, LinuxFileSystem& fs) {
        const PrintKind kind = PrintKind(r.Kind);
        // The page count depends on whether the setting uses 512 slots, so it is known only once
        // the file has been read.
        const int lastPage = LastPage(kind, doc.CurrentSetting.SlotCountUsed() == 512);
        // Pages count from 1, as the dialog's boxes do: 0 is no page.
        const int first = r.First.value_or(1);
        // Last is still 0 when no range was given, so the choice hangs on First and not on Last.
        const int last = r.First ? r.Last : lastPage;
        // With a last page of 5, "0-2" fails the first test, "3-1" the second and "2-9" the third.
        if (first < 1 || first > last || last > lastPage) {
            err << "kr471ctl: pages " << first << "-" << last << ": this printout has pages 1-"
                << lastPage << "\n";
            return ExitUsage;
        }
        TerminalPrompter prompter(err);
        // Programs are counted from 1 on the command line and from 0 here: the default program 1
        // is passed as 0.
        Printout printout = MakePrintout(doc.CurrentSetting, kind, first, last, r.Program - 1);
        printout.Footer = r.Footer;
        const PdfResult result = PrintPagesToPdf(r.Pdf, fs, doc, prompter, printout);
        if (result.Outcome != PdfOutcome::Written) {
            // A page printer has told its own message; a file that failed says why.
            err << "kr471ctl: " << OneLine(r.Pdf) << ": "
                << (result.Outcome == PdfOutcome::FileFailed ? OneLine(result.ErrorText)
                                                             : QStringLiteral("not printed"))
                << "\n";
            return ExitWriteFailed;
        }
        out << r.Pdf << "\n";
        return ExitOk;
    });
}

} // namespace kr471::cli
