#pragma once

#include "platform/drive_list.h"

#include <QList>
#include <QObject>
#include <QThread>

namespace kr471 {

// Lists the drives on a thread of its own, so that a volume that is slow to answer (a card
// reader waking up, a hung network share) never holds up the thread that asks. The answer comes
// back as a queued signal on the thread that made the lister. At most one listing runs; requests
// made meanwhile are gathered into one more, which starts when the running one ends.
class DriveLister : public QObject {
    Q_OBJECT
public:
    // drives is asked only on the lister's thread and must outlive the lister.
    explicit DriveLister(DriveList& drives, QObject* parent = nullptr);
    // Waits for the listing that runs, if any; its answer is dropped.
    ~DriveLister() override;

    // Asks for a fresh list. removal: a volume went away since the last list.
    void Request(bool removal = false);
    // A listing runs or waits to run.
    bool Busy() const { return running_ || queued_; }
    // Lists finished so far.
    int Finished() const { return finished_; }
    // The drive list asked, for callers that must read one drive again on their own thread.
    DriveList& Drives() const { return drives_; }

signals:
    // A listing has ended. removal: a request that it answers said a volume went away.
    void Listed(const QList<DriveInfo>& drives, bool removal);

private:
    void StartListing(bool removal);
    void ListingEnded(const QList<DriveInfo>& drives, bool removal);

    DriveList& drives_;
    QThread thread_;
    QObject* worker_ = nullptr; // lives on thread_
    bool running_ = false;
    bool queued_ = false;
    bool queuedRemoval_ = false;
    int finished_ = 0;
};

} // namespace kr471
