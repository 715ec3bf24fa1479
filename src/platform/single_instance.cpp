#include "platform/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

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

// A plain local stream socket, as QtCore offers none: the network library and what it loads
// (Kerberos, the proxy library) would be loaded at every start only for this line.
namespace {

bool Address(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Waits until fd is ready for events, at most ms; false on a time-out or an error.
bool WaitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && (p.revents & events);
    }
}

QString SystemError(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool HandOverFile(const QString& handOverPath, const QString& filePath, int waitMs) {
    const QByteArray name = filePath.toUtf8();
    if (name.contains('\n') || name.size() > LongestRequest - OpenWord.size() - 1)
        return false;
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return int(qMax<qint64>(0, waitMs - clock.elapsed())); };
    sockaddr_un address;
    if (!Address(handOverPath, address))
        return false;
    Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0)
        return false;
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A listener whose queue is full takes the connection later.
        if (errno != EAGAIN && errno != EINPROGRESS)
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (!WaitFor(socket.Get(), POLLOUT, left()) ||
            ::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
    }
    const QByteArray request = OpenWord + name + '\n';
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n = ::send(socket.Get(), request.constData() + sent,
                                 size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && WaitFor(socket.Get(), POLLOUT, left()))
            continue;
        return false;
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        char buffer[64];
        const ssize_t n = ::recv(socket.Get(), buffer, sizeof buffer, 0);
        if (n > 0) {
            answer.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && left() > 0 && WaitFor(socket.Get(), POLLIN, left()))
            continue;
        return false; // closed, failed or silent
    }
    return answer.left(answer.indexOf('\n') + 1) == TakenAnswer;
}

// One later start's connection: its request gathered as it comes, answered once its line is whole,
// without waiting here for a sender that may never finish.
class FileReceiver::Connection : public QObject {
public:
    Connection(int fd, FileReceiver& receiver)
        : QObject(&receiver), fd_(fd), notifier_(fd, QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this,
                [this, &receiver] { Read(receiver); });
    }
    ~Connection() override { ::close(fd_); }

private:
    void Read(FileReceiver& receiver) {
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0)
            return End();
        line_.append(buffer, n);
        const qsizetype end = line_.indexOf('\n');
        if (end < 0) {
            if (line_.size() > LongestRequest)
                End();
            return;
        }
        const QByteArray request = line_.left(end);
        bool taken = false;
        if (request.startsWith(OpenWord))
            taken = receiver.take_(QString::fromUtf8(request.mid(OpenWord.size())));
        const QByteArray& answer = taken ? TakenAnswer : BusyAnswer;
        // A few bytes into an empty socket: they fit, or the sender is gone.
        (void)::send(fd_, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        End();
    }
    void End() {
        notifier_.setEnabled(false);
        deleteLater();
    }

    int fd_;
    QSocketNotifier notifier_;
    QByteArray line_;
};

FileReceiver::FileReceiver(QString handOverPath, Take take, QObject* parent)
    : QObject(parent), path_(std::move(handOverPath)), take_(std::move(take)) {}

FileReceiver::~FileReceiver() {
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(QFile::encodeName(path_).constData());
    }
}

bool FileReceiver::Listen() {
    if (listenFd_ >= 0)
        return true;
    sockaddr_un address;
    if (!Address(path_, address)) {
        error_ = SystemError("the path of the socket");
        return false;
    }
    // The socket is made in a folder only its user can enter, given the user's access only,
    // and then renamed into place: nobody else can ever connect, not even in between.
    QByteArray folder = QFile::encodeName(path_) + ".XXXXXX";
    if (!::mkdtemp(folder.data())) {
        error_ = SystemError("a private folder for the socket");
        return false;
    }
    const QByteArray inside = folder + "/s";
    sockaddr_un bound;
    Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const QByteArray target = QFile::encodeName(path_);
    bool ok = socket.Get() >= 0 && Address(QFile::decodeName(inside), bound);
    if (!ok)
        error_ = SystemError("socket");
    if (ok && ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
        error_ = SystemError("bind");
        ok = false;
    }
    if (ok && ::chmod(inside.constData(), S_IRUSR | S_IWUSR) != 0) {
        error_ = SystemError("chmod");
        ok = false;
    }
    if (ok && ::listen(socket.Get(), 16) != 0) {
        error_ = SystemError("listen");
        ok = false;
    }
    // Whatever is left at the path is a dead instance's: only the holder of the lock listens.
    if (ok && ::rename(inside.constData(), target.constData()) != 0) {
        error_ = SystemError("rename");
        ok = false;
    }
    ::unlink(inside.constData());
    ::rmdir(folder.constData());
    if (!ok)
        return false;
    listenFd_ = socket.Release();
    auto* notifier = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &FileReceiver::Accept);
    return true;
}

QString FileReceiver::Error() const {
    return error_;
}

void FileReceiver::Accept() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none waiting (EAGAIN), or out of descriptors until one closes
        }
        new Connection(fd, *this);
    }
}

} // namespace kr471
