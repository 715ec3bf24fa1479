#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace kr471 {

QString SingleInstance::DefaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/kr471-%1").arg(getuid());
    QDir().mkpath(folder);
    return folder + QStringLiteral("/kr471.lock");
}

SingleInstance::SingleInstance(QString lockPath)
    : path_(lockPath.isEmpty() ? DefaultLockPath() : std::move(lockPath)),
      lock_(std::make_unique<QLockFile>(path_)) {
    // Never treat a lock as stale by its age: only a holder that no longer runs gives it up.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryLock() {
    if (lock_->isLocked())
        return true;
    return lock_->tryLock(0);
}

bool SingleInstance::IsLocked() const {
    return lock_->isLocked();
}

} // namespace kr471
