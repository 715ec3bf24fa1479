#pragma once

#include "platform/job.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kr471 {

// What the folder picker shows of one folder: its folders and its files, names beginning with
// "." left out, each sorted as a file manager sorts them (by the collation, letter case aside).
struct FolderListing {
    QString Folder;
    bool Ok = false;
    QString ErrorText; // the system's reason when the folder cannot be listed
    QStringList Folders;
    QStringList Files;
};

// Lists folder on the calling thread. Entries are told apart by what the folder itself records
// of them where it can, so that a mount point inside it (a card that may hang) is not looked
// into.
FolderListing ListFolder(const QString& folder);

// Lists folders one after the other off the window's thread. Each listing runs under
// CallUnlessStopped and is given up on after limitMs or at a stop (Cancel, the window closing);
// what comes after it is then not listed. A listing given up on ends unseen on its own thread.
class FolderListingJob : public Job {
public:
    FolderListingJob(QString title, QStringList folders, int limitMs);

    QString Title() const override { return title_; }
    bool CanStop() const override { return true; }
    void Run(JobProgress& progress, Prompter& prompter) override;

    // After Run: the listings made, in the order asked (a failed one too, which ends them).
    const QList<FolderListing>& Listings() const { return listings_; }
    // The folder whose listing was given up on, or "".
    const QString& GaveUpOn() const { return gaveUpOn_; }

private:
    QString title_;
    QStringList folders_;
    int limitMs_;
    QList<FolderListing> listings_;
    QString gaveUpOn_;
};

} // namespace kr471
