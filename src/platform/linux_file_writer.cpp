// LinuxFileSystem's FileWriter: a file written as it is made, named only once it is on the medium.
#include "platform/linux_file_system.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kr471 {

namespace {

FsResult Failed(int error) {
    return FsResult::Failed(QString::fromLocal8Bit(std::strerror(error)));
}

// Renames without replacing what is there. A file system that cannot do that in one step
// (FUSE volumes answer EINVAL) is asked first whether the name is free.
int RenameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

class LinuxFileWriter : public FileWriter {
public:
    LinuxFileWriter(const LinuxFileSystem& fs, QString folder)
        : fs_(fs), folder_(std::move(folder)) {}
    ~LinuxFileWriter() override {
        if (fd_ >= 0)
            ::close(fd_);
        if (!committed_ && !temp_.isEmpty())
            ::unlink(temp_.constData());
    }
    LinuxFileWriter(const LinuxFileWriter&) = delete;
    LinuxFileWriter& operator=(const LinuxFileWriter&) = delete;

    FsResult Open() {
        temp_ = QFile::encodeName(folder_) + "/.kr471-part-XXXXXX";
        fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            const int error = errno;
            temp_.clear();
            return Failed(error);
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // A volume without permission bits (FAT through FUSE) may refuse this; the bytes matter.
        ::fchmod(fd_, 0666 & ~mask);
        return FsResult::Done();
    }

    FsResult Write(const QByteArray& bytes) override {
        if (fd_ < 0)
            return Failed(EBADF);
        const char* at = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, at, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Failed(errno);
            at += n;
            left -= n;
        }
        return FsResult::Done();
    }

    FsResult Commit(const QString& name) override {
        if (committed_)
            return Failed(EBADF);
        if (fd_ >= 0) {
            // The bytes reach the medium before the name does: a name never points at less.
            if (fs_.sync_(fd_) != 0)
                return Failed(errno);
            const int closed = ::close(fd_);
            fd_ = -1;
            if (closed != 0)
                return Failed(errno);
        }
        const QString path = folder_ + u'/' + name;
        if (const int error = RenameNoReplace(temp_, QFile::encodeName(path)))
            return Failed(error);
        committed_ = true;
        return fs_.SyncFolderOf(path);
    }

private:
    const LinuxFileSystem& fs_;
    QString folder_;
    QByteArray temp_;
    int fd_ = -1;
    bool committed_ = false;
};

FsValue<std::unique_ptr<FileWriter>> LinuxFileSystem::CreateFileIn(const QString& folder) {
    using Result = FsValue<std::unique_ptr<FileWriter>>;
    if (folder.isEmpty() || folder.contains(QChar(0)))
        return Result::Failed(QString::fromLocal8Bit(std::strerror(ENOENT)));
    auto writer = std::make_unique<LinuxFileWriter>(*this, folder);
    if (const FsResult opened = writer->Open(); !opened)
        return Result::Failed(opened.ErrorText);
    return Result::Done(std::move(writer));
}

} // namespace kr471
