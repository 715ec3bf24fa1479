#pragma once

#include "platform/drive_list.h"

namespace kr471 {

// The drives as the last listing found them, for a window that shows them (a drive box, the
// drive a folder lies on): asking the volumes again there would make the window wait for them.
class ListedDrives : public DriveList {
public:
    void Take(const QList<DriveInfo>& drives) { drives_ = drives; }
    QList<DriveInfo> ListDrives() override { return drives_; }

private:
    QList<DriveInfo> drives_;
};

} // namespace kr471
