#pragma once

#include "data/setting_data.h"

#include <QObject>
#include <QString>

namespace kr471 {

// The open project's document in its three copies, and the application-wide values that travel
// with it. Created once by main() and handed to every window; tests create their own.
class Document : public QObject {
    Q_OBJECT
    // First, so that the three copies below are built as copies of it.
    SettingData blank_; // what NewSetting makes

public:
    // programFolder: where the application keeps its projects, without a trailing "/".
    explicit Document(QString programFolder, QObject* parent = nullptr);

    SettingData WorkSetting;
    SettingData CurrentSetting;
    SettingData SettingSnapshot;

    QString SettingFilePath;
    QString SettingFileName;
    QString SettingFileFolder;
    QString SentenceFolder; // always ends with "/"
    QString CardSlot;
    bool CardSlotReady = false;
    bool EditorOpen = false;

    const QString& ProgramFolder() const { return programFolder_; }
    QString ProgramFolderSlash() const { return programFolder_ + '/'; }

    bool SurveillanceOn() const { return surveillanceOn_; }
    void SetSurveillanceOn(bool on);

    void NewSetting();
    void ApplyEdits(SectionCode section);
    void RevertEdits(SectionCode section);
    bool EditsEqual(SectionCode section) const;
    void TakeSnapshot();
    bool SnapshotEqual() const;

    // The closing question a window asks before dropping the document: "" when there is
    // nothing to lose, else the one for edits not applied or for applied data not saved.
    QString CloseQuestion() const;

    // Splits a path at its last "/": SettingFileName after it, SettingFileFolder up to and
    // including it. A path without "/" leaves both unchanged.
    void SetFileNameParts(const QString& path);

signals:
    // The Tool menu's check mark follows this at once.
    void SurveillanceChanged(bool on);

private:
    void ClearFileNames();

    QString programFolder_;
    bool surveillanceOn_ = true;
};

// The two closing questions, asked in these words wherever a window drops edits or data.
inline const char* const EditsNotAppliedQuestion =
    "Updating the contents of edit has not been continued. Does close it?";
inline const char* const DataNotSavedQuestion =
    "Updating the setting data has not been continued. Does close it?";

// Section copy and comparison on plain records; Document uses these on its copies.
void CopySection(SectionCode section, const SettingData& from, SettingData& to);
bool SectionEqual(SectionCode section, const SettingData& a, const SettingData& b);

} // namespace kr471
