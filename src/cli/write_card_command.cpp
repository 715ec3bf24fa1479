#include "card/card_drives.h"
#include "card/card_mp2.h"
#include "card/card_writer.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/open_setting.h"
#include "data/document.h"
#include "platform/linux_drive_list.h"
#include "platform/linux_file_system.h"
#include "platform/prompter.h"

#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <memory>
#include <vector>

namespace kr471::cli {

namespace {

const char* const WriteCardUsage = "usage: kr471ctl write-card [--overwrite] [--replace-read-only] "
                                   "[--project-folder DIR] FILE CARD_FOLDER...";

// The card write's messages and questions as text; the flags answer the questions.
class PrintingPrompter : public Prompter {
public:
    // Keeps a reference to the stream, so out must outlive the prompter.
    PrintingPrompter(QTextStream& out, bool overwrite, bool replaceReadOnly)
        : out_(out), overwrite_(overwrite), replaceReadOnly_(replaceReadOnly) {}

    void Message(const QString& text, PromptIcon) override { out_ << text << '\n' << Qt::flush; }
    void MessageWithDetail(const QString& text, const QString& detail, PromptIcon) override {
        out_ << text << '\n' << "  " << detail << '\n' << Qt::flush;
    }
    PromptAnswer Ask(PromptId id, const QString& text, PromptButtons buttons, PromptIcon) override {
        PromptAnswer answer =
            buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
        if (id == PromptId::ReplaceReadOnly && replaceReadOnly_)
            answer = PromptAnswer::Yes;
        else if (id == PromptId::OverwriteSetting && overwrite_)
            answer = PromptAnswer::Ok;
        // The read-only file stays: the card keeps an older file than the project's.
        if (id == PromptId::ReplaceReadOnly && answer != PromptAnswer::Yes)
            keptOld_ = true;
        out_ << text << '\n' << "  answered: " << AnswerText(answer) << '\n' << Qt::flush;
        return answer;
    }

    bool KeptOldFile() const { return keptOld_; }

private:
    static const char* AnswerText(PromptAnswer answer) {
        // There is no default, so a compiler that warns about unhandled enumerators points here
        // when PromptAnswer grows. Cancel leaves the switch for the return below.
        switch (answer) {
        case PromptAnswer::Ok:
            return "OK";
        case PromptAnswer::Yes:
            return "Yes";
        case PromptAnswer::No:
            return "No";
        case PromptAnswer::Retry:
            return "Retry";
        case PromptAnswer::Cancel:
            break;
        }
        return "Cancel";
    }

    QTextStream& out_;
    bool overwrite_;
    bool replaceReadOnly_;
    bool keptOld_ = false;
};

struct WriteOptions {
    QString settingFile;
    QString programFolder;
    QString projectFolder; // "" for the project's own
    bool overwrite = false;
    bool replaceReadOnly = false;
};

// Said instead of the done message when the write ran to its end without putting every sentence
// file of the table on the card.
const char* const IncompleteText =
    "Card write is incomplete: the card does not hold every sentence file of the project";

// Checks that folder is where a card is mounted; the card's mount point, or "" after saying why
// into err.
QString CardAt(const QString& folder, QTextStream& err) {
    // The drive list names a card by its mount point as the mount table writes it.
    const QString card = QFileInfo(folder).canonicalFilePath();
    LinuxDriveList drives;
    const std::optional<DriveInfo> drive = card.isEmpty() ? std::nullopt : drives.FindDrive(card);
    if (!drive) {
        err << "kr471ctl: " << folder << " is not where a card is mounted\n";
        return {};
    }
    if (const QString why = CandidateFailure(*drive); !why.isEmpty()) {
        err << "kr471ctl: " << folder << " cannot hold a KR-471 card: " << why << '\n';
        return {};
    }
    return card;
}

// One card (its mount point) written and read back as the window's Card write does it. Messages
// go to out, what keeps the command from running into err. Answers the card's exit code.
int WriteOneCard(const WriteOptions& o, const QString& card, QTextStream& out, QTextStream& err) {
    Document doc(o.programFolder);
    LinuxFileSystem fs;
    if (const std::optional<int> failed = Open(doc, o.settingFile, fs, err))
        return *failed;
    doc.ApplyEdits(SecAll);
    doc.TakeSnapshot();
    LinuxDriveList drives;
    CardDrives cards(doc, drives);
    doc.CardSlot = card;
    PrintingPrompter prompter(out, o.overwrite, o.replaceReadOnly);
    CardWriter writer(doc, cards, fs, prompter);
    if (!o.projectFolder.isEmpty())
        writer.SetProjectFolder(o.projectFolder);
    bool missing = false;
    writer.SetMissingFilesView([&out, &missing](const QStringList& names) {
        for (const QString& name : names)
            out << MissingFileText(name) << '\n';
        out << Qt::flush;
        missing = !names.isEmpty();
    });
    // The done message is said here: "complete" only of a card that holds the whole project.
    if (!writer.WriteCard(false))
        return ExitWriteFailed;
    const bool whole = !missing && writer.Refusals().isEmpty() && !prompter.KeptOldFile();
    const QString said =
        whole ? QString::fromLatin1(CardWriteCompleteText) : QString::fromLatin1(IncompleteText);
    if (writer.Unprotected())
        prompter.MessageWithDetail(said, QString::fromLatin1(NotProtectedDetail), PromptIcon::None);
    else
        prompter.Message(said, PromptIcon::None);
    return whole ? ExitOk : ExitCardIncomplete;
}

QString OutcomeText(int code) {
    switch (code) {
    case ExitOk:
        return QStringLiteral("written whole");
    case ExitCardIncomplete:
        return QStringLiteral("written, but without every sentence file of the project");
    default:
        break;
    }
    return QStringLiteral("not written to its end");
}

// Several cards at once, one worker each: a card that fails or is pulled ends its own worker
// only. Each card's line and messages are printed as it ends, so that they never mix.
int WriteCards(const WriteOptions& o, const QStringList& folders, QTextStream& out) {
    struct Card {
        QString folder;
        QString log;
        int code = ExitWriteFailed;
        bool done = false;
    };
    std::vector<Card> cards(std::size_t(folders.size()));
    QMutex mutex;
    QWaitCondition ended;
    std::vector<std::unique_ptr<QThread>> workers;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        cards[i].folder = folders[qsizetype(i)];
        workers.emplace_back(QThread::create([&, i] {
            QString log;
            QTextStream text(&log);
            const QString card = CardAt(cards[i].folder, text);
            const int code = card.isEmpty() ? ExitWriteFailed : WriteOneCard(o, card, text, text);
            text.flush();
            const QMutexLocker lock(&mutex);
            cards[i].log = log;
            cards[i].code = code;
            cards[i].done = true;
            ended.wakeAll();
        }));
        workers.back()->start();
    }
    int whole = 0;
    int incomplete = 0;
    int failed = 0;
    std::vector<bool> shown(cards.size(), false);
    for (std::size_t left = cards.size(); left > 0; --left) {
        const QMutexLocker lock(&mutex);
        std::size_t i = 0;
        for (;;) {
            for (i = 0; i < cards.size() && (shown[i] || !cards[i].done); ++i) {
            }
            if (i < cards.size())
                break;
            ended.wait(&mutex);
        }
        shown[i] = true;
        const Card& card = cards[i];
        out << card.folder << ": " << OutcomeText(card.code) << '\n';
        for (const QString& line : card.log.split('\n', Qt::SkipEmptyParts))
            out << "  " << line << '\n';
        out << Qt::flush;
        (card.code == ExitOk ? whole : card.code == ExitCardIncomplete ? incomplete : failed)++;
    }
    for (const auto& worker : workers)
        worker->wait();
    out << cards.size() << " cards: " << whole << " written whole, " << incomplete
        << " without every sentence file, " << failed << " not written to its end\n";
    return failed > 0 ? ExitWriteFailed : incomplete > 0 ? ExitCardIncomplete : ExitOk;
}

} // namespace

