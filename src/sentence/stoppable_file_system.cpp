/*
 * Passes file calls on to a real file system in such a way that a job can give up on one that
 * hangs. The calls go through Guarded, which waits for the answer until the user stops the job or
 * the time limit runs out. After the first such case gaveUp_ stays set, and later calls fail at
 * once without touching the real file system. A call given up on answers false where a bool is
 * expected, and otherwise a failure naming the folder that did not answer.
 */
#include "sentence/stoppable_file_system.h"

#include "platform/call_unless_stopped.h"
#include "platform/file_names.h"
#include "platform/job.h"
#include "platform/log_categories.h"
#include "platform/memory_text_reader.h"

#include <QLoggingCategory>

namespace kr471 {

namespace {

// The folder a call looks into, as the progress window and the failure name it.
QString FolderOf(const QString& path) {
    // "/media/usb/A.MP2" gives "/media/usb". The root keeps its "/", and a path without a folder
    // part stands for itself. Methods that are given a folder append "/" before calling Guarded;
    // without it the parent would be named.
    const QString name = FileNamePart(path);
    QString folder = path.left(path.size() - name.size());
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder.isEmpty() ? path : folder;
}

// A text file is read whole where the job can give up on it, and then handed out line by line.
constexpr qint64 LargestText = qint64(64) << 20;

} // namespace

StoppableFileSystem::StoppableFileSystem(FileSystem& real, JobProgress& progress, int limitMs)
    : real_(real), progress_(progress), limitMs_(limitMs) {}

// The work can still be running after it was given up on. That is why the methods below capture
// their arguments by value, and the real file system by reference rather than through this object;
// the real one must therefore outlive such late work.
template <typename T>
std::optional<T> StoppableFileSystem::Guarded(const QString& path, std::function<T()> work) const {
    const QString text = FolderNotAnswering(FolderOf(path));
    if (!gaveUp_) {
        QElapsedTimer since;
        since.start();
        std::optional<T> answer = CallUnlessStopped<T>(
            std::move(work),
            [this, &since] {
                // A limit of 0 means no limit, and then only a stop ends the wait. The time is
                // measured anew for each call, so a long job of quick calls does not run into it.
                return progress_.StopWanted() || (limitMs_ > 0 && since.elapsed() >= limitMs_);
            },
            [this, text](bool hangs) { progress_.NotAnswering(hangs ? text : QString()); });
        if (answer)
            return answer;
        qCInfo(LogCopy) << "gave up on a call into" << path;
        gaveUpText_ = text;
        // From here on one hanging folder costs a single wait, not one for each remaining file of
        // the job. The flag is not cleared here, so a new attempt needs a new object.
        gaveUp_ = true;
    }
    return std::nullopt;
}

// False can mean a missing file as well as a call given up on; the bool has no room for the
// reason.
bool StoppableFileSystem::FileExists(const QString& path) const {
    return Guarded<bool>(path, [&fs = real_, path] { return fs.FileExists(path); }).value_or(false);
}

bool StoppableFileSystem::FolderExists(const QString& path) const {
    return Guarded<bool>(path, [&fs = real_, path] { return fs.FolderExists(path); })
        .value_or(false);
}

FsValue<qint64> StoppableFileSystem::FileSize(const QString& path) const {
    using R = FsValue<qint64>;
    // The failure names the folder of this call. When an earlier call was the one given up on,
    // that may be another folder than the one that hung.
    return Guarded<R>(path, [&fs = real_, path] { return fs.FileSize(path); })
        .value_or(R::Failed(FolderNotAnswering(FolderOf(path))));
}

// A call given up on counts as not read-only, so no question about replacing the file follows from
// it.
bool StoppableFileSystem::IsReadOnly(const QString& path) const {
    return Guarded<bool>(path, [&fs = real_, path] { return fs.IsReadOnly(path); }).value_or(false);
}

FsResult StoppableFileSystem::SetReadOnly(const QString& path, bool readOnly) {
    return Guarded<FsResult>(
               path, [&fs = real_, path, readOnly] { return fs.SetReadOnly(path, readOnly); })
        .value_or(FsResult::Failed(FolderNotAnswering(FolderOf(path))));
}

FsResult StoppableFileSystem::CreateFolder(const QString& path) {
    return Guarded<FsResult>(path, [&fs = real_, path] { return fs.CreateFolder(path); })
        .value_or(FsResult::Failed(FolderNotAnswering(FolderOf(path))));
}

FsResult StoppableFileSystem::CopyFile(const QString& source, const QString& target,
                                       const CopyProgress& progress, CopySync sync) {
    // The copy itself stops between chunks once the job gives up on it: what it wrote of the
    // target is removed then, as for any stopped copy.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::optional<FsResult> done =
        Guarded<FsResult>(source, [&fs = real_, source, target, progress, sync, stop] {
            return fs.CopyFile(
                source, target,
                [progress, stop](qint64 done, qint64 total) {
                    // The flag is looked at before the caller's progress function, so that a copy
                    // which finds it set no longer calls into a caller that has moved on.
                    if (*stop)
                        return CopyAnswer::Stop;
                    return progress ? progress(done, total) : CopyAnswer::GoOn;
                },
                sync);
        });
    // Setting the flag ends the abandoned copy at its next progress call. A copy that finished,
    // well or not, has no use for it.
    if (!done)
        *stop = true;
    return done.value_or(FsResult::Failed(FolderNotAnswering(FolderOf(source))));
}

FsResult StoppableFileSystem::DeleteFiles(const QString& folder, const QString& pattern) {
    return Guarded<FsResult>(folder + u'/', [&fs = real_, folder,
                                             pattern] { return fs.DeleteFiles(folder, pattern); })
        .value_or(FsResult::Failed(FolderNotAnswering(folder)));
}

FsResult StoppableFileSystem::DeleteFile(const QString& path) {
    return Guarded<FsResult>(path, [&fs = real_, path] { return fs.DeleteFile(path); })
        .value_or(FsResult::Failed(FolderNotAnswering(FolderOf(path))));
}

FsValue<QStringList> StoppableFileSystem::ListFiles(const QString& folder,
                                                    const QString& pattern) const {
    using R = FsValue<QStringList>;
    return Guarded<R>(folder + u'/',
                      [&fs = real_, folder, pattern] { return fs.ListFiles(folder, pattern); })
        .value_or(R::Failed(FolderNotAnswering(folder)));
}

FsValue<std::unique_ptr<TextReader>> StoppableFileSystem::OpenText(const QString& path) {
    using R = FsValue<std::unique_ptr<TextReader>>;
    // Reading through ReadFile puts the whole disk access under Guarded. The lines handed out
    // afterwards come from memory and cannot hang.
    const FsValue<QByteArray> bytes = ReadFile(path, LargestText);
    if (!bytes)
        return R::Failed(bytes.ErrorText);
    return R::Done(std::make_unique<MemoryTextReader>(bytes.Value));
}

FsValue<QByteArray> StoppableFileSystem::ReadFile(const QString& path, qint64 maxBytes) const {
    using R = FsValue<QByteArray>;
    return Guarded<R>(path, [&fs = real_, path, maxBytes] { return fs.ReadFile(path, maxBytes); })
        .value_or(R::Failed(FolderNotAnswering(FolderOf(path))));
}

FsResult StoppableFileSystem::WriteFileAtomic(const QString& path, const QByteArray& bytes) {
    // The bytes are captured by value as well, so the caller may drop its own array even if the
    // writing is still going on.
    return Guarded<FsResult>(path,
                             [&fs = real_, path, bytes] { return fs.WriteFileAtomic(path, bytes); })
        .value_or(FsResult::Failed(FolderNotAnswering(FolderOf(path))));
}

FsValue<std::unique_ptr<FileWriter>> StoppableFileSystem::CreateFileIn(const QString& folder) {
    using R = FsValue<std::unique_ptr<FileWriter>>;
    // A writer is handed over only where nobody gave up on its making.
    auto made = std::make_shared<R>(R::Failed(FolderNotAnswering(folder)));
    // The work puts its result into the shared holder and answers only true. If it finishes late,
    // it writes into memory it still owns, and the writer nobody took is destroyed with the
    // holder.
    const std::optional<bool> done = Guarded<bool>(folder + u'/', [&fs = real_, folder, made] {
        *made = fs.CreateFileIn(folder);
        return true;
    });
    if (!done)
        return R::Failed(FolderNotAnswering(folder));
    // Moving out is right only here, where Guarded has an answer and the work is therefore
    // finished with the holder.
    return std::move(*made);
}

FsResult StoppableFileSystem::SyncVolume(const QString& path) {
    return Guarded<FsResult>(path, [&fs = real_, path] { return fs.SyncVolume(path); })
        .value_or(FsResult::Failed(FolderNotAnswering(FolderOf(path))));
}

FsResult StoppableFileSystem::SyncFolder(const QString& folder) {
    return Guarded<FsResult>(folder + u'/', [&fs = real_, folder] { return fs.SyncFolder(folder); })
        .value_or(FsResult::Failed(FolderNotAnswering(folder)));
}

FsValue<QByteArray> StoppableFileSystem::ReadFromMedium(const QString& path,
                                                        qint64 maxBytes) const {
    using R = FsValue<QByteArray>;
    return Guarded<R>(path,
                      [&fs = real_, path, maxBytes] { return fs.ReadFromMedium(path, maxBytes); })
        .value_or(R::Failed(FolderNotAnswering(FolderOf(path))));
}

} // namespace kr471
