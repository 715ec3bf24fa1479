#pragma once

#include "card/card_plan.h"
#include "card/card_write_progress.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kr471 {

class CardDrives;
class CardWriteProgress;
class Document;
class FileSystem;
class Prompter;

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

// What the read-back check says of a file on the card that differs from what was written.
QString ReadBackMismatchText(const QString& name);

// The question before a card write starts. The drive is the whole mount point: its first
// character would be "/" for every card.
QString WriteCardQuestion(const QString& cardSlot);

// A sound file the unit would not play, and why (for the message's detail text).
struct Mp2Refusal {
    QString Name;
    QString Reason;
};

// Puts the applied document onto the selected card: KR471.CSV in the card's root, and in its
// CONTENTS folder the test tone and the sentence file of every used slot. Files no slot names
// are left alone. Card file names are matched ignoring letter case, as FAT does. Every question
// and message goes through the prompter; a failing card ends the write with the system's text.
class CardWriter {
public:
    CardWriter(Document& doc, CardDrives& drives, FileSystem& fs, Prompter& prompter);

    // Shown before the copy when files of the table are missing from the project folder (the
    // application shows its missing-file list modally there); names in slot order.
    void SetMissingFilesView(std::function<void(const QStringList& names)> show) {
        showMissing_ = std::move(show);
    }

    // Told of every file as it is written and checked; none when nullptr.
    void SetProgress(CardWriteProgress* progress) { progress_ = progress; }

    // True when the write ran to its end, which is only once everything is on the medium. The
    // steps and their questions run here; each copy, sync and read-back runs on a thread of its
    // own meanwhile, and this thread's events go on (off_thread.h).
    bool WriteCard(bool showDone);

    // Copies source into folder (ending with "/") under its own name, replacing a file of that
    // name unless that one is read-only (then false, nothing copied or said). A copy error is
    // shown with the system's text; false.
    bool CopyToCardFolder(const QString& source, const QString& folder);

    // After the sync every file written is read back from the medium and compared with its
    // source; a difference fails the write. On unless switched off (for measuring).
    void SetVerify(bool on) { verify_ = on; }

    // Where the sentence files are taken from: the document's project folder unless set.
    void SetProjectFolder(const QString& folder) { projectFolder_ = folder; }

    // The sound files the last write passed over as not playable.
    const QList<Mp2Refusal>& Refusals() const { return refusals_; }

private:
    enum class Copy { Done, KeptReadOnly, Failed };
    void StartPass(CardPass pass, int files, qint64 bytes);
    void StartFile(const QString& name);
    void FinishFile(qint64 size);
    void PassOver(const QString& name, qint64 size);

    // Each step answers whether the write goes on; a step that stops has said why.
    bool WriteSettingFile(const QString& root);
    bool WriteTestTone(const QString& contents);
    bool CopySentenceFiles(const QString& contents);
    bool CopySentenceFile(const QString& source, qint64 size, const QString& contents,
                          const QString& name, bool protect);

    // size: what the progress counted for the file; below 0 when it counts nothing.
    Copy CopyInto(const QString& source, const QString& folder, const QString& name,
                  bool checkAttribute, qint64 size = -1);
    // The name of the card file that equals name ignoring letter case, or name itself.
    bool CardName(const QString& folder, const QString& name, QString& found);
    // Reads the source's frame header. A refusal is shown and recorded; false in *ok when the
    // file cannot be read (shown too).
    bool Plays(const QString& source, const QString& name, bool* ok);
    bool Fail(const QString& errorText);
    bool VerifyWritten();

    Document& doc_;
    CardDrives& drives_;
    FileSystem& fs_;
    Prompter& prompter_;
    std::function<void(const QStringList&)> showMissing_;
    CardWriteProgress* progress_ = nullptr;
    QString projectFolder_;
    CardPlan plan_;
    QList<Mp2Refusal> refusals_;
    bool verify_ = true;
    // The files written by this write: the card path, and the source path or the bytes.
    struct Written {
        QString Target;
        QString Source;
        QByteArray Bytes;
    };
    QList<Written> written_;
};

} // namespace kr471
