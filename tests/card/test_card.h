#pragma once

#include "platform/linux_drive_list.h"
#include "platform/mount_table.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace kr471::test {

// Runs scripts/test-card; the output of a failed step lands in *error.
inline bool RunTestCard(const QStringList& args, QString* error = nullptr) {
    QProcess p;
    p.setProgram(QStringLiteral(KR471_SOURCE_DIR "/scripts/test-card"));
    p.setArguments(args);
    p.start();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

// Whether fsck.fat finds an unmounted image sound, without changing it.
inline bool ImageIsClean(const QString& image) {
    QProcess fsck;
    fsck.start(QStringLiteral("fsck.fat"), {QStringLiteral("-n"), image});
    return fsck.waitForFinished(30000) && fsck.exitStatus() == QProcess::NormalExit &&
           fsck.exitCode() == 0;
}

// Why image cards cannot be made and mounted here, or "" when they can.
inline QString TestCardsUnusable() {
    for (const char* tool : {"mkfs.fat", "fusefat"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
            QStandardPaths::findExecutable(QString::fromLatin1(tool), {"/sbin", "/usr/sbin"})
                .isEmpty())
            return QStringLiteral("%1 is not installed (Debian: dosfstools, fusefat)").arg(tool);
    if (!QFile::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("/dev/fuse is missing: FUSE cannot mount test cards here");
    return {};
}

// A FAT image mounted through FUSE, unmounted when it goes.
class TestCard {
public:
    // MIB MiB, FAT 12, 16 or 32. Error() tells what failed.
    TestCard(const QString& folder, const QString& name, int mib, int fat, const QString& label)
        : image_(folder + '/' + name + QStringLiteral(".img")), mountPoint_(folder + '/' + name) {
        QDir().mkpath(mountPoint_);
        mountPoint_ = QDir(mountPoint_).canonicalPath();
        made_ = RunTestCard({"make", image_, QString::number(mib), QString::number(fat), label},
                            &error_);
        if (!made_)
            return;
        Mount();
    }
    // A card a test could not unmount is detached all the same, so that nothing stays mounted.
    ~TestCard() {
        if (!Unmount())
            QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", mountPoint_});
    }
    TestCard(const TestCard&) = delete;
    TestCard& operator=(const TestCard&) = delete;

    bool Made() const { return made_; }
    bool Mounted() const { return mounted_; }
    const QString& Error() const { return error_; }
    const QString& MountPoint() const { return mountPoint_; }
    const QString& Image() const { return image_; }

    bool Mount(bool readOnly = false) {
        QStringList args{"mount", image_, mountPoint_};
        if (readOnly)
            args << QStringLiteral("ro");
        if (!mounted_)
            mounted_ = RunTestCard(args, &error_);
        return mounted_;
    }
    // A busy card is asked again for a while; why it stayed mounted goes to the test's log.
    bool Unmount() {
        if (mounted_ && RunTestCard({"unmount", mountPoint_}, &error_))
            mounted_ = false;
        if (mounted_)
            qWarning("%s", qPrintable(error_));
        return !mounted_;
    }

private:
    QString image_;
    QString mountPoint_;
    QString error_;
    bool made_ = false;
    bool mounted_ = false;
};

// The machine's real mount table cut down to the given mount points, so that a test sees its own
// cards as the only drives, still read through the real statvfs, sysfs and boot sectors.
class OwnMountsDriveList : public DriveList {
public:
    explicit OwnMountsDriveList(QStringList mountPoints) : mountPoints_(std::move(mountPoints)) {}

    QList<DriveInfo> ListDrives() override { return Fresh().ListDrives(); }
    std::optional<DriveInfo> FindDrive(const QString& name) override {
        return Fresh().FindDrive(name);
    }

private:
    LinuxDriveList Fresh() {
        QFile real(QStringLiteral("/proc/self/mountinfo"));
        QByteArray kept;
        if (real.open(QIODevice::ReadOnly))
            for (const QByteArray& line : real.readAll().split('\n')) {
                const QList<MountEntry> e = ParseMountInfo(line);
                if (!e.isEmpty() && mountPoints_.contains(e[0].mountPoint))
                    kept += line + '\n';
            }
        QFile copy(dir_.filePath(QStringLiteral("mountinfo")));
        if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            copy.write(kept);
        LinuxDriveList::Paths paths;
        paths.mountInfo = copy.fileName();
        return LinuxDriveList(paths, &LinuxDriveList::StatVfs);
    }

    QStringList mountPoints_;
    QTemporaryDir dir_;
};

// How many volumes the mount table shows at mountPoint (more than one: stacked).
inline int MountsAt(const QString& mountPoint) {
    int n = 0;
    for (const MountEntry& e : ReadMountInfo(QStringLiteral("/proc/self/mountinfo")))
        n += e.mountPoint == mountPoint;
    return n;
}

// Mounts image over the card already at mountPoint, as a second card pushed onto one folder:
// fusefat mounts over a folder that holds a volume only when told that this is meant. True once
// the mount table shows both.
inline bool MountOver(const QString& image, const QString& mountPoint) {
    if (QProcess::execute(QStringLiteral("fusefat"),
                          {QStringLiteral("-o"), QStringLiteral("rw+,nonempty,fsname=") + image,
                           image, mountPoint}) != 0)
        return false;
    // fusefat returns before its mount shows.
    for (QDeadlineTimer wait(10000); !wait.hasExpired(); QThread::msleep(20))
        if (MountsAt(mountPoint) == 2)
            return true;
    return false;
}

} // namespace kr471::test

// Makes and mounts a test card; skips the test with the reason where FUSE cannot mount it.
#define KR471_MOUNT_CARD(var, folder, name, mib, fat, label)                                       \
    if (const QString why = kr471::test::TestCardsUnusable(); !why.isEmpty())                      \
        QSKIP(qPrintable(why));                                                                    \
    kr471::test::TestCard var(folder, name, mib, fat, label);                                      \
    if (!var.Made())                                                                               \
        QFAIL(qPrintable(QStringLiteral("cannot make a test card: ") + var.Error()));              \
    if (!var.Mounted())                                                                            \
        QSKIP(qPrintable(QStringLiteral("cannot mount a test card through FUSE here: ") +          \
                         var.Error()));
