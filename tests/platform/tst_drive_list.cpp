// The Linux drive list on a made-up machine: its own mount table, sysfs tree, udev database and
// device nodes, with a statvfs that records which mount points are asked. libudev reads the made-up
// sysfs and udev database at /sys and /run, where they are bound in a mount namespace of this test
// alone, so nothing stays mounted when the test ends, however it ends.
#include "platform/fat_boot_sector.h"
#include "platform/linux_drive_list.h"
#include "platform/mount_table.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kr471;

namespace {

// One partition for Disk() to lay out: its folder name, its device number as "major:minor" and its
// size in sectors of 512 bytes. The default 131072 makes 64 MiB; 0 stands for a medium that is
// gone.
struct Partition {
    QString name;
    QString majMin;
    qint64 sectors = 131072;
};

// Why this process has no mount namespace of its own; "" when it has one.
QString& NamespaceFailure() {
    static QString failure = QStringLiteral("not tried");
    return failure;
}

bool WriteProcFile(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// A mount namespace of this process's own, where binds over /sys and /run touch no other
// process. As root directly; as another user inside a user namespace of its own (which needs a
// process with one thread: before Qt starts any).
void EnterMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            NamespaceFailure() = QStringLiteral("no mount namespace can be made here: ") +
                                 QString::fromLocal8Bit(strerror(errno));
            return;
        }
        WriteProcFile("/proc/self/setgroups", "deny");
        WriteProcFile("/proc/self/uid_map",
                      QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1");
        WriteProcFile("/proc/self/gid_map",
                      QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        NamespaceFailure() = QStringLiteral("the mounts cannot be made private: ") +
                             QString::fromLocal8Bit(strerror(errno));
        return;
    }
    NamespaceFailure().clear();
}

// Binds a folder over another for as long as it lives; the binds of several machines stack.
class Bind {
public:
    Bind(const QString& from, const QString& onto) : onto_(onto) {
        ok_ = NamespaceFailure().isEmpty() &&
              ::mount(QFile::encodeName(from).constData(), QFile::encodeName(onto).constData(),
                      nullptr, MS_BIND | MS_REC, nullptr) == 0;
    }
    ~Bind() {
        if (ok_)
            ::umount2(QFile::encodeName(onto_).constData(), MNT_DETACH);
    }
    Bind(const Bind&) = delete;
    Bind& operator=(const Bind&) = delete;
    bool Ok() const { return ok_; }

private:
    QString onto_;
    bool ok_ = false;
};

class FakeMachine {
public:
    FakeMachine() {
        paths.mountInfo = Path("mountinfo");
        paths.devRoot = Path("dev");
        for (const char* d :
             {"sys/dev/block", "sys/bus", "sys/class/block", "run/udev/data", "dev"})
            QDir().mkpath(Path(d));
        sys_.emplace(Path("sys"), "/sys");
        run_.emplace(Path("run"), "/run");
    }

    // The made-up sysfs and udev database are where libudev looks.
    bool Seen() const { return sys_->Ok() && run_->Ok(); }

    // The path must be relative: QTemporaryDir gives back an empty string for an absolute one.
    QString Path(const QString& relative) const { return root_.filePath(relative); }

    void Write(const QString& relative, const QByteArray& text) const {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        QFile f(Path(relative));
        // qFatal ends the whole run, so no test goes on with a half-built machine.
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(relative));
        f.write(text);
    }

    // A whole disk at sys/DEVPATH (under devices/), with its partitions as subfolders.
    void Disk(const QString& devPath, const QString& majMin, bool removable, qint64 sectors,
              const QList<Partition>& partitions = {}) const {
        const QString dir = "sys/devices/" + devPath;
        Block(devPath, majMin, "disk");
        Write(dir + "/removable", removable ? "1\n" : "0\n");
        Write(dir + "/size", QByteArray::number(sectors) + '\n');
        for (const Partition& p : partitions) {
            Block(devPath + '/' + p.name, p.majMin, "partition");
            Write(dir + '/' + p.name + "/partition", "1\n");
            Write(dir + '/' + p.name + "/size", QByteArray::number(p.sectors) + '\n');
        }
    }

    // Marks sys/devices/DEVPATH as a device of a bus (usb, mmc, pci, ...).
    void Bus(const QString& devPath, const QString& bus) const {
        QDir().mkpath(Path("sys/bus/" + bus));
        Write("sys/devices/" + devPath + "/uevent", "");
        Link("sys/devices/" + devPath + "/subsystem", Path("sys/bus/" + bus));
    }

    void Udev(const QString& majMin, const QByteArray& properties) const {
        Write("run/udev/data/b" + majMin, properties);
    }

    void Mount(const QString& majMin, const QString& mountPoint, const QString& type,
               const QString& source, const QString& root = "/") {
        ++id_;
        // The fields are mount id, parent id, device number, root within the volume, mount point,
        // options, one optional field, the separator "-", then type, source and super options.
        // Names go in as given, so a blank in a mount point must be passed already escaped as
        // \040.
        table_ += QStringLiteral("%1 1 %2 %3 %4 rw,relatime shared:1 - %5 %6 rw\n")
                      .arg(id_)
                      .arg(majMin, root, mountPoint, type, source)
                      .toUtf8();
        // The whole table is written anew each time, with the new mount last. Line order is mount
        // order, so a later mount at the same folder lies on top of the earlier one.
        Write("mountinfo", table_);
    }

