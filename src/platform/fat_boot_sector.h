#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kr471 {

// What the boot sector (the BIOS parameter block) of a FAT volume tells.
struct FatBootSector {
    bool fat32 = false; // the 16-bit FAT size is zero and the 32-bit one is not
    quint32 bytesPerSector = 0;
    quint32 sectorsPerCluster = 0;
    quint32 reservedSectors = 0;
    quint32 fatCount = 0;
    quint32 rootEntries = 0;
    quint32 fatSectors = 0;
    quint32 rootCluster = 0; // FAT32 only
    QString bootLabel;       // the label copy in the boot sector; "" for "NO NAME"
};

// nullopt when the bytes are no FAT boot sector.
std::optional<FatBootSector> ParseFatBootSector(const QByteArray& sector);

// The volume label entry among the root folder entries; nullopt when there is none.
std::optional<QString> FindVolumeLabel(const QByteArray& rootEntries);

struct FatVolume {
    bool fat32 = false;
    QString label;
};

// Reads the boot sector and the root folder of a block device or an image file. nullopt when
// it cannot be read or holds no FAT volume.
std::optional<FatVolume> ReadFatVolume(const QString& path);

} // namespace kr471
