#include "card/card_drives.h"
#include "card/card_mp2.h"
#include "card/card_writer.h"
#include "cli/commands.h"
#include "data/document.h"
#include "platform/linux_drive_list.h"
#include "platform/linux_file_system.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFileInfo>

namespace kr471::cli {

namespace {

const char* const WriteCardUsage =
    "usage: kr471ctl write-card [--overwrite] [--replace-read-only] FILE CARD_FOLDER";

// The card write's messages and questions on standard output; the flags answer the questions.
class PrintingPrompter : public Prompter {
public:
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
        out_ << text << '\n' << "  answered: " << AnswerText(answer) << '\n' << Qt::flush;
        return answer;
    }

private:
    static const char* AnswerText(PromptAnswer answer) {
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
};

} // namespace

// The application's Card Write for scripts that prepare many cards.
int RunWriteCard(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList plain;
    bool overwrite = false;
    bool replaceReadOnly = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--overwrite"))
            overwrite = true;
        else if (arg == QLatin1String("--replace-read-only"))
            replaceReadOnly = true;
        else if (arg.startsWith(QLatin1String("--"))) {
            err << "kr471ctl: unknown flag " << arg << '\n' << WriteCardUsage << '\n';
            return ExitUsage;
        } else
            plain << arg;
    }
    if (plain.size() != 2) {
        err << WriteCardUsage << '\n';
        return ExitUsage;
    }
    // The drive list names a card by its mount point as the mount table writes it.
    const QString card = QFileInfo(plain[1]).canonicalFilePath();
    LinuxDriveList drives;
    const std::optional<DriveInfo> drive = card.isEmpty() ? std::nullopt : drives.FindDrive(card);
    if (!drive) {
        err << "kr471ctl: " << plain[1] << " is not where a card is mounted\n";
        return ExitWriteFailed;
    }
    if (const QString why = CandidateFailure(*drive); !why.isEmpty()) {
        err << "kr471ctl: " << plain[1] << " cannot hold a KR-471 card: " << why << '\n';
        return ExitWriteFailed;
    }
    return WithDocument(
        plain[0], err,
        [&](Document& doc, LinuxFileSystem& fs) {
            PrintingPrompter prompter(out, overwrite, replaceReadOnly);
            CardDrives cards(doc, drives);
            doc.CardSlot = card;
            CardWriter writer(doc, cards, fs, prompter);
            writer.SetMissingFilesView([&out](const QStringList& names) {
                for (const QString& name : names)
                    out << "Not in the project folder: " << name << '\n';
                out << Qt::flush;
            });
            return writer.WriteCard(true) ? ExitOk : ExitWriteFailed;
        },
        &IsCardMp2);
}

} // namespace kr471::cli
