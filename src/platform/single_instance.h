#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLockFile;

namespace kr471 {

// Keeps a second copy of the application from running. The lock is a file in the user's runtime
// folder; the lock of an instance that died without removing it is taken over.
class SingleInstance {
public:
    // lockPath: "" for the application's own lock in the runtime folder (none when it has no
    // usable folder: TryLock then always succeeds).
    explicit SingleInstance(QString lockPath = {});
    ~SingleInstance();

    // True when this process now holds the lock (also when it held it already).
    bool TryLock();
    bool IsLocked() const;
    const QString& LockPath() const { return path_; }

    // The lock in the session's runtime folder, or in a folder of this user's own in the
    // temporary folder; "" when that folder is another user's or others may write into it
    // (anyone could put a lock or a socket there): the program then runs without the lock and
    // without the hand-over.
    static QString DefaultLockPath();
    // folder, made with mode 0700 when missing, when it is a folder (not a link) this user owns
    // and nobody else may write into; "" otherwise.
    static QString OwnFolder(const QString& folder);
    // Where the instance that holds the lock at lockPath takes files handed to it.
    static QString HandOverPath(const QString& lockPath);

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

// How long a later start waits for the running instance to answer: long enough for a busy
// machine, short enough that a hung instance still lets the later start say that it runs.
inline constexpr int HandOverAnswerMs = 5000;

// A later start hands a setting file to the running instance. True when that instance took it
// (it opens the file itself); false when none listens, it cannot open a file now, or it does
// not answer within waitMs.
bool HandOverFile(const QString& handOverPath, const QString& filePath,
                  int waitMs = HandOverAnswerMs);

// The running instance's side: takes the files that later starts hand over. take answers whether
// the file will be opened; it is called on the thread that made the receiver.
class FileReceiver : public QObject {
    Q_OBJECT
public:
    using Take = std::function<bool(const QString& filePath)>;
    FileReceiver(QString handOverPath, Take take, QObject* parent = nullptr);
    ~FileReceiver() override;

    // Only the holder of the lock listens: whatever is left at the path is a dead instance's.
    // False, with Error() set, when it cannot listen.
    bool Listen();
    QString Error() const;

private:
    class Connection;
    void Accept();

    QString path_;
    Take take_;
    // The listening socket; its notifier and the connections are children, so that they move
    // with the receiver to another thread.
    int listenFd_ = -1;
    QString error_;
};

} // namespace kr471
