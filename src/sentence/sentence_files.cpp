#include "sentence/sentence_files.h"

#include "data/document.h"
#include "data/fixed_texts.h"
#include "data/project_folder_path.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/prompter.h"

namespace kr471 {

SentenceFiles::SentenceFiles(Document& doc, FileSystem& fs, Prompter& prompter)
    : doc_(doc), fs_(fs), prompter_(prompter) {}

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

void SentenceFiles::ResetSentenceFolder(const QString& errorText) {
    prompter_.Message(errorText, PromptIcon::Information);
    doc_.SentenceFolder = doc_.ProgramFolderSlash();
}

void SentenceFiles::CopyToSoundTmp(const QString& path) {
    const QString name = FileNamePart(path);
    const QString folder = path.left(path.size() - name.size());
    const FsValue<QString> found = FindFileName(fs_, folder, name);
    if (!found) {
        ResetSentenceFolder(found.ErrorText);
        return;
    }
    if (found.Value.isEmpty())
        return;
    const QString work = WorkFolder();
    if (!fs_.FolderExists(work)) {
        const FsResult made = fs_.CreateFolder(work);
        if (!made) {
            ResetSentenceFolder(made.ErrorText);
            return;
        }
    }
    const QString target = JoinPath(work, TargetFileName(fs_, work, name));
    if (!fs_.CopyFile(JoinPath(folder, found.Value), target))
        return;
    fs_.SetReadOnly(target, false);
}

void SentenceFiles::CopySoundTmpToProject(const QString& name) {
    const QString work = WorkFolder();
    const FsValue<QString> source = FindFileName(fs_, work, name);
    const bool haveSource = source && !source.Value.isEmpty();
    const bool named = !doc_.CurrentSetting.Project.Name.isEmpty();
    const QString folder = TargetFolder();
    QString targetName = name;
    if (!fs_.FolderExists(folder)) {
        if (!fs_.CreateFolder(folder))
            return;
    } else {
        targetName = TargetFileName(fs_, folder, name);
        const QString target = JoinPath(folder, targetName);
        if (fs_.FileExists(target) && fs_.IsReadOnly(target) && (haveSource || !named)) {
            if (prompter_.Ask(PromptId::ReplaceReadOnly, ReplaceReadOnlyQuestion(name),
                              PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes)
                return;
            fs_.SetReadOnly(target, false);
        }
    }
    if (!haveSource)
        return;
    if (!fs_.CopyFile(JoinPath(work, source.Value), JoinPath(folder, targetName)))
        return;
    fs_.SetReadOnly(JoinPath(work, source.Value), false);
}

bool SentenceFiles::Missing(int slot) const {
    if (doc_.WorkSetting.Slots[std::size_t(slot)].FileName.isEmpty())
        return false;
    const FsValue<QString> found =
        FindFileName(fs_, TargetFolder(), doc_.CurrentSetting.Slots[std::size_t(slot)].FileName);
    return !found || found.Value.isEmpty();
}

bool SentenceFiles::SentenceFilesPresent() const {
    for (int slot = 0; slot < SlotCount; ++slot)
        if (Missing(slot))
            return false;
    return true;
}

QStringList SentenceFiles::MissingSentenceFiles() const {
    QStringList names;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (Missing(slot))
            names << doc_.CurrentSetting.Slots[std::size_t(slot)].FileName;
    return names;
}

void SentenceFiles::ClearSoundTmp() {
    // Each letter case of the extension, as a file system that matches patterns exactly needs.
    for (const char* pattern : {"*.mp2", "*.Mp2", "*.mP2", "*.MP2"})
        fs_.DeleteFiles(WorkFolder(), QString::fromLatin1(pattern));
}

} // namespace kr471
