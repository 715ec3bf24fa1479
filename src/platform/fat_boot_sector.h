#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kr471 {

// The geometry that the boot sector (the BIOS parameter block) of a FAT volume gives. libblkid
// tells the type, version and label, not how many bytes the file system covers; the format's
// check of a new volume needs that.
struct FatBootSector {
    bool fat32 = false; // the 16-bit FAT size is zero and the 32-bit one is not
    quint32 bytesPerSector = 0;
    quint32 sectorsPerCluster = 0;
    quint32 reservedSectors = 0;
    quint32 fatCount = 0;
    quint32 fatSectors = 0;
    quint32 totalSectors = 0;
};

// nullopt when the bytes are no FAT boot sector.
std::optional<FatBootSector> ParseFatBootSector(const QByteArray& sector);

struct FatVolume {
    bool fat32 = false;
    QString label; // "" when the volume has none
};

// Asks libblkid what file system a block device or an image file holds. nullopt when it cannot
// be read or holds no FAT volume.
std::optional<FatVolume> ReadFatVolume(const QString& path);

} // namespace kr471
