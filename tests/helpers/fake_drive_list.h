#pragma once

#include "platform/drive_list.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>
#include <atomic>

namespace kr471::test {

// A 64 MiB FAT card in a card reader, 60 MiB of it free.
inline DriveInfo CardDrive(const QString& name, bool ready = true) {
    DriveInfo d;
    d.name = name;
    d.type = DriveType::Removable;
    d.ready = ready;
    d.fileSystem = QStringLiteral("FAT");
    d.totalBytes = 64 * 1024 * 1024;
    d.freeBytes = d.availableBytes = 60 * 1024 * 1024;
    d.device = DeviceKind::RemovableMedia;
    return d;
}

// A drive list the test makes up and changes as it goes. Tests that list on another thread
// change it with Set() and may hold a listing until they let it go.
class FakeDriveList : public DriveList {
public:
    QList<DriveInfo> drives;

    QList<DriveInfo> ListDrives() override {
        QMutexLocker lock(&lock_);
        ++listings_;
        ++waiting_;
        changed_.wakeAll();
        while (held_)
            changed_.wait(&lock_);
        --waiting_;
        return drives;
    }
    void Set(const QList<DriveInfo>& now) {
        const QMutexLocker lock(&lock_);
        drives = now;
    }
    DriveInfo* Named(const QString& name) {
        for (DriveInfo& d : drives)
            if (d.name == name)
                return &d;
        return nullptr;
    }
    void Remove(const QString& name) {
        drives.removeIf([&](const DriveInfo& d) { return d.name == name; });
    }

    // Listings from now on wait until Release().
    void Hold() {
        const QMutexLocker lock(&lock_);
        held_ = true;
    }
    void Release() {
        const QMutexLocker lock(&lock_);
        held_ = false;
        changed_.wakeAll();
    }
    // Listings begun so far, and those held at this moment.
    int Listings() const { return listings_; }
    int Waiting() const { return waiting_; }

private:
    QMutex lock_;
    QWaitCondition changed_;
    bool held_ = false;
    std::atomic<int> listings_ = 0;
    std::atomic<int> waiting_ = 0;
};

} // namespace kr471::test
