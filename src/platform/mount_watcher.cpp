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
    connect(&settle_, &QTimer::timeout, this, &MountWatcher::Report);
    deadline_.setSingleShot(true);
    deadline_.setInterval(2 * settleMs);
    connect(&deadline_, &QTimer::timeout, this, &MountWatcher::Report);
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
    // Reading the table at once, not after the quiet while, keeps an unmount followed by a mount
    // at the same place (a card swapped) from cancelling out.
    const QHash<QString, QString> now = ReadMounts();
    for (auto it = mounts_.begin(); it != mounts_.end(); ++it)
        if (!now.contains(it.key()))
            pending_.append({false, it.value()});
    for (auto it = now.begin(); it != now.end(); ++it)
        if (!mounts_.contains(it.key()))
            pending_.append({true, it.value()});
    mounts_ = now;
    if (pending_.isEmpty())
        return;
    settle_.start(); // restarted by every change: told once things are quiet
    if (!deadline_.isActive())
        deadline_.start();
}

QHash<QString, QString> MountWatcher::ReadMounts() const {
    QHash<QString, QString> mounts;
    for (const MountEntry& e : ReadMountInfo(path_))
        mounts.insert(QStringLiteral("%1 %2:%3 %4 %5")
                          .arg(e.id)
                          .arg(e.major)
                          .arg(e.minor)
                          .arg(e.source, e.mountPoint),
                      e.mountPoint);
    return mounts;
}

void MountWatcher::Report() {
    settle_.stop();
    deadline_.stop();
    const QList<std::pair<bool, QString>> changes = std::exchange(pending_, {});
    for (const auto& [arrived, mountPoint] : changes) {
        if (arrived)
            emit DeviceArrived(mountPoint);
        else
            emit DeviceRemoved(mountPoint);
    }
}

} // namespace kr471
