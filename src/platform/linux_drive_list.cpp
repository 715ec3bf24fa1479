#include "platform/linux_drive_list.h"

#include "platform/block_device.h"
#include "platform/fat_boot_sector.h"
#include "platform/mount_table.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace kr471 {

namespace {

// Kernel and FUSE file systems that are views of the system, not volumes.
const QSet<QString> PseudoTypes = {
    "proc",
    "sysfs",
    "devtmpfs",
    "devpts",
    "cgroup",
    "cgroup2",
    "mqueue",
    "debugfs",
    "tracefs",
    "securityfs",
    "pstore",
    "bpf",
    "configfs",
    "fusectl",
    "hugetlbfs",
    "autofs",
    "binfmt_misc",
    "efivarfs",
    "selinuxfs",
    "rpc_pipefs",
    "nsfs",
    "overlay",
    "aufs",
    "nfsd",
    "rootfs",
    "fuse.lxcfs",
    "fuse.gvfsd-fuse",
    "fuse.portal",
    "fuse.xdg-document-portal",
};

const QSet<QString> NetworkTypes = {
    "nfs",
    "nfs4",
    "cifs",
    "smb3",
    "smbfs",
    "ncpfs",
    "9p",
    "afs",
    "ceph",
    "glusterfs",
    "lustre",
    "virtiofs",
    "davfs",
    "coda",
    "fuse.sshfs",
    "fuse.rclone",
    "fuse.s3fs",
    "fuse.gcsfuse",
    "fuse.curlftpfs",
    "fuse.glusterfs",
    "fuse.ceph-fuse",
    "fuse.smbnetfs",
    "fuse.davfs2",
    "fuse.juicefs",
};

const QSet<QString> RamTypes = {"tmpfs", "ramfs"};
const QSet<QString> CdTypes = {"iso9660", "udf"};
const QSet<QString> KernelFatTypes = {"vfat", "msdos", "fat"};

const QStringList SystemMountPoints = {"/", "/boot", "/usr", "/home", "/var"};

// "server:/export" and "//server/share" name a server.
bool IsServerSource(const QString& source) {
    if (source.startsWith(QLatin1String("//")))
        return true;
    return !source.startsWith('/') && source.contains(QLatin1String(":/"));
}

bool IsNetwork(const MountEntry& e) {
    return NetworkTypes.contains(e.fsType) || IsServerSource(e.source);
}

// The entry whose mount point holds path: the longest mount point that is a prefix of it.
const MountEntry* MountHolding(const QList<MountEntry>& entries, const QString& path) {
    const MountEntry* best = nullptr;
    for (const MountEntry& e : entries) {
        const QString& mp = e.mountPoint;
        const bool holds = mp == QLatin1String("/") || path == mp ||
                           path.startsWith(mp.endsWith('/') ? mp : mp + '/');
        if (holds && (!best || mp.size() >= best->mountPoint.size()))
            best = &e;
    }
    return best;
}

QString FatName(bool fat32) {
    return fat32 ? QStringLiteral("FAT32") : QStringLiteral("FAT");
}

struct Context {
    QList<MountEntry> entries; // whole volumes only, the top one at each mount point
    QSet<QString> systemDisks;
};

} // namespace

LinuxDriveList::LinuxDriveList()
    : LinuxDriveList(Paths(), &LinuxDriveList::StatVfs, AnswerLimitMs) {}

LinuxDriveList::LinuxDriveList(Paths paths, StatVolume statVolume)
    : paths_(std::move(paths)), questions_(std::make_shared<VolumeQuestions>(
                                    std::move(statVolume), VolumeQuestions::Mode::Direct, 0)) {}

LinuxDriveList::LinuxDriveList(Paths paths, StatVolume statVolume, int limitMs)
    : paths_(std::move(paths)),
      questions_(std::make_shared<VolumeQuestions>(std::move(statVolume),
                                                   VolumeQuestions::Mode::Forked, limitMs)) {}

QString LinuxDriveList::NoAnswerText(int limitMs) {
    return QStringLiteral("does not answer within %1 s").arg(limitMs / 1000.0);
}

std::optional<VolumeSizes> LinuxDriveList::StatVfs(const QString& mountPoint) {
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(mountPoint).constData(), &s) != 0)
        return std::nullopt;
    const qint64 unit = s.f_frsize ? qint64(s.f_frsize) : qint64(s.f_bsize);
    VolumeSizes sizes;
    sizes.blocks = qint64(s.f_blocks);
    sizes.totalBytes = qint64(s.f_blocks) * unit;
    sizes.freeBytes = qint64(s.f_bfree) * unit;
    sizes.availableBytes = qint64(s.f_bavail) * unit;
    return sizes;
}

