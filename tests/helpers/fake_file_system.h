#pragma once

#include "platform/file_system.h"

#include <QHash>
#include <QSet>
#include <cerrno>

namespace kr471::test {

// A file system in memory that can be made to fail the way a card does: the Nth file write
// fails, a volume runs full part-way through a copy (ENOSPC), or a volume is lost and every
// operation on it fails from then on (EIO, or the error given). Paths are absolute, "/" apart.
class FakeFileSystem : public FileSystem {
public:
    FakeFileSystem();

    // Test set-up: folders and files, their parent folders made as needed.
    void AddFolder(const QString& path);
    void AddFile(const QString& path, const QByteArray& bytes);
    QByteArray Bytes(const QString& path) const; // "<missing>" when there is no such file
    bool HasFile(const QString& path) const;     // hidden files too
    QStringList Files() const;                   // every file path, sorted

    // Paths below mountPoint share capacity bytes.
    void AddVolume(const QString& mountPoint, qint64 capacity, bool readOnly = false);
    qint64 FreeBytes(const QString& mountPoint) const;
    // The write number n from now (1 the next one) fails with error; a write is one file
    // written by CopyFile or WriteFileAtomic.
    void FailWrite(int n, int error = EIO);
    // From now on every operation below mountPoint fails with error; nothing is found there.
    void LoseVolume(const QString& mountPoint, int error = EIO);
    int WritesDone() const { return writesDone_; }
    // Bytes a copy moves before it reports its progress.
    void SetCopyChunk(qint64 bytes) { chunk_ = bytes; }
    // From now on SetReadOnly answers that the volume keeps no attributes (error: ENOSYS as
    // through FUSE, ENOTTY as the FAT ioctl on a volume that is no kernel FAT); 0 ends it.
    void SetAttributesUnsupported(int error) { attributesError_ = error; }
    // How often a folder was listed (ListFiles, DeleteFiles).
    int Listings(const QString& folder) const;

    bool FileExists(const QString& path) const override;
    bool FolderExists(const QString& path) const override;
    FsValue<qint64> FileSize(const QString& path) const override;
    bool IsReadOnly(const QString& path) const override;
    FsResult SetReadOnly(const QString& path, bool readOnly) override;
    FsResult CreateFolder(const QString& path) override;
    FsResult CopyFile(const QString& source, const QString& target,
                      const CopyProgress& progress = {},
                      CopySync sync = CopySync::FileAndFolder) override;
    FsResult DeleteFiles(const QString& folder, const QString& pattern) override;
    FsResult DeleteFile(const QString& path) override;
    FsValue<QStringList> ListFiles(const QString& folder, const QString& pattern) const override;
    FsValue<std::unique_ptr<TextReader>> OpenText(const QString& path) override;
    FsValue<QByteArray> ReadFile(const QString& path, qint64 maxBytes) const override;
    FsResult WriteFileAtomic(const QString& path, const QByteArray& bytes) override;
    // The file grows under a hidden name in folder (counted against its volume) until Commit.
    FsValue<std::unique_ptr<FileWriter>> CreateFileIn(const QString& folder) override;
    // Fails on a lost volume and after FailSync; counted by VolumeSyncs.
    FsResult SyncVolume(const QString& path) override;
    FsResult SyncFolder(const QString& folder) override;
    void FailSync(int error) { syncError_ = error; }
    // What the medium holds: the bytes a CorruptAtSync put there, else what was written.
    FsValue<QByteArray> ReadFromMedium(const QString& path, qint64 maxBytes) const override;
    // After the next SyncVolume the medium holds bytes at path, while every read that may be
    // answered from the cache (ReadFile) still sees what was written.
    void CorruptAtSync(const QString& path, const QByteArray& bytes) { corrupt_[path] = bytes; }
    int VolumeSyncs() const { return volumeSyncs_; }
    // The held folder is reached by its own path here: a fake volume is never swapped.
    FsValue<std::shared_ptr<HeldFolder>> HoldFolder(const QString& folder) override;
    // The folders held so far, in order.
    const QStringList& Held() const { return held_; }

private:
    friend class FakeFileWriter;
    struct Volume {
        QString mountPoint;
        qint64 capacity = 0;
        bool readOnly = false;
        int lostError = 0; // 0 while present
    };

    const Volume* VolumeOf(const QString& path) const;
    int LostError(const QString& path) const; // 0 when the volume holding path is there
    // The check every write makes first: 0, or the error the write fails with.
    int WriteError(const QString& path);
    qint64 Used(const QString& mountPoint) const;

    QHash<QString, QByteArray> files_;
    QSet<QString> folders_;
    QSet<QString> readOnly_;
    QList<Volume> volumes_;
    int writesDone_ = 0;
    int failAtWrite_ = 0;
    int failError_ = 0;
    qint64 chunk_ = 64 * 1024;
    int syncError_ = 0;
    QHash<QString, QByteArray> corrupt_;
    QHash<QString, QByteArray> medium_; // where the medium differs from the cache
    int volumeSyncs_ = 0;
    int attributesError_ = 0;
    mutable QHash<QString, int> listings_;
    int partsMade_ = 0;
    QStringList held_;
};

} // namespace kr471::test
