#pragma once

#include <QString>

namespace kr471 {

class Document;

// A project keeps its sentence files in a folder of its name inside the program folder.
QString ProjectFolderPath(const Document& doc, const QString& name);

} // namespace kr471