    // A line as the kernel writes it, for names that are no text.
    void MountLine(const QByteArray& line) {
        // The bytes go in unchanged, so a line can hold a byte such as 0xff, which Mount() could
        // not produce because it encodes its text as UTF-8.
        table_ += line + '\n';
        Write("mountinfo", table_);
    }

    void Link(const QString& relative, const QString& target) const {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        // QFile::link does not replace an existing name, so an older link has to go first.
        QFile::remove(Path(relative));
        if (!QFile::link(target, Path(relative)))
            qFatal("cannot link %s", qPrintable(relative));
    }

    LinuxDriveList List() {
        // The function keeps a pointer to this machine and notes each question in asked, in the
        // order they come.
        return LinuxDriveList(paths, [this](const QString& mountPoint) {
            asked << mountPoint;
            VolumeSizes s;
            // The block count stands for the number of clusters. A FAT volume has FAT32 only above
            // 65524 of them, so the default 30000 reads as FAT16 and a test sets more to get
            // FAT32.
            s.blocks = blocks.value(mountPoint, 30000);
            s.totalBytes = 64 * 1024 * 1024;
            // Total, free and available differ on purpose, 64, 32 and 16 MiB, so a mix-up of the
            // free and the available bytes shows in a comparison.
            s.freeBytes = s.totalBytes / 2;
            s.availableBytes = s.totalBytes / 4;
            return std::optional<VolumeSizes>(s);
        });
    }

    // Public so that a test can point a path elsewhere; do that before List(), which builds the
    // list from these paths.
    LinuxDriveList::Paths paths;
    // Grows over all lists made from this machine; a test clears it before the call it wants to
    // watch.
    QStringList asked;
    // Block counts for single mount points, keyed by the unescaped name the list asks with.
    QHash<QString, qint64> blocks;

private:
    // A block device's folder as the kernel makes it: its uevent, its class and its number.
    void Block(const QString& devPath, const QString& majMin, const char* type) const {
        const QString name = devPath.mid(devPath.lastIndexOf('/') + 1);
        const QStringList number = majMin.split(':');
        Write("sys/devices/" + devPath + "/uevent",
              QStringLiteral("MAJOR=%1\nMINOR=%2\nDEVNAME=%3\nDEVTYPE=%4\n")
                  .arg(number.value(0), number.value(1), name, QLatin1String(type))
                  .toUtf8());
        Link("sys/devices/" + devPath + "/subsystem", Path("sys/class/block"));
        Link("sys/class/block/" + name, "../../devices/" + devPath);
        Link("sys/dev/block/" + majMin, "../../devices/" + devPath);
    }

    QTemporaryDir root_;
    QByteArray table_;
    int id_ = 20;
    std::optional<Bind> sys_;
    std::optional<Bind> run_;
};

// Makes a FAT image of mib MiB with the project's own script; fat is 12, 16 or 32. The answer is
// false when the script does not start, takes over a minute, crashes or reports an error.
bool MakeImage(const QString& path, int fat, const QString& label, int mib = 64) {
    QProcess p;
    p.start(QStringLiteral(KR471_SOURCE_DIR "/scripts/test-card"),
            {"make", path, QString::number(mib), QString::number(fat), label});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool HaveMkfsFat() {
    // The second search is for systems where an ordinary user's PATH leaves out the sbin folders,
    // although the tool is installed there.
    return !QStandardPaths::findExecutable("mkfs.fat").isEmpty() ||
           !QStandardPaths::findExecutable("mkfs.fat", {"/sbin", "/usr/sbin"}).isEmpty();
}

// Device paths below sys/devices. Disks are placed several folders beneath them while the bus link
// sits on these folders themselves, so the bus of a disk is found only by going up from it.
const char* const Pci = "pci0000:00/0000:00:1f.2";
const char* const UsbPort = "pci0000:00/0000:00:14.0/usb1/1-2";

// A 64 MiB stick on USB: disk sdb (8:16) with one partition sdb1 (8:17).
void UsbStick(FakeMachine& m) {
    // The disk below has the removable flag 0, as many USB disks do, so only the usb link marks it
    // as a drive that can be unplugged.
    m.Bus(UsbPort, "usb");
    m.Disk(QString(UsbPort) + "/1-2:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "8:16", false, 131072,
           {{"sdb1", "8:17"}});
}

} // namespace

// The test table stores its columns through Qt's metatype system, so both enums are declared to
// it; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(DriveType)
Q_DECLARE_METATYPE(DeviceKind)

class TestDriveList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void drives_data();
    void drives();
    void listsVolumesOnlyInMountOrder();
    void asksOnlyLocalDisksForSizes();
    void findDriveAsksOnlyThatDrive();
    void topMountHidesTheOneBelow();
    void aBoundVolumeIsOneDrive();
    void mountPointNames();
    void systemDiskUnderASubvolumeRoot();
    void unreadableMountTable();
    void mountTableLines_data();
    void mountTableLines();
    void bootSectors_data();
    void bootSectors();
    void fatVolumes_data();
    void fatVolumes();

private:
    FakeMachine m_;
    QTemporaryDir volumes_;
    // The one listing taken at the end of initTestCase, so the many rows of drives() do not each
    // build it again.
    QList<DriveInfo> listed_;
};

