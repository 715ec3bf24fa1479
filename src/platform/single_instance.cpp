#include "platform/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kr471 {

namespace {

// One line each way: "open PATH" (UTF-8, no line break in it), answered "taken" or "busy".
const QByteArray OpenWord = "open ";
const QByteArray TakenAnswer = "taken\n";
const QByteArray BusyAnswer = "busy\n";
constexpr qint64 LongestRequest = 64 * 1024;

} // namespace

QString SingleInstance::OwnFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // lstat: a link could lead anywhere, also into a folder of someone else's.
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return folder;
}

QString SingleInstance::DefaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/kr471-%1").arg(::getuid());
    folder = OwnFolder(folder);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/kr471.lock");
}

QString SingleInstance::HandOverPath(const QString& lockPath) {
    if (lockPath.isEmpty())
        return {}; // no lock, no hand-over
    QString path = lockPath;
    if (path.endsWith(QLatin1String(".lock")))
        path.chop(5);
    return path + QStringLiteral(".socket");
}

SingleInstance::SingleInstance(QString lockPath)
    : path_(lockPath.isEmpty() ? DefaultLockPath() : std::move(lockPath)) {
    if (path_.isEmpty())
        return; // no folder of this user's own: the program runs without the lock
    lock_ = std::make_unique<QLockFile>(path_);
    // Never treat a lock as stale by its age: only a holder that no longer runs gives it up.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryLock() {
    if (!lock_)
        return true;
    if (lock_->isLocked())
        return true;
    return lock_->tryLock(0);
}

bool SingleInstance::IsLocked() const {
    return lock_ && lock_->isLocked();
}

bool HandOverFile(const QString& handOverPath, const QString& filePath, int waitMs) {
    const QByteArray name = filePath.toUtf8();
    if (name.contains('\n') || name.size() > LongestRequest - OpenWord.size() - 1)
        return false;
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return int(qMax<qint64>(0, waitMs - clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(handOverPath);
    if (!socket.waitForConnected(left()))
        return false;
    socket.write(OpenWord + name + '\n');
    if (!socket.waitForBytesWritten(left()))
        return false;
    while (!socket.canReadLine()) {
        if (left() == 0 || !socket.waitForReadyRead(left()))
            return false;
    }
    return socket.readLine() == TakenAnswer;
}

FileReceiver::FileReceiver(QString handOverPath, Take take, QObject* parent)
    : QObject(parent), path_(std::move(handOverPath)), take_(std::move(take)),
      server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &FileReceiver::Accept);
}

FileReceiver::~FileReceiver() = default;

bool FileReceiver::Listen() {
    QLocalServer::removeServer(path_);
    return server_->listen(path_);
}

QString FileReceiver::Error() const {
    return server_->errorString();
}

void FileReceiver::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The request comes in pieces as it pleases; it is answered once its line is whole,
        // without waiting here for a sender that may never finish.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > LongestRequest)
                    socket->disconnectFromServer();
                return;
            }
            QByteArray line = socket->readLine(LongestRequest);
            line.chop(1);
            bool taken = false;
            if (line.startsWith(OpenWord))
                taken = take_(QString::fromUtf8(line.mid(OpenWord.size())));
            socket->write(taken ? TakenAnswer : BusyAnswer);
            socket->disconnectFromServer();
        });
    }
}

} // namespace kr471
