#include "card/card_writer.h"

#include "card/card_drives.h"
#include "card/off_thread.h"
#include "data/document.h"
#include "data/fixed_texts.h"
#include "data/project_folder_path.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/prompter.h"

#include <atomic>

namespace kr471 {

namespace {

QString After(const QString& folder, const QString& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace

QString WriteCardQuestion(const QString& cardSlot) {
    return QStringLiteral("Write setting file at drive:") + cardSlot + '?';
}

QString ReadBackMismatchText(const QString& name) {
    return QStringLiteral("The card does not hold what was written to it: ") + name;
}

CardWriter::CardWriter(Document& doc, CardDrives& drives, FileSystem& fs, Prompter& prompter)
    : doc_(doc), drives_(drives), fs_(fs), prompter_(prompter) {}

bool CardWriter::Fail(const QString& errorText) {
    prompter_.Message(errorText, PromptIcon::Information);
    return false;
}

bool CardWriter::CardName(const QString& folder, const QString& name, QString& found) {
    found = name;
    if (!fs_.FolderExists(folder))
        return true;
    const FsValue<QString> onCard = FindFileName(fs_, folder, name);
    if (!onCard)
        return Fail(onCard.ErrorText);
    if (!onCard.Value.isEmpty())
        found = onCard.Value;
    return true;
}

bool CardWriter::WriteCard(bool showDone) {
    refusals_.clear();
    written_.clear();
    if (!drives_.RefreshCardSlot(doc_.CardSlot) || !doc_.CardSlotReady) {
        prompter_.Message(QString::fromLatin1(SlotNotReadyText));
        return false;
    }
    // The window's progress ends on every way out, and before the done message.
    struct Ending {
        CardWriteProgress* progress;
        void Now() {
            if (progress)
                progress->End();
            progress = nullptr;
        }
        ~Ending() { Now(); }
    } ending{progress_};
    plan_ = PlanCardWrite(doc_, fs_,
                          projectFolder_.isEmpty() ? AppliedFilesFolder(doc_) : projectFolder_);
    int files = 1 + (plan_.Tone ? 1 : 0);
    for (const QString& source : plan_.Sources)
        files += source.isEmpty() ? 0 : 1;
    StartPass(CardPass::Write, files,
              plan_.Records.size() + (plan_.Tone ? plan_.ToneSize : 0) + plan_.Total);

    const QString root = doc_.CardSlot;
    const QString contents = After(root, QString::fromLatin1(CardContentsName));
    if (!fs_.FolderExists(contents))
        if (const FsResult made = fs_.CreateFolder(contents); !made)
            return Fail(made.ErrorText);
    bool ended = WriteSettingFile(root) && WriteTestTone(contents) && CopySentenceFiles(contents);
    // Each file is synced as it is written; CONTENTS with its new entries, then the volume (the
    // root, the FAT) go onto the medium here, also after a stop, for the card is pulled at once.
    FsResult synced;
    RunOffThread([&] {
        synced = fs_.SyncFolder(contents);
        if (synced)
            synced = fs_.SyncVolume(root);
    });
    if (!synced) {
        if (ended)
            Fail(synced.ErrorText);
        ended = false;
    }
    ended = ended && (!verify_ || VerifyWritten());
    ending.Now();
    if (ended && showDone)
        prompter_.Message(QString::fromLatin1(CardWriteCompleteText));
    return ended;
}

void CardWriter::StartPass(CardPass pass, int files, qint64 bytes) {
    if (progress_)
        progress_->Begin(pass, files, bytes);
}

void CardWriter::StartFile(const QString& name) {
    if (progress_)
        progress_->StartFile(name);
}

void CardWriter::FinishFile(qint64 size) {
    if (progress_)
        progress_->FinishFile(size);
}

void CardWriter::PassOver(const QString& name, qint64 size) {
    StartFile(name);
    FinishFile(size);
}

bool CardWriter::WriteSettingFile(const QString& root) {
    QString name;
    if (!CardName(root, QString::fromLatin1(CardSettingName), name))
        return false;
    const QString path = After(root, name);
    const bool existed = fs_.FileExists(path);
    if (existed) {
        if (fs_.IsReadOnly(path)) {
            prompter_.Message(QString::fromLatin1(CardReadOnlyText));
            return false;
        }
        if (prompter_.Ask(PromptId::OverwriteSetting, QString::fromLatin1(OverwriteSettingQuestion),
                          PromptButtons::OkCancel) != PromptAnswer::Ok)
            return false;
    }
    // Written beside the old file and renamed over it: the card never holds half a setting file.
    const QByteArray& records = plan_.Records;
    StartFile(name);
    FsResult written;
    RunOffThread([&] { written = fs_.WriteFileAtomic(path, records); });
    if (!written)
        return Fail(written.ErrorText);
    FinishFile(records.size());
    written_.append({path, {}, records});
    if (existed && (doc_.WorkSetting.Card.Attribute & CardAttrWriteProtect))
        if (const FsResult set = fs_.SetReadOnly(path, true); !set)
            return Fail(set.ErrorText);
    return true;
}

bool CardWriter::Plays(const QString& source, const QString& name, bool* ok) {
    const SoundJudgement judged = JudgeCardSound(fs_, source, name);
    *ok = judged.Error.isEmpty() || Fail(judged.Error);
    if (judged.Plays || !*ok)
        return judged.Plays;
    const QString& why = judged.Refusal;
    refusals_.append({name, why});
    prompter_.MessageWithDetail(QString::fromLatin1(FilesystemErrorText) + name, why);
    return false;
}

bool CardWriter::WriteTestTone(const QString& contents) {
    const QString toneName = QString::fromLatin1(TestToneName);
    QString name;
    if (!CardName(contents, toneName, name))
        return false;
    const QString target = After(contents, name);
    if (!doc_.SurveillanceOn()) {
        // The unit then plays no surveillance sentence; a tone that cannot be removed is harmless.
        if (fs_.FileExists(target))
            fs_.DeleteFiles(contents, name);
        return true;
    }
    const QString source = doc_.ProgramFolderSlash() + toneName;
    if (!fs_.FileExists(source))
        return true;
    const FsValue<qint64> size = fs_.FileSize(source);
    if (!size)
        return Fail(size.ErrorText);
    const qint64 counted = plan_.Tone ? plan_.ToneSize : -1;
    const auto passOver = [&] {
        if (counted >= 0)
            PassOver(toneName, counted);
    };
    bool ok = true;
    if (drives_.CardFreeSpace > size.Value) {
        if (fs_.FileExists(target) && fs_.IsReadOnly(target)) {
            if (prompter_.Ask(PromptId::ReplaceReadOnly, ReplaceReadOnlyQuestion(toneName),
                              PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
                passOver();
                return true;
            }
            if (const FsResult cleared = fs_.SetReadOnly(target, false); !cleared)
                return Fail(cleared.ErrorText);
        }
        if (!Plays(source, toneName, &ok)) {
            passOver();
            return ok;
        }
        if (CopyInto(source, contents, name, true, counted) == Copy::Failed)
            return false;
        drives_.CardFreeSpace -= size.Value;
        return true;
    }
    if (!Plays(source, toneName, &ok)) {
        passOver();
        return ok;
    }
    if (!fs_.FileExists(target)) {
        prompter_.Message(QString::fromLatin1(TooLargeText));
        return false;
    }
    return CopyInto(source, contents, name, true, counted) == Copy::Done;
}

bool CardWriter::CopySentenceFiles(const QString& contents) {
    if (!plan_.Error.isEmpty())
        return Fail(plan_.Error);
    if (!plan_.Missing.isEmpty() && showMissing_)
        showMissing_(plan_.Missing);
    if (drives_.CardFreeSpace <= plan_.Total) {
        prompter_.Message(QString::fromLatin1(TooLargeText));
        return false;
    }
    const bool protect = doc_.WorkSetting.Card.Attribute & CardAttrWriteProtect;
    const auto& table = doc_.CurrentSetting.Slots;
    for (int slot = 0; slot < plan_.Sources.size(); ++slot)
        if (!plan_.Sources[slot].isEmpty() &&
            !CopySentenceFile(plan_.Sources[slot], plan_.Sizes[slot], contents,
                              table[std::size_t(slot)].FileName, protect))
            return false;
    return true;
}

bool CardWriter::CopySentenceFile(const QString& source, qint64 size, const QString& contents,
                                  const QString& name, bool protect) {
    QString cardName;
    if (!CardName(contents, name, cardName))
        return false;
    const QString target = After(contents, cardName);
    if (fs_.FileExists(target) && fs_.IsReadOnly(target)) {
        if (prompter_.Ask(PromptId::ReplaceReadOnly, ReplaceReadOnlyQuestion(name),
                          PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes) {
            PassOver(name, size);
            return true;
        }
        if (const FsResult cleared = fs_.SetReadOnly(target, false); !cleared)
            return Fail(cleared.ErrorText);
    }
    bool ok = true;
    if (!Plays(source, name, &ok)) {
        PassOver(name, size);
        return ok;
    }
    if (CopyInto(source, contents, cardName, true, size) != Copy::Done)
        return false;
    if (!protect && fs_.IsReadOnly(target))
        if (const FsResult cleared = fs_.SetReadOnly(target, false); !cleared)
            return Fail(cleared.ErrorText);
    return true;
}

CardWriter::Copy CardWriter::CopyInto(const QString& source, const QString& folder,
                                      const QString& name, bool checkAttribute, qint64 size) {
    const QString target = After(folder, name);
    if (fs_.FileExists(target)) {
        if (checkAttribute && fs_.IsReadOnly(target)) {
            if (size >= 0)
                PassOver(name, size);
            return Copy::KeptReadOnly;
        }
        // Deleted first: a FAT file system in user space cannot write over a file in place.
        if (const FsResult deleted = fs_.DeleteFiles(folder, name); !deleted) {
            Fail(deleted.ErrorText);
            return Copy::Failed;
        }
    }
    if (size >= 0)
        StartFile(name);
    // The copy tells its bytes on its own thread; the window hears of them on this one.
    std::atomic<qint64> done{0};
    const CopyProgress told = [&done](qint64 bytes, qint64) {
        done.store(bytes, std::memory_order_relaxed);
        return CopyAnswer::GoOn;
    };
    FsResult copied;
    // The folder is synced once when every file is in: a sync of CONTENTS after each file
    // made the write a third slower than the copy itself.
    RunOffThread([&] { copied = fs_.CopyFile(source, target, told, CopySync::FileOnly); },
                 [&] {
                     if (progress_ && size >= 0)
                         progress_->Advance(done.load(std::memory_order_relaxed));
                 });
    if (!copied) {
        Fail(copied.ErrorText);
        return Copy::Failed;
    }
    if (size >= 0)
        FinishFile(size);
    written_.append({target, source, {}});
    return Copy::Done;
}

bool CardWriter::VerifyWritten() {
    // No card file is larger than the card.
    const qint64 limit = CardSizeLimit;
    QList<qint64> sizes;
    qint64 total = 0;
    for (const Written& w : written_) {
        const FsValue<qint64> size =
            w.Source.isEmpty() ? FsValue<qint64>::Done(w.Bytes.size()) : fs_.FileSize(w.Source);
        sizes << (size ? size.Value : 0);
        total += sizes.last();
    }
    StartPass(CardPass::Check, int(written_.size()), total);
    for (qsizetype i = 0; i < written_.size(); ++i) {
        const Written& w = written_[i];
        const QString name = w.Target.mid(w.Target.lastIndexOf('/') + 1);
        StartFile(name);
        FsValue<QByteArray> expected = FsValue<QByteArray>::Done(w.Bytes);
        FsValue<QByteArray> onCard;
        RunOffThread([&] {
            if (!w.Source.isEmpty())
                expected = fs_.ReadFile(w.Source, limit);
            if (expected)
                onCard = fs_.ReadFromMedium(w.Target, limit);
        });
        if (!expected)
            return Fail(expected.ErrorText);
        if (!onCard)
            return Fail(onCard.ErrorText);
        if (onCard.Value != expected.Value)
            return Fail(ReadBackMismatchText(name));
        FinishFile(sizes[i]);
    }
    return true;
}

bool CardWriter::CopyToCardFolder(const QString& source, const QString& folder) {
    const int cut = source.lastIndexOf('/');
    const QString name = source.mid(cut + 1);
    QString cardName = name;
    if (!CardName(folder, name, cardName))
        return false;
    return CopyInto(source, folder, cardName, cut >= 0) == Copy::Done;
}

} // namespace kr471
