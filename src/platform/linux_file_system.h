#pragma once

#include "platform/file_system.h"

namespace kr471 {

// The file system of a Linux machine. Names beginning with "." are hidden. The read-only
// attribute is the FAT attribute on a FAT volume and the absence of every write permission bit
// elsewhere; it is never guessed from whether a write would fail (root writes read-only files).
// Patterns ("*.MP2", "P?.stf") match names without regard to letter case, as on a FAT card.
class LinuxFileSystem : public FileSystem {
public:
    bool FileExists(const QString& path) const override;
    bool FolderExists(const QString& path) const override;
    qint64 FileSize(const QString& path) const override;
    bool IsReadOnly(const QString& path) const override;
    bool SetReadOnly(const QString& path, bool readOnly) override;
    // An existing folder counts as created.
    bool CreateFolder(const QString& path) override;
    // Writes the target in place (no second copy needs room on a full card) and syncs it.
    bool CopyFile(const QString& source, const QString& target) override;
    // Deletes the matching files that are not hidden; a read-only one is kept and reported.
    // Nothing matching is no failure.
    bool DeleteFiles(const QString& folder, const QString& pattern) override;
    QStringList ListFiles(const QString& folder, const QString& pattern) const override;
    std::unique_ptr<TextReader> OpenText(const QString& path) override;
    // Refuses a read-only target as opening it for writing would.
    bool WriteFileAtomic(const QString& path, const QByteArray& bytes) override;

    QString LastErrorText() const override { return lastError_; }

private:
    bool Fail(const QString& text) const;
    bool FailErrno(int error) const;

    mutable QString lastError_;
};

// Whether a file name matches a wildcard pattern of "*" and "?", ignoring letter case.
bool MatchesPattern(const QString& name, const QString& pattern);

} // namespace kr471
