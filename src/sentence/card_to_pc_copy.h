#pragma once

#include "platform/file_system.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace kr471 {

class Document;
class FileSystem;
class Prompter;

// What a copy tells the window while it runs, and asks it whether to go on.
class CopyWatcher {
public:
    virtual ~CopyWatcher() = default;
    virtual void Begin(int fileCount, qint64 totalBytes) = 0;
    virtual void StartFile(const QString& name) = 0; // the display box shows name
    virtual void Advance(qint64 fileDone) = 0;
    virtual void FinishFile(qint64 fileSize) = 0; // the display box is emptied
    virtual void End() = 0;
    // True once the user cancelled or the window is closing: the copy ends before its next file
    // and drops the part of the file it was writing.
    virtual bool StopWanted() const = 0;
};

// What the dialog's input box holds after a command.
enum class InputAfter { Kept, Emptied };

// The card-to-PC copy without its widgets: the destination folder, the checks of the two name
// boxes, and the two copies from the selected card. Nothing on the PC is ever written over: a
// file already there, also one whose name differs only in letter case, is left as it is.
class CardToPcCopy {
public:
    CardToPcCopy(const Document& doc, FileSystem& fs, Prompter& prompter);

    // Ends with "/".
    const QString& Destination() const { return destination_; }
    QString PathLabel() const;
    // The picker's folder (without its last "/") becomes the destination when it exists.
    void TakePickedFolder(const QString& picked);

    // The check of a typed name: false, after the message, when the box must be emptied.
    bool CheckName(const QString& text);

    // Every sentence file of the card into folderName's CONTENTS below the destination (or the
    // destination itself for an empty folderName), with the card's setting file beside it.
    InputAfter CopyAll(const QString& folderName, CopyWatcher& watcher);
    // One file of the card, a sentence file or one of its top folder, into the destination.
    InputAfter CopySelected(const QString& name, CopyWatcher& watcher);

private:
    struct Planned {
        QString source;
        QString target;
        QString name; // what the display box shows
        qint64 size = 0;
    };
    enum class Ended { Done, Failed, Stopped };

    // An error text, or "" when the card can be read.
    // Each shows why not before it answers false.
    bool SlotReady();
    bool CardReadable();
    // Makes the target's CONTENTS folder when the card has one, and lists what to copy.
    FsValue<QList<Planned>> PrepareAll(const QString& target);
    FsResult MakeFolder(const QString& folder); // unless it is there
    Ended CopyPlanned(const QList<Planned>& files, CopyWatcher& watcher);
    void ShowError(const QString& text);

    const Document& doc_;
    FileSystem& fs_;
    Prompter& prompter_;
    QString destination_;
};

// The message Sentence selection shows for a card without its sentence folder.
inline const char* const NoContentsFolderText = "The card has no CONTENTS folder.";
inline const char* const FileCopyCompleteText = "File copy complete";
// Followed directly by the name of the file that already lies on the PC; two blanks.
inline const char* const FileAlreadyThereText = "Filesystem Error  File:";

} // namespace kr471