void TestDriveList::initTestCase() {
    if (!NamespaceFailure().isEmpty())
        QSKIP(qPrintable(NamespaceFailure()));
    QVERIFY2(!QDir::tempPath().startsWith("/run/") && !QDir::tempPath().startsWith("/sys/"),
             "the temporary folder must lie outside /run and /sys, which the test binds over");
    if (!HaveMkfsFat())
        QSKIP("mkfs.fat is not installed (Debian: dosfstools)");
    FakeMachine& m = m_;
    QVERIFY(m.Seen());

    // The internal disk: / on sda2, the EFI partition and a data partition beside it.
    m.Bus(Pci, "pci");
    const QString sda = QString(Pci) + "/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    m.Disk(sda, "8:0", false, 500000000, {{"sda1", "8:1"}, {"sda2", "8:2"}, {"sda3", "8:3"}});
    // A second internal disk that holds no system volume.
    const QString sdf = QString(Pci) + "/ata2/host1/target1:0:0/1:0:0:0/block/sdf";
    m.Disk(sdf, "8:80", false, 900000000, {{"sdf1", "8:81"}});

    // An SD card in a built-in reader and disks on USB, all with the removable flag 0.
    const QString mmcCard = "platform/sdhci.0/mmc_host/mmc0/mmc0:0001";
    m.Bus(mmcCard, "mmc");
    m.Disk(mmcCard + "/block/mmcblk0", "179:0", false, 131072, {{"mmcblk0p1", "179:1"}});
    // The second slot of the reader is empty: a disk without medium, nothing mounted.
    const QString mmcEmpty = "platform/sdhci.0/mmc_host/mmc1";
    m.Disk(mmcEmpty + "/block/mmcblk1", "179:8", false, 0);
    m.Bus(UsbPort, "usb");
    const QString usb = QString(UsbPort) + "/1-2:1.0/host6/target6:0:0/6:0:0:0/block/";
    m.Disk(usb + "sdb", "8:16", false, 131072, {{"sdb1", "8:17"}});
    m.Disk(usb + "sdc", "8:32", false, 131072, {{"sdc1", "8:33"}});
    m.Disk(usb + "sdd", "8:48", false, 131072, {{"sdd1", "8:49"}});
    m.Disk(usb + "sdg", "8:96", false, 131072, {{"sdg1", "8:97"}});
    // A multi-card reader on USB whose card was pulled while mounted.
    m.Disk(usb + "sde", "8:64", true, 0, {{"sde1", "8:65", 0}});
    // CD, floppy, RAM and loop devices.
    m.Disk(QString(Pci) + "/ata3/host2/target2:0:0/2:0:0:0/block/sr0", "11:0", true, 1300000);
    m.Disk("platform/floppy.0/block/fd0", "2:0", true, 2880);
    m.Disk("virtual/block/zram0", "253:0", false, 1000000);
    m.Disk("virtual/block/loop0", "7:0", false, 131072);
    // /home on LVM over a third internal disk, which also holds a small FAT partition.
    const QString sdh = QString(Pci) + "/ata4/host3/target3:0:0/3:0:0:0/block/sdh";
    m.Disk(sdh, "8:112", false, 900000000, {{"sdh1", "8:113"}, {"sdh2", "8:114"}});
    m.Disk("virtual/block/dm-1", "254:1", false, 800000000);
    m.Link("sys/devices/virtual/block/dm-1/slaves/sdh1", "../../../../" + sdh + "/sdh1");

    m.Udev("8:1", "E:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT32\nE:ID_FS_LABEL=EFI\n");
    m.Udev("179:1", "E:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT16\nE:ID_FS_LABEL=SD_CARD\n"
                    "E:ID_FS_LABEL_ENC=SD\\x20CARD\n");
    m.Udev("8:33", "E:ID_FS_VERSION=FAT32\nE:ID_FS_LABEL=UDEV\n");
    m.Udev("8:49", "E:ID_FS_VERSION=FAT16\n");
    m.Udev("7:0", "E:ID_FS_VERSION=FAT16\nE:ID_FS_LABEL=LOOPCARD\n");

    // Boot sectors the list can read: sdc1 holds FAT16, sdd1 FAT32, and an image file.
    QVERIFY(MakeImage(m.Path("dev/sdc1"), 16, "STICK"));
    QVERIFY(MakeImage(m.Path("dev/sdd1"), 32, "BIGSTICK"));
    QVERIFY(QDir().mkpath(m.Path("images")));
    QVERIFY(MakeImage(m.Path("images/card.img"), 16, "IMAGECARD"));
    QVERIFY(MakeImage(m.Path("images/card32.img"), 32, "IMAGE32"));
    m.Write("images/zeros.img", QByteArray(1024 * 1024, '\0'));

    m.Mount("0:21", "/proc", "proc", "proc");
    m.Mount("8:2", "/", "ext4", "/dev/root");
    m.Mount("8:2", "/etc/hosts", "ext4", "/dev/sda2", "/var/lib/docker/hosts");
    m.Mount("8:1", "/boot/efi", "vfat", "/dev/sda1");
    m.Mount("8:3", "/data", "ext4", "/dev/sda3");
    m.Mount("8:81", "/srv/disk2", "ext4", "/dev/sdf1");
    m.Mount("0:22", "/sys", "sysfs", "sysfs");
    m.Mount("0:40", "/merged", "overlay", "overlay");
    m.Mount("179:1", "/media/u/SDCARD", "vfat", "/dev/mmcblk0p1");
    m.Mount("8:17", "/media/u/USB", "vfat", "/dev/sdb1");
    m.blocks.insert("/media/u/USB", 70000);
    m.Mount("8:33", "/media/u/STICK", "vfat", "/dev/sdc1");
    m.Mount("8:49", "/media/u/STICK32", "vfat", "/dev/sdd1");
    m.Mount("8:97", "/media/u/MY\\040CARD", "vfat", "/dev/sdg1");
    m.Mount("8:65", "/media/u/PULLED", "vfat", "/dev/sde1");
    m.Mount("0:50", "/mnt/nfs", "nfs4", "server:/export");
    m.Mount("0:51", "/mnt/share", "cifs", "//server/share");
    m.Mount("0:52", "/mnt/ssh", "fuse.sshfs", "user@host:/home/user");
    m.Mount("0:53", "/mnt/nfscard", "fuse", "/mnt/nfs/card.img");
    m.Mount("0:54", "/dev/shm", "tmpfs", "tmpfs");
    m.Mount("253:0", "/mnt/zram", "ext4", "/dev/zram0");
    m.Mount("11:0", "/media/cdrom", "iso9660", "/dev/sr0");
    m.Mount("2:0", "/media/floppy", "vfat", "/dev/fd0");
    m.Mount("0:55", "/tmp/card", "fuse", m.Path("images/card.img"));
    m.Mount("0:56", "/tmp/card32", "fuse", m.Path("images/card32.img"));
    m.Mount("0:58", "/tmp/zeros", "fuse", m.Path("images/zeros.img"));
    m.Mount("0:57", "/mnt/something", "fuse", "something");
    m.Mount("7:0", "/mnt/loop", "vfat", "/dev/loop0");
    m.Mount("254:1", "/home", "ext4", "/dev/mapper/vg-home");
    m.Mount("8:114", "/media/u/SAMEDISK", "vfat", "/dev/sdh2");

    LinuxDriveList list = m.List();
    listed_ = list.ListDrives();
}

