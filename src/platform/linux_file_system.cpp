#include "platform/linux_file_system.h"

#include "platform/code_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kr471 {

namespace {

// A NUL cannot be part of a path: the system would cut the path there.
bool IsPath(const QString& path) {
    return !path.isEmpty() && !path.contains(QChar(0));
}

bool IsHiddenName(const QString& name) {
    return name.startsWith('.');
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

FsResult FailErrno(int error) {
    return FsResult::Failed(ErrnoText(error));
}

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }
    // 0 or the errno of close.
    int Close() {
        if (fd_ < 0)
            return 0;
        const int rc = ::close(std::exchange(fd_, -1));
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Opens path for reading without blocking on a pipe that has no writer.
int OpenForReading(const QString& path) {
    return ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// The FAT attribute byte when the file lies on a FAT volume that answers the vfat ioctl.
std::optional<uint32_t> FatAttributes(int fd) {
    uint32_t attr = 0;
    if (::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attr) != 0)
        return std::nullopt;
    return attr;
}

constexpr mode_t AllWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Writes all of bytes; 0 or the errno of the write that failed.
int WriteAll(int fd, const char* bytes, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += n;
        size -= n;
    }
    return 0;
}

// Reads a regular file line by line without holding all of it.
class FileTextReader : public TextReader {
public:
    // Takes over fd.
    bool Open(int fd) { return file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle); }

    bool AtEnd() const override { return file_.atEnd(); }
    QString ReadLine() override {
        if (file_.atEnd()) {
            pastEnd_ = true;
            return {};
        }
        QByteArray line = file_.readLine();
        if (line.endsWith('\n')) {
            line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
        }
        return DecodeCodePage(line);
    }
    bool PastEnd() const override { return pastEnd_; }

private:
    QFile file_;
    bool pastEnd_ = false;
};

bool MatchFrom(const QString& name, qsizetype n, const QString& pattern, qsizetype p) {
    while (p < pattern.size()) {
        const QChar c = pattern[p];
        if (c == '*') {
            for (qsizetype k = name.size(); k >= n; --k)
                if (MatchFrom(name, k, pattern, p + 1))
                    return true;
            return false;
        }
        if (n >= name.size())
            break;
        if (c != '?' && c.toCaseFolded() != name[n].toCaseFolded())
            return false;
        ++n;
        ++p;
    }
    if (n < name.size())
        return false;
    // As on the card's own system, a trailing ".*" also matches a name without extension.
    const QStringView rest = QStringView(pattern).mid(p);
    return rest.isEmpty() || rest == u".*" || rest == u"*";
}

// The names of the regular files in a folder (links followed), hidden ones included.
FsValue<QStringList> RegularFileNames(const QString& folder) {
    if (!IsPath(folder))
        return FsValue<QStringList>::Failed(ErrnoText(ENOENT));
    Fd dirFd(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.Valid())
        return FsValue<QStringList>::Failed(ErrnoText(errno));
    DIR* dir = ::fdopendir(dirFd.Get());
    if (!dir)
        return FsValue<QStringList>::Failed(ErrnoText(errno));
    dirFd.Release();
    QStringList names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            names << QFile::decodeName(entry->d_name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        return FsValue<QStringList>::Failed(ErrnoText(error));
    return FsValue<QStringList>::Done(names);
}

constexpr char TemporaryTemplate[] = ".kr471-save-XXXXXX";
constexpr qsizetype TemporaryPrefixLength = sizeof TemporaryTemplate - 1 - 6;

bool IsTemporaryName(const QString& name) {
    return name.size() == TemporaryPrefixLength + 6 && name.startsWith(TemporaryFilePrefix());
}

// A save holds a lock on its temporary file while it writes, so a file of that name nobody
// holds was left by a save that did not end. Removing it is a courtesy: when it fails, the save
// that follows reports whatever really stands in its way.
void RemoveStaleTemporaries(const QString& folder) {
    const FsValue<QStringList> names = RegularFileNames(folder);
    for (const QString& name : names.Value) {
        if (!IsTemporaryName(name))
            continue;
        const QByteArray path = Native(folder + '/' + name);
        Fd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (!fd.Valid())
            continue;
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            continue; // another save is writing it now
        ::unlink(path.constData());
    }
}

} // namespace

