#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

namespace kr471::test {

// A FUSE volume mounted from an image file that answers a look at its root folder and never a
// question about its space, as a volume whose device or daemon hangs. It is killed and unmounted
// when the object goes, which also lets every process stuck on it go.
// A volume whose reads hang holds CONTENTS/HUNG.MP2 (4096 bytes), which can be listed and opened
// but never read; ReadBegun() turns true once a read of it is inside the volume. A volume whose
// folder making hangs is an empty card of 16 MiB that answers everything else; ReadBegun() turns
// true once a mkdir is inside it.
// A volume whose looks hang answers a look at its root and at its folder CONTENTS, and never a
// list of a folder or a look at any other name.
class HungVolume {
public:
    // Why it cannot be mounted here, or "" when it can.
    static QString Unusable() {
        if (QStringLiteral(KR471_HUNG_VOLUME).isEmpty())
            return QStringLiteral("the hung FUSE volume was not built (Debian: libfuse3-dev)");
        if (!QFile::exists(QStringLiteral("/dev/fuse")))
            return QStringLiteral("/dev/fuse is missing: no FUSE volume can be mounted here");
        return {};
    }

    // Never: it serves the folder Served() as a card of 16 MiB that keeps permission bits and
    // cannot rename without replacing in one step, as older FUSE volumes.
    enum class Hangs { OnSpace, OnRead, OnMkdir, Never, OnLook };

    // source: the image the mount table names (a FAT image passes for a card); an empty 1 MiB
    // file of the volume's own when not given.
    explicit HungVolume(const QString& folder, Hangs hangs = Hangs::OnSpace,
                        const QString& source = {})
        : image_(source.isEmpty() ? folder + QStringLiteral("/hung.img") : source),
          mountPoint_(folder + QStringLiteral("/hung")),
          readMark_(folder + QStringLiteral("/hung.reading")),
          served_(folder + QStringLiteral("/served")) {
        QDir().mkpath(mountPoint_);
        mountPoint_ = QDir(mountPoint_).canonicalPath();
        if (source.isEmpty()) {
            QFile image(image_);
            if (image.open(QIODevice::WriteOnly))
                image.resize(1024 * 1024);
        }
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (hangs == Hangs::OnRead)
            env.insert(QStringLiteral("HUNG_VOLUME_READ_MARK"), readMark_);
        else if (hangs == Hangs::OnMkdir)
            env.insert(QStringLiteral("HUNG_VOLUME_MKDIR_MARK"), readMark_);
        else if (hangs == Hangs::Never) {
            QDir().mkpath(served_);
            env.insert(QStringLiteral("HUNG_VOLUME_SERVE"), served_);
        } else if (hangs == Hangs::OnLook)
            env.insert(QStringLiteral("HUNG_VOLUME_LOOKS"), QStringLiteral("1"));
        daemon_.setProcessEnvironment(env);
        daemon_.start(QStringLiteral(KR471_HUNG_VOLUME),
                      {"-f", "-s", "-o", "fsname=" + image_, mountPoint_});
        for (QDeadlineTimer wait(5000); !wait.hasExpired(); QThread::msleep(20))
            if (Mounted()) {
                mounted_ = true;
                return;
            }
        error_ = QString::fromLocal8Bit(daemon_.readAll()).trimmed();
    }
    ~HungVolume() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
        QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", mountPoint_});
    }
    HungVolume(const HungVolume&) = delete;
    HungVolume& operator=(const HungVolume&) = delete;

    bool Up() const { return mounted_; }
    const QString& Error() const { return error_; }
    const QString& MountPoint() const { return mountPoint_; }
    const QString& Image() const { return image_; }
    bool ReadBegun() const { return QFile::exists(readMark_); }
    // What a volume that never hangs serves.
    const QString& Served() const { return served_; }

    // The mount table's line for it.
    QByteArray MountLine() const {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (!table.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : table.readAll().split('\n'))
            if (line.split(' ').value(4) == QFile::encodeName(mountPoint_))
                return line;
        return {};
    }

private:
    bool Mounted() const { return !MountLine().isEmpty(); }

    QString image_;
    QString mountPoint_;
    QString readMark_;
    QString served_;
    QString error_;
    QProcess daemon_;
    bool mounted_ = false;
};

} // namespace kr471::test

// Mounts a hung volume; skips the test with the reason where that cannot be done here.
#define KR471_MOUNT_HUNG_VOLUME(var, ...)                                                          \
    if (const QString why = kr471::test::HungVolume::Unusable(); !why.isEmpty())                   \
        QSKIP(qPrintable(why));                                                                    \
    kr471::test::HungVolume var(__VA_ARGS__);                                                      \
    if (!var.Up())                                                                                 \
        QSKIP(qPrintable(QStringLiteral("cannot mount a FUSE volume here: ") + var.Error()));
