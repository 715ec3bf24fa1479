#include "platform/mount_watcher.h"

#include "platform/mount_table.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace kr471 {

MountWatcher::MountWatcher(QObject* parent)
    : MountWatcher(QStringLiteral("/proc/self/mountinfo"), 300, parent) {}

MountWatcher::MountWatcher(const QString& mountInfoPath, int settleMs, QObject* parent)
    : QObject(parent), path_(mountInfoPath) {
    settle_.setSingleShot(true);
    settle_.setInterval(settleMs);
    connect(&settle_, &QTimer::timeout, this, &MountWatcher::Rescan);
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    mounts_ = ReadMounts();
    // The mount table raises an exception condition (POLLPRI) on every change, until it is
    // read again from the start.
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MountWatcher::Changed);
}

MountWatcher::~MountWatcher() {
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void MountWatcher::Changed() {
    // Reading the file to its end acknowledges the change, so the notifier stays quiet until the
    // next one.
    char buffer[4096];
    ::lseek(fd_, 0, SEEK_SET);
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
    if (!settle_.isActive())
        settle_.start();
}

QHash<QString, QString> MountWatcher::ReadMounts() const {
    QHash<QString, QString> mounts;
    for (const MountEntry& e : ReadMountInfo(path_))
        mounts.insert(e.id, e.mountPoint);
    return mounts;
}

void MountWatcher::Rescan() {
    const QHash<QString, QString> now = ReadMounts();
    const QHash<QString, QString> before = mounts_;
    mounts_ = now;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!now.contains(it.key()))
            emit DeviceRemoved(it.value());
    for (auto it = now.begin(); it != now.end(); ++it)
        if (!before.contains(it.key()))
            emit DeviceArrived(it.value());
}

} // namespace kr471