bool MatchesPattern(const QString& name, const QString& pattern) {
    return MatchFrom(name, 0, pattern, 0);
}

void SortFileNames(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

QString NotRegularFileText(const QString& path) {
    return QStringLiteral("Not a regular file (a folder, device or pipe): %1").arg(path);
}

QString TemporaryFilePrefix() {
    return QString::fromLatin1(TemporaryTemplate, TemporaryPrefixLength);
}

LinuxFileSystem::LinuxFileSystem() : sync_([](int fd) { return ::fsync(fd); }) {}

LinuxFileSystem::LinuxFileSystem(SyncCall sync) : sync_(std::move(sync)) {}

bool LinuxFileSystem::FileExists(const QString& path) const {
    if (!IsPath(path))
        return false;
    const QFileInfo info(path);
    return info.isFile() && !IsHiddenName(info.fileName());
}

bool LinuxFileSystem::FolderExists(const QString& path) const {
    if (!IsPath(path))
        return false;
    return QFileInfo(path).isDir();
}

FsValue<qint64> LinuxFileSystem::FileSize(const QString& path) const {
    if (!IsPath(path))
        return FsValue<qint64>::Failed(ErrnoText(ENOENT));
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0)
        return FsValue<qint64>::Failed(ErrnoText(errno));
    if (S_ISDIR(st.st_mode))
        return FsValue<qint64>::Failed(ErrnoText(EISDIR));
    if (!S_ISREG(st.st_mode))
        return FsValue<qint64>::Failed(NotRegularFileText(path));
    return FsValue<qint64>::Done(st.st_size);
}

bool LinuxFileSystem::IsReadOnly(const QString& path) const {
    if (!IsPath(path))
        return false;
    {
        Fd fd(OpenForReading(path));
        if (fd.Valid())
            if (const std::optional<uint32_t> attr = FatAttributes(fd.Get()))
                return (*attr & ATTR_RO) != 0;
    }
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0)
        return false;
    return (st.st_mode & AllWriteBits) == 0;
}

