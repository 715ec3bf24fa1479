#pragma once

#include "card/card_plan.h"
#include "card/folder_names.h"
#include "platform/drive_list.h"
#include "platform/job.h"
#include "platform/mount_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kr471 {

class CardDrives;
class Document;
class FileSystem;
class Prompter;
class StoppableFileSystem;

// The texts the card write shows.
inline const char* const SlotNotReadyText = "The setting slot is not ready";
inline const char* const CardReadOnlyText = "This card is read only";
inline const char* const OverwriteSettingQuestion = "Write over the setting data";
inline const char* const TooLargeText =
    "The file being written is too large for the destination drive.";
inline const char* const FilesystemErrorText = "Filesystem error :";
inline const char* const CardWriteCompleteText = "Card write is complete";
inline const char* const TestToneName = "SIN1KHZ.MP2";
inline const char* const CardSettingName = "KR471.CSV";
inline const char* const CardContentsName = "CONTENTS";
// Under the system's text when the card failed part-way: what is on the card is not the project.
inline const char* const WriteStoppedDetail =
    "The card write stopped before its end. Write the card again.";
// Under the done message when the card keeps no attributes, so write protection could not be set.
inline const char* const NotProtectedDetail =
    "This card cannot hold the read-only mark: its setting file is not write-protected.";

// What the read-back check says of a file on the card that differs from what was written.
QString ReadBackMismatchText(const QString& name);

// The question before a card write starts. The drive is the whole mount point: its first
// character would be "/" for every card.
QString WriteCardQuestion(const QString& cardSlot);

// Why the volume at the card's place is not the one that was checked; "" when it is.
QString CardChangedReason(const QString& cardSlot, const std::optional<MountEntry>& checked,
                          const std::optional<MountEntry>& now);

// The mount that holds path: the mount table's line whose mount point is the longest one that
// path lies under (the last of equal ones, which is on top).
std::optional<MountEntry> MountHolding(const QList<MountEntry>& table, const QString& path);

// A sound file the unit would not play, and why (for the message's detail text).
struct Mp2Refusal {
    QString Name;
    QString Reason;
};

// Puts the applied document onto the selected card: KR471.CSV in the card's root, and in its
// CONTENTS folder the test tone and the sentence file of every used slot. Files no slot names
// are left alone. Card file names are matched ignoring letter case, as FAT does.
//
// A job: Prepare takes what it needs from the document on the window's thread, Run does the
// file work on the job's thread, asking and telling through the prompter it is handed, and
// Finish hands the card's state back to the document on the window's thread. WriteCard does all
// three on the calling thread, asking through the constructor's prompter.
class CardWriter : public Job {
public:
    CardWriter(Document& doc, CardDrives& cards, FileSystem& fs, Prompter& prompter);

    // Shown before the copy when files of the table are missing from the project folder (the
    // application shows its missing-file list modally there); names in slot order. Called on the
    // job's thread.
    void SetMissingFilesView(std::function<void(const QStringList& names)> show) {
        showMissing_ = std::move(show);
    }

    // After the sync every file written is read back from the medium and compared with its
    // source; a difference fails the write. On unless switched off (for measuring).
    void SetVerify(bool on) { verify_ = on; }

    // Where the sentence files are taken from: the document's project folder unless set.
    void SetProjectFolder(const QString& folder) { projectFolder_ = folder; }

    // The mount table that tells which volume is at the card's place ("/proc/self/mountinfo").
    void SetMountInfo(const QString& path) { mountInfo_ = path; }

    QString Title() const override;
    void Prepare(bool showDone);
    // The file work; true in Ended() when the write ran to its end, which is only once
    // everything is on the medium.
    void Run(JobProgress& progress, Prompter& prompter) override;
    // The card's state as the write found it goes into the document and the card list, as the
    // slot check at the start of the write would have left them, the free space less the tone
    // written. Answers Ended().
    bool Finish();
    bool Ended() const { return ended_; }

    bool WriteCard(bool showDone);
    bool WriteCard(bool showDone, JobProgress& progress);

    // Copies source into folder (ending with "/") under its own name, replacing a file of that
    // name unless that one is read-only (then false, nothing copied or said). A copy error is
    // shown with the system's text; false. On the calling thread, through the constructor's
    // prompter.
    bool CopyToCardFolder(const QString& source, const QString& folder);

