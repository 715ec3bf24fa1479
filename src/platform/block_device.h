#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace kr471 {

// One whole disk as the kernel and udev describe it.
struct DiskFacts {
    QString name;           // "sdb", "mmcblk0", "vda", "loop3"
    bool removable = false; // the removable flag, or the disk hangs on the MMC or USB bus
    bool floppy = false;
    bool cdrom = false;
    bool ram = false;       // zram, brd
    bool imageOnly = false; // a loop device or another disk made by software: nothing to ask
};

// A block device (a disk or a partition), asked of libudev by its device number.
struct BlockDevice {
    bool found = false;
    QString name;           // "sdb1"
    qint64 sectors = -1;    // its size; 0 when the reader holds no medium
    QList<DiskFacts> disks; // the whole disks it lives on, through partitions and device mapper
    QHash<QString, QString> udev; // the device's udev properties
};

BlockDevice ReadBlockDevice(int major, int minor);

} // namespace kr471
