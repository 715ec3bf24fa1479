#include "platform/fat_boot_sector.h"

#include <QFile>

#include <blkid/blkid.h>
#include <memory>

namespace kr471 {

namespace {

quint32 Le16(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8;
}

quint32 Le32(const QByteArray& b, int at) {
    return Le16(b, at) | Le16(b, at + 2) << 16;
}

bool IsPowerOfTwo(quint32 v) {
    return v != 0 && (v & (v - 1)) == 0;
}

struct ProbeFree {
    void operator()(blkid_struct_probe* p) const { blkid_free_probe(p); }
};

QString Value(blkid_probe probe, const char* name) {
    const char* data = nullptr;
    if (blkid_probe_lookup_value(probe, name, &data, nullptr) != 0 || !data)
        return {};
    return QString::fromUtf8(data);
}

} // namespace

std::optional<FatBootSector> ParseFatBootSector(const QByteArray& b) {
    if (b.size() < 512 || quint8(b[510]) != 0x55 || quint8(b[511]) != 0xAA)
        return std::nullopt;
    const quint8 jump = quint8(b[0]);
    if (jump != 0xEB && jump != 0xE9)
        return std::nullopt;
    FatBootSector s;
    s.bytesPerSector = Le16(b, 11);
    s.sectorsPerCluster = quint8(b[13]);
    s.reservedSectors = Le16(b, 14);
    s.fatCount = quint8(b[16]);
    const quint32 total16 = Le16(b, 19);
    const quint32 fat16 = Le16(b, 22);
    const quint32 total32 = Le32(b, 32);
    const quint32 fat32 = Le32(b, 36);
    if (!IsPowerOfTwo(s.bytesPerSector) || s.bytesPerSector < 512 || s.bytesPerSector > 4096 ||
        !IsPowerOfTwo(s.sectorsPerCluster) || s.reservedSectors == 0 || s.fatCount == 0 ||
        (total16 == 0 && total32 == 0))
        return std::nullopt;
    s.fat32 = fat16 == 0 && fat32 != 0;
    s.fatSectors = s.fat32 ? fat32 : fat16;
    if (s.fatSectors == 0)
        return std::nullopt;
    s.totalSectors = total16 != 0 ? total16 : total32;
    return s;
}

std::optional<FatVolume> ReadFatVolume(const QString& path) {
    // libblkid opens read-only and without blocking, so an empty reader slot answers at once.
    const std::unique_ptr<blkid_struct_probe, ProbeFree> probe(
        blkid_new_probe_from_filename(QFile::encodeName(path).constData()));
    if (!probe)
        return std::nullopt;
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION |
                                                       BLKID_SUBLKS_LABEL);
    if (blkid_do_safeprobe(probe.get()) != 0 || Value(probe.get(), "TYPE") != QLatin1String("vfat"))
        return std::nullopt;
    FatVolume volume;
    volume.fat32 = Value(probe.get(), "VERSION") == QLatin1String("FAT32");
    // The label's bytes are in the card's OEM code page; read as Latin-1 they stay one character
    // each.
    const char* label = nullptr;
    if (blkid_probe_lookup_value(probe.get(), "LABEL", &label, nullptr) == 0 && label)
        volume.label = QString::fromLatin1(label);
    return volume;
}

} // namespace kr471
