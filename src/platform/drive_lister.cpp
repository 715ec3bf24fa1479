#include "platform/drive_lister.h"

#include <QMetaObject>
#include <utility>

namespace kr471 {

DriveLister::DriveLister(DriveList& drives, QObject* parent)
    : QObject(parent), drives_(drives), worker_(new QObject) {
    thread_.setObjectName(QStringLiteral("drive list"));
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

DriveLister::~DriveLister() {
    thread_.quit();
    thread_.wait();
}

void DriveLister::Request(bool removal) {
    if (running_) {
        queued_ = true;
        queuedRemoval_ = queuedRemoval_ || removal;
        return;
    }
    StartListing(removal);
}

void DriveLister::StartListing(bool removal) {
    running_ = true;
    // The lister outlives the listing (its destructor waits for the thread); an answer still on
    // its way when it goes is dropped with it.
    DriveLister* self = this;
    QMetaObject::invokeMethod(worker_, [self, removal] {
        const QList<DriveInfo> listed = self->drives_.ListDrives();
        QMetaObject::invokeMethod(
            self, [self, listed, removal] { self->ListingEnded(listed, removal); },
            Qt::QueuedConnection);
    });
}

void DriveLister::ListingEnded(const QList<DriveInfo>& drives, bool removal) {
    running_ = false;
    ++finished_;
    if (queued_) {
        queued_ = false;
        const bool next = std::exchange(queuedRemoval_, false);
        StartListing(next);
    }
    emit Listed(drives, removal);
}

} // namespace kr471
