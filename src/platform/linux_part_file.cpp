// LinuxFileSystem's PartFile: a file other programs fill, named only once it is on the medium.
#include "platform/linux_file_system.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A hidden name in the folder that nothing holds yet, for the moment between link and rename.
QByteArray HiddenName(const QByteArray& folder) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = folder + "/.kr471-part-";
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

} // namespace

class LinuxPartFile : public PartFile {
public:
    LinuxPartFile(const LinuxFileSystem& fs, const QString& target)
        : fs_(fs), target_(QFileInfo(target).absoluteFilePath()),
          folder_(QFile::encodeName(QFileInfo(target_).absolutePath())) {}
    ~LinuxPartFile() override {
        if (fd_ >= 0)
            ::close(fd_);
        if (!committed_ && !named_.isEmpty())
            ::unlink(named_.constData());
    }
    LinuxPartFile(const LinuxPartFile&) = delete;
    LinuxPartFile& operator=(const LinuxPartFile&) = delete;

    FsResult Open(qint64 size) {
        if (const FsResult fit = TargetFits(); !fit)
            return fit;
        // An unnamed file in the folder: it has no name to leave behind until it is linked.
        fd_ = ::open(folder_.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, NewFileMode());
        if (fd_ < 0) {
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
                return Failed(errno);
            if (errno == ENOENT && !QFileInfo(QFile::decodeName(folder_)).isDir())
                return Failed(ENOENT);
            named_ = folder_ + "/.kr471-part-XXXXXX";
            fd_ = ::mkostemp(named_.data(), O_CLOEXEC);
            if (fd_ < 0) {
                const int error = errno;
                named_.clear();
                return Failed(error);
            }
            // A volume without permission bits (FAT through FUSE) may refuse this.
            ::fchmod(fd_, NewFileMode());
        }
        if (::ftruncate(fd_, size) != 0)
            return Failed(errno);
        return FsResult::Done();
    }

    QString Path() const override {
        if (!named_.isEmpty())
            return QFile::decodeName(named_);
        return QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(fd_);
    }

    void StartWriteBack() override {
        if (fd_ >= 0)
            ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

    FsResult Commit() override {
        if (committed_ || fd_ < 0)
            return Failed(EBADF);
        // The bytes reach the medium before the name does: the image's name never points at less.
        if (fs_.sync_(fd_) != 0)
            return Failed(errno);
        if (const FsResult fit = TargetFits(); !fit)
            return fit;
        if (named_.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
            for (int tries = 0; named_.isEmpty(); ++tries) {
                const QByteArray name = HiddenName(folder_);
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                             AT_SYMLINK_FOLLOW) == 0)
                    named_ = name;
                else if (errno != EEXIST || tries == 100)
                    return Failed(errno);
            }
        }
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0)
            return Failed(errno);
        if (::rename(named_.constData(), QFile::encodeName(target_).constData()) != 0)
            return Failed(errno);
        committed_ = true;
        return fs_.SyncFolderOf(target_);
    }

private:
    // Only a file is replaced: never a device, a folder or a link named by mistake.
    FsResult TargetFits() const {
        struct stat st {};
        if (::lstat(QFile::encodeName(target_).constData(), &st) != 0)
            return errno == ENOENT ? FsResult::Done() : Failed(errno);
        if (S_ISDIR(st.st_mode))
            return Failed(EISDIR);
        if (!S_ISREG(st.st_mode))
            return FsResult::Failed(NotRegularFileText(target_));
        return FsResult::Done();
    }

    const LinuxFileSystem& fs_;
    QString target_;
    QByteArray folder_;
    QByteArray named_; // the part's name in the folder; "" while it has none
    int fd_ = -1;
    bool committed_ = false;
};

FsValue<std::unique_ptr<PartFile>> LinuxFileSystem::CreatePartFile(const QString& target,
                                                                   qint64 size) {
    using Result = FsValue<std::unique_ptr<PartFile>>;
    if (target.isEmpty() || target.contains(QChar(0)))
        return Result::Failed(QString::fromLocal8Bit(std::strerror(ENOENT)));
    auto part = std::make_unique<LinuxPartFile>(*this, target);
    if (const FsResult opened = part->Open(size); !opened)
        return Result::Failed(opened.ErrorText);
    return Result::Done(std::move(part));
}

} // namespace kr471