// One row for each drive of the shared machine, found again by its mount point. The file system is
// given in the upper-case form the list reports, where FAT12 and FAT16 are both plain "FAT".
void TestDriveList::drives_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<DriveType>("type");
    QTest::addColumn<DeviceKind>("device");
    QTest::addColumn<bool>("system");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("fileSystem");
    QTest::addColumn<QString>("label");

    using T = DriveType;
    using K = DeviceKind;
    QTest::newRow("root") << "/" << T::Fixed << K::InternalDisk << true << true << "EXT4"
                          << "";
    QTest::newRow("EFI on the system disk: udev says FAT32")
        << "/boot/efi" << T::Fixed << K::InternalDisk << true << true << "FAT32"
        << "EFI";
    QTest::newRow("other partition of the system disk")
        << "/data" << T::Fixed << K::InternalDisk << true << true << "EXT4"
        << "";
    QTest::newRow("second internal disk")
        << "/srv/disk2" << T::Fixed << K::InternalDisk << false << true << "EXT4"
        << "";
    QTest::newRow("SD card, removable flag 0, udev FAT16")
        << "/media/u/SDCARD" << T::Removable << K::RemovableMedia << false << true << "FAT"
        << "SD CARD";
    QTest::newRow("USB, no udev, more than 65524 clusters")
        << "/media/u/USB" << T::Removable << K::RemovableMedia << false << true << "FAT32"
        << "";
    QTest::newRow("boot sector FAT16 wins over udev")
        << "/media/u/STICK" << T::Removable << K::RemovableMedia << false << true << "FAT"
        << "STICK";
    QTest::newRow("boot sector FAT32 wins over udev")
        << "/media/u/STICK32" << T::Removable << K::RemovableMedia << false << true << "FAT32"
        << "BIGSTICK";
    QTest::newRow("escaped mount point, few clusters")
        << "/media/u/MY CARD" << T::Removable << K::RemovableMedia << false << true << "FAT"
        << "";
    // The empty file system here means "do not compare", as the check for a drive that is not
    // ready leaves it out.
    QTest::newRow("card pulled, still mounted")
        << "/media/u/PULLED" << T::Removable << K::RemovableMedia << false << false << ""
        << "";
    QTest::newRow("NFS") << "/mnt/nfs" << T::Network << K::NotAskable << false << false << "NFS4"
                         << "";
    QTest::newRow("CIFS") << "/mnt/share" << T::Network << K::NotAskable << false << false << "CIFS"
                          << "";
    QTest::newRow("sshfs") << "/mnt/ssh" << T::Network << K::NotAskable << false << false
                           << "FUSE.SSHFS"
                           << "";
    QTest::newRow("image on NFS") << "/mnt/nfscard" << T::Network << K::NotAskable << false << false
                                  << "FUSE"
                                  << "";
    QTest::newRow("tmpfs") << "/dev/shm" << T::RamDisk << K::NotAskable << false << false << "TMPFS"
                           << "";
    QTest::newRow("zram") << "/mnt/zram" << T::RamDisk << K::NotAskable << false << false << "EXT4"
                          << "";
    QTest::newRow("CD-ROM") << "/media/cdrom" << T::CdRom << K::RemovableMedia << false << true
                            << "ISO9660"
                            << "";
    QTest::newRow("floppy") << "/media/floppy" << T::Removable << K::Floppy << false << true
                            << "FAT"
                            << "";
    QTest::newRow("FUSE image FAT16")
        << "/tmp/card" << T::Fixed << K::NotAskable << false << true << "FAT"
        << "IMAGECARD";
    QTest::newRow("FUSE image FAT32")
        << "/tmp/card32" << T::Fixed << K::NotAskable << false << true << "FAT32"
        << "IMAGE32";
    QTest::newRow("FUSE image that holds no FAT")
        << "/tmp/zeros" << T::Fixed << K::NotAskable << false << true << "FUSE"
        << "";
    QTest::newRow("FUSE without source")
        << "/mnt/something" << T::Unknown << K::NotAskable << false << false << "FUSE"
        << "";
    // A loop device is not a disk one could pull out, so it is Fixed and NotAskable, yet it is
    // local and thus ready with its sizes.
    QTest::newRow("loop device") << "/mnt/loop" << T::Fixed << K::NotAskable << false << true
                                 << "FAT"
                                 << "LOOPCARD";
    QTest::newRow("home on LVM") << "/home" << T::Fixed << K::InternalDisk << true << true << "EXT4"
                                 << "";
    QTest::newRow("FAT partition on the disk beneath /home")
        << "/media/u/SAMEDISK" << T::Fixed << K::InternalDisk << true << true << "FAT"
        << "";
}

