#pragma once

#include "platform/file_system.h"

#include <QElapsedTimer>
#include <atomic>

namespace kr471 {

class JobProgress;

// The file system as a job of the sentence windows sees it: every call runs where the job can
// give up on it (CallUnlessStopped), so a volume that hangs inside one call leaves the job free
// to end. Once the job is asked to stop, or a call has not answered within the time limit, that
// call and every later one fail at once with "The folder does not answer: FOLDER", which the
// caller handles as any other failure of that call. The real file system must outlive every job.
class StoppableFileSystem : public FileSystem {
public:
    // limitMs 0: no limit; the job's Stop alone ends a hanging call.
    StoppableFileSystem(FileSystem& real, JobProgress& progress, int limitMs = 0);

    // True once a call was given up on.
    bool GaveUp() const { return gaveUp_; }
    // The text of the first call given up on; "" while none was.
    QString GaveUpText() const { return gaveUpText_; }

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
    FsValue<std::unique_ptr<FileWriter>> CreateFileIn(const QString& folder) override;
    FsResult SyncVolume(const QString& path) override;
    FsResult SyncFolder(const QString& folder) override;
    FsValue<QByteArray> ReadFromMedium(const QString& path, qint64 maxBytes) const override;

private:
    // Runs work unless given up on; nullopt (and the reason kept) when it was.
    template <typename T>
    std::optional<T> Guarded(const QString& path, std::function<T()> work) const;

    FileSystem& real_;
    JobProgress& progress_;
    int limitMs_;
    mutable std::atomic<bool> gaveUp_{false};
    mutable QString gaveUpText_;
};

} // namespace kr471
