/*
 * Decides whether a volume may be erased and whether what came back is right. FindFormatTarget
 * joins the drive list with the mount table; its result is taken once when the user is asked and
 * again just before the erase, and FormatRefusal compares the two. After the format,
 * CameBackElsewhere checks what is mounted at the folder, and FormattedVolumeFailure reads the
 * boot sector from the source itself. The checks answer with a reason as text, where an empty one
 * means yes.
 */
#include "card/format_target.h"

#include "card/card_drives.h"
#include "platform/fat_boot_sector.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kr471 {

namespace {

// Reads a little-endian number, highest byte first: the bytes 00 08 give 0x08, then 0x0800, which
// is 2048. The cast to quint8 keeps a byte above 0x7F from being sign-extended. The caller sees to
// it that the range lies within b.
quint32 Le(const QByteArray& b, int at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

} // namespace

bool IsReadOnlyMount(const MountEntry& entry) {
    // Whole options are compared, so that "errors=remount-ro" does not pass for "ro".
    return entry.options.split(',').contains(QStringLiteral("ro")) ||
           entry.superOptions.split(',').contains(QStringLiteral("ro"));
}

std::optional<FormatTarget> FindFormatTarget(DriveList& drives, const QString& mountPoint,
                                             const QString& mountInfo) {
    std::optional<MountEntry> entry;
    int mounts = 0;
    for (const MountEntry& e : ReadMountInfo(mountInfo))
        if (e.mountPoint == mountPoint) {
            entry = e; // the last one is the one on top
            ++mounts;
        }
    if (!entry)
        return std::nullopt;
    const std::optional<DriveInfo> drive = drives.FindDrive(mountPoint);
    if (!drive)
        return std::nullopt;
    return FormatTarget{*drive, *entry, mounts > 1};
}

QString FormatRefusal(const std::optional<FormatTarget>& now, const FormatTarget& asked) {
    if (!now)
        return QStringLiteral("the card is no longer mounted at ") + asked.drive.name;
    if (!IsCandidateDrive(now->drive)) {
        const QString failure = CandidateFailure(now->drive);
        return QStringLiteral("the volume is no card: ") +
               (failure.isEmpty() ? QStringLiteral("not a card drive") : failure);
    }
    // The same folder is not enough: a card swapped since the question would stand at the same
    // path, and the user never agreed to erase that one.
    if (!SameMount(now->mount, asked.mount) || now->mount.source != asked.mount.source ||
        now->drive.source != asked.drive.source)
        return QStringLiteral("another volume is mounted at ") + asked.drive.name +
               QStringLiteral(" than when you were asked");
    // Once the card is off, the volume beneath would stand at its place: whatever follows the
    // erase (the mount check, the blank setting file) could reach that one.
    if (now->coversAnother)
        return QStringLiteral("the card is mounted over another volume at ") + asked.drive.name +
               QStringLiteral("; nothing was erased");
    // Both strings become arguments of the format commands; with a leading slash neither can be
    // read as an option. A source such as "tmpfs" is turned away here.
    if (!now->drive.source.startsWith('/') || !now->drive.name.startsWith('/'))
        return QStringLiteral("the volume's source is no local path: ") + now->drive.source;
    // Erasing it would succeed and the blank setting file would then fail: a locked card, or
    // one the system mounted read-only after an error, is left as it is.
    if (IsReadOnlyMount(now->mount))
        return QStringLiteral("the card is mounted read-only at ") + asked.drive.name +
               QStringLiteral(" (") + QString::fromLocal8Bit(strerror(EROFS)) +
               QStringLiteral("); nothing was erased");
    return {};
}

QString CameBackElsewhere(const FormatTarget& asked, const QString& mountPoint,
                          const QString& mountInfo) {
    std::optional<MountEntry> top;
    for (const MountEntry& e : ReadMountInfo(mountInfo))
        if (e.mountPoint == mountPoint)
            top = e;
    if (!top)
        return QStringLiteral("the card did not come back at ") + mountPoint;
    // A FUSE mount gets a device number of its own each time; a kernel mount keeps the card's.
    const bool fuse =
        top->fsType == QLatin1String("fuse") || top->fsType.startsWith(QLatin1String("fuse."));
    // The name alone can be reused: a source still called /dev/sdb1 but now on device 8:33 instead
    // of 8:17 is refused for a kernel mount.
    if (top->source != asked.drive.source ||
        (!fuse && (top->major != asked.mount.major || top->minor != asked.mount.minor)))
        return QStringLiteral("another volume than the card formatted is mounted at ") +
               mountPoint + QStringLiteral(" (") + top->source +
               QStringLiteral("); nothing was written to it");
    return {};
}

QString FormattedVolumeFailure(const QString& source, bool* readable) {
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    // Told apart from a bad file system, so that the caller can judge a volume it has no right to
    // open by other means.
    if (readable)
        *readable = fd >= 0;
    if (fd < 0)
        return QStringLiteral("cannot read ") + source + QStringLiteral(": ") +
               QString::fromLocal8Bit(strerror(errno));
    QByteArray sector(512, '\0');
    const ssize_t got = ::pread(fd, sector.data(), 512, 0);
    // Seeking to the end gives the size of a block device as well as of an image file, while stat
    // would report 0 for the device.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    const std::optional<FatBootSector> boot =
        got == 512 ? ParseFatBootSector(sector) : std::nullopt;
    if (!boot)
        return QStringLiteral("no FAT file system on ") + source;
    if (boot->fat32)
        return QStringLiteral("the new file system is FAT32, which the unit does not read");
    // FAT keeps the sector count in 16 bits at offset 19, or, when that is 0, in 32 bits at offset
    // 32. A 128 MiB card with 512-byte sectors has 262144 of them and so needs the second field.
    const quint32 total16 = Le(sector, 19, 2);
    const qint64 sectors = total16 != 0 ? total16 : Le(sector, 32, 4);
    const qint64 volumeBytes = sectors * boot->bytesPerSector;
    // A tail shorter than a sector cannot belong to the volume and is left out: a source of
    // 1000100 bytes with 512-byte sectors must hold 999936. A failed seek gives -1 and is refused
    // too.
    if (volumeBytes > CardSizeLimit || size <= 0 ||
        volumeBytes != size - size % boot->bytesPerSector)
        return QStringLiteral("the new file system holds %1 bytes of a %2-byte card")
            .arg(volumeBytes)
            .arg(qint64(size));
    return {};
}

} // namespace kr471
