#pragma once

#include "platform/file_system.h"

#include <functional>

namespace kr471 {

// The file system of a Linux machine. Names beginning with "." are hidden. The read-only
// attribute is the FAT attribute on a FAT volume and the absence of every write permission bit
// elsewhere; it is never guessed from whether a write would fail (root writes read-only files).
// Patterns ("*.MP2", "P?.stf") match names without regard to letter case, as on a FAT card.
// Failures carry the system's own text for the call that failed (strerror).
class LinuxFileSystem : public FileSystem {
public:
    // The step that puts a file or a folder on the medium (fsync). Tests hand in one that fails.
    using SyncCall = std::function<int(int fd)>;

    LinuxFileSystem();
    explicit LinuxFileSystem(SyncCall sync);

    bool FileExists(const QString& path) const override;
    bool FolderExists(const QString& path) const override;
    FsValue<qint64> FileSize(const QString& path) const override;
    FsValue<FileStamp> Stamp(const QString& path) const override;
    bool IsReadOnly(const QString& path) const override;
    FsResult SetReadOnly(const QString& path, bool readOnly) override;
    // An existing folder counts as created.
    FsResult CreateFolder(const QString& path) override;
    // Copies a regular file only: a pipe or a device could block or never end. A read-only
    // target is refused (callers clear its attribute first). Writes the target
    // in place (no second copy needs room on a full card); done once the file and its folder
    // entry are synced. A failed copy removes what it wrote.
    FsResult CopyFile(const QString& source, const QString& target,
                      const CopyProgress& progress = {},
                      CopySync sync = CopySync::FileAndFolder) override;
    // Deletes the matching files that are not hidden; a read-only one is kept and reported.
    // Nothing matching is no failure.
    FsResult DeleteFiles(const QString& folder, const QString& pattern) override;
    FsResult DeleteFile(const QString& path) override;
    FsValue<QStringList> ListFiles(const QString& folder, const QString& pattern) const override;
    FsValue<std::unique_ptr<TextReader>> OpenText(const QString& path) override;
    FsValue<QByteArray> ReadFile(const QString& path, qint64 maxBytes) const override;
    // Refuses a read-only target as opening it for writing would. The temporary file is hidden
    // and named ".kr471-save-" and six characters; such files left by a save that was cut off
    // (a card pulled, the program killed) are removed before the next save into that folder.
    FsResult WriteFileAtomic(const QString& path, const QByteArray& bytes) override;
    // The temporary file is named ".kr471-part-" and six characters; its mode follows the umask.
    FsValue<std::unique_ptr<FileWriter>> CreateFileIn(const QString& folder) override;
    // The folder path itself is synced, then the whole volume (syncfs).
    FsResult SyncVolume(const QString& path) override;
    FsResult SyncFolder(const QString& folder) override;
    // posix_fadvise(DONTNEED) before the read; a file system that keeps no such cache reads as
    // ReadFile does.
    FsValue<QByteArray> ReadFromMedium(const QString& path, qint64 maxBytes) const override;
    // Made with O_TMPFILE where the folder's file system allows it, so that not even a kill
    // leaves the part behind; elsewhere a hidden ".kr471-part-" file removed when it is dropped.
    FsValue<std::unique_ptr<PartFile>> CreatePartFile(const QString& target, qint64 size) override;
    // The folder is opened with O_PATH; Path() is its link under /proc/self/fd, which the kernel
    // follows to the open folder as openat() would, whatever is mounted at the folder's name.
    FsValue<std::shared_ptr<HeldFolder>> HoldFolder(const QString& folder) override;

    // Bytes moved per chunk of a copy, and so how often its progress is asked.
    static constexpr qint64 CopyChunk = 64 * 1024;

private:
    friend class LinuxFileWriter;
    friend class LinuxPartFile;
    FsResult SyncFolderOf(const QString& path) const;
    FsResult SyncOneFolder(const QString& folder) const;

    SyncCall sync_;
};

// Whether a file name matches a wildcard pattern of "*" and "?", ignoring letter case.
bool MatchesPattern(const QString& name, const QString& pattern);
// Sorts names as a listing shows them: ignoring letter case, then by case.
void SortFileNames(QStringList& names);
// The text of a refused copy or read of something that is no regular file.
QString NotRegularFileText(const QString& path);
// The start of the names of the save's temporary files.
QString TemporaryFilePrefix();

} // namespace kr471
