#include "card/card_writer.h"

#include "card/card_drives.h"
#include "data/document.h"
#include "data/fixed_texts.h"
#include "platform/call_unless_stopped.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/log_categories.h"
#include "platform/prompter.h"
#include "platform/stoppable_file_system.h"

namespace kr471 {

QString WriteCardQuestion(const QString& cardSlot) {
    return QStringLiteral("Write setting file at drive:") + cardSlot + '?';
}

QString ReadBackMismatchText(const QString& name) {
    return QStringLiteral("The card does not hold what was written to it: ") + name;
}

QString CardChangedReason(const QString& cardSlot, const std::optional<MountEntry>& checked,
                          const std::optional<MountEntry>& now) {
    if (!checked && !now)
        return {};
    if (checked && now && SameMount(*now, *checked) && now->source == checked->source)
        return {};
    return QStringLiteral("The card at %1 is not the one the write checked: it was taken out or "
                          "replaced.")
        .arg(cardSlot);
}

std::optional<MountEntry> MountHolding(const QList<MountEntry>& table, const QString& path) {
    std::optional<MountEntry> found;
    for (const MountEntry& e : table) {
        const QString& at = e.mountPoint;
        const bool holds = at == path || at == QLatin1String("/") ||
                           path.startsWith(at.endsWith('/') ? at : at + '/');
        if (holds && (!found || at.size() >= found->mountPoint.size()))
            found = e;
    }
    return found;
}

CardWriter::CardWriter(Document& doc, CardDrives& cards, FileSystem& fs, Prompter& prompter)
    : doc_(doc), cards_(cards), base_(fs), prompter_(prompter) {}

QString CardWriter::Title() const {
    return QStringLiteral("Card write");
}

void CardWriter::Prepare(bool showDone) {
    order_ = Order{};
    order_.slot = doc_.CardSlot;
    CardSource source = SourceOfCardWrite(doc_, projectFolder_);
    order_.records = std::move(source.Records);
    order_.tone = std::move(source.Tone);
    order_.protect = doc_.WorkSetting.Card.Attribute & CardAttrWriteProtect;
    order_.project = std::move(source.Project);
    order_.names = std::move(source.Names);
    order_.showDone = showDone;
    slotFound_ = SlotFound::Unchanged;
    ended_ = false;
}

void CardWriter::Run(JobProgress& progress, Prompter& prompter) {
    progress_ = &progress;
    asking_ = &prompter;
    // Every look at the card and at the folders goes through the guard: a volume that stops
    // answering keeps the write waiting only until the user presses Stop.
    StoppableFileSystem guarded(base_, progress,
                                [this](const QString& path) { return WaitText(path); });
    guard_ = &guarded;
    fs_ = &guarded;
    qCInfo(LogCard) << "card write to" << order_.slot << "from" << order_.project;
    ended_ = WriteAll();
    if (!ended_)
        LookAgainAtTheCard();
    qCInfo(LogCard).noquote() << (ended_              ? "card write ran to its end:"
                                  : guarded.Stopped() ? "card write stopped:"
                                                      : "card write failed:")
                              << written_.size() << "files written";
    identified_ = false;
    checkedMount_.reset();
    held_.reset();
    fs_ = nullptr;
    guard_ = nullptr;
    progress_ = nullptr;
    asking_ = nullptr;
}

QString CardWriter::WaitText(const QString& path) const {
    const auto under = [&path](const QString& folder) {
        return !folder.isEmpty() &&
               (path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/'));
    };
    if (under(order_.slot) || (held_ && under(held_->Path())))
        return CardNotAnswering(order_.slot);
    if (under(order_.project))
        return FolderNotAnswering(order_.project);
    return FolderNotAnswering(path.left(path.lastIndexOf(QLatin1Char('/'))));
}

void CardWriter::LookAgainAtTheCard() {
    // A card pulled or swapped during the write is not handed back as ready; one that no
    // longer answers is not either.
    if (slotFound_ != SlotFound::Ready)
        return;
    if (!CardChangedReason(order_.slot, checkedMount_,
                           MountHolding(ReadMountInfo(mountInfo_), order_.slot))
             .isEmpty()) {
        slotFound_ = SlotFound::NotReady;
        return;
    }
    // After a stop no call reaches a volume: a card that kept the write waiting is not ready, one
    // that answered while a folder hung is the one the mount table still shows.
    if (guard_->Stopped()) {
        if (guard_->StopText() == CardNotAnswering(order_.slot))
            slotFound_ = SlotFound::NotReady;
        return;
    }
    const std::optional<DriveInfo> found = FindCard();
    if (!found || !found->ready)
        slotFound_ = SlotFound::NotReady;
}

std::optional<DriveInfo> CardWriter::FindCard() {
    if (order_.slot.isEmpty())
        return std::nullopt;
    DriveList* list = &cards_.Drives();
    const QString slot = order_.slot;
    return guard_->Call<std::optional<DriveInfo>>(
        slot, [list, slot] { return list->FindDrive(slot); }, std::nullopt);
}

bool CardWriter::Finish() {
    // A card the window saw go meanwhile has left the slot; that stays so.
    if (doc_.CardSlot == order_.slot) {
        if (slotFound_ == SlotFound::NotReady) {
            doc_.CardSlotReady = false;
        } else if (slotFound_ == SlotFound::Ready) {
            doc_.CardSlot = card_.name;
            cards_.CardTotalSize = card_.totalBytes;
            cards_.CardFreeSpace = freeSpace_;
            cards_.CardAvailableSpace = card_.availableBytes;
            doc_.CardSlotReady = true;
        }
    }
    slotFound_ = SlotFound::Unchanged;
    return ended_;
}

bool CardWriter::WriteCard(bool showDone) {
    NoProgress none;
    return WriteCard(showDone, none);
}

bool CardWriter::WriteCard(bool showDone, JobProgress& progress) {
    Prepare(showDone);
    Run(progress, prompter_);
    return Finish();
}

void CardWriter::Say(const QString& text, const QString& detail, PromptIcon icon) {
    if (detail.isEmpty())
        asking_->Message(text, icon);
    else
        asking_->MessageWithDetail(text, detail, icon);
    identified_ = false;
}

PromptAnswer CardWriter::Ask(PromptId id, const QString& text, PromptButtons buttons,
                             PromptIcon icon) {
    const PromptAnswer answer = asking_->Ask(id, text, buttons, icon);
    identified_ = false;
    return answer;
}

bool CardWriter::Fail(const QString& errorText) {
    Say(errorText, QString::fromLatin1(WriteStoppedDetail), PromptIcon::Information);
    return false;
}

bool CardWriter::CheckSlot() {
    slotFound_ = SlotFound::Unchanged;
    // Which volume is there is read before the drive is asked: a card swapped in between is then
    // told from the one checked when the write first changes the card.
    checkedMount_ = MountHolding(ReadMountInfo(mountInfo_), order_.slot);
    const std::optional<DriveInfo> found = FindCard();
    if (!found)
        return false;
    if (!found->ready) {
        slotFound_ = SlotFound::NotReady;
        return false;
    }
    if (found->totalBytes > CardSizeLimit)
        return false;
    // Every change and every read back goes through the card's folder opened here: a volume
    // mounted at the card's place later cannot take them.
    FsValue<std::shared_ptr<HeldFolder>> held = fs_->HoldFolder(order_.slot);
    if (!held) {
        slotFound_ = SlotFound::NotReady;
        return false;
    }
    int major = 0;
    int minor = 0;
    if (checkedMount_ && held.Value->Device(&major, &minor) &&
        (major != checkedMount_->major || minor != checkedMount_->minor)) {
        // Swapped between the mount table's look and the opening.
        slotFound_ = SlotFound::NotReady;
        return false;
    }
    held_ = std::move(held.Value);
    guard_->KeepWhileCalled(held_);
    card_ = *found;
    freeSpace_ = found->freeBytes;
    slotFound_ = SlotFound::Ready;
    identified_ = true;
    return true;
}

bool CardWriter::SameCard() {
    if (identified_ || !checkedMount_)
        return true;
    const QString why = CardChangedReason(order_.slot, checkedMount_,
                                          MountHolding(ReadMountInfo(mountInfo_), order_.slot));
    if (!why.isEmpty()) {
        qCInfo(LogCard) << "card changed at" << order_.slot;
        slotFound_ = SlotFound::NotReady;
        checkedMount_.reset();
        Say(QString::fromLatin1(SlotNotReadyText), why);
        return false;
    }
    identified_ = true;
    return true;
}

bool CardWriter::WriteAll() {
    refusals_.clear();
    written_.clear();
    unprotected_ = false;
    if (!CheckSlot()) {
        if (guard_->Stopped())
            return Fail(guard_->StopText());
        Say(QString::fromLatin1(SlotNotReadyText));
        return false;
    }
    plan_ = MakePlan();
    int files = 1 + (plan_.Tone ? 1 : 0);
    for (const QString& source : plan_.Sources)
        files += source.isEmpty() ? 0 : 1;
    progress_->Begin(files,
                     order_.records.size() + (plan_.Tone ? plan_.ToneSize : 0) + plan_.Total);

    const QString root = held_->Path();
    const QString contents = JoinPath(root, QString::fromLatin1(CardContentsName));
    if (const FsResult listed = rootNames_.List(*fs_, root); !listed)
        return Fail(listed.ErrorText);
    if (!fs_->FolderExists(contents)) {
        if (!SameCard())
            return false;
        if (const FsResult made = fs_->CreateFolder(contents); !made)
            return Fail(made.ErrorText);
    }
    // Listed once: every name the write looks for or adds is kept here from now on.
    if (const FsResult listed = contentsNames_.List(*fs_, contents); !listed)
        return Fail(listed.ErrorText);
    bool ended = WriteSettingFile(root) && WriteTestTone(contents) && CopySentenceFiles(contents);
    // Each file is synced as it is written; CONTENTS with its new entries, then the volume (the
    // root, the FAT) go onto the medium here, also after a failure or a stop, for the card is
    // pulled at once.
    FsResult synced = SyncCard(contents, root);
    if (!synced) {
        if (ended)
            Fail(synced.ErrorText);
        ended = false;
    }
    ended = ended && (!verify_ || VerifyWritten());
    if (ended && verify_)
        qCDebug(LogCard) << "read back" << written_.size() << "files";
    // The files went to the card checked whatever happened at its place; a card found swapped
    // now is said to be so, for the user would take the one there for the written one.
    identified_ = false;
    ended = ended && SameCard();
    if (ended && order_.showDone)
        Say(QString::fromLatin1(CardWriteCompleteText),
            unprotected_ ? QString::fromLatin1(NotProtectedDetail) : QString());
    return ended;
}

FsResult CardWriter::SyncCard(const QString& contents, const QString& root) {
    if (!guard_->Stopped() || guard_->StopText() == CardNotAnswering(order_.slot)) {
        FsResult synced = fs_->SyncFolder(contents);
        return synced ? fs_->SyncVolume(root) : synced;
    }
    // Stopped while a folder of the PC hung: the card still answers, and what is on it goes onto
    // its medium as after any failure, if it does so within a moment.
    FileSystem* base = &base_;
    const auto since = std::chrono::steady_clock::now();
    const std::optional<FsResult> synced = CallUnlessStopped<FsResult>(
        [base, contents, root, keep = held_] {
            FsResult result = base->SyncFolder(contents);
            return result ? base->SyncVolume(root) : result;
        },
        [since] { return std::chrono::steady_clock::now() - since > SyncAfterStop; });
    return synced ? *synced : FsResult::Failed(CardNotAnswering(order_.slot));
}

CardWriter::Plan CardWriter::MakePlan() const {
    return PlanCardWrite({{}, order_.tone, order_.project, order_.names}, *fs_);
}

void CardWriter::PassOver(const QString& name, qint64 size) {
    progress_->StartFile(name);
    progress_->FinishFile(size);
}

bool CardWriter::WriteSettingFile(const QString& root) {
    const QString found = rootNames_.Find(QString::fromLatin1(CardSettingName));
    const bool existed = !found.isEmpty();
    const QString name = existed ? found : QString::fromLatin1(CardSettingName);
    const QString path = JoinPath(root, name);
    if (existed) {
        if (fs_->IsReadOnly(path)) {
            Say(QString::fromLatin1(CardReadOnlyText));
            return false;
        }
        if (Ask(PromptId::OverwriteSetting, QString::fromLatin1(OverwriteSettingQuestion),
                PromptButtons::OkCancel) != PromptAnswer::Ok)
            return false;
    }
    // Written beside the old file and renamed over it: the card never holds half a setting file.
    progress_->StartFile(name);
    if (!SameCard())
        return false;
    if (const FsResult written = fs_->WriteFileAtomic(path, order_.records); !written)
        return Fail(written.ErrorText);
    rootNames_.Added(name);
    progress_->FinishFile(order_.records.size());
    qCDebug(LogCard) << "wrote" << name;
    written_.append({path, {}, order_.records});
    if (existed && order_.protect) {
        const FsResult set = fs_->SetReadOnly(path, true);
        // A card that keeps no attributes is written all the same; the done message says so.
        if (!set && !set.Unsupported)
            return Fail(set.ErrorText);
        unprotected_ = !set;
    }
    return true;
}

bool CardWriter::Plays(const QString& source, const QString& name, bool* ok, bool say) {
    const SoundJudgement judged = JudgeCardSound(*fs_, source, name);
    *ok = judged.Error.isEmpty() || Fail(judged.Error);
    if (judged.Plays || !*ok)
        return judged.Plays;
    const QString& why = judged.Refusal;
    refusals_.append({name, why});
    if (say)
        Say(QString::fromLatin1(FilesystemErrorText) + name, why);
    return false;
}

bool CardWriter::WriteTestTone(const QString& contents) {
    const QString toneName = QString::fromLatin1(TestToneName);
    const QString found = contentsNames_.Find(toneName);
    const bool onCard = !found.isEmpty();
    const QString name = onCard ? found : toneName;
    const QString target = JoinPath(contents, name);
    if (order_.tone.isEmpty()) {
        // The unit then plays no surveillance sentence; a tone that cannot be removed is harmless.
        if (onCard) {
            if (!SameCard())
                return false;
            if (fs_->DeleteFile(target))
                contentsNames_.Removed(name);
        }
        return true;
    }
    const QString& source = order_.tone;
    if (!fs_->FileExists(source))
        return true;
    const FsValue<qint64> size = fs_->FileSize(source);
    if (!size)
        return Fail(size.ErrorText);
    const qint64 counted = plan_.Tone ? plan_.ToneSize : -1;
    const auto passOver = [&] {
        if (counted >= 0)
            PassOver(toneName, counted);
    };
    bool ok = true;
    if (freeSpace_ > size.Value) {
        if (onCard && fs_->IsReadOnly(target)) {
            if (Ask(PromptId::ReplaceReadOnly, ReplaceReadOnlyQuestion(toneName),
                    PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
                passOver();
                return true;
            }
            if (!SameCard())
                return false;
            if (const FsResult cleared = fs_->SetReadOnly(target, false); !cleared)
                return Fail(cleared.ErrorText);
        }
        if (!Plays(source, toneName, &ok)) {
            passOver();
            return ok;
        }
        if (CopyInto(source, contents, contentsNames_, name, false, counted) == Copy::Failed)
            return false;
        freeSpace_ -= size.Value;
        return true;
    }
    // Without room a tone the unit would not play is passed over without a word; the start of
    // the program has put a playable one in the program folder, so only a tone changed since
    // gets here.
    if (!Plays(source, toneName, &ok, false)) {
        passOver();
        return ok;
    }
    if (!onCard) {
        Say(QString::fromLatin1(TooLargeText));
        return false;
    }
    return CopyInto(source, contents, contentsNames_, name, true, counted) == Copy::Done;
}

bool CardWriter::CopySentenceFiles(const QString& contents) {
    if (!plan_.Error.isEmpty())
        return Fail(plan_.Error);
    if (!plan_.Missing.isEmpty() && showMissing_) {
        showMissing_(plan_.Missing);
        identified_ = false; // the user may have swapped the card meanwhile
    }
    if (freeSpace_ <= plan_.Total) {
        Say(QString::fromLatin1(TooLargeText));
        return false;
    }
    for (int slot = 0; slot < plan_.Sources.size(); ++slot)
        if (!plan_.Sources[slot].isEmpty() &&
            !CopySentenceFile(plan_.Sources[slot], plan_.Sizes[slot], contents, order_.names[slot]))
            return false;
    return true;
}

bool CardWriter::CopySentenceFile(const QString& source, qint64 size, const QString& contents,
                                  const QString& name) {
    // The card's own name of the file, as listed: a FAT card answers for "F05.MP2" when it holds
    // "f05.mp2", and a name the card was asked by stays behind in the system's cache as a stale
    // entry once the file is deleted, so that creating it again fails.
    const QString found = contentsNames_.Find(name);
    const QString cardName = found.isEmpty() ? name : found;
    const QString target = JoinPath(contents, cardName);
    if (!found.isEmpty() && fs_->IsReadOnly(target)) {
        if (Ask(PromptId::ReplaceReadOnly, ReplaceReadOnlyQuestion(name), PromptButtons::YesNo,
                PromptIcon::Question) != PromptAnswer::Yes) {
            PassOver(name, size);
            return true;
        }
        if (!SameCard())
            return false;
        if (const FsResult cleared = fs_->SetReadOnly(target, false); !cleared)
            return Fail(cleared.ErrorText);
    }
    bool ok = true;
    if (!Plays(source, name, &ok)) {
        PassOver(name, size);
        return ok;
    }
    return CopyInto(source, contents, contentsNames_, cardName, false, size) == Copy::Done;
}

CardWriter::Copy CardWriter::CopyInto(const QString& source, const QString& folder,
                                      FolderNames& names, const QString& name, bool checkAttribute,
                                      qint64 size) {
    const QString target = JoinPath(folder, name);
    if (names.Contains(name)) {
        if (checkAttribute && fs_->IsReadOnly(target)) {
            if (size >= 0)
                PassOver(name, size);
            return Copy::KeptReadOnly;
        }
        if (!SameCard())
            return Copy::Failed;
        // Deleted first: a FAT file system in user space cannot write over a file in place.
        if (const FsResult deleted = fs_->DeleteFile(target); !deleted) {
            Fail(deleted.ErrorText);
            return Copy::Failed;
        }
        names.Removed(name);
    }
    if (size >= 0)
        progress_->StartFile(name);
    if (!SameCard())
        return Copy::Failed;
    JobProgress& progress = *progress_;
    const CopyProgress told = [&progress, size](qint64 done, qint64) {
        if (size >= 0)
            progress.Advance(done);
        return CopyAnswer::GoOn;
    };
    // The folder is synced once when every file is in: a sync of CONTENTS after each file
    // made the write a third slower than the copy itself.
    if (const FsResult copied = fs_->CopyFile(source, target, told, CopySync::FileOnly); !copied) {
        Fail(copied.ErrorText);
        return Copy::Failed;
    }
    names.Added(name);
    if (size >= 0)
        progress_->FinishFile(size);
    written_.append({target, source, {}});
    qCDebug(LogCard) << "copied" << source << "as" << name;
    return Copy::Done;
}

bool CardWriter::VerifyWritten() {
    // No card file is larger than the card.
    const qint64 limit = CardSizeLimit;
    QList<qint64> sizes;
    qint64 total = 0;
    for (const Written& w : written_) {
        const FsValue<qint64> size =
            w.Source.isEmpty() ? FsValue<qint64>::Done(w.Bytes.size()) : fs_->FileSize(w.Source);
        sizes << (size ? size.Value : 0);
        total += sizes.last();
    }
    progress_->Begin(int(written_.size()), total);
    for (qsizetype i = 0; i < written_.size(); ++i) {
        const Written& w = written_[i];
        const QString name = FileNamePart(w.Target);
        progress_->StartFile(QStringLiteral("Checking on the card: ") + name);
        const FsValue<QByteArray> expected = w.Source.isEmpty() ? FsValue<QByteArray>::Done(w.Bytes)
                                                                : fs_->ReadFile(w.Source, limit);
        if (!expected)
            return Fail(expected.ErrorText);
        const FsValue<QByteArray> onCard = fs_->ReadFromMedium(w.Target, limit);
        if (!onCard)
            return Fail(onCard.ErrorText);
        if (onCard.Value != expected.Value)
            return Fail(ReadBackMismatchText(name));
        progress_->FinishFile(sizes[i]);
    }
    return true;
}

bool CardWriter::CopyToCardFolder(const QString& source, const QString& folder) {
    fs_ = &base_;
    NoProgress none;
    progress_ = &none;
    asking_ = &prompter_;
    const int cut = int(source.lastIndexOf('/'));
    const QString name = source.mid(cut + 1);
    FolderNames names;
    bool copied = false;
    if (const FsResult listed = names.List(*fs_, folder); !listed) {
        Fail(listed.ErrorText);
    } else {
        const QString found = names.Find(name);
        copied =
            CopyInto(source, folder, names, found.isEmpty() ? name : found, cut >= 0) == Copy::Done;
    }
    progress_ = nullptr;
    asking_ = nullptr;
    fs_ = nullptr;
    return copied;
}

} // namespace kr471
