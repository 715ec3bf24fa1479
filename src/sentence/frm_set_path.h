#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QFileSystemModel;

namespace Ui {
class frmSetPath;
}

namespace kr471 {

class SoundPlayer;

class Document;
class DriveList;
class FileSystem;
class Prompter;

// The folder picker "Path Setting": the mounted volumes, the folders of the chosen one, and the
// files of the folder held. The caller points it at a folder, shows it modally and reads
// PickedFolder afterwards (without its last "/", except for the root folder "/").
class frmSetPath : public QDialog {
    Q_OBJECT
public:
    frmSetPath(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives,
               QWidget* parent = nullptr);
    ~frmSetPath() override;

    // Points the folder list at folder, which Cancel returns to.
    void SetFolder(const QString& folder);
    QString PickedFolder() const { return pickedFolder_; }
    QString InitialFolder() const { return initialFolder_; }
    // What the file list shows.
    QString ShownFolder() const;

    // Choosing a drive in the drive list, as the user does.
    void ChooseDrive(const QString& mountPoint);

protected:
    void done(int result) override;

private:
    void dirSetPath_Change(const QString& folder);
    void drvSetPath_Change(int index);
    void OKButton_Click();
    void CancelButton_Click();
    void PointFolderList(const QString& folder);
    void ShowDriveOf(const QString& folder);
    void ShowFiles(const QString& folder);
    // Plays the file chosen in the file list, or stops it.
    void Listen();
    QString DriveOf(const QString& folder) const;

    Document& doc_;
    FileSystem& fs_;
    Prompter& prompter_;
    DriveList& drives_;
    std::unique_ptr<Ui::frmSetPath> ui;
    QFileSystemModel* folders_;
    QFileSystemModel* files_;
    SoundPlayer* player_;
    QString pickedFolder_;
    QString initialFolder_;
    QString shownDrive_;
};

} // namespace kr471