    // Whether the last write could not make the setting file read-only (the card keeps no
    // attributes), which the done message says.
    bool Unprotected() const { return unprotected_; }

    // The sound files the last write passed over as not playable.
    const QList<Mp2Refusal>& Refusals() const { return refusals_; }

private:
    enum class Copy { Done, KeptReadOnly, Failed };
    // What the write takes from the document, so that the job's thread reads nothing the
    // window's thread may change meanwhile.
    struct Order {
        QString slot;
        QByteArray records;
        QString tone; // the program folder's test tone; "" when surveillance is off
        bool protect = false;
        QString project;
        QStringList names; // by slot, of the slots the card has
        bool showDone = true;
    };
    using Plan = CardPlan;
    // The slot check's finding, for Finish.
    enum class SlotFound { Unchanged, NotReady, Ready };

    bool WriteAll();
    bool CheckSlot();
    // The slot's drive read again, under the guard.
    std::optional<DriveInfo> FindCard();
    // After a write that did not end: whether the card is still there and the one checked.
    void LookAgainAtTheCard();
    // What the progress window says while a call about path hangs.
    QString WaitText(const QString& path) const;
    Plan MakePlan() const;
    void PassOver(const QString& name, qint64 size);

    // Each step answers whether the write goes on; a step that stops has said why.
    bool WriteSettingFile(const QString& root);
    bool WriteTestTone(const QString& contents);
    bool CopySentenceFiles(const QString& contents);
    bool CopySentenceFile(const QString& source, qint64 size, const QString& contents,
                          const QString& name);

    // size: what the progress counted for the file; below 0 when it counts nothing.
    Copy CopyInto(const QString& source, const QString& folder, FolderNames& names,
                  const QString& name, bool checkAttribute, qint64 size = -1);
    // Reads the source's frame header. A refusal is shown (when say) and recorded; false in *ok
    // when the file cannot be read (shown too).
    bool Plays(const QString& source, const QString& name, bool* ok, bool say = true);
    // Whether the volume at the card's place is still the one checked; said when not. Asked
    // before the first change to the card and again after every box, while the user may have
    // swapped the card.
    bool SameCard();
    bool Fail(const QString& errorText);
    void Say(const QString& text, const QString& detail = {}, PromptIcon icon = PromptIcon::None);
    PromptAnswer Ask(PromptId id, const QString& text, PromptButtons buttons,
                     PromptIcon icon = PromptIcon::None);
    bool VerifyWritten();
    // CONTENTS and then the volume onto the medium; after a stop only while the card answers.
    FsResult SyncCard(const QString& contents, const QString& root);
    // How long a card may take to sync after a stop while a folder of the PC hung.
    static constexpr std::chrono::milliseconds SyncAfterStop{500};

    Document& doc_;
    CardDrives& cards_;
    FileSystem& base_;
    Prompter& prompter_;
    // Of the running write: the guarded view of base_, and base_ itself for CopyToCardFolder.
    FileSystem* fs_ = nullptr;
    StoppableFileSystem* guard_ = nullptr;
    std::shared_ptr<HeldFolder> held_; // the card's root, opened by the slot check
    std::function<void(const QStringList&)> showMissing_;
    bool verify_ = true;
    QString mountInfo_ = QStringLiteral("/proc/self/mountinfo");
    QString projectFolder_;

    Order order_;
    // Of the running write.
    JobProgress* progress_ = nullptr;
    Prompter* asking_ = nullptr;
    Plan plan_;
    SlotFound slotFound_ = SlotFound::Unchanged;
    DriveInfo card_;
    std::optional<MountEntry> checkedMount_;
    bool identified_ = false; // the volume was found the checked one since the last box
    qint64 freeSpace_ = 0;
    FolderNames rootNames_;
    FolderNames contentsNames_;
    bool unprotected_ = false; // write protection could not be set
    bool ended_ = false;
    QList<Mp2Refusal> refusals_;
    // The files written by this write: the card path, and the source path or the bytes.
    struct Written {
        QString Target;
        QString Source;
        QByteArray Bytes;
    };
    QList<Written> written_;
};

} // namespace kr471
