#include "sentence/card_to_pc_copy.h"

#include "card/card_writer.h"
#include "data/document.h"
#include "data/fixed_texts.h"
#include "data/text_checks.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/prompter.h"
#include "sentence/sentence_table.h"

#include <QList>
#include <QSet>

namespace kr471 {

namespace {

// The sentence files All sentence takes: these two spellings only, as the unit writes them.
bool IsCopiedSentenceName(const QString& name) {
    return name.endsWith(QLatin1String(".MP2")) || name.endsWith(QLatin1String(".mp2"));
}

bool EndsWithIgnoringCase(const QString& name, const char* end) {
    return name.endsWith(QLatin1String(end), Qt::CaseInsensitive);
}

// The names of folder's files in lower case: a name there in any letter case counts as present.
FsValue<QSet<QString>> PresentNames(const FileSystem& fs, const QString& folder) {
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

} // namespace

CardToPcCopy::CardToPcCopy(const Document& doc, FileSystem& fs, Prompter& prompter)
    : doc_(doc), fs_(fs), prompter_(prompter), destination_(doc.ProgramFolderSlash()) {}

QString CardToPcCopy::PathLabel() const {
    return SentencePathLabel(destination_);
}

void CardToPcCopy::TakePickedFolder(const QString& picked) {
    const QString folder = picked.endsWith(u'/') ? picked : picked + u'/';
    if (!picked.isEmpty() && fs_.FolderExists(folder))
        destination_ = folder;
}

bool CardToPcCopy::CheckName(const QString& text) {
    if (IsFileNameText(text))
        return true;
    prompter_.Message(IncorrectValueText());
    return false;
}

void CardToPcCopy::ShowError(const QString& text) {
    prompter_.Message(text, PromptIcon::Information);
}

bool CardToPcCopy::SlotReady() {
    if (!doc_.CardSlot.isEmpty() && doc_.CardSlotReady)
        return true;
    prompter_.Message(QString::fromLatin1(SlotNotReadyText));
    return false;
}

bool CardToPcCopy::CardReadable() {
    // A card pulled since the slot was last looked at, or one that stopped answering.
    const FsValue<QStringList> top = fs_.ListFiles(doc_.CardSlot, QStringLiteral("*"));
    if (!top)
        ShowError(top.ErrorText);
    return bool(top);
}

CardToPcCopy::Ended CardToPcCopy::CopyPlanned(const QList<Planned>& files, CopyWatcher& watcher) {
    qint64 total = 0;
    for (const Planned& f : files)
        total += f.size;
    watcher.Begin(int(files.size()), total);
    const auto progress = [&watcher](qint64 done, qint64) {
        watcher.Advance(done);
        return watcher.StopWanted() ? CopyAnswer::Stop : CopyAnswer::GoOn;
    };
    Ended ended = Ended::Done;
    for (const Planned& f : files) {
        if (watcher.StopWanted()) {
            ended = Ended::Stopped;
            break;
        }
        watcher.StartFile(f.name);
        const FsResult copied = fs_.CopyFile(f.source, f.target, progress);
        if (!copied) {
            ended = watcher.StopWanted() ? Ended::Stopped : Ended::Failed;
            watcher.End();
            if (ended == Ended::Failed)
                ShowError(copied.ErrorText);
            return ended;
        }
        watcher.FinishFile(f.size);
    }
    watcher.End();
    return ended;
}

FsValue<QList<CardToPcCopy::Planned>> CardToPcCopy::PrepareAll(const QString& target) {
    using Result = FsValue<QList<Planned>>;
    const QString card = doc_.CardSlot;
    // What is to be copied is known before the first byte moves, so that the progress window
    // can count files and bytes.
    QList<Planned> files;
    const auto plan = [&](const QString& source, const QString& to, const QString& name) {
        const FsValue<qint64> size = fs_.FileSize(source);
        if (size)
            files.append({source, JoinPath(to, name), name, size.Value});
        return size ? QString() : size.ErrorText;
    };

    const QString settingName = QString::fromLatin1(CardSettingName);
    const FsValue<QString> cardSetting = FindFileName(fs_, card, settingName);
    if (!cardSetting)
        return Result::Failed(cardSetting.ErrorText);
    const FsValue<QSet<QString>> inTarget = PresentNames(fs_, target);
    if (!inTarget)
        return Result::Failed(inTarget.ErrorText);
    if (!cardSetting.Value.isEmpty() && !inTarget.Value.contains(settingName.toLower()))
        if (const QString error = plan(JoinPath(card, cardSetting.Value), target, settingName);
            !error.isEmpty())
            return Result::Failed(error);

    const QString contents = QString::fromLatin1(CardContentsName);
    const QString cardContents = JoinPath(card, contents) + u'/';
    if (!fs_.FolderExists(cardContents))
        return Result::Done(files);
    const QString targetContents = JoinPath(target, contents) + u'/';
    if (const FsResult made = MakeFolder(targetContents); !made)
        return Result::Failed(made.ErrorText);
    const FsValue<QStringList> onCard = fs_.ListFiles(cardContents, QStringLiteral("*"));
    if (!onCard)
        return Result::Failed(onCard.ErrorText);
    const FsValue<QSet<QString>> present = PresentNames(fs_, targetContents);
    if (!present)
        return Result::Failed(present.ErrorText);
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
    return Result::Done(files);
}

FsResult CardToPcCopy::MakeFolder(const QString& folder) {
    return fs_.FolderExists(folder) ? FsResult::Done() : fs_.CreateFolder(folder);
}

InputAfter CardToPcCopy::CopyAll(const QString& folderName, CopyWatcher& watcher) {
    // The box is checked as the focus leaves it; the button may be reached without that.
    if (!CheckName(folderName))
        return InputAfter::Emptied;
    if (folderName == u'.' || folderName == QLatin1String("..")) {
        prompter_.Message(IncorrectValueText());
        return InputAfter::Emptied;
    }
    if (!SlotReady() || !CardReadable())
        return InputAfter::Kept;
    const QString target =
        folderName.isEmpty() ? destination_ : JoinPath(destination_, folderName) + u'/';
    if (const FsResult made = MakeFolder(target); !made) {
        ShowError(made.ErrorText);
        return InputAfter::Kept;
    }
    const FsValue<QList<Planned>> files = PrepareAll(target);
    if (!files)
        ShowError(files.ErrorText);
    else if (CopyPlanned(files.Value, watcher) == Ended::Done)
        prompter_.Message(QString::fromLatin1(FileCopyCompleteText));
    return InputAfter::Kept;
}

InputAfter CardToPcCopy::CopySelected(const QString& name, CopyWatcher& watcher) {
    if (!CheckName(name))
        return InputAfter::Emptied;
    if (!SlotReady())
        return InputAfter::Kept;
    if (!CardReadable())
        return InputAfter::Emptied;
    const QString card = doc_.CardSlot;
    const QString cardContents = JoinPath(card, QString::fromLatin1(CardContentsName)) + u'/';
    if (!fs_.FolderExists(cardContents)) {
        prompter_.Message(QString::fromLatin1(NoContentsFolderText));
        return InputAfter::Kept;
    }
    const auto refuse = [this] {
        prompter_.Message(IncorrectValueText());
        return InputAfter::Emptied;
    };
    const bool sentence = EndsWithIgnoringCase(name, ".MP2");
    if (name.isEmpty() || (!sentence && !EndsWithIgnoringCase(name, ".CSV")))
        return refuse();

    const QString from = sentence ? cardContents : card;
    const FsValue<QString> found = FindFileName(fs_, from, name);
    if (!found) {
        ShowError(found.ErrorText);
        return InputAfter::Emptied;
    }
    QString source = found.Value.isEmpty() ? QString() : JoinPath(from, found.Value);
    // A folder of that name passes here, and its copy then fails with the system's reason.
    if (source.isEmpty() && !sentence && fs_.FolderExists(JoinPath(from, name)))
        source = JoinPath(from, name);
    if (source.isEmpty())
        return refuse();

    const FsValue<QString> onPc = FindFileName(fs_, destination_, name);
    if (!onPc) {
        ShowError(onPc.ErrorText);
        return InputAfter::Emptied;
    }
    if (!onPc.Value.isEmpty()) {
        prompter_.Message(QString::fromLatin1(FileAlreadyThereText) + name);
        return InputAfter::Kept;
    }
    const FsValue<qint64> size = fs_.FileSize(source);
    const QList<Planned> files{{source, JoinPath(destination_, name), name, size ? size.Value : 0}};
    switch (CopyPlanned(files, watcher)) {
    case Ended::Done:
        prompter_.Message(QString::fromLatin1(FileCopyCompleteText));
        return InputAfter::Kept;
    case Ended::Failed:
        return InputAfter::Emptied;
    case Ended::Stopped:
        break;
    }
    return InputAfter::Kept;
}

} // namespace kr471