namespace {

QString NotUtf8Text() {
    return QStringLiteral("its mount point is not valid UTF-8");
}

// A drive as far as the mount table, sysfs and udev tell, and what is left to ask its volume.
struct Probe {
    DriveInfo drive;
    bool ask = false; // the volume itself is to be asked
    VolumeQuestion question;
    BlockDevice device;
    MountEntry entry;
};

class Prober {
public:
    explicit Prober(const LinuxDriveList::Paths& paths) : paths_(paths) {
        const QList<MountEntry> all = ReadMountInfo(paths.mountInfo);
        for (const MountEntry& e : all) {
            // A bind mount of one folder of a volume is no drive of its own.
            if (e.root != QLatin1String("/") || PseudoTypes.contains(e.fsType))
                continue;
            for (qsizetype i = 0; i < context_.entries.size(); ++i)
                if (context_.entries[i].mountPoint == e.mountPoint) {
                    context_.entries.removeAt(i); // mounted over: only the top one is seen
                    break;
                }
            context_.entries.append(e);
        }
        // A whole volume bound to a second place is the same volume: one drive, named where it
        // was mounted first. (Every mount of one FUSE volume has its device number too.)
        QSet<QPair<int, int>> devices;
        context_.entries.removeIf([&](const MountEntry& e) {
            const QPair<int, int> device{e.major, e.minor};
            if (devices.contains(device))
                return true;
            devices.insert(device);
            return false;
        });
        // Also a subvolume or a folder of a volume mounted there (btrfs mounts "/@" at /).
        for (const MountEntry& e : all) {
            if (!SystemMountPoints.contains(e.mountPoint) || PseudoTypes.contains(e.fsType) ||
                IsNetwork(e))
                continue;
            const BlockDevice device = e.major != 0 ? DeviceOf(e) : SourceDeviceOf(e);
            for (const DiskFacts& disk : device.disks)
                context_.systemDisks.insert(disk.name);
        }
    }

    const QList<MountEntry>& Entries() const { return context_.entries; }

    Probe Prepare(const MountEntry& e) const {
        Probe probe;
        probe.entry = e;
        DriveInfo& d = probe.drive;
        d.name = e.mountPoint;
        d.source = e.source;
        // The type comes first and from the mount table alone: a network volume whose server
        // is gone would block any question about it.
        if (IsNetwork(e)) {
            d.type = DriveType::Network;
            d.fileSystem = e.fsType.toUpper();
            return probe;
        }
        if (RamTypes.contains(e.fsType)) {
            d.type = DriveType::RamDisk;
            d.fileSystem = e.fsType.toUpper();
            return probe;
        }

        QString readable; // where the boot sector can be read
        BlockDevice device;
        bool image = false;
        if (e.major != 0) {
            device = DeviceOf(e);
            // The source may be a name such as /dev/root that is no device node.
            struct stat st {};
            if (e.source.startsWith('/') &&
                ::stat(QFile::encodeName(e.source).constData(), &st) == 0 && S_ISBLK(st.st_mode) &&
                st.st_rdev == makedev(e.major, e.minor))
                readable = e.source;
            else if (device.found)
                readable = paths_.devRoot + '/' + device.name;
        } else if (e.source.startsWith('/')) {
            // A FUSE volume names its image or device as the source. The image may lie on a
            // network volume itself; then it is not touched.
            const MountEntry* holder = MountHolding(context_.entries, e.source);
            if (holder && holder != &e && IsNetwork(*holder)) {
                d.type = DriveType::Network;
                d.fileSystem = e.fsType.toUpper();
                return probe;
            }
            struct stat st {};
            if (holder && holder != &e && IsFuse(*holder)) {
                // An image on another FUSE volume, which may hang: only the volume's own
                // question, with its time limit, touches it.
                image = true;
                readable = e.source;
            } else if (::stat(QFile::encodeName(e.source).constData(), &st) == 0) {
                if (S_ISBLK(st.st_mode))
                    device = ReadBlockDevice(int(major(st.st_rdev)), int(minor(st.st_rdev)));
                image = S_ISREG(st.st_mode);
                if (image || S_ISBLK(st.st_mode))
                    readable = e.source;
            }
        }

        bool removable = false;
        bool internal = false;
        bool floppy = false;
        bool cdrom = CdTypes.contains(e.fsType);
        bool ram = false;
        for (const DiskFacts& disk : device.disks) {
            removable = removable || disk.removable;
            internal = internal || (!disk.removable && !disk.imageOnly && !disk.floppy);
            floppy = floppy || disk.floppy;
            cdrom = cdrom || disk.cdrom;
            ram = ram || disk.ram;
            d.systemVolume = d.systemVolume || context_.systemDisks.contains(disk.name);
        }
        d.systemVolume = d.systemVolume || SystemMountPoints.contains(e.mountPoint);

        if (ram) {
            d.type = DriveType::RamDisk;
            d.fileSystem = e.fsType.toUpper();
            return probe;
        }
        if (cdrom)
            d.type = DriveType::CdRom;
        else if (removable || floppy)
            d.type = DriveType::Removable;
        else if (device.found || image || e.major != 0)
            d.type = DriveType::Fixed; // a local block device, even where sysfs does not show it
        else {
            d.type = DriveType::Unknown; // nothing tells what lies behind it
            d.fileSystem = e.fsType.toUpper();
            return probe;
        }

        if (floppy)
            d.device = DeviceKind::Floppy;
        else if (internal)
            d.device = DeviceKind::InternalDisk;
        else if (removable)
            d.device = DeviceKind::RemovableMedia;
        else
            d.device = DeviceKind::NotAskable;

        // A reader whose card was pulled keeps the mount for a moment, with no medium behind it.
        if (device.found && device.sectors == 0)
            return probe;
        if (!e.mountPointReachable) {
            d.notReadyReason = NotUtf8Text();
            return probe;
        }
        probe.ask = true;
        probe.device = device;
        probe.question.mount = e.id + ' ' + e.mountPoint;
        probe.question.mountPoint = e.mountPoint;
        if (IsFatOrFuse(e))
            probe.question.fatSource = readable;
        return probe;
    }