FsResult LinuxFileSystem::SetReadOnly(const QString& path, bool readOnly) {
    if (!IsPath(path))
        return FailErrno(ENOENT);
    Fd fd(OpenForReading(path));
    if (!fd.Valid())
        return FailErrno(errno);
    if (const std::optional<uint32_t> attr = FatAttributes(fd.Get())) {
        // Normal clears read-only, hidden, system and archive; the kind bits stay.
        uint32_t wanted = *attr & (ATTR_DIR | ATTR_VOLUME);
        if (readOnly)
            wanted |= ATTR_RO;
        if (::ioctl(fd.Get(), FAT_IOCTL_SET_ATTRIBUTES, &wanted) != 0)
            return FailErrno(errno);
        return FsResult::Done();
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return FailErrno(errno);
    mode_t mode = st.st_mode & 07777;
    if (readOnly) {
        mode &= ~AllWriteBits;
    } else if ((mode & AllWriteBits) == 0) {
        // Give back the write bits the user's umask allows, at least the owner's.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode |= (AllWriteBits & ~mask) | S_IWUSR;
    }
    if (::fchmod(fd.Get(), mode) != 0) {
        const int error = errno;
        // A FAT volume served in user space keeps neither the attribute nor permission bits.
        if (error == ENOSYS || error == ENOTTY || error == EOPNOTSUPP)
            return FsResult::NotSupported(ErrnoText(error));
        return FailErrno(error);
    }
    return FsResult::Done();
}

FsResult LinuxFileSystem::CreateFolder(const QString& path) {
    if (!IsPath(path))
        return FailErrno(ENOENT);
    if (::mkdir(Native(path).constData(), 0777) == 0)
        return FsResult::Done();
    const int error = errno;
    if (error == EEXIST && QFileInfo(path).isDir())
        return FsResult::Done();
    return FailErrno(error);
}

FsResult LinuxFileSystem::SyncFolderOf(const QString& path) const {
    return SyncOneFolder(QFileInfo(path).absolutePath());
}

FsResult LinuxFileSystem::SyncFolder(const QString& folder) {
    if (!IsPath(folder))
        return FailErrno(ENOENT);
    return SyncOneFolder(folder);
}

FsResult LinuxFileSystem::SyncOneFolder(const QString& folder) const {
    Fd dirFd(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.Valid())
        return FailErrno(errno);
    // A file system that cannot sync a folder (EINVAL) keeps its entries on the medium itself.
    if (sync_(dirFd.Get()) != 0 && errno != EINVAL)
        return FailErrno(errno);
    return FsResult::Done();
}

FsResult LinuxFileSystem::CopyFile(const QString& source, const QString& target,
                                   const CopyProgress& progress, CopySync sync) {
    if (!IsPath(source) || !IsPath(target))
        return FailErrno(ENOENT);
    Fd in(OpenForReading(source));
    if (!in.Valid())
        return FailErrno(errno);
    struct stat from {};
    if (::fstat(in.Get(), &from) != 0)
        return FailErrno(errno);
    if (S_ISDIR(from.st_mode))
        return FailErrno(EISDIR);
    if (!S_ISREG(from.st_mode))
        return FsResult::Failed(NotRegularFileText(source));
    const QByteArray targetPath = Native(target);
    struct stat to {};
    if (::stat(targetPath.constData(), &to) == 0) {
        // Written in place, a target that is the source under another name would be emptied
        // before it is read. It already holds the source's bytes.
        if (from.st_dev == to.st_dev && from.st_ino == to.st_ino)
            return FsResult::Done();
        if (S_ISDIR(to.st_mode))
            return FailErrno(EISDIR);
        if (!S_ISREG(to.st_mode))
            return FsResult::Failed(NotRegularFileText(target));
        // Root could write over it: the attribute decides, as it does for every user.
        if (IsReadOnly(target))
            return FailErrno(EACCES);
    }
    Fd out(::open(targetPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!out.Valid())
        return FailErrno(errno);
    // From here on a failure removes the part written: a cut file is worse than none.
    const auto fail = [&](FsResult result) {
        out.Close();
        ::unlink(targetPath.constData());
        return result;
    };
    std::vector<char> buffer(CopyChunk);
    qint64 done = 0;
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(FailErrno(errno));
        }
        if (n == 0)
            break;
        if (const int error = WriteAll(out.Get(), buffer.data(), n))
            return fail(FailErrno(error));
        done += n;
        if (progress && progress(done, from.st_size) == CopyAnswer::Stop)
            return fail(FailErrno(ECANCELED));
    }
    if (sync_(out.Get()) != 0)
        return fail(FailErrno(errno));
    if (const int error = out.Close())
        return fail(FailErrno(error));
    if (sync == CopySync::FileAndFolder)
        if (FsResult synced = SyncFolderOf(target); !synced)
            return fail(synced);
    return FsResult::Done();
}

FsResult LinuxFileSystem::DeleteFiles(const QString& folder, const QString& pattern) {
    const FsValue<QStringList> names = ListFiles(folder, pattern);
    if (!names)
        return FsResult::Failed(names.ErrorText);
    FsResult result = FsResult::Done();
    for (const QString& name : names.Value) {
        const FsResult one = DeleteFile(QDir(folder).filePath(name));
        if (!one && result)
            result = one; // the first failure is the one reported; the others are tried still
    }
    return result;
}

