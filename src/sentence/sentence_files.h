#pragma once

#include "sentence/file_work_job.h"

#include <QString>
#include <QStringList>

namespace kr471 {

class Document;
class FileSystem;
class Prompter;

// The two stages a sentence file goes through: from wherever it lies into the work folder
// SoundTmp while the table is edited, and from there into the project folder when the table is
// applied. Every file is looked up by name ignoring letter case where the exact name is missing.
// The copies run as jobs (the window hands its JobRunner in), so that a source or a folder that
// hangs leaves the window answering and can be stopped; a stopped copy ends as a failed one.
class SentenceFiles {
public:
    SentenceFiles(Document& doc, FileSystem& fs, Prompter& prompter);

    void SetRunJob(RunJob run) { runJob_ = std::move(run); }

    QString WorkFolder() const;    // SoundTmp in the program folder
    QString ProjectFolder() const; // named after the applied project name
    // Where Apply copies to: the project folder, or NewProject while the project has no name.
    QString TargetFolder() const;

    // Copies the file at path into the work folder under its file name. A missing file is no
    // error; a folder that cannot be read or a work folder that cannot be made is shown, and the
    // sentence folder goes back to the program folder. The copy, not the source, gets its
    // attributes reset: the source may be another user's file or on a read-only medium.
    void CopyToSoundTmp(const QString& path);
    // Copies the work folder's file of that name into the target folder, asking before a
    // read-only file there is replaced. Failures end it without a message.
    void CopySoundTmpToProject(const QString& name);
    // The same for each name in order, as one job: Apply.
    void CopySoundTmpToProject(const QStringList& names);
    // True when the file of every used slot lies in the target folder.
    bool SentenceFilesPresent() const;
    // The applied names of the used slots whose file is missing there, in slot order.
    QStringList MissingSentenceFiles() const;
    // Deletes every MP2 file of the work folder; failures are ignored.
    void ClearSoundTmp();

private:
    QStringList MissingSentenceFiles(bool firstOnly) const;

    Document& doc_;
    FileSystem& fs_;
    Prompter& prompter_;
    RunJob runJob_;
};

} // namespace kr471
