#include "data/project_folder_path.h"

#include "data/document.h"

namespace kr471 {

QString ProjectFolderPath(const Document& doc, const QString& name) {
    return doc.ProgramFolderSlash() + name;
}

} // namespace kr471
