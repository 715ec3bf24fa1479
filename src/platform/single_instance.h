#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace kr471 {

// Keeps a second copy of the application from running. The lock is a file in the user's runtime
// folder; the lock of an instance that died without removing it is taken over.
class SingleInstance {
public:
    // lockPath: "" for the application's own lock in the runtime folder.
    explicit SingleInstance(QString lockPath = {});
    ~SingleInstance();

    // True when this process now holds the lock (also when it held it already).
    bool TryLock();
    bool IsLocked() const;
    const QString& LockPath() const { return path_; }

    static QString DefaultLockPath();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace kr471
