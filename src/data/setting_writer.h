#pragma once

#include <QByteArray>
#include <QString>

namespace kr471 {

class Document;
class FileSystem;

// The whole setting file of the PC (project part, then the card part), from CurrentSetting.
QByteArray WriteSettingLines(const Document& doc);
// The card part alone: what the card's KR471.CSV holds.
QByteArray WriteCardRecords(const Document& doc);

struct SaveResult {
    bool Ok = false;
    QString ErrorText; // the platform's description of the failure
};

// Writes the setting file to path without ever destroying the previous file; on success splits
// the path into SettingFileName / SettingFileFolder and takes the snapshot. On failure nothing
// of the document changes: the caller shows ErrorText.
SaveResult SaveSettingFile(Document& doc, const QString& path, FileSystem& fs);

} // namespace kr471