    // Completes a drive with what its volume answered.
    static void Finish(Probe& probe, const std::optional<VolumeAnswer>& answer, int limitMs) {
        DriveInfo& d = probe.drive;
        if (!answer) {
            d.notReadyReason = LinuxDriveList::NoAnswerText(limitMs);
            return;
        }
        if (!answer->sizes)
            return;
        d.ready = true;
        d.totalBytes = answer->sizes->totalBytes;
        d.freeBytes = answer->sizes->freeBytes;
        d.availableBytes = answer->sizes->availableBytes;
        FileSystemOf(probe.entry, probe.device, answer->fat, *answer->sizes, d);
    }

private:
    BlockDevice DeviceOf(const MountEntry& e) const {
        if (e.major == 0)
            return {};
        return ReadBlockDevice(e.major, e.minor);
    }

    // A volume that the table gives no device number (btrfs: 0:N) names its device as the
    // source. A source on a network volume is not touched.
    BlockDevice SourceDeviceOf(const MountEntry& e) const {
        if (!e.source.startsWith('/'))
            return {};
        const MountEntry* holder = MountHolding(context_.entries, e.source);
        if (holder && IsNetwork(*holder))
            return {};
        struct stat st {};
        if (::stat(QFile::encodeName(e.source).constData(), &st) != 0 || !S_ISBLK(st.st_mode))
            return {};
        return ReadBlockDevice(int(major(st.st_rdev)), int(minor(st.st_rdev)));
    }

    static bool IsFuse(const MountEntry& e) {
        return e.fsType == QLatin1String("fuse") || e.fsType == QLatin1String("fuseblk") ||
               e.fsType.startsWith(QLatin1String("fuse."));
    }
    static bool IsFatOrFuse(const MountEntry& e) {
        return KernelFatTypes.contains(e.fsType) || IsFuse(e);
    }

    static void FileSystemOf(const MountEntry& e, const BlockDevice& device,
                             const std::optional<FatVolume>& volume, const VolumeSizes& sizes,
                             DriveInfo& d) {
        const bool kernelFat = KernelFatTypes.contains(e.fsType);
        const bool fuse = IsFuse(e);
        const QString udevType = device.udev.value(QStringLiteral("ID_FS_TYPE"));
        d.label = device.udev.value(QStringLiteral("ID_FS_LABEL"));
        d.fileSystem = (fuse && !udevType.isEmpty() ? udevType : e.fsType).toUpper();
        if (!kernelFat && !fuse)
            return;

        if (volume) {
            d.fileSystem = FatName(volume->fat32);
            d.label = volume->label;
        } else if (kernelFat || udevType == QLatin1String("vfat")) {
            const QString version = device.udev.value(QStringLiteral("ID_FS_VERSION"));
            if (version == QLatin1String("FAT32"))
                d.fileSystem = FatName(true);
            else if (version == QLatin1String("FAT12") || version == QLatin1String("FAT16"))
                d.fileSystem = FatName(false);
            else if (kernelFat)
                d.fileSystem = FatName(sizes.blocks > 65524);
        }
        // The kernel counts clusters in f_blocks; no FAT16 volume has that many.
        if (kernelFat && sizes.blocks > 65524)
            d.fileSystem = FatName(true);
    }

    const LinuxDriveList::Paths& paths_;
    Context context_;
};

} // namespace

// The drives of the mount table, or only the one mounted at only when it is not "".
QList<DriveInfo> LinuxDriveList::Drives(const QString& only) {
    const Prober prober(paths_);
    QList<Probe> probes;
    for (const MountEntry& e : prober.Entries())
        if (only.isEmpty() || e.mountPoint == only)
            probes.append(prober.Prepare(e));
    QList<VolumeQuestion> questions;
    QList<qsizetype> asking;
    for (qsizetype i = 0; i < probes.size(); ++i)
        if (probes[i].ask) {
            questions.append(probes[i].question);
            asking.append(i);
        }
    const QList<std::optional<VolumeAnswer>> answers = questions_->Ask(questions);
    for (qsizetype k = 0; k < asking.size(); ++k)
        Prober::Finish(probes[asking[k]], answers[k], questions_->LimitMs());
    QList<DriveInfo> drives;
    for (const Probe& probe : probes)
        drives.append(probe.drive);
    return drives;
}

QList<DriveInfo> LinuxDriveList::ListDrives() {
    return Drives({});
}

std::optional<DriveInfo> LinuxDriveList::FindDrive(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    const QList<DriveInfo> found = Drives(name);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

} // namespace kr471