FsResult LinuxFileSystem::DeleteFile(const QString& path) {
    if (!IsPath(path))
        return FailErrno(ENOENT);
    if (IsReadOnly(path))
        return FailErrno(EACCES);
    if (::unlink(Native(path).constData()) != 0)
        return FailErrno(errno);
    return FsResult::Done();
}

FsValue<QStringList> LinuxFileSystem::ListFiles(const QString& folder,
                                                const QString& pattern) const {
    FsValue<QStringList> all = RegularFileNames(folder);
    if (!all)
        return all;
    QStringList names;
    for (const QString& name : all.Value)
        if (!IsHiddenName(name) && MatchesPattern(name, pattern))
            names << name;
    SortFileNames(names);
    return FsValue<QStringList>::Done(names);
}

namespace {

// Opens a regular file for reading, its size in size. A folder, a pipe or a device is refused
// before anything is read from it (a pipe may never end, a device neither).
FsValue<int> OpenRegularFile(const QString& path, qint64& size) {
    using Result = FsValue<int>;
    if (!IsPath(path))
        return Result::Failed(ErrnoText(ENOENT));
    Fd fd(OpenForReading(path));
    if (!fd.Valid())
        return Result::Failed(ErrnoText(errno));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return Result::Failed(ErrnoText(errno));
    if (S_ISDIR(st.st_mode))
        return Result::Failed(ErrnoText(EISDIR));
    if (!S_ISREG(st.st_mode))
        return Result::Failed(NotRegularFileText(path));
    size = st.st_size;
    return Result::Done(fd.Release());
}

} // namespace

FsValue<std::unique_ptr<TextReader>> LinuxFileSystem::OpenText(const QString& path) {
    using Result = FsValue<std::unique_ptr<TextReader>>;
    qint64 size = 0;
    const FsValue<int> opened = OpenRegularFile(path, size);
    if (!opened)
        return Result::Failed(opened.ErrorText);
    Fd fd(opened.Value);
    auto reader = std::make_unique<FileTextReader>();
    if (!reader->Open(fd.Get()))
        return Result::Failed(ErrnoText(EIO));
    fd.Release();
    return Result::Done(std::move(reader));
}

