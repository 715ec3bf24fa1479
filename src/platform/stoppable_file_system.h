#pragma once

#include "platform/call_unless_stopped.h"
#include "platform/file_system.h"
#include "platform/job.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace kr471 {

// A job's view of a file system whose every call runs under CallUnlessStopped: a call that hangs
// in a volume is told to the job's progress (waitText names the volume of the path asked), and a
// stop wanted meanwhile gives up on it. Once a stop is wanted no call reaches the volume any more:
// each answers as failed with the waiting text, so a job ends at its next step as on any error.
//
// base must outlive every job: a call given up on goes on using it until the volume lets go.
class StoppableFileSystem : public FileSystem {
public:
    using WaitText = std::function<QString(const QString& path)>;
    StoppableFileSystem(FileSystem& base, JobProgress& progress, WaitText waitText);

    // Kept alive until every call made through this view has ended, given up on or not (a held
    // folder whose path the calls use).
    void KeepWhileCalled(std::shared_ptr<const void> keep) { keep_ = std::move(keep); }
    // A call that has not answered within ms is given up on as on a stop, and every later call
    // is refused then: for work that only needs to know whether a folder answers. 0: no limit.
    void GiveUpAfter(int ms) { limitMs_ = ms; }
    // Whether a call was given up on or refused because a stop was wanted, and what it said.
    bool Stopped() const { return stopped_; }
    QString StopText() const { return stopText_; }

    bool FileExists(const QString& path) const override;
    bool FolderExists(const QString& path) const override;
    FsValue<qint64> FileSize(const QString& path) const override;
    bool IsReadOnly(const QString& path) const override;
    FsResult SetReadOnly(const QString& path, bool readOnly) override;
    FsResult CreateFolder(const QString& path) override;
    // progress is asked on the call's own thread, never after the copy was given up on.
    FsResult CopyFile(const QString& source, const QString& target,
                      const CopyProgress& progress = {},
                      CopySync sync = CopySync::FileAndFolder) override;
    FsResult DeleteFiles(const QString& folder, const QString& pattern) override;
    FsResult DeleteFile(const QString& path) override;
    FsValue<QStringList> ListFiles(const QString& folder, const QString& pattern) const override;
    // The whole file is read under the guard; the lines are then taken from memory.
    FsValue<std::unique_ptr<TextReader>> OpenText(const QString& path) override;
    FsValue<QByteArray> ReadFile(const QString& path, qint64 maxBytes) const override;
    FsResult WriteFileAtomic(const QString& path, const QByteArray& bytes) override;
    // The writer's Write and Commit run under the guard too.
    FsValue<std::unique_ptr<FileWriter>> CreateFileIn(const QString& folder) override;
    FsResult SyncVolume(const QString& path) override;
    FsResult SyncFolder(const QString& folder) override;
    FsValue<QByteArray> ReadFromMedium(const QString& path, qint64 maxBytes) const override;
    FsValue<std::shared_ptr<HeldFolder>> HoldFolder(const QString& folder) override;
    FsValue<FileStamp> Stamp(const QString& path) const override;

    // Runs work (which holds everything it uses) under the guard; whenStopped, and false in
    // *ran, when it was given up on or not started because a stop is wanted.
    template <typename T>
    T Call(const QString& path, std::function<T()> work, T whenStopped, bool* ran = nullptr) const;

private:
    // The answer of a call that was given up on, or never made because a stop is wanted.
    template <typename R> R Refused(const QString& path) const {
        return R::Failed(waitText_(path));
    }

    FileSystem& base_;
    JobProgress& progress_;
    WaitText waitText_;
    std::shared_ptr<const void> keep_;
    int limitMs_ = 0;
    mutable std::atomic<bool> stopped_{false};
    mutable QString stopText_;
};

template <typename T>
T StoppableFileSystem::Call(const QString& path, std::function<T()> work, T whenStopped,
                            bool* ran) const {
    const QString text = waitText_(path);
    std::optional<T> answer;
    // After a call given up on for its time, no further call reaches the volume either.
    if (!progress_.StopWanted() && !(limitMs_ > 0 && stopped_)) {
        const auto started = std::chrono::steady_clock::now();
        const int limitMs = limitMs_;
        JobProgress& progress = progress_;
        // The call holds what it is to keep alive until it ends, given up on or not.
        answer = CallUnlessStopped<T>(
            [work = std::move(work), keep = keep_] { return work(); },
            [&progress, started, limitMs] {
                return progress.StopWanted() ||
                       (limitMs > 0 && std::chrono::steady_clock::now() - started >=
                                           std::chrono::milliseconds(limitMs));
            },
            [&progress, text](bool hangs) { progress.NotAnswering(hangs ? text : QString()); });
    }
    if (ran)
        *ran = answer.has_value();
    if (answer)
        return std::move(*answer);
    if (!stopped_.exchange(true))
        stopText_ = text;
    return whenStopped;
}

} // namespace kr471