void TestDriveList::drives() {
    QFETCH(QString, name);
    QFETCH(DriveType, type);
    QFETCH(DeviceKind, device);
    QFETCH(bool, system);
    QFETCH(bool, ready);
    QFETCH(QString, fileSystem);
    QFETCH(QString, label);
    // Searches the stored listing, so a row does not ask for sizes again and leaves m_.asked
    // alone.
    const auto found = std::find_if(listed_.begin(), listed_.end(),
                                    [&](const DriveInfo& d) { return d.name == name; });
    // Ends the test here when the drive is missing; the lines below would otherwise read past the
    // end of the list.
    QVERIFY2(found != listed_.end(), qPrintable(name + " is not listed"));
    QCOMPARE(found->type, type);
    QCOMPARE(found->device, device);
    QCOMPARE(found->systemVolume, system);
    QCOMPARE(found->ready, ready);
    if (ready) {
        QCOMPARE(found->totalBytes, 64 * 1024 * 1024);
        // 16 MiB is the quarter given as available. If the list took the free bytes instead, 32
        // MiB would show up here.
        QCOMPARE(found->availableBytes, 16 * 1024 * 1024);
        QCOMPARE(found->fileSystem, fileSystem);
        QCOMPARE(found->label, label);
    } else {
        // A drive that was not asked has no sizes, so 0 also shows that none were made up.
        QCOMPARE(found->totalBytes, 0);
        if (!fileSystem.isEmpty())
            QCOMPARE(found->fileSystem, fileSystem);
    }
}

// Pseudo file systems, bind mounts of single folders and empty reader slots are no drives.
void TestDriveList::listsVolumesOnlyInMountOrder() {
    QStringList names;
    for (const DriveInfo& d : listed_)
        names << d.name;
    // The 29 mounts give 25 drives. /proc, /sys, /merged and the bound /etc/hosts are left out;
    // the others keep the order of the table.
    const QStringList expected = {
        "/",
        "/boot/efi",
        "/data",
        "/srv/disk2",
        "/media/u/SDCARD",
        "/media/u/USB",
        "/media/u/STICK",
        "/media/u/STICK32",
        "/media/u/MY CARD",
        "/media/u/PULLED",
        "/mnt/nfs",
        "/mnt/share",
        "/mnt/ssh",
        "/mnt/nfscard",
        "/dev/shm",
        "/mnt/zram",
        "/media/cdrom",
        "/media/floppy",
        "/tmp/card",
        "/tmp/card32",
        "/tmp/zeros",
        "/mnt/something",
        "/mnt/loop",
        "/home",
        "/media/u/SAMEDISK",
    };
    QCOMPARE(names, expected);
}

// A network volume whose server is gone would block statvfs: network, RAM and unknown volumes
// are never asked, nor is a reader without medium.
void TestDriveList::asksOnlyLocalDisksForSizes() {
    // Drops the questions left by earlier listings, so that only the next one counts.
    m_.asked.clear();
    m_.List().ListDrives();
    // Of the 25 drives listed, 17 are asked. An exact comparison also catches a drive that is
    // asked twice in one listing.
    const QStringList expected = {
        "/",
        "/boot/efi",
        "/data",
        "/srv/disk2",
        "/media/u/SDCARD",
        "/media/u/USB",
        "/media/u/STICK",
        "/media/u/STICK32",
        "/media/u/MY CARD",
        "/media/cdrom",
        "/media/floppy",
        "/tmp/card",
        "/tmp/card32",
        "/tmp/zeros",
        "/mnt/loop",
        "/home",
        "/media/u/SAMEDISK",
    };
    QCOMPARE(m_.asked, expected);
}

