#include "platform/block_device.h"

#include <QDir>
#include <QFile>

#include <libudev.h>
#include <memory>
#include <sys/sysmacros.h>

namespace kr471 {

namespace {

struct UdevFree {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
using Udev = std::unique_ptr<udev, UdevFree>;
using UdevDevice = std::unique_ptr<udev_device, UdevFree>;

QString Text(const char* value) {
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

QString Attribute(udev_device* device, const char* name) {
    return Text(udev_device_get_sysattr_value(device, name));
}

// "\x20" escapes of udev's *_ENC properties; libudev hands them on as they are stored.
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

QHash<QString, QString> Properties(udev_device* device) {
    QHash<QString, QString> properties;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
        properties.insert(Text(udev_list_entry_get_name(entry)),
                          Text(udev_list_entry_get_value(entry)));
    }
    if (properties.contains(QStringLiteral("ID_FS_LABEL_ENC")))
        properties.insert(QStringLiteral("ID_FS_LABEL"),
                          DecodeUdev(properties.value(QStringLiteral("ID_FS_LABEL_ENC"))));
    return properties;
}

bool OnCardBus(udev_device* disk) {
    for (const char* bus : {"usb", "mmc", "memstick"})
        if (udev_device_get_parent_with_subsystem_devtype(disk, bus, nullptr))
            return true;
    return false;
}

DiskFacts ReadDisk(udev_device* disk, const QHash<QString, QString>& udev) {
    DiskFacts d;
    d.name = Text(udev_device_get_sysname(disk));
    d.removable = Attribute(disk, "removable") == QLatin1String("1") || OnCardBus(disk) ||
                  udev.value(QStringLiteral("ID_BUS")) == QLatin1String("usb") ||
                  udev.contains(QStringLiteral("ID_DRIVE_FLASH_SD"));
    d.floppy = d.name.startsWith(QLatin1String("fd")) ||
               udev.value(QStringLiteral("ID_DRIVE_FLOPPY")) == QLatin1String("1");
    // SCSI peripheral type 5 is a CD or DVD drive.
    d.cdrom = d.name.startsWith(QLatin1String("sr")) ||
              Attribute(disk, "device/type") == QLatin1String("5") ||
              udev.value(QStringLiteral("ID_CDROM")) == QLatin1String("1");
    d.ram = d.name.startsWith(QLatin1String("zram")) || d.name.startsWith(QLatin1String("ram"));
    d.imageOnly = d.name.startsWith(QLatin1String("loop")) ||
                  Text(udev_device_get_syspath(disk)).contains(QLatin1String("/devices/virtual/"));
    return d;
}

void CollectDisks(udev* context, udev_device* device, const QHash<QString, QString>& udev,
                  int depth, QList<DiskFacts>& disks) {
    // Device mapper and software RAID name what they are built on in slaves/; libudev does not
    // tell that relation, so the folder is listed here.
    const QString syspath = Text(udev_device_get_syspath(device));
    const QStringList slaves = QDir(syspath + QStringLiteral("/slaves"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (!slaves.isEmpty() && depth < 8) {
        for (const QString& slave : slaves) {
            const UdevDevice below(udev_device_new_from_subsystem_sysname(
                context, "block", QFile::encodeName(slave).constData()));
            if (below)
                CollectDisks(context, below.get(), Properties(below.get()), depth + 1, disks);
        }
        return;
    }
    udev_device* disk = device;
    if (Text(udev_device_get_devtype(device)) == QLatin1String("partition"))
        if (udev_device* parent =
                udev_device_get_parent_with_subsystem_devtype(device, "block", "disk"))
            disk = parent;
    const QString name = Text(udev_device_get_sysname(disk));
    for (const DiskFacts& known : disks)
        if (known.name == name)
            return;
    // The properties that tell the bus and the drive are the disk's; udev copies most of them
    // to its partitions.
    QHash<QString, QString> properties = disk == device ? udev : Properties(disk);
    if (disk != device)
        properties.insert(udev);
    disks.append(ReadDisk(disk, properties));
}

} // namespace

BlockDevice ReadBlockDevice(int major, int minor) {
    BlockDevice device;
    const Udev context(udev_new());
    if (!context)
        return device;
    const UdevDevice found(
        udev_device_new_from_devnum(context.get(), 'b', makedev(unsigned(major), unsigned(minor))));
    if (!found)
        return device;
    device.found = true;
    device.name = Text(udev_device_get_sysname(found.get()));
    bool ok = false;
    const qint64 sectors = Attribute(found.get(), "size").toLongLong(&ok);
    device.sectors = ok ? sectors : -1;
    device.udev = Properties(found.get());
    CollectDisks(context.get(), found.get(), device.udev, 0, device.disks);
    return device;
}

} // namespace kr471
