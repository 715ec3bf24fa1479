#pragma once

#include "platform/file_system.h"
#include "platform/job.h"
#include "platform/prompter.h"
#include "sentence/file_work_job.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace kr471 {

class Document;
class FileSystem;

// What the dialog's input box holds after a command.
enum class InputAfter { Kept, Emptied };

// One of the dialog's two copies from the card, as a job. It works on what the window held when
// it was made (the card slot, the destination), so that nothing the window's thread changes
// meanwhile reaches it. Every look at the card and every read from it runs where the job can give
// up on it: a card that stops answering inside a read leaves the job free to stop. A file
// reaches the PC only once it has been read whole, through a temporary file, so a stopped or
// failed copy leaves nothing half-written.
class CardToPcJob : public Job {
public:
    enum class Command {
        All,     // every sentence file with the setting file; input: the folder name
        Selected // one file by name; input: its name
    };
    struct Where {
        QString card; // the card slot's folder, "" when none is chosen
        bool cardReady = false;
        QString destination; // ends with "/"
    };

    CardToPcJob(FileSystem& fs, Command command, QString input, Where where);

    QString Title() const override;
    bool CanStop() const override { return true; }
    void Run(JobProgress& progress, Prompter& prompter) override;

    InputAfter After() const { return after_; }

    // A file and where it goes.
    struct Planned {
        QString source;
        QString target;
        QString name; // what the display box shows
        qint64 size = 0;
    };
    // What a command found on the card and the PC before the first byte moves: the files to
    // copy, or the message that ends the command instead.
    struct Plan {
        QList<Planned> files;
        QString message; // "" when the files are to be copied
        PromptIcon icon = PromptIcon::None;
        InputAfter after = InputAfter::Kept;
    };

private:
    enum class Ended { Done, Failed, Stopped };

    void CopyAll(JobProgress& progress, Prompter& prompter);
    void CopySelected(JobProgress& progress, Prompter& prompter);
    // The plan, made where the job can give up on it; false when the user stopped meanwhile.
    bool MakePlan(Plan (*make)(FileSystem&, const QString&, const Where&), JobProgress& progress,
                  Plan& plan) const;
    Ended CopyPlanned(const QList<Planned>& files, JobProgress& progress, Prompter& prompter);

    FileSystem& fs_;
    Command command_;
    QString input_;
    Where where_;
    InputAfter after_ = InputAfter::Kept;
};

// What the card-to-PC dialog keeps between its commands: the destination folder, the checks of
// the two name boxes, and the copies it starts. Nothing on the PC is ever written over: a file
// already there, also one whose name differs only in letter case, is left as it is.
class CardToPcCopy {
public:
    CardToPcCopy(const Document& doc, FileSystem& fs, Prompter& prompter);

    // Ends with "/".
    const QString& Destination() const { return destination_; }
    QString PathLabel() const;
    // How the look at a folder runs: through the window's JobRunner.
    void SetRunJob(RunJob run) { runJob_ = std::move(run); }
    // The picker's folder (without its last "/") becomes the destination when it exists.
    void TakePickedFolder(const QString& picked);

    // The check of a typed name: false, after the message, when the box must be emptied.
    bool CheckName(const QString& text);

    // All sentence (input: the folder name; its files go into that folder's CONTENTS below the
    // destination, or the destination's for an empty name, with the card's setting file beside
    // it) or Sentence selection (input: a sentence file or a file of the card's top folder,
    // copied into the destination), for the card selected now.
    std::unique_ptr<CardToPcJob> MakeJob(CardToPcJob::Command command, const QString& input) const;

private:
    const Document& doc_;
    FileSystem& fs_;
    Prompter& prompter_;
    RunJob runJob_;
    QString destination_;
};

// What a copy that ended before its last file says (under the system's text where a file
// failed): how many of the planned files reached the PC; planned < 0 when the card's files
// were not yet counted.
QString CopyStoppedText(int reached, int planned);

// The message Sentence selection shows for a card without its sentence folder.
inline const char* const NoContentsFolderText = "The card has no CONTENTS folder.";
inline const char* const FileCopyCompleteText = "File copy complete";
// Followed directly by the name of the file that already lies on the PC; two blanks.
inline const char* const FileAlreadyThereText = "Filesystem Error  File:";

} // namespace kr471
