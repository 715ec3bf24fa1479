#include "cli/commands.h"
#include "cli/open_setting.h"

#include "platform/prompter.h"
#include "print/print_pages.h"
#include "print/print_plan.h"

#include <QRegularExpression>

namespace kr471::cli {

namespace {

const char* const PrintUsage =
    "usage: kr471ctl print FILE --kind 0|1|2|4 [--program N] [--pages FIRST-LAST] [--no-footer]\n"
    "                      --pdf OUT\n";

// The page printers' messages go to the terminal.
class TerminalPrompter : public Prompter {
public:
    explicit TerminalPrompter(QTextStream& err) : err_(err) {}
    void Message(const QString& text, PromptIcon) override { err_ << text << "\n"; }
    PromptAnswer Ask(PromptId, const QString& text, PromptButtons, PromptIcon) override {
        err_ << text << "\n";
        return PromptAnswer::Cancel;
    }

private:
    QTextStream& err_;
};

struct PrintRequest {
    QString File;
    QString Pdf;
    int Kind = -1;
    int Program = 1;
    std::optional<int> First; // all pages without it
    int Last = 0;
    bool ProgramGiven = false;
    bool Footer = true;
};

std::optional<PrintRequest> ParsePrint(const QStringList& args) {
    PrintRequest r;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool number = true;
        if (a == QLatin1String("--kind") && hasValue) {
            r.Kind = args[++i].toInt(&number);
        } else if (a == QLatin1String("--program") && hasValue) {
            r.Program = args[++i].toInt(&number);
            r.ProgramGiven = true;
        } else if (a == QLatin1String("--pages") && hasValue) {
            static const QRegularExpression range(QStringLiteral("^(\\d{1,3})-(\\d{1,3})$"));
            const auto m = range.match(args[++i]);
            number = m.hasMatch();
            r.First = m.captured(1).toInt();
            r.Last = m.captured(2).toInt();
        } else if (a == QLatin1String("--no-footer")) {
            r.Footer = false;
        } else if (a == QLatin1String("--pdf") && hasValue) {
            r.Pdf = args[++i];
        } else if (!a.startsWith(QLatin1String("--")) && r.File.isEmpty()) {
            r.File = a;
        } else {
            return std::nullopt;
        }
        if (!number)
            return std::nullopt;
    }
    const bool kindKnown = r.Kind == 0 || r.Kind == 1 || r.Kind == 2 || r.Kind == 4;
    if (r.File.isEmpty() || r.Pdf.isEmpty() || !kindKnown)
        return std::nullopt;
    if (r.ProgramGiven && (r.Kind != 4 || r.Program < 1 || r.Program > ProgramCount))
        return std::nullopt;
    if (r.First && !HasPageChoice(PrintKind(r.Kind)))
        return std::nullopt;
    return r;
}

} // namespace

// Needs a QGuiApplication: main() makes one, on the offscreen platform, for this command.
int RunPrint(const QStringList& args, QTextStream& out, QTextStream& err) {
    const std::optional<PrintRequest> request = ParsePrint(args);
    if (!request) {
        err << PrintUsage;
        return ExitUsage;
    }
    const PrintRequest& r = *request;
    return WithDocument(r.File, err, [&](Document& doc, LinuxFileSystem& fs) {
        const PrintKind kind = PrintKind(r.Kind);
        const int lastPage = LastPage(kind, doc.CurrentSetting.SlotCountUsed() == 512);
        // Pages count from 1, as the dialog's boxes do: 0 is no page.
        const int first = r.First.value_or(1);
        const int last = r.First ? r.Last : lastPage;
        if (first < 1 || first > last || last > lastPage) {
            err << "kr471ctl: pages " << first << "-" << last << ": this printout has pages 1-"
                << lastPage << "\n";
            return ExitUsage;
        }
        TerminalPrompter prompter(err);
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
