#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kr471 {

// Drive type codes as the card slot rules know them.
enum class DriveType : int {
    Unknown = 0,
    Removable = 1, // removable media, an SD/MMC card, or a disk on USB
    Fixed = 2,     // other local disks, loop devices and image-backed volumes
    Network = 3,
    CdRom = 4,
    RamDisk = 5,
};

// What the device of a drive says about its media, standing in for the media-type query.
enum class DeviceKind {
    NotAskable,     // no block device to ask (an image file behind FUSE, a loop device)
    RemovableMedia, // a card reader, a stick, anything on the MMC or USB bus
    Floppy,
    InternalDisk, // a whole internal disk of the machine, or a part of one
};

// One mounted volume.
struct DriveInfo {
    QString name; // the mount point, shown whole in menus and messages
    DriveType type = DriveType::Unknown;
    // Mounted and its sizes could be read. Drives that are never asked (network, RAM disk,
    // unknown) are not ready.
    bool ready = false;
    QString notReadyReason; // why a drive that was asked is not ready, where that is known
    QString fileSystem;     // "FAT" for FAT12 and FAT16, "FAT32", otherwise the type in upper case
    QString label;
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
    qint64 availableBytes = 0;

    DeviceKind device = DeviceKind::NotAskable;
    // Mounted at /, /boot, /usr, /home or /var, or on the disk that holds one of them.
    bool systemVolume = false;
    QString source; // the mount source: a device, an image file, a server path
};

class DriveList {
public:
    virtual ~DriveList() = default;
    // Every drive in the platform's order (the order of the mount table).
    virtual QList<DriveInfo> ListDrives() = 0;
    // Reads one drive again; nullopt when no drive has that name. The default looks through
    // ListDrives().
    virtual std::optional<DriveInfo> FindDrive(const QString& name);
};

} // namespace kr471
