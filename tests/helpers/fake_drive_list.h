#pragma once

#include "platform/drive_list.h"

#include <QList>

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

// A drive list the test makes up and changes as it goes.
class FakeDriveList : public DriveList {
public:
    QList<DriveInfo> drives;
    QList<DriveInfo> ListDrives() override { return drives; }
    DriveInfo* Named(const QString& name) {
        for (DriveInfo& d : drives)
            if (d.name == name)
                return &d;
        return nullptr;
    }
    void Remove(const QString& name) {
        drives.removeIf([&](const DriveInfo& d) { return d.name == name; });
    }
};

} // namespace kr471::test
