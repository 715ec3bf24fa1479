/*
 * Describes a Linux block device, given by its major and minor numbers, from sysfs and udev's data
 * files. ReadBlockDevice resolves the numbers to a sysfs folder and reads the size and udev
 * properties there. CollectDisks then descends from that folder to the disks underneath, and
 * ReadDisk judges each by combining its name, kernel attributes and udev properties. A file that
 * cannot be opened yields empty values, not an error.
 */
#include "platform/block_device.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace kr471 {

namespace {

QString ReadLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // sysfs ends a value with a newline, which would spoil the comparisons made with the result.
    return QString::fromUtf8(file.readLine()).trimmed();
}

// The last part of where a link points, also for a link into nowhere.
QString LinkTargetName(const QString& path) {
    char buffer[4096];
    // readlink writes no terminating zero, so the returned length has to bound the text.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    const QString target = QFile::decodeName(QByteArray(buffer, n));
    return target.mid(target.lastIndexOf('/') + 1);
}

// "\x20" escapes of udev's *_ENC properties.
QString DecodeUdev(const QString& value) {
    // Bytes are gathered first and decoded at the end, because one character may take several
    // escapes: "\xc3\xa9" is a single letter.
    QByteArray out;
    const QByteArray in = value.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Both hex digits must be present: with the backslash at i, the last digit is at i + 3. A
        // cut-off or malformed escape is copied as it stands.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int c = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

QHash<QString, QString> ReadUdev(const QString& udevData, int major, int minor) {
    QHash<QString, QString> properties;
    QFile file(udevData + QStringLiteral("/b%1:%2").arg(major).arg(minor));
    if (!file.open(QIODevice::ReadOnly))
        return properties;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("E:"))
            continue;
        const qsizetype eq = line.indexOf('=');
        // The key starts at 2, after "E:". In "E:ID_BUS=usb" the "=" is at 8, so the key has 6
        // characters. A line without "=" gives -1 and is skipped, as is one with an empty key.
        if (eq > 2)
            properties.insert(QString::fromUtf8(line.mid(2, eq - 2)),
                              QString::fromUtf8(line.mid(eq + 1)));
    }
    // udev replaces some characters in the plain label, so the decoded one takes its place.
    if (properties.contains(QStringLiteral("ID_FS_LABEL_ENC")))
        properties.insert(QStringLiteral("ID_FS_LABEL"),
                          DecodeUdev(properties.value(QStringLiteral("ID_FS_LABEL_ENC"))));
    return properties;
}

bool OnCardBus(const QString& sysRoot, QString dir) {
    const QString devices = QDir::cleanPath(sysRoot + QStringLiteral("/devices"));
    // Climbs from the disk's folder through its parents, since the bus shows on a device further
    // up and not on the disk itself. The walk ends at the devices folder.
    while (dir.startsWith(devices) && dir.size() > devices.size()) {
        const QString subsystem = LinkTargetName(dir + QStringLiteral("/subsystem"));
        if (subsystem == QLatin1String("usb") || subsystem == QLatin1String("mmc") ||
            subsystem == QLatin1String("memstick"))
            return true;
        dir = dir.left(dir.lastIndexOf('/'));
    }
    return false;
}

DiskFacts ReadDisk(const QString& sysRoot, const QString& diskDir,
                   const QHash<QString, QString>& udev) {
    DiskFacts d;
    d.name = diskDir.mid(diskDir.lastIndexOf('/') + 1);
    // The kernel's flag alone is not enough: USB hard disks commonly report 0 there, so the bus
    // and udev's properties count too.
    d.removable = ReadLine(diskDir + QStringLiteral("/removable")) == QLatin1String("1") ||
                  OnCardBus(sysRoot, diskDir) ||
                  udev.value(QStringLiteral("ID_BUS")) == QLatin1String("usb") ||
                  udev.contains(QStringLiteral("ID_DRIVE_FLASH_SD"));
    d.floppy = d.name.startsWith(QLatin1String("fd")) ||
               udev.value(QStringLiteral("ID_DRIVE_FLOPPY")) == QLatin1String("1");
    d.cdrom = d.name.startsWith(QLatin1String("sr")) ||
              ReadLine(diskDir + QStringLiteral("/device/type")) == QLatin1String("5") ||
              udev.value(QStringLiteral("ID_CDROM")) == QLatin1String("1");
    d.ram = d.name.startsWith(QLatin1String("zram")) || d.name.startsWith(QLatin1String("ram"));
    d.imageOnly = d.name.startsWith(QLatin1String("loop")) ||
                  diskDir.contains(QLatin1String("/devices/virtual/"));
    return d;
}

void CollectDisks(const QString& sysRoot, const QString& dir, const QHash<QString, QString>& udev,
                  int depth, QList<DiskFacts>& disks) {
    // Device mapper and software RAID name what they are built on in slaves/.
    const QFileInfoList slaves =
        QDir(dir + QStringLiteral("/slaves")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The depth limit ends the descent: at depth 8 a device is recorded as a disk itself, even
    // when it has slaves.
    if (!slaves.isEmpty() && depth < 8) {
        // The udev properties belong to the device asked about, not to what it is built on, so the
        // slaves get none.
        for (const QFileInfo& slave : slaves)
            CollectDisks(sysRoot, slave.canonicalFilePath(), {}, depth + 1, disks);
        return;
    }
    const bool partition = QFileInfo::exists(dir + QStringLiteral("/partition"));
    // sysfs keeps a partition's folder inside its disk's: ".../sda/sda1" becomes ".../sda".
    const QString diskDir = partition ? dir.left(dir.lastIndexOf('/')) : dir;
    // Several partitions of one disk can lie under the same device; the disk is listed once.
    for (const DiskFacts& known : disks)
        if (known.name == diskDir.mid(diskDir.lastIndexOf('/') + 1))
            return;
    disks.append(ReadDisk(sysRoot, diskDir, udev));
}

} // namespace

BlockDevice ReadBlockDevice(const QString& sysRoot, const QString& udevData, int major, int minor) {
    BlockDevice device;
    const QString dir =
        QFileInfo(sysRoot + QStringLiteral("/dev/block/%1:%2").arg(major).arg(minor))
            .canonicalFilePath();
    // The canonical path is empty when no such device exists.
    if (dir.isEmpty())
        return device;
    device.found = true;
    device.name = dir.mid(dir.lastIndexOf('/') + 1);
    bool ok = false;
    const qint64 sectors = ReadLine(dir + QStringLiteral("/size")).toLongLong(&ok);
    // -1 marks an unreadable size and keeps it apart from a true 0.
    device.sectors = ok ? sectors : -1;
    device.udev = ReadUdev(udevData, major, minor);
    // dir has its links resolved, and OnCardBus compares it with sysRoot as a prefix, so sysRoot
    // must be resolved as well.
    CollectDisks(QFileInfo(sysRoot).canonicalFilePath(), dir, device.udev, 0, device.disks);
    return device;
}

} // namespace kr471