void TestDriveList::findDriveAsksOnlyThatDrive() {
    LinuxDriveList list = m_.List();
    // Cleared after the list is made, so the check below sees only what FindDrive asks.
    m_.asked.clear();
    const auto nfs = list.FindDrive("/mnt/nfs");
    QVERIFY(nfs);
    QCOMPARE(nfs->type, DriveType::Network);
    QVERIFY(!nfs->ready);
    // The network drive must be described from the mount table alone, without a single question.
    QVERIFY(m_.asked.isEmpty());

    const auto card = list.FindDrive("/tmp/card");
    QVERIFY(card);
    QCOMPARE(card->fileSystem, "FAT");
    // The question about the image volume is the only one, although the machine has many other
    // local disks.
    QCOMPARE(m_.asked, QStringList{"/tmp/card"});
    QVERIFY(!list.FindDrive("/media/nothing"));
}

void TestDriveList::topMountHidesTheOneBelow() {
    // A machine of its own, because its mounts would change the lists expected from the shared
    // one.
    FakeMachine m;
    UsbStick(m);
    m.Mount("0:50", "/media/card", "nfs", "server:/x");
    // Later in the table, so it covers the NFS mount at the same folder. Only the card can be
    // reached there, and a drive that named the server would be wrong.
    m.Mount("8:17", "/media/card", "vfat", "/dev/sdb1");
    const QList<DriveInfo> drives = m.List().ListDrives();
    QCOMPARE(drives.size(), 1);
    QCOMPARE(drives[0].type, DriveType::Removable);
    QCOMPARE(drives[0].fileSystem, "FAT");
}

// A card bound to a second folder (mount --bind, or a container's view) is still one card.
void TestDriveList::aBoundVolumeIsOneDrive() {
    FakeMachine m;
    UsbStick(m);
    m.Mount("8:17", "/media/u/CARD", "vfat", "/dev/sdb1");
    // Same device number and same root "/" as the line before: the same volume, to be reported
    // under its first mount point only.
    m.Mount("8:17", "/srv/card", "vfat", "/dev/sdb1");
    // A FUSE volume has no disk behind its number 0:60, but the number is still the same for both
    // places, so the second one is dropped too.
    m.Mount("0:60", "/tmp/fusecard", "fuse", "/tmp/card.img");
    m.Mount("0:60", "/tmp/fusecard-bound", "fuse", "/tmp/card.img");
    // The root "/CONTENTS" is a folder of the card, so this mount shows part of a volume and gives
    // no drive.
    m.Mount("8:17", "/srv/card-sounds", "vfat", "/dev/sdb1", "/CONTENTS");
    QStringList names;
    for (const DriveInfo& d : m.List().ListDrives())
        names << d.name;
    QCOMPARE(names, (QStringList{"/media/u/CARD", "/tmp/fusecard"}));
    // Mounted over at its first place, it is still seen at the other.
    m.Mount("0:61", "/media/u/CARD", "tmpfs", "tmpfs");
    names.clear();
    for (const DriveInfo& d : m.List().ListDrives())
        names << d.name;
    // /media/u/CARD now means the tmpfs from the last line, so it moves to the end. The card
    // itself is reported under /srv/card, its first place that is not covered.
    QCOMPARE(names, (QStringList{"/srv/card", "/tmp/fusecard", "/media/u/CARD"}));
}

// A mount point is asked by the name it is listed with; one whose bytes are no UTF-8 cannot be
// reached by any name and says so instead of being asked under a wrong one.
void TestDriveList::mountPointNames() {
    FakeMachine m;
    m.MountLine("30 1 8:17 / /media/u/K\xc3\xa4rte rw - vfat /dev/sdb1 rw");
    // 0xff occurs in no valid UTF-8 text, so the name cannot be turned into a string and back. The
    // \040 after it is still decoded, which the check for the ending " X" relies on.
    m.MountLine("31 1 8:33 / /media/u/CARD\xff\\040X rw - vfat /dev/sdc1 rw");
    const QList<DriveInfo> drives = m.List().ListDrives();
    QCOMPARE(drives.size(), 2);
    QCOMPARE(drives[0].name, u"/media/u/K\u00e4rte"_qs);
    QVERIFY(drives[0].ready);
    // Only the first mount point is in the list, so the second was not asked under a changed name.
    QCOMPARE(m.asked, QStringList{u"/media/u/K\u00e4rte"_qs});
    QVERIFY(!drives[1].ready);
    QCOMPARE(drives[1].notReadyReason, "its mount point is not valid UTF-8");
    QVERIFY(drives[1].name.endsWith(" X"));
}

// Linux booted from a USB stick whose root is a btrfs subvolume: the mount table names no device
// number for it (0:N) and its root is not the volume's top folder. The small FAT partition beside
// it (the EFI partition) is still a volume of the running system.
void TestDriveList::systemDiskUnderASubvolumeRoot() {
    FakeMachine m;
    m.Bus(UsbPort, "usb");
    m.Disk(QString(UsbPort) + "/1-2:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "8:16", false,
           31250000, {{"sdb1", "8:17"}, {"sdb2", "8:18"}});
    // btrfs names its source, a device node; the device number is found through it.
    const QString node = m.Path("dev/sdb2");
    // The node's number must match sdb2 in the tree above, 8:18. Making a block device needs
    // privileges, so an ordinary user's run skips this test.
    if (::mknod(QFile::encodeName(node).constData(), S_IFBLK | 0600, makedev(8, 18)) != 0)
        QSKIP("a block device node cannot be made here (needs root)");
    // The number 0:31 leads to no disk. The way goes from the source node to 8:18, to sdb2 and up
    // to sdb, the disk that also holds sdb1.
    m.Mount("0:31", "/", "btrfs", node, "/@");
    m.Mount("8:17", "/boot/efi", "vfat", "/dev/sdb1");
    m.Udev("8:17", "E:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT16\n");
    const auto efi = m.List().FindDrive("/boot/efi");
    QVERIFY(efi);
    QCOMPARE(efi->type, DriveType::Removable);
    QCOMPARE(efi->fileSystem, "FAT");
    // Removable and system volume at once: being on USB must not hide that the running system
    // started from this disk.
    QVERIFY(efi->systemVolume);
}

