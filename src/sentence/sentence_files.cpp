/*
 * Moves sentence files through two stages and checks what arrived. CopyToSoundTmp brings a file
 * into the work folder, CopySoundTmpToProject takes files on into the target folder,
 * MissingSentenceFiles looks there for the applied names, and ClearSoundTmp empties the work
 * folder of its MP2 files. The public methods collect paths and names from the document first,
 * wrap the disk work in a FileWorkJob and hand it to runJob_. The jobs see only those copies, and
 * results come back through captured locals that are read after runJob_ returns.
 */
#include "sentence/sentence_files.h"

#include "data/document.h"
#include "data/fixed_texts.h"
#include "data/project_folder_path.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/prompter.h"

namespace kr471 {

// Jobs go to RunHere until SetRunJob puts another runner in its place, so the object is usable
// without a window.
SentenceFiles::SentenceFiles(Document& doc, FileSystem& fs, Prompter& prompter)
    : doc_(doc), fs_(fs), prompter_(prompter), runJob_(RunHere(prompter)) {}

QString SentenceFiles::WorkFolder() const {
    return doc_.ProgramFolderSlash() + QStringLiteral("SoundTmp");
}

QString SentenceFiles::ProjectFolder() const {
    return ProjectFolderPath(doc_, doc_.CurrentSetting.Project.Name);
}

QString SentenceFiles::TargetFolder() const {
    // The missing-file checks look where Apply put the files, also for a project without name.
    return AppliedFilesFolder(doc_);
}

namespace {

// CopyToSoundTmp's file work; true when the sentence folder must go back to the program folder.
bool CopyIntoWorkFolder(FileSystem& fs, Prompter& prompter, const QString& path,
                        const QString& work) {
    // The path is split by length, so folder keeps its closing "/". For "/media/usb/A.MP2" the
    // name is "A.MP2" and the folder "/media/usb/".
    const QString name = FileNamePart(path);
    const QString folder = path.left(path.size() - name.size());
    const FsValue<QString> found = FindFileName(fs, folder, name);
    if (!found) {
        prompter.Message(found.ErrorText, PromptIcon::Information);
        return true;
    }
    // An empty value without an error means that the folder was read and holds no such file. That
    // is told apart from the failure above: no message, and the sentence folder stays as it is.
    if (found.Value.isEmpty())
        return false;
    if (!fs.FolderExists(work)) {
        const FsResult made = fs.CreateFolder(work);
        if (!made) {
            prompter.Message(made.ErrorText, PromptIcon::Information);
            return true;
        }
    }
    const QString target = JoinPath(work, TargetFileName(fs, work, name));
    // A failed copy ends quietly and does not reset the sentence folder; only an unreadable source
    // folder or a work folder that cannot be made does that.
    if (!fs.CopyFile(JoinPath(folder, found.Value), target))
        return false;
    fs.SetReadOnly(target, false);
    return false;
}

// CopySoundTmpToProject's file work for one name.
void CopyIntoProject(FileSystem& fs, Prompter& prompter, const QString& name, const QString& work,
                     const QString& folder, bool named) {
    const FsValue<QString> source = FindFileName(fs, work, name);
    // A failed lookup and a missing file count alike here: either way there is nothing to copy.
    const bool haveSource = source && !source.Value.isEmpty();
    QString targetName = name;
    // A folder made just now holds nothing to replace, so the name is used as given and the
    // question about a read-only file is left out. The folder is made before the source is
    // checked, so it comes into being even when no source is found.
    if (!fs.FolderExists(folder)) {
        if (!fs.CreateFolder(folder))
            return;
    } else {
        targetName = TargetFileName(fs, folder, name);
        const QString target = JoinPath(folder, targetName);
        if (fs.FileExists(target) && fs.IsReadOnly(target) && (haveSource || !named)) {
            // Any answer but Yes ends the work for this name only and leaves the target untouched;
            // the caller's loop goes on with the next name.
            if (prompter.Ask(PromptId::ReplaceReadOnly, ReplaceReadOnlyQuestion(name),
                             PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes)
                return;
            fs.SetReadOnly(target, false);
        }
    }
    if (!haveSource)
        return;
    if (!fs.CopyFile(JoinPath(work, source.Value), JoinPath(folder, targetName)))
        return;
    fs.SetReadOnly(JoinPath(work, source.Value), false);
}

// The progress window's title for the copies of recordings.
const char* const CopyTitle = "Sentence file";

} // namespace

void SentenceFiles::CopyToSoundTmp(const QString& path) {
    bool reset = false;
    // The work writes its outcome through a reference to the local reset, so runJob_ must not
    // return before the work has ended. The document is changed only afterwards, by the caller and
    // not inside the job.
    FileWorkJob job(
        fs_, QString::fromLatin1(CopyTitle),
        [&reset, path, work = WorkFolder()](FileSystem& fs, Prompter& prompter) {
            reset = CopyIntoWorkFolder(fs, prompter, path, work);
        },
        0, FileNamePart(path));
    runJob_(job);
    if (reset)
        doc_.SentenceFolder = doc_.ProgramFolderSlash();
}

void SentenceFiles::CopySoundTmpToProject(const QString& name) {
    CopySoundTmpToProject(QStringList{name});
}

void SentenceFiles::CopySoundTmpToProject(const QStringList& names) {
    if (names.isEmpty())
        return;
    // The folders and whether the project has a name are fixed as the job is made. All names of
    // one Apply therefore go to the same folder, and the job never reads the document.
    FileWorkJob job(
        fs_, QString::fromLatin1(CopyTitle),
        [names, work = WorkFolder(), folder = TargetFolder(),
         named = !doc_.CurrentSetting.Project.Name.isEmpty()](FileSystem& fs, Prompter& prompter) {
            for (const QString& name : names)
                CopyIntoProject(fs, prompter, name, work, folder, named);
        });
    runJob_(job);
}

QStringList SentenceFiles::MissingSentenceFiles(bool firstOnly) const {
    // The names in slot order, taken on the window's thread; the looks run as a job.
    QStringList wanted;
    // WorkSetting decides whether a slot is used, but the name looked for is the one in
    // CurrentSetting. SentenceTable::Close gets here only when the edits are equal or have been
    // reverted.
    for (int slot = 0; slot < SlotCount; ++slot)
        if (!doc_.WorkSetting.Slots[std::size_t(slot)].FileName.isEmpty())
            wanted << doc_.CurrentSetting.Slots[std::size_t(slot)].FileName;
    QStringList missing;
    if (wanted.isEmpty())
        return missing;
    FileWorkJob job(
        fs_, QString::fromLatin1(CopyTitle),
        [&missing, wanted, folder = TargetFolder(), firstOnly](FileSystem& fs, Prompter&) {
            for (const QString& name : wanted) {
                const FsValue<QString> found = FindFileName(fs, folder, name);
                // A lookup that fails counts as missing too, so an unreadable target folder
                // reports its files as missing instead of passing the check.
                if (!found || found.Value.isEmpty()) {
                    missing << name;
                    if (firstOnly)
                        return;
                }
            }
        });
    runJob_(job);
    return missing;
}

// Stops at the first missing file, as one is enough for the answer; the public
// MissingSentenceFiles goes through all of them.
bool SentenceFiles::SentenceFilesPresent() const {
    return MissingSentenceFiles(true).isEmpty();
}

QStringList SentenceFiles::MissingSentenceFiles() const {
    return MissingSentenceFiles(false);
}

void SentenceFiles::ClearSoundTmp() {
    FileWorkJob job(fs_, QString::fromLatin1(CopyTitle),
                    [work = WorkFolder()](FileSystem& fs, Prompter&) {
                        // Each letter case of the extension, as a file system that matches patterns
                        // exactly needs.
                        for (const char* pattern : {"*.mp2", "*.Mp2", "*.mP2", "*.MP2"})
                            fs.DeleteFiles(work, QString::fromLatin1(pattern));
                    });
    runJob_(job);
}

} // namespace kr471
