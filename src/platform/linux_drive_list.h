#pragma once

#include "platform/drive_list.h"

#include <functional>

namespace kr471 {

// What statvfs answered for a mount point, in bytes except blocks.
struct VolumeSizes {
    qint64 blocks = 0; // f_blocks: the cluster count on a kernel vfat mount
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
    qint64 availableBytes = 0;
};

// The drive list of a Linux machine: the mount table, statvfs, sysfs, the udev database and the
// boot sector of FAT volumes.
class LinuxDriveList : public DriveList {
public:
    struct Paths {
        QString mountInfo = QStringLiteral("/proc/self/mountinfo");
        QString sysRoot = QStringLiteral("/sys");
        QString udevData = QStringLiteral("/run/udev/data");
        QString devRoot = QStringLiteral("/dev"); // where block devices are opened by name
    };
    // nullopt when the volume does not answer.
    using StatVolume = std::function<std::optional<VolumeSizes>(const QString& mountPoint)>;

    LinuxDriveList();
    // Tests feed their own mount table and sysfs, and watch which mount points are asked.
    LinuxDriveList(Paths paths, StatVolume statVolume);

    QList<DriveInfo> ListDrives() override;
    std::optional<DriveInfo> FindDrive(const QString& name) override;

    // statvfs itself.
    static std::optional<VolumeSizes> StatVfs(const QString& mountPoint);

private:
    Paths paths_;
    StatVolume statVolume_;
};

} // namespace kr471
