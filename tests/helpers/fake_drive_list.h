#pragma once

#include "platform/drive_list.h"

#include <QList>

namespace kr471::test {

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
