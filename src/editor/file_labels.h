#pragma once

#include <QString>

namespace kr471 {

// What lblFlo shows: nothing for a project without a file, the folder when it has at most 30
// characters, else its first 15 characters, "..." and its last 13.
QString FolderLabelText(const QString& settingFileName, const QString& settingFileFolder);

} // namespace kr471
