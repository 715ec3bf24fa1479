#pragma once

#include "platform/ui/job_runner.h"
#include "sentence/folder_listing.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QLabel;
class QTreeWidgetItem;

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
    // What the state line under the drive list says: "" while all is well, a busy mark while a
    // folder is read, or which folder does not answer.
    QString StateText() const;
    // Runs the looks at folders; tests look at its progress window.
    JobRunner& Runner() { return runner_; }

    // How long the drive list waits for the arrow keys to rest before it reads the drive.
    static constexpr int SettleMs = 300;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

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
    // Whether folder can be read (list: its files are listed; else it is looked for), asked off
    // the window's thread and given up on after the drive list's time limit. errorText: the
    // system's reason, or which folder does not answer.
    bool Answers(const QString& folder, bool list, QString* errorText = nullptr);
    void ShowState(const QString& text);
    // Inside a folder that did not answer: the folder lists are not pointed there again
    // unasked.
    bool Avoided(const QString& path) const;
    // Lists folders off the window's thread, the busy mark shown meanwhile, each given up on
    // after the drive list's time limit (or when the picker closes). Answers the listings made;
    // a folder given up on is marked as not answering.
    QList<FolderListing> List(const QStringList& folders);
    // Fills item (null: the top of the folder list) with the folders of folder, once.
    bool Fill(QTreeWidgetItem* item, const QString& folder);
    void AddRows(QTreeWidgetItem* item, const FolderListing& listing);
    // The row of folder in the folder list, its parents filled on the way; null when it is not
    // there.
    QTreeWidgetItem* ItemOf(const QString& folder);
    void ShowDrive(const QString& drive, const FolderListing& listing);

    Document& doc_;
    FileSystem& fs_;
    Prompter& prompter_;
    DriveList& drives_;
    std::unique_ptr<Ui::frmSetPath> ui;
    QString shownFiles_; // the folder whose files the file list shows
    SoundPlayer* player_;
    QString pickedFolder_;
    QString initialFolder_;
    QString shownDrive_;
    JobRunner runner_;
    QLabel* state_;
    QStringList notAnswering_; // folders given up on while the picker is open
    QTimer settle_;            // the drive chosen with the arrow keys is read once they rest
    bool closing_ = false;     // no more looks once the picker is asked to close
};

} // namespace kr471