void TestDriveList::unreadableMountTable() {
    FakeMachine m;
    // Changed before List() is called. A table that cannot be read must give an empty list, not a
    // failure or a guess.
    m.paths.mountInfo = m.Path("missing");
    QVERIFY(m.List().ListDrives().isEmpty());
    QVERIFY(m.asked.isEmpty());
}

// Lines of the mount table the kernel may write, and broken ones, which are left out.
void TestDriveList::mountTableLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("mountPoint"); // "" when the line is left out
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("source");

    // The optional fields may be missing altogether, so the part after them has to be found by the
    // "-" and not by counting.
    QTest::newRow("no optional fields")
        << QByteArray("36 35 8:17 / /media/card rw - vfat /dev/sdb1 rw") << "/media/card"
        << "vfat"
        << "/dev/sdb1";
    QTest::newRow("several optional fields")
        << QByteArray("36 35 8:17 / /media/card rw shared:3 master:1 propagate_from:2 - vfat "
                      "/dev/sdb1 rw,fmask=0022")
        << "/media/card"
        << "vfat"
        << "/dev/sdb1";
    // The kernel writes these characters as octal escapes: \040 blank, \011 tab, \134 backslash.
    // Mount point and source are both decoded; the raw string keeps the backslashes as they stand
    // in the table.
    QTest::newRow("blank, tab and backslash escaped")
        << QByteArray(R"(36 35 0:50 / /tmp/a\040b\011c\134d rw - fuse /tmp/my\040card.img rw)")
        << "/tmp/a b\tc\\d"
        << "fuse"
        << "/tmp/my card.img";
    // Only two digits follow the backslash, so this is no escape and the text is kept as it is.
    QTest::newRow("escape cut short at the end")
        << QByteArray(R"(36 35 8:17 / /media/x\04 rw - vfat /dev/sdb1 rw)") << "/media/x\\04"
        << "vfat"
        << "/dev/sdb1";
    // The super options are not needed, so their absence does not cost the line; a missing source,
    // in the next row, does.
    QTest::newRow("no super options")
        << QByteArray("36 35 8:17 / /media/card rw - vfat /dev/sdb1") << "/media/card"
        << "vfat"
        << "/dev/sdb1";
    QTest::newRow("no source") << QByteArray("36 35 8:17 / /media/card rw - vfat") << ""
                               << ""
                               << "";
    QTest::newRow("no separator") << QByteArray("36 35 8:17 / /media/card rw vfat /dev/sdb1 rw")
                                  << ""
                                  << ""
                                  << "";
    // The "-" stands where the mount point belongs. Taking the first four fields and the type
    // without checking would give a volume mounted at "-".
    QTest::newRow("separator too early") << QByteArray("36 35 8:17 / - vfat /dev/sdb1 rw") << ""
                                         << ""
                                         << "";
    // Without a colon 817 cannot be split into major and minor, so the line is dropped.
    QTest::newRow("no device number")
        << QByteArray("36 35 817 / /media/card rw - vfat /dev/sdb1 rw") << ""
        << ""
        << "";
    QTest::newRow("device number not a number")
        << QByteArray("36 35 8:x / /media/card rw - vfat /dev/sdb1 rw") << ""
        << ""
        << "";
    QTest::newRow("empty line") << QByteArray("") << ""
                                << ""
                                << "";
    QTest::newRow("cut off") << QByteArray("36 35 8:17 /") << ""
                             << ""
                             << "";
}

void TestDriveList::mountTableLines() {
    QFETCH(QByteArray, line);
    QFETCH(QString, mountPoint);
    QFETCH(QString, type);
    QFETCH(QString, source);
    // Between two good lines, so that a broken line cannot take a neighbour with it.
    const QByteArray table = "20 1 8:2 / / rw - ext4 /dev/sda2 rw\n" + line +
                             "\n21 1 8:3 / /data rw - ext4 /dev/sda3 rw\n";
    const QList<MountEntry> entries = ParseMountInfo(table);
    QStringList points;
    for (const MountEntry& e : entries)
        points << e.mountPoint;
    if (mountPoint.isEmpty()) {
        // A dropped line leaves exactly its two neighbours, in their order.
        QCOMPARE(points, (QStringList{"/", "/data"}));
        return;
    }
    // Also proves that there are three entries, so reading entries[1] below is within the list.
    QCOMPARE(points, (QStringList{"/", mountPoint, "/data"}));
    QCOMPARE(entries[1].fsType, type);
    QCOMPARE(entries[1].source, source);
}

