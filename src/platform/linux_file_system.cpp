#include "platform/linux_file_system.h"

#include "platform/code_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kr471 {

namespace {

// A NUL cannot be part of a path: the system would cut the path there.
bool IsPath(const QString& path) {
    return !path.isEmpty() && !path.contains(QChar(0));
}

bool IsHiddenName(const QString& name) {
    return name.startsWith('.');
}

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens path read-only for an attribute query; -1 on failure with errno set.
int OpenForAttributes(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// The FAT attribute byte when the file lies on a FAT volume that answers the vfat ioctl.
std::optional<uint32_t> FatAttributes(int fd) {
    uint32_t attr = 0;
    if (::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attr) != 0)
        return std::nullopt;
    return attr;
}

constexpr mode_t AllWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Reads a regular file line by line without holding all of it.
class FileTextReader : public TextReader {
public:
    explicit FileTextReader(const QString& path) : file_(path) {}
    bool Open() { return file_.open(QIODevice::ReadOnly); }
    QString ErrorText() const { return file_.errorString(); }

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

} // namespace

namespace {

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

} // namespace

bool MatchesPattern(const QString& name, const QString& pattern) {
    return MatchFrom(name, 0, pattern, 0);
}

bool LinuxFileSystem::Fail(const QString& text) const {
    lastError_ = text;
    return false;
}

bool LinuxFileSystem::FailErrno(int error) const {
    return Fail(ErrnoText(error));
}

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

qint64 LinuxFileSystem::FileSize(const QString& path) const {
    if (!IsPath(path)) {
        FailErrno(ENOENT);
        return -1;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        FailErrno(info.exists() ? EISDIR : ENOENT);
        return -1;
    }
    return info.size();
}

bool LinuxFileSystem::IsReadOnly(const QString& path) const {
    if (!IsPath(path))
        return false;
    const int fd = OpenForAttributes(path);
    if (fd >= 0) {
        const std::optional<uint32_t> attr = FatAttributes(fd);
        ::close(fd);
        if (attr)
            return (*attr & ATTR_RO) != 0;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return (st.st_mode & AllWriteBits) == 0;
}

bool LinuxFileSystem::SetReadOnly(const QString& path, bool readOnly) {
    if (!IsPath(path))
        return FailErrno(ENOENT);
    const QByteArray native = QFile::encodeName(path);
    const int fd = OpenForAttributes(path);
    if (fd < 0)
        return FailErrno(errno);
    if (const std::optional<uint32_t> attr = FatAttributes(fd)) {
        // Normal clears read-only, hidden, system and archive; the kind bits stay.
        uint32_t wanted = *attr & (ATTR_DIR | ATTR_VOLUME);
        if (readOnly)
            wanted |= ATTR_RO;
        const int rc = ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &wanted);
        const int error = errno;
        ::close(fd);
        return rc == 0 || FailErrno(error);
    }
    struct stat st {};
    const int rc = ::fstat(fd, &st);
    const int statError = errno;
    ::close(fd);
    if (rc != 0)
        return FailErrno(statError);
    mode_t mode = st.st_mode & 07777;
    if (readOnly) {
        mode &= ~AllWriteBits;
    } else if ((mode & AllWriteBits) == 0) {
        // Give back the write bits the user's umask allows, at least the owner's.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode |= (AllWriteBits & ~mask) | S_IWUSR;
    }
    return ::chmod(native.constData(), mode) == 0 || FailErrno(errno);
}

bool LinuxFileSystem::CreateFolder(const QString& path) {
    if (!IsPath(path))
        return FailErrno(ENOENT);
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    const int error = errno;
    if (error == EEXIST && QFileInfo(path).isDir())
        return true;
    return FailErrno(error);
}

bool LinuxFileSystem::CopyFile(const QString& source, const QString& target) {
    if (!IsPath(source) || !IsPath(target))
        return FailErrno(ENOENT);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(in.errorString());
    // The target is written in place: when it is the source under another name, truncating it
    // would empty both. It already holds the source's bytes.
    struct stat from {};
    struct stat to {};
    if (::fstat(in.handle(), &from) == 0 &&
        ::stat(QFile::encodeName(target).constData(), &to) == 0 && from.st_dev == to.st_dev &&
        from.st_ino == to.st_ino)
        return true;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(out.errorString());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return Fail(in.errorString());
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return Fail(out.errorString());
    }
    if (!out.flush())
        return Fail(out.errorString());
    // On a card, the copy counts as done only once it is on the medium.
    if (::fsync(out.handle()) != 0)
        return FailErrno(errno);
    out.close();
    if (out.error() != QFileDevice::NoError)
        return Fail(out.errorString());
    return true;
}

bool LinuxFileSystem::DeleteFiles(const QString& folder, const QString& pattern) {
    const QStringList names = ListFiles(folder, pattern);
    bool ok = true;
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        if (IsReadOnly(path)) {
            ok = FailErrno(EACCES);
            continue;
        }
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            ok = FailErrno(errno);
    }
    return ok;
}

QStringList LinuxFileSystem::ListFiles(const QString& folder, const QString& pattern) const {
    if (!IsPath(folder)) {
        FailErrno(ENOENT);
        return {};
    }
    QDir dir(folder);
    if (!dir.exists()) {
        FailErrno(ENOENT);
        return {};
    }
    QStringList names;
    const QStringList all = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : all)
        if (!IsHiddenName(name) && MatchesPattern(name, pattern))
            names << name;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

std::unique_ptr<TextReader> LinuxFileSystem::OpenText(const QString& path) {
    if (!IsPath(path)) {
        FailErrno(ENOENT);
        return nullptr;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        FailErrno(ENOENT);
        return nullptr;
    }
    if (!info.isFile()) {
        // A folder, a pipe or a device is no text file (and a device may never end).
        FailErrno(info.isDir() ? EISDIR : EINVAL);
        return nullptr;
    }
    auto reader = std::make_unique<FileTextReader>(path);
    if (!reader->Open()) {
        Fail(reader->ErrorText());
        return nullptr;
    }
    return reader;
}

bool LinuxFileSystem::WriteFileAtomic(const QString& path, const QByteArray& bytes) {
    if (!IsPath(path))
        return FailErrno(ENOENT);
    const QFileInfo info(path);
    if (info.isDir())
        return FailErrno(EISDIR);
    if (info.exists() && IsReadOnly(path))
        return FailErrno(EACCES);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString text = file.errorString();
        file.cancelWriting();
        return Fail(text);
    }
    if (!file.flush()) {
        const QString text = file.errorString();
        file.cancelWriting();
        return Fail(text);
    }
    if (::fsync(file.handle()) != 0) {
        const int error = errno;
        file.cancelWriting();
        return FailErrno(error);
    }
    if (!file.commit())
        return Fail(file.errorString());
    // The rename is durable only once the folder itself is synced.
    const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace kr471