QString MissingFileText(const QString& name) {
    return QStringLiteral("Not in the project folder: ") + name;
}

namespace {

// Nothing when the command goes on with o and the arguments in plain (the setting file first,
// then the card folders); otherwise the exit code to end with.
std::optional<int> ParseWriteCard(const QStringList& args, WriteOptions& o, QStringList& plain,
                                  QTextStream& out, QTextStream& err) {
    CommandLine line("write-card", "FILE CARD_FOLDER...",
                     "Write FILE's project onto the cards mounted at CARD_FOLDER... (all at once) "
                     "as the application's Card Write does; its messages go to standard output. "
                     "A question is answered Cancel or No unless its option says yes.");
    line.Option("overwrite", "Answer yes to \"Write over the setting data\".");
    line.Option("replace-read-only", "Replace a read-only file on the card.");
    line.Option(ProjectFolderOption());
    if (const std::optional<int> end = line.Parse(args, out, err, 2))
        return end;
    o.overwrite = line.IsSet("overwrite");
    o.replaceReadOnly = line.IsSet("replace-read-only");
    o.projectFolder = line.Value(ProjectFolderOption().names().first());
    plain = line.Arguments();
    return std::nullopt;
}

} // namespace

// The application's Card Write for scripts that prepare many cards.
int RunWriteCard(const QStringList& args, QTextStream& out, QTextStream& err) {
    WriteOptions o;
    QStringList plain;
    if (const std::optional<int> end = ParseWriteCard(args, o, plain, out, err))
        return *end;
    if (!o.projectFolder.isEmpty() && !QFileInfo(o.projectFolder).isDir()) {
        err << "kr471ctl: " << o.projectFolder << " is not a folder\n";
        return ExitReadFailed;
    }
    o.settingFile = plain.takeFirst();
    // Two workers on one card would write it at once.
    QStringList seen;
    for (const QString& folder : plain) {
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (!real.isEmpty() && seen.contains(real)) {
            err << "kr471ctl: " << folder << " is named twice\n" << WriteCardUsage << '\n';
            return ExitUsage;
        }
        seen << real;
    }
    QString one;
    if (plain.size() == 1 && (one = CardAt(plain[0], err)).isEmpty())
        return ExitWriteFailed;
    return WithDocument(
        o.settingFile, err,
        [&](Document& doc, LinuxFileSystem&) {
            o.programFolder = doc.ProgramFolder();
            return one.isEmpty() ? WriteCards(o, plain, out) : WriteOneCard(o, one, out, err);
        },
        &IsCardMp2);
}

} // namespace kr471::cli
