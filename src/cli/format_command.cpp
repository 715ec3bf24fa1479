#include "card/card_drives.h"
#include "card/card_format.h"
#include "card/card_mp2.h"
#include "card/card_writer.h"
#include "card/format_job.h"
#include "card/format_ways.h"
#include "card/rewrite_after_format.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "data/document.h"
#include "platform/linux_drive_list.h"
#include "platform/linux_file_system.h"
#include "platform/prompter.h"

#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace kr471::cli {

namespace {

struct FormatRequest {
    QString CardFolder;
    bool Yes = false;
    int SlotCount = 128;
};

// Nothing when the command goes on with request; otherwise the exit code to end with.
std::optional<int> ParseFormat(const QStringList& args, FormatRequest& r, QTextStream& out,
                               QTextStream& err) {
    CommandLine line("format", "CARD_FOLDER",
                     "Format the card mounted at CARD_FOLDER as the application's Format does "
                     "and give it a blank setting file and the test tone; asks on the terminal "
                     "first unless --yes.");
    line.Option("slots", "The blank setting file's slots: 512 or 128 (128 unless told).", "N");
    line.Option("yes", "Format without asking.");
    if (const std::optional<int> end = line.Parse(args, out, err, 1, 1))
        return end;
    if (line.IsSet("slots")) {
        const QString value = line.Value("slots");
        if (value != QLatin1String("128") && value != QLatin1String("512"))
            return line.WrongUse(QStringLiteral("--slots takes 512 or 128"), err);
        r.SlotCount = value.toInt();
    }
    r.Yes = line.IsSet("yes");
    r.CardFolder = line.Arguments()[0];
    return std::nullopt;
}

// The question was not answered OK: nothing was touched.
constexpr int ExitDeclined = 5;
// A check refused the card before anything was erased.
constexpr int ExitRefused = 6;

// The format's question asked on the terminal (or answered OK by --yes), its messages printed.
// Where no terminal is there to answer, the end of the input answers Cancel.
class TerminalPrompter : public Prompter {
public:
    TerminalPrompter(QTextStream& out, bool yes) : out_(out), in_(stdin), yes_(yes) {}

    bool Declined() const { return declined_; }

    void Message(const QString& text, PromptIcon) override { out_ << text << '\n' << Qt::flush; }
    void MessageWithDetail(const QString& text, const QString& detail, PromptIcon) override {
        out_ << text << '\n' << "  " << detail << '\n' << Qt::flush;
    }
    PromptAnswer Ask(PromptId id, const QString& text, PromptButtons buttons, PromptIcon) override {
        const bool yesNo = buttons == PromptButtons::YesNo;
        bool agreed = false;
        if (yes_) {
            // --yes says yes to the format alone; any other question is declined unasked.
            agreed = id == PromptId::FormatStart;
            const char* said = yesNo ? "No" : "Cancel";
            if (agreed)
                said = "OK";
            out_ << text << '\n' << "  answered: " << said << '\n' << Qt::flush;
        } else {
            out_ << text << (yesNo ? " [yes/no] " : " [ok/cancel] ") << Qt::flush;
            const QString answer = in_.readLine();
            // Where no terminal echoes it, the answer goes on the question's line.
            if (!isatty(STDIN_FILENO))
                out_ << answer << '\n' << Qt::flush;
            const QString line = answer.trimmed().toLower();
            agreed = line == QLatin1String("y") || line == QLatin1String("yes") ||
                     (!yesNo && line == QLatin1String("ok"));
        }
        if (id == PromptId::FormatStart)
            declined_ = !agreed;
        if (yesNo)
            return agreed ? PromptAnswer::Yes : PromptAnswer::No;
        return agreed ? PromptAnswer::Ok : PromptAnswer::Cancel;
    }

private:
    QTextStream& out_;
    QTextStream in_;
    bool yes_;
    bool declined_ = false;
};

// Each stage of the format on a line of its own as it begins.
class StagePrinter : public JobProgress {
public:
    explicit StagePrinter(QTextStream& out) : out_(out) {}
    void Begin(int, qint64) override {}
    void StartFile(const QString& stage) override { out_ << stage << '\n' << Qt::flush; }
    void Advance(qint64) override {}
    void FinishFile(qint64) override {}
    bool StopWanted() const override { return false; }

private:
    QTextStream& out_;
};

} // namespace

// The Start button of the format for installers who prepare many cards: the same checks, the
// same question (on the terminal), both ways of formatting and the blank setting file.
int RunFormat(const QStringList& args, QTextStream& out, QTextStream& err) {
    FormatRequest request;
    if (const std::optional<int> end = ParseFormat(args, request, out, err))
        return *end;
    const QStringList plain{request.CardFolder};
    const bool yes = request.Yes;
    const int slotCount = request.SlotCount;

    // The drive list names a card by its mount point as the mount table writes it.
    const QString card = QFileInfo(plain[0]).canonicalFilePath();
    LinuxDriveList drives;
    const std::optional<DriveInfo> drive = card.isEmpty() ? std::nullopt : drives.FindDrive(card);
    if (!drive) {
        err << "kr471ctl: " << plain[0] << " is not where a card is mounted\n";
        return ExitRefused;
    }
    if (const QString why = CandidateFailure(*drive); !why.isEmpty()) {
        err << "kr471ctl: " << plain[0] << " cannot hold a KR-471 card: " << why << '\n';
        return ExitRefused;
    }
    // The test tone comes from the program folder, as in the window.
    const QString folder = PrepareProgramFolder(&IsCardMp2);
    if (folder.isEmpty()) {
        err << "kr471ctl: the program folder cannot be created\n";
        return ExitReadFailed;
    }
    Document doc(folder);
    doc.NewSetting();
    doc.CardSlot = card;
    LinuxFileSystem fs;
    TerminalPrompter prompter(out, yes);
    CardDrives cards(doc, drives);
    CardWriter writer(doc, cards, fs, prompter);

    bool ran = false;
    bool touched = false;
    bool succeeded = false;
    SystemFormatWays ways;
    CardFormat format(doc, drives, prompter, {}, [&](const FormatTarget& target) {
        FormatJob job(drives, target, ways,
                      [&](const QString& mountPoint, JobProgress& progress, Prompter& asking) {
                          return RewriteAfterFormat(
                              doc, writer, mountPoint, progress, asking,
                              [](const std::function<void()>& call) { call(); }, slotCount);
                      });
        job.SetStagePause(0);
        StagePrinter stages(out);
        job.Run(stages, prompter);
        if (!job.Detail().isEmpty())
            out << "  " << job.Detail() << '\n' << Qt::flush;
        ran = true;
        touched = job.Touched();
        succeeded = job.Succeeded();
        return true;
    });
    format.cmdTCaFormat_Click();
    if (succeeded)
        return ExitOk;
    // Erased, or perhaps erased: the card is not what it was.
    if (touched)
        return ExitWriteFailed;
    if (!ran && prompter.Declined())
        return ExitDeclined;
    return ExitRefused;
}

} // namespace kr471::cli
