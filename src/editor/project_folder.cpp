#include "editor/project_folder.h"

#include "data/document.h"
#include "data/project_folder_path.h"
#include "data/text_checks.h"
#include "platform/file_system.h"
#include "platform/prompter.h"

namespace kr471 {

namespace {

// Runs one step until it succeeds or the user gives up on it.
template <typename Step> void WithRetry(Prompter& prompter, Step step) {
    for (FsResult done = step(); !done; done = step()) {
        if (prompter.Ask(PromptId::RetryAfterError, done.ErrorText, PromptButtons::RetryCancel,
                         PromptIcon::Information) != PromptAnswer::Retry)
            return;
    }
}

} // namespace

bool IsProjectName(const QString& name) {
    // "." and ".." would name the program folder itself and its parent.
    return !name.isEmpty() && IsFileNameText(name) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

void EnsureProjectFolder(const Document& doc, FileSystem& fs, Prompter& prompter,
                         const QString& name) {
    const QString folder = ProjectFolderPath(doc, name);
    if (fs.FolderExists(folder))
        return;
    WithRetry(prompter, [&] { return fs.CreateFolder(folder); });
}

void MoveProjectFolder(const Document& doc, FileSystem& fs, Prompter& prompter,
                       const QString& oldName, const QString& newName) {
    const QString newFolder = ProjectFolderPath(doc, newName);
    const QString oldFolder = ProjectFolderPath(doc, oldName);
    const bool oldPresent = IsProjectName(oldName) && fs.FolderExists(oldFolder);

    if (!fs.FolderExists(newFolder))
        WithRetry(prompter, [&] { return fs.CreateFolder(newFolder); });
    if (!oldPresent)
        return;
    bool cancelled = false;
    for (const QString& file : fs.ListFiles(oldFolder, QStringLiteral("*")).Value) {
        if (cancelled)
            break;
        for (FsResult copied = fs.CopyFile(oldFolder + '/' + file, newFolder + '/' + file); !copied;
             copied = fs.CopyFile(oldFolder + '/' + file, newFolder + '/' + file)) {
            if (prompter.Ask(PromptId::RetryAfterError, copied.ErrorText,
                             PromptButtons::RetryCancel,
                             PromptIcon::Information) != PromptAnswer::Retry) {
                cancelled = true; // the copy step ends; the rename goes on
                break;
            }
        }
    }
}

} // namespace kr471
