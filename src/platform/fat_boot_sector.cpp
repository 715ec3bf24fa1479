/*
 * Recognises a FAT volume on a device or in an image and finds its label. ReadFatVolume passes the
 * first 512 bytes to ParseFatBootSector, works out from the decoded fields where the root folder
 * starts, and has FindVolumeLabel search its entries. A label found there replaces the boot
 * sector's copy.
 */
#include "platform/fat_boot_sector.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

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

QString LabelText(const QByteArray& raw) {
    QString text = QString::fromLatin1(raw);
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

// pread may return fewer bytes than asked, so it is repeated until length is reached. End of file
// or an error ends the loop early and leaves a shorter buffer, which the parsers detect by its
// size.
QByteArray ReadAt(int fd, qint64 offset, qint64 length) {
    QByteArray buffer(length, '\0');
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, buffer.data() + done, size_t(length - done), offset + done);
        if (n <= 0)
            break;
        done += n;
    }
    buffer.truncate(done);
    return buffer;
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
    s.rootEntries = Le16(b, 17);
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
    // The signature lies 28 bytes further on in FAT32. The label starts 5 bytes after it, at 43 or
    // 71.
    const int signatureAt = s.fat32 ? 66 : 38;
    if (quint8(b[signatureAt]) == 0x29) {
        const QString label = LabelText(b.mid(signatureAt + 5, 11));
        s.bootLabel = label == QLatin1String("NO NAME") ? QString() : label;
    }
    if (s.fat32)
        s.rootCluster = Le32(b, 44);
    return s;
}

std::optional<QString> FindVolumeLabel(const QByteArray& entries) {
    for (qsizetype at = 0; at + 32 <= entries.size(); at += 32) {
        const quint8 first = quint8(entries[at]);
        if (first == 0x00)
            break; // no entries follow
        const quint8 attributes = quint8(entries[at + 11]);
        // Long-name parts have bit 0x08 set too, so they must be skipped before the label test
        // below.
        if (first == 0xE5 || (attributes & 0x0F) == 0x0F)
            continue; // deleted, or a long-name part
        if (attributes & 0x08)
            return LabelText(entries.mid(at, 11));
    }
    return std::nullopt;
}

std::optional<FatVolume> ReadFatVolume(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<FatVolume> volume;
    if (const auto boot = ParseFatBootSector(ReadAt(fd, 0, 512))) {
        volume = FatVolume{boot->fat32, boot->bootLabel};
        const qint64 sector = boot->bytesPerSector;
        // Counted in sectors: 32 reserved and 2 FATs of 1000 give 2032, so with 512-byte sectors
        // the root folder at cluster 2 starts at byte 1040384.
        const qint64 fatEnd =
            qint64(boot->reservedSectors) + qint64(boot->fatCount) * boot->fatSectors;
        qint64 offset = 0;
        qint64 length = 0;
        if (boot->fat32) {
            // Data clusters are numbered from 2. A smaller value would wrap around in the unsigned
            // subtraction below, so nothing is read and the boot label stays.
            if (boot->rootCluster >= 2) {
                offset =
                    (fatEnd + qint64(boot->rootCluster - 2) * boot->sectorsPerCluster) * sector;
                length = qint64(boot->sectorsPerCluster) * sector;
            }
        } else {
            offset = fatEnd * sector;
            length = qint64(boot->rootEntries) * 32;
        }
        // Bounds the memory a boot sector can ask for: 512 root entries need 16384 bytes, and a
        // larger root is searched only in its first 64 KiB.
        length = qMin<qint64>(length, 64 * 1024);
        if (length > 0)
            if (const auto label = FindVolumeLabel(ReadAt(fd, offset, length)))
                volume->label = *label;
    }
    ::close(fd);
    return volume;
}

} // namespace kr471
