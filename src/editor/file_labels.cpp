/*
 * Shortens a long folder path for a label by cutting out its middle.
 */
#include "editor/file_labels.h"

#include "data/fixed_texts.h"

namespace kr471 {

QString FolderLabelText(const QString& settingFileName, const QString& settingFileFolder) {
    if (settingFileName.isEmpty() || settingFileName == NewFileMarker())
        return {};
    if (settingFileFolder.size() <= 30)
        return settingFileFolder;
    // The result is 15 + 3 + 13 = 31 characters, however long the folder is.
    return settingFileFolder.left(15) + QStringLiteral("...") + settingFileFolder.right(13);
}

} // namespace kr471