namespace {

// At most maxBytes + 1 bytes of an open file of size bytes.
FsValue<QByteArray> ReadUpTo(int fd, qint64 size, qint64 maxBytes) {
    using Result = FsValue<QByteArray>;
    const qint64 wanted = std::min(size, maxBytes) + 1;
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 done = 0;
    while (done < wanted) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(wanted - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Result::Failed(ErrnoText(errno));
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return Result::Done(std::move(bytes));
}

} // namespace

FsValue<FileStamp> LinuxFileSystem::Stamp(const QString& path) const {
    if (!IsPath(path))
        return FsValue<FileStamp>::Failed(ErrnoText(ENOENT));
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0)
        return FsValue<FileStamp>::Failed(ErrnoText(errno));
    if (!S_ISREG(st.st_mode))
        return FsValue<FileStamp>::Failed(NotRegularFileText(path));
    return FsValue<FileStamp>::Done(
        {st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
}

FsValue<QByteArray> LinuxFileSystem::ReadFile(const QString& path, qint64 maxBytes) const {
    qint64 size = 0;
    const FsValue<int> opened = OpenRegularFile(path, size);
    if (!opened)
        return FsValue<QByteArray>::Failed(opened.ErrorText);
    const Fd fd(opened.Value);
    return ReadUpTo(fd.Get(), size, maxBytes);
}

FsValue<QByteArray> LinuxFileSystem::ReadFromMedium(const QString& path, qint64 maxBytes) const {
    qint64 size = 0;
    const FsValue<int> opened = OpenRegularFile(path, size);
    if (!opened)
        return FsValue<QByteArray>::Failed(opened.ErrorText);
    const Fd fd(opened.Value);
    // Pages not yet written back would stay; SyncVolume has run before a check reads.
    ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_DONTNEED);
    return ReadUpTo(fd.Get(), size, maxBytes);
}

FsResult LinuxFileSystem::WriteFileAtomic(const QString& path, const QByteArray& bytes) {
    if (!IsPath(path))
        return FailErrno(ENOENT);
    const QByteArray targetPath = Native(path);
    struct stat old {};
    const bool exists = ::stat(targetPath.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return FailErrno(errno);
    if (exists && S_ISDIR(old.st_mode))
        return FailErrno(EISDIR);
    if (exists && !S_ISREG(old.st_mode))
        return FsResult::Failed(NotRegularFileText(path));
    if (exists && IsReadOnly(path))
        return FailErrno(EACCES);
    const QString folder = QFileInfo(path).absolutePath();
    RemoveStaleTemporaries(folder);

    QByteArray tempPath = Native(folder) + '/' + TemporaryTemplate;
    Fd out(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (!out.Valid())
        return FailErrno(errno);
    const auto fail = [&](int error) {
        out.Close();
        ::unlink(tempPath.constData());
        return FailErrno(error);
    };
    // Marks the file as a save in progress for RemoveStaleTemporaries of another save.
    ::flock(out.Get(), LOCK_EX | LOCK_NB);
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // A volume without permission bits (FAT through FUSE) may refuse this; the bytes matter.
    ::fchmod(out.Get(), mode);
    if (const int error = WriteAll(out.Get(), bytes.constData(), bytes.size()))
        return fail(error);
    if (sync_(out.Get()) != 0)
        return fail(errno);
    if (::rename(tempPath.constData(), targetPath.constData()) != 0)
        return fail(errno);
    if (const int error = out.Close())
        return FailErrno(error);
    // The new name is on the medium only once the folder itself is synced.
    return SyncFolderOf(path);
}

FsResult LinuxFileSystem::SyncVolume(const QString& path) {
    if (!IsPath(path))
        return FailErrno(ENOENT);
    Fd fd(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return FailErrno(errno);
    // A file system that cannot sync a folder (EINVAL) keeps its entries on the medium itself.
    if (sync_(fd.Get()) != 0 && errno != EINVAL)
        return FailErrno(errno);
    if (::syncfs(fd.Get()) != 0)
        return FailErrno(errno);
    return FsResult::Done();
}

namespace {

class LinuxHeldFolder : public HeldFolder {
public:
    LinuxHeldFolder(int fd, dev_t device) : fd_(fd), device_(device) {}
    ~LinuxHeldFolder() override { ::close(fd_); }
    LinuxHeldFolder(const LinuxHeldFolder&) = delete;
    LinuxHeldFolder& operator=(const LinuxHeldFolder&) = delete;

    QString Path() const override { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }
    bool Device(int* major, int* minor) const override {
        *major = int(::major(device_));
        *minor = int(::minor(device_));
        return true;
    }

private:
    int fd_;
    dev_t device_;
};

} // namespace

FsValue<std::shared_ptr<HeldFolder>> LinuxFileSystem::HoldFolder(const QString& folder) {
    using Result = FsValue<std::shared_ptr<HeldFolder>>;
    if (!IsPath(folder))
        return Result::Failed(ErrnoText(ENOENT));
    Fd fd(::open(Native(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid())
        return Result::Failed(ErrnoText(errno));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return Result::Failed(ErrnoText(errno));
    auto held = std::make_shared<LinuxHeldFolder>(fd.Release(), st.st_dev);
    // Without /proc the path would name nothing, or something else.
    struct stat through {};
    if (::stat(Native(held->Path()).constData(), &through) != 0)
        return Result::Failed(ErrnoText(errno));
    if (through.st_dev != st.st_dev || through.st_ino != st.st_ino)
        return Result::Failed(ErrnoText(ENOTDIR));
    return Result::Done(std::move(held));
}

} // namespace kr471
