/*
 * Copies a card's sentence files and setting file, or one named file, into a folder on the PC.
 * CardToPcCopy keeps the destination and makes a job with it. The job's Run checks the input, has
 * PlanAll or PlanSelected look at the card, and then lets CopyPlanned read and write the planned
 * files one after another. A plan carries either files to copy or a message that refuses the copy.
 * Card access goes through CallUnlessStopped, so the job can give up on a card that hangs; after_
 * records whether the input is kept or emptied.
 */
#include "sentence/card_to_pc_copy.h"

#include "card/card_writer.h"
#include "data/document.h"
#include "data/fixed_texts.h"
#include "data/text_checks.h"
#include "platform/call_unless_stopped.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/log_categories.h"
#include "platform/prompter.h"
#include "sentence/file_work_job.h"
#include "sentence/sentence_table.h"

#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <cerrno>
#include <cstring>

namespace kr471 {

namespace {

using Plan = CardToPcJob::Plan;
using Planned = CardToPcJob::Planned;
using Where = CardToPcJob::Where;

// Larger than any card; a file read whole must fit in memory.
constexpr qint64 LargestFile = qint64(1) << 30;

// The sentence files All sentence takes: these two spellings only, as the unit writes them.
bool IsCopiedSentenceName(const QString& name) {
    return name.endsWith(QLatin1String(".MP2")) || name.endsWith(QLatin1String(".mp2"));
}

bool EndsWithIgnoringCase(const QString& name, const char* end) {
    return name.endsWith(QLatin1String(end), Qt::CaseInsensitive);
}

// The names of folder's files in lower case: a name there in any letter case counts as present.
FsValue<QSet<QString>> PresentNames(const FileSystem& fs, const QString& folder) {
    // A folder that does not exist yet counts as empty. A listing that fails is an error instead:
    // taken as empty, it would let files already on the PC be planned again and written over.
    if (!fs.FolderExists(folder))
        return FsValue<QSet<QString>>::Done({});
    const FsValue<QStringList> listed = fs.ListFiles(folder, QStringLiteral("*"));
    if (!listed)
        return FsValue<QSet<QString>>::Failed(listed.ErrorText);
    QSet<QString> names;
    for (const QString& name : listed.Value)
        names.insert(name.toLower());
    return FsValue<QSet<QString>>::Done(std::move(names));
}

// A folder that is already there counts as made, so a second Start into the same folder can go on
// where the first one ended.
FsResult MakeFolder(FileSystem& fs, const QString& folder) {
    return fs.FolderExists(folder) ? FsResult::Done() : fs.CreateFolder(folder);
}

// A plan without files whose message is set; CopyAll and CopySelected tell a refusal from a usable
// plan by that message alone.
Plan Refusal(const QString& text, PromptIcon icon, InputAfter after) {
    Plan plan;
    plan.message = text;
    plan.icon = icon;
    plan.after = after;
    return plan;
}

Plan SystemError(const QString& text, InputAfter after = InputAfter::Kept) {
    return Refusal(text, PromptIcon::Information, after);
}

Plan Incorrect() {
    return Refusal(IncorrectValueText(), PromptIcon::None, InputAfter::Emptied);
}

// A card pulled since the slot was last looked at, or one that stopped answering: "" when the
// card's top folder can be read, else why not.
QString CardUnreadable(const FileSystem& fs, const QString& card) {
    const FsValue<QStringList> top = fs.ListFiles(card, QStringLiteral("*"));
    return top ? QString() : top.ErrorText;
}

// Makes target's CONTENTS folder when the card has one, and lists what to copy: what the PC
// holds already, in any letter case, is left out.
FsValue<QList<Planned>> PlanFiles(FileSystem& fs, const QString& card, const QString& target) {
    using Result = FsValue<QList<Planned>>;
    QList<Planned> files;
    // Appends one file with its size to files and answers "", or answers the error text and
    // appends nothing. One size that can't be read therefore fails the whole plan of All.
    const auto plan = [&](const QString& source, const QString& to, const QString& name) {
        const FsValue<qint64> size = fs.FileSize(source);
        if (size)
            files.append({source, JoinPath(to, name), name, size.Value});
        return size ? QString() : size.ErrorText;
    };

    // The setting file goes last: a folder that holds it holds a finished copy, and a copy
    // stopped part-way is taken up again by the next Start.
    const auto planSetting = [&]() -> Result {
        const QString settingName = QString::fromLatin1(CardSettingName);
        const FsValue<QString> cardSetting = FindFileName(fs, card, settingName);
        if (!cardSetting)
            return Result::Failed(cardSetting.ErrorText);
        const FsValue<QSet<QString>> inTarget = PresentNames(fs, target);
        if (!inTarget)
            return Result::Failed(inTarget.ErrorText);
        // A card without a setting file is no error; the plan then simply lacks it. The source
        // keeps the spelling found on the card, while the PC file gets the spelling of
        // CardSettingName.
        if (!cardSetting.Value.isEmpty() && !inTarget.Value.contains(settingName.toLower()))
            if (const QString error = plan(JoinPath(card, cardSetting.Value), target, settingName);
                !error.isEmpty())
                return Result::Failed(error);
        return Result::Done(files);
    };

    const QString contents = QString::fromLatin1(CardContentsName);
    const QString cardContents = JoinPath(card, contents) + u'/';
    // Without a CONTENTS folder on the card only the setting file can be planned, and no CONTENTS
    // folder is made on the PC.
    if (!fs.FolderExists(cardContents))
        return planSetting();
    const QString targetContents = JoinPath(target, contents) + u'/';
    if (const FsResult made = MakeFolder(fs, targetContents); !made)
        return Result::Failed(made.ErrorText);
    const FsValue<QStringList> onCard = fs.ListFiles(cardContents, QStringLiteral("*"));
    if (!onCard)
        return Result::Failed(onCard.ErrorText);
    const FsValue<QSet<QString>> present = PresentNames(fs, targetContents);
    if (!present)
        return Result::Failed(present.ErrorText);
    // Holds the lower-case names that are no longer free: those on the PC, then each one planned
    // here. With "A.MP2" and "a.mp2" both on the card and neither on the PC, the one listed first
    // is copied and the other is skipped.
    QSet<QString> taken = present.Value;
    for (const QString& name : onCard.Value) {
        // Two card files that differ only in letter case would land on one name on Windows.
        if (!IsCopiedSentenceName(name) || taken.contains(name.toLower()))
            continue;
        taken.insert(name.toLower());
        if (const QString error = plan(JoinPath(cardContents, name), targetContents, name);
            !error.isEmpty())
            return Result::Failed(error);
    }
    // Must come after the loop: planSetting answers files as it stands at that moment, with the
    // sentence files already in it.
    return planSetting();
}

// The plan for All, where folderName names a folder under the destination; an empty name copies
// straight into the destination. It already changes the PC, since the target folders are made here
// and stay even when no file follows.
Plan PlanAll(FileSystem& fs, const QString& folderName, const Where& where) {
    if (const QString why = CardUnreadable(fs, where.card); !why.isEmpty())
        return SystemError(why);
    const QString target =
        folderName.isEmpty() ? where.destination : JoinPath(where.destination, folderName) + u'/';
    if (const FsResult made = MakeFolder(fs, target); !made)
        return SystemError(made.ErrorText);
    const FsValue<QList<Planned>> files = PlanFiles(fs, where.card, target);
    if (!files)
        return SystemError(files.ErrorText);
    Plan plan;
    plan.files = files.Value;
    return plan;
}

Plan PlanSelected(FileSystem& fs, const QString& name, const Where& where) {
    if (const QString why = CardUnreadable(fs, where.card); !why.isEmpty())
        return SystemError(why, InputAfter::Emptied);
    const QString cardContents = JoinPath(where.card, QString::fromLatin1(CardContentsName)) + u'/';
    // Asked before the name is looked at, so a card without this folder is refused for a .CSV name
    // too, although that file would come from the card's top folder.
    if (!fs.FolderExists(cardContents))
        return Refusal(QString::fromLatin1(NoContentsFolderText), PromptIcon::None,
                       InputAfter::Kept);
    // Here the ending may be in any letter case, unlike in All: "a.Mp2" is accepted when named and
    // passed over by All. The ending also picks the folder: .MP2 is looked for in CONTENTS, .CSV
    // in the card's top folder.
    const bool sentence = EndsWithIgnoringCase(name, ".MP2");
    if (name.isEmpty() || (!sentence && !EndsWithIgnoringCase(name, ".CSV")))
        return Incorrect();

    const QString from = sentence ? cardContents : where.card;
    const FsValue<QString> found = FindFileName(fs, from, name);
    if (!found)
        return SystemError(found.ErrorText, InputAfter::Emptied);
    QString source = found.Value.isEmpty() ? QString() : JoinPath(from, found.Value);
    // A folder of that name passes here, and its copy then fails with the system's reason.
    if (source.isEmpty() && !sentence && fs.FolderExists(JoinPath(from, name)))
        source = JoinPath(from, name);
    if (source.isEmpty())
        return Incorrect();

    // A file already on the PC is never written over: the name is refused and the input kept, so
    // that it can be changed.
    const FsValue<QString> onPc = FindFileName(fs, where.destination, name);
    if (!onPc)
        return SystemError(onPc.ErrorText, InputAfter::Emptied);
    if (!onPc.Value.isEmpty())
        return Refusal(QString::fromLatin1(FileAlreadyThereText) + name, PromptIcon::None,
                       InputAfter::Kept);
    // The size only feeds the progress display, so a failure here counts as 0 and the read itself
    // reports the reason. The source has the spelling found on the card, the PC file the one
    // typed.
    const FsValue<qint64> size = fs.FileSize(source);
    Plan plan;
    plan.files = {{source, JoinPath(where.destination, name), name, size ? size.Value : 0}};
    return plan;
}

} // namespace

CardToPcJob::CardToPcJob(FileSystem& fs, Command command, QString input, Where where)
    : fs_(fs), command_(command), input_(std::move(input)), where_(std::move(where)) {}

QString CardToPcJob::Title() const {
    return QStringLiteral("Card -> PC");
}

void CardToPcJob::Run(JobProgress& progress, Prompter& prompter) {
    // Set anew on each run; the paths below change it only where the input is to be emptied.
    after_ = InputAfter::Kept;
    // The box is checked as the focus leaves it; the button may be reached without that.
    if (!IsFileNameText(input_)) {
        prompter.Message(IncorrectValueText());
        after_ = InputAfter::Emptied;
        return;
    }
    if (command_ == Command::All)
        CopyAll(progress, prompter);
    else
        CopySelected(progress, prompter);
}

// Runs make away from the job's own thread and answers false when the call was given up, leaving
// plan untouched. make is a plain function pointer without state of its own, so copying it into
// the call is enough.
bool CardToPcJob::MakePlan(Plan (*make)(FileSystem&, const QString&, const Where&),
                           JobProgress& progress, Plan& plan) const {
    // A copy of everything the plan needs: the job may be gone when a given-up call ends.
    std::optional<Plan> made = CallUnlessStopped<Plan>(
        [&fs = fs_, make, input = input_, where = where_] { return make(fs, input, where); },
        progress, CardNotAnswering(where_.card));
    if (!made) {
        qCInfo(LogCopy) << "card to PC stopped while the card was looked at";
        return false;
    }
    plan = std::move(*made);
    return true;
}

// Copies the files in the order of the plan and ends at the first stop or failure; files written
// before that stay on the PC. It reports stops and failures itself, so callers add a message only
// for Done. An empty list, as when the PC holds everything already, ends as Done.
CardToPcJob::Ended CardToPcJob::CopyPlanned(const QList<Planned>& files, JobProgress& progress,
                                            Prompter& prompter) {
    qint64 total = 0;
    for (const Planned& f : files)
        total += f.size;
    progress.Begin(int(files.size()), total);
    // Counts the files fully written. With three files and a stop during the second read it is 1,
    // and the message says 1 of 3.
    int reached = 0;
    // A copy that ends before its last file says so, and how far it came: the folder must not
    // be taken for a whole copy of the card.
    const auto stopped = [&] {
        qCInfo(LogCopy) << "card to PC stopped:" << reached << "of" << files.size() << "files";
        prompter.Message(CopyStoppedText(reached, int(files.size())), PromptIcon::Information);
        return Ended::Stopped;
    };
    for (const Planned& f : files) {
        if (progress.StopWanted())
            return stopped();
        progress.StartFile(f.name);
        std::optional<FsValue<QByteArray>> read = CallUnlessStopped<FsValue<QByteArray>>(
            [&fs = fs_, source = f.source] { return fs.ReadFile(source, LargestFile); }, progress,
            CardNotAnswering(where_.card));
        // A stop wanted while the card was read: nothing of the file reaches the PC.
        if (!read || progress.StopWanted())
            return stopped();
        // The write is not given up on part-way; a stop wanted meanwhile is seen before the next
        // file, or not at all after the last one.
        FsResult written = FsResult::Done();
        if (!*read)
            written = FsResult::Failed(read->ErrorText);
        else if (read->Value.size() > LargestFile)
            written = FsResult::Failed(QString::fromLocal8Bit(std::strerror(EFBIG)));
        else
            written = fs_.WriteFileAtomic(f.target, read->Value);
        if (!written) {
            qCInfo(LogCopy) << "card to PC failed at" << f.source << ":" << written.ErrorText;
            // The count is added only when several files were planned; for a single file the error
            // says it all.
            if (files.size() > 1)
                prompter.MessageWithDetail(written.ErrorText,
                                           CopyStoppedText(reached, int(files.size())),
                                           PromptIcon::Information);
            else
                prompter.Message(written.ErrorText, PromptIcon::Information);
            return Ended::Failed;
        }
        ++reached;
        // Advances by the planned size, not by the bytes read, so that the steps add up to the
        // total given to Begin.
        progress.Advance(f.size);
        progress.FinishFile(f.size);
    }
    qCInfo(LogCopy) << "card to PC:" << reached << "files copied";
    return Ended::Done;
}

void CardToPcJob::CopyAll(JobProgress& progress, Prompter& prompter) {
    // As folder names these two would lead to the destination itself or to its parent instead of a
    // new folder.
    if (input_ == u'.' || input_ == QLatin1String("..")) {
        prompter.Message(IncorrectValueText());
        after_ = InputAfter::Emptied;
        return;
    }
    if (where_.card.isEmpty() || !where_.cardReady) {
        prompter.Message(QString::fromLatin1(SlotNotReadyText));
        return;
    }
    Plan plan;
    if (!MakePlan(&PlanAll, progress, plan)) {
        // No plan exists yet, so there is no number of files to name; -1 selects the text without
        // counts.
        prompter.Message(CopyStoppedText(0, -1), PromptIcon::Information);
        return;
    }
    if (!plan.message.isEmpty()) {
        prompter.Message(plan.message, plan.icon);
        return;
    }
    if (CopyPlanned(plan.files, progress, prompter) == Ended::Done)
        prompter.Message(QString::fromLatin1(FileCopyCompleteText));
}

// Differs from CopyAll in two ways: a stop while planning ends without a message, and a refused or
// failed copy may empty the input.
void CardToPcJob::CopySelected(JobProgress& progress, Prompter& prompter) {
    if (where_.card.isEmpty() || !where_.cardReady) {
        prompter.Message(QString::fromLatin1(SlotNotReadyText));
        return;
    }
    Plan plan;
    if (!MakePlan(&PlanSelected, progress, plan))
        return;
    if (!plan.message.isEmpty()) {
        prompter.Message(plan.message, plan.icon);
        after_ = plan.after;
        return;
    }
    switch (CopyPlanned(plan.files, progress, prompter)) {
    case Ended::Done:
        prompter.Message(QString::fromLatin1(FileCopyCompleteText));
        break;
    case Ended::Failed:
        after_ = InputAfter::Emptied;
        break;
    // CopyPlanned has told the user already; the name stays so that the copy can be started again.
    case Ended::Stopped:
        break;
    }
}

CardToPcCopy::CardToPcCopy(const Document& doc, FileSystem& fs, Prompter& prompter)
    : doc_(doc), fs_(fs), prompter_(prompter), runJob_(RunHere(prompter)),
      destination_(doc.ProgramFolderSlash()) {}

QString CardToPcCopy::PathLabel() const {
    return SentencePathLabel(destination_);
}

void CardToPcCopy::TakePickedFolder(const QString& picked) {
    const QString folder = picked.endsWith(u'/') ? picked : picked + u'/';
    // Tests picked and not folder, which is "/" by now when nothing was picked. The destination
    // then stays as it was.
    if (picked.isEmpty())
        return;
    // A folder that does not answer within the drive list's time limit is not taken.
    bool exists = false;
    FileWorkJob look(
        fs_, QStringLiteral("Path Set"),
        [&exists, folder](FileSystem& fs, Prompter&) { exists = fs.FolderExists(folder); },
        FolderAnswerLimitMs(), folder);
    runJob_(look);
    if (exists && !look.GaveUp())
        destination_ = folder;
}

// A negative planned stands for a copy stopped before its files were known.
QString CopyStoppedText(int reached, int planned) {
    if (planned < 0)
        return QStringLiteral("The copy stopped before its end: no file reached the PC.");
    return QStringLiteral("The copy stopped before its end: %1 of %2 files reached the PC.")
        .arg(reached)
        .arg(planned);
}

bool CardToPcCopy::CheckName(const QString& text) {
    if (IsFileNameText(text))
        return true;
    prompter_.Message(IncorrectValueText());
    return false;
}

// Takes the slot, its ready state and the destination as they are at this call. The job's first
// test relies on that ready state; CardUnreadable then tries the card itself.
std::unique_ptr<CardToPcJob> CardToPcCopy::MakeJob(CardToPcJob::Command command,
                                                   const QString& input) const {
    return std::make_unique<CardToPcJob>(
        fs_, command, input, CardToPcJob::Where{doc_.CardSlot, doc_.CardSlotReady, destination_});
}

} // namespace kr471
