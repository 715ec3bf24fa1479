/*
 * Joins folder names onto the program folder's path as plain text; no closing slash is added, and
 * no folder is created or checked here.
 */
#include "data/project_folder_path.h"

#include "data/document.h"

namespace kr471 {

QString ProjectFolderPath(const Document& doc, const QString& name) {
    return doc.ProgramFolderSlash() + name;
}

QString AppliedFilesFolder(const Document& doc) {
    const QString& name = doc.CurrentSetting.Project.Name;
    return name.isEmpty() ? doc.ProgramFolderSlash() + QStringLiteral("NewProject")
                          : ProjectFolderPath(doc, name);
}

} // namespace kr471
