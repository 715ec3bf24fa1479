#pragma once

#include <QString>

namespace kr471 {

class Document;

// A project keeps its sentence files in a folder of its name inside the program folder.
QString ProjectFolderPath(const Document& doc, const QString& name);

// Where the applied sentence files of the open project lie: its project folder, or the
// NewProject folder while the project has no name (Apply puts them there).
QString AppliedFilesFolder(const Document& doc);

} // namespace kr471
