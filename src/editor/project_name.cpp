#include "editor/project_name.h"

#include "data/document.h"
#include "data/text_checks.h"
#include "editor/project_folder.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace kr471 {

namespace {

// The work folder of sentence files inside the program folder.
const char* const WorkFolderName = "SoundTmp";

} // namespace

bool IsProjectNameText(const QString& text) {
    return IsFileNameText(text) && IsCodePageText(text);
}

bool IsFreeProjectName(const Document& doc, const FileSystem& fs, const QString& name) {
    if (!IsProjectName(name) || !IsCodePageText(name) ||
        name.compare(QLatin1String(WorkFolderName), Qt::CaseInsensitive) == 0)
        return false;
    // An unreadable program folder shows no file to clash with; creating the folder then says why.
    const QStringList files = fs.ListFiles(doc.ProgramFolder(), QStringLiteral("*")).Value;
    return !files.contains(name, Qt::CaseInsensitive);
}

} // namespace kr471