// FAT16 and FAT32 as mkfs.fat writes them, and sectors that are no FAT boot sector.
void TestDriveList::bootSectors_data() {
    QTest::addColumn<QByteArray>("sector");
    QTest::addColumn<int>("fat"); // 0: no FAT boot sector
    QTest::addColumn<int>("mib");

    const auto made = [](int mib, int fat) {
        QTemporaryDir dir;
        const QString image = dir.filePath("card.img");
        QFile file(image);
        if (!MakeImage(image, fat, "KR471", mib) || !file.open(QIODevice::ReadOnly))
            qFatal("cannot make a %d MiB FAT%d image", mib, fat);
        return file.read(512);
    };
    if (HaveMkfsFat()) {
        QTest::newRow("FAT12") << made(64, 12) << 16 << 64;
        QTest::newRow("FAT16") << made(64, 16) << 16 << 64;
        QTest::newRow("FAT32") << made(64, 32) << 32 << 64;
        // Small enough that mkfs.fat writes the sector count in the 16-bit field.
        QTest::newRow("FAT32 of 16 MiB") << made(16, 32) << 32 << 16;
        const QByteArray fat16 = made(64, 16);
        QTest::newRow("one byte short") << fat16.left(511) << 0 << 0;
        QByteArray unsigned16 = fat16;
        unsigned16[510] = 0;
        QTest::newRow("no signature") << unsigned16 << 0 << 0;
        QByteArray noFatSize = fat16;
        for (const int at : {22, 23, 36, 37, 38, 39})
            noFatSize[at] = 0; // neither the 16-bit nor the 32-bit FAT size
        QTest::newRow("no FAT size at all") << noFatSize << 0 << 0;
        QByteArray oddSector = fat16;
        oddSector[11] = char(0x00);
        oddSector[12] = char(0x03); // 768 bytes a sector
        QTest::newRow("sector size not a power of two") << oddSector << 0 << 0;
        QByteArray noClusterSize = fat16;
        noClusterSize[13] = 0;
        QTest::newRow("no cluster size") << noClusterSize << 0 << 0;
    }
    QTest::newRow("empty") << QByteArray() << 0 << 0;
    QTest::newRow("zeros") << QByteArray(512, '\0') << 0 << 0;
    QByteArray garbage(512, '\xff');
    garbage[0] = char(0xEB);
    garbage[510] = char(0x55);
    garbage[511] = char(0xAA);
    QTest::newRow("signed garbage") << garbage << 0 << 0;
}

void TestDriveList::bootSectors() {
    QFETCH(QByteArray, sector);
    QFETCH(int, fat);
    QFETCH(int, mib);
    const std::optional<FatBootSector> boot = ParseFatBootSector(sector);
    QCOMPARE(boot.has_value(), fat != 0);
    if (boot) {
        QCOMPARE(boot->fat32, fat == 32);
        QCOMPARE(qint64(boot->totalSectors) * boot->bytesPerSector, qint64(mib) * 1024 * 1024);
    }
}

// What libblkid tells of a volume: FAT or not, FAT32 or not, and its label.
void TestDriveList::fatVolumes_data() {
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("fat");
    QTest::addColumn<bool>("fat32");
    QTest::addColumn<QString>("label");
    if (!HaveMkfsFat())
        QSKIP("mkfs.fat is not installed (Debian: dosfstools)");
    QVERIFY(volumes_.isValid());
    const auto made = [this](const QString& name, int fat, const QString& label, int mib = 64) {
        const QString image = volumes_.filePath(name);
        if (!MakeImage(image, fat, label, mib))
            qFatal("cannot make %s", qPrintable(name));
        return image;
    };
    QTest::newRow("FAT12") << made("12.img", 12, "SMALL", 8) << true << false << "SMALL";
    QTest::newRow("FAT16") << made("16.img", 16, "KR471") << true << false << "KR471";
    QTest::newRow("FAT32") << made("32.img", 32, "BIG CARD") << true << true << "BIG CARD";
    QTest::newRow("no label") << made("none.img", 16, "NO NAME") << true << false << "";
    // A label given later sits in the root folder, where the unit and every system read it.
    const QString relabelled = made("relabelled.img", 16, "OLDNAME");
    QProcess mlabel;
    mlabel.start("mlabel", {"-i", relabelled, "::NEWNAME"});
    if (mlabel.waitForFinished(30000) && mlabel.exitCode() == 0)
        QTest::newRow("label set by mlabel") << relabelled << true << false << "NEWNAME";
    const QString zeros = volumes_.filePath("zeros.img");
    QFile file(zeros);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1024 * 1024, '\0'));
    file.close();
    QTest::newRow("zeros") << zeros << false << false << "";
    QTest::newRow("missing") << volumes_.filePath("missing.img") << false << false << "";
    QTest::newRow("a folder") << volumes_.path() << false << false << "";
}

void TestDriveList::fatVolumes() {
    QFETCH(QString, image);
    QFETCH(bool, fat);
    QFETCH(bool, fat32);
    QFETCH(QString, label);
    const std::optional<FatVolume> volume = ReadFatVolume(image);
    QCOMPARE(volume.has_value(), fat);
    if (volume) {
        QCOMPARE(volume->fat32, fat32);
        QCOMPARE(volume->label, label);
    }
}

int main(int argc, char** argv) {
    EnterMountNamespace();
    // libudev reads only files on sysfs unless told otherwise; the made-up tree is on /tmp.
    qputenv("SYSTEMD_DEVICE_VERIFY_SYSFS", "0");
    QCoreApplication app(argc, argv);
    TestDriveList test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_drive_list.moc"
