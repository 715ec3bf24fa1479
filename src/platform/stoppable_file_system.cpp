/*
 * Puts a guard between a job and the file system below it, so that a hanging volume cannot hold
 * the job. Each method packs the base's call into a work that owns copies of its arguments and
 * passes it to Call together with the answer to give on a stop; Call returns either the work's
 * answer or that one. OpenText and CreateFileIn need more than one step on the volume: the first
 * finishes all its reading inside a single work, the second wraps the writer so that its later
 * steps pass through Call again.
 */
#include "platform/stoppable_file_system.h"

#include "platform/call_unless_stopped.h"

#include <QStringList>
#include <mutex>

namespace kr471 {

namespace {

// Lines read whole under the guard.
class ListedLines : public TextReader {
public:
    explicit ListedLines(QStringList lines) : lines_(std::move(lines)) {}
    bool AtEnd() const override { return next_ >= lines_.size(); }
    QString ReadLine() override {
        // Reading past the end is no error: it gives a null string and is remembered. With two
        // lines, the second read leaves PastEnd() false and the third sets it.
        if (AtEnd()) {
            pastEnd_ = true;
            return {};
        }
        return lines_[next_++];
    }
    bool PastEnd() const override { return pastEnd_; }

private:
    QStringList lines_;
    qsizetype next_ = 0;
    bool pastEnd_ = false;
};

// Plain values only, so that the base's reader is made, read and destroyed inside the work and
// never reaches the caller.
struct ReadLines {
    bool Ok = false;
    QString ErrorText;
    QStringList Lines;
};

// A writer whose every step runs under the guard of the view it came from.
class StoppableWriter : public FileWriter {
public:
    StoppableWriter(const StoppableFileSystem& fs, QString folder,
                    std::shared_ptr<FileWriter> writer)
        : fs_(fs), folder_(std::move(folder)), writer_(std::move(writer)) {}
    FsResult Write(const QByteArray& bytes) override {
        // The work holds its own share of the writer: a write that was given up on can still be
        // using it after this object is gone.
        return fs_.Call<FsResult>(
            folder_, [w = writer_, bytes] { return w->Write(bytes); }, Refused());
    }
    FsResult Commit(const QString& name) override {
        return fs_.Call<FsResult>(
            folder_, [w = writer_, name] { return w->Commit(name); }, Refused());
    }

private:
    FsResult Refused() const { return FsResult::Failed(fs_.StopText()); }

    // Held by reference, so the view must outlive the writers it made.
    const StoppableFileSystem& fs_;
    QString folder_;
    std::shared_ptr<FileWriter> writer_;
};

} // namespace

StoppableFileSystem::StoppableFileSystem(FileSystem& base, JobProgress& progress, WaitText waitText)
    : base_(base), progress_(progress), waitText_(std::move(waitText)) {}

bool StoppableFileSystem::FileExists(const QString& path) const {
    // The work captures the base's address instead of this, and a copy of path: once given up on,
    // it may run on after the view and the caller's string are gone. False means missing or
    // refused; Stopped() tells whether a refusal is possible.
    return Call<bool>(
        path, [b = &base_, path] { return b->FileExists(path); }, false);
}

bool StoppableFileSystem::FolderExists(const QString& path) const {
    return Call<bool>(
        path, [b = &base_, path] { return b->FolderExists(path); }, false);
}

FsValue<qint64> StoppableFileSystem::FileSize(const QString& path) const {
    // The refusal is an argument of Call and so is built first: waitText_ is asked here even when
    // the size is then read without trouble.
    return Call<FsValue<qint64>>(
        path, [b = &base_, path] { return b->FileSize(path); }, Refused<FsValue<qint64>>(path));
}

bool StoppableFileSystem::IsReadOnly(const QString& path) const {
    // False is also the answer of a refused call, so by itself it does not prove that the file may
    // be written.
    return Call<bool>(
        path, [b = &base_, path] { return b->IsReadOnly(path); }, false);
}

FsResult StoppableFileSystem::SetReadOnly(const QString& path, bool readOnly) {
    // A refusal does not prove that nothing changed: a call given up on may still reach the volume
    // later. This holds for the other changing methods too.
    return Call<FsResult>(
        path, [b = &base_, path, readOnly] { return b->SetReadOnly(path, readOnly); },
        Refused<FsResult>(path));
}

FsResult StoppableFileSystem::CreateFolder(const QString& path) {
    return Call<FsResult>(
        path, [b = &base_, path] { return b->CreateFolder(path); }, Refused<FsResult>(path));
}

FsResult StoppableFileSystem::CopyFile(const QString& source, const QString& target,
                                       const CopyProgress& progress, CopySync sync) {
    // The caller's progress may be gone once the copy was given up on: it is asked only under
    // the lock, and never after the give-up took the lock.
    struct Told {
        std::mutex mutex;
        bool givenUp = false;
        CopyProgress progress;
    };
    // Shared between this method and the work, because a copy that was given up on can ask for
    // progress after this method has returned.
    auto told = std::make_shared<Told>();
    told->progress = progress;
    JobProgress& job = progress_;
    const CopyProgress asked = [told, &job](qint64 done, qint64 total) {
        // Held while the caller's progress runs, so that the give-up below waits for an answer in
        // flight before this method returns.
        const std::lock_guard<std::mutex> lock(told->mutex);
        // givenUp must be tested first: after the give-up the job's progress may be gone as well,
        // and the short circuit keeps it from being touched.
        if (told->givenUp || job.StopWanted())
            return CopyAnswer::Stop;
        // Without a progress from the caller the copy goes on, yet it can still be stopped by the
        // test above.
        return told->progress ? told->progress(done, total) : CopyAnswer::GoOn;
    };
    // Which volume hangs is not known: the target's is named, the card being the likelier.
    const QString& path = target;
    // Tells a copy that answered with a failure from one that never answered; both come back as a
    // failed result.
    bool ran = false;
    FsResult copied = Call<FsResult>(
        path,
        [b = &base_, source, target, asked, sync] {
            return b->CopyFile(source, target, asked, sync);
        },
        Refused<FsResult>(path), &ran);
    // Also taken when the copy was never started; setting the flag then does no harm.
    if (!ran) {
        const std::lock_guard<std::mutex> lock(told->mutex);
        told->givenUp = true;
    } else if (!copied && job.StopWanted()) {
        // Stopped between two chunks: the copy removed its part.
        copied = Refused<FsResult>(path);
        // Call records a stop only when the work gave no answer. This copy did answer, so the stop
        // is recorded here, and exchange keeps the text of the first stop if there was one.
        if (!stopped_.exchange(true))
            stopText_ = waitText_(path);
    }
    return copied;
}

FsResult StoppableFileSystem::DeleteFiles(const QString& folder, const QString& pattern) {
    const QString& path = folder;
    return Call<FsResult>(
        path, [b = &base_, folder, pattern] { return b->DeleteFiles(folder, pattern); },
        Refused<FsResult>(path));
}

FsResult StoppableFileSystem::DeleteFile(const QString& path) {
    return Call<FsResult>(
        path, [b = &base_, path] { return b->DeleteFile(path); }, Refused<FsResult>(path));
}

FsValue<QStringList> StoppableFileSystem::ListFiles(const QString& folder,
                                                    const QString& pattern) const {
    const QString& path = folder;
    return Call<FsValue<QStringList>>(
        path, [b = &base_, folder, pattern] { return b->ListFiles(folder, pattern); },
        Refused<FsValue<QStringList>>(path));
}

FsValue<std::unique_ptr<TextReader>> StoppableFileSystem::OpenText(const QString& path) {
    using Result = FsValue<std::unique_ptr<TextReader>>;
    // One guard covers opening and reading, since either can hang. The lines come back together,
    // so memory use grows with the file's size.
    const ReadLines read = Call<ReadLines>(
        path,
        [b = &base_, path] {
            FsValue<std::unique_ptr<TextReader>> opened = b->OpenText(path);
            if (!opened)
                return ReadLines{false, opened.ErrorText, {}};
            ReadLines lines{true, {}, {}};
            while (!opened.Value->AtEnd())
                lines.Lines << opened.Value->ReadLine();
            return lines;
        },
        ReadLines{false, waitText_(path), {}});
    // Covers both a file the base could not open, with the base's text, and a refusal, with the
    // waiting text.
    if (!read.Ok)
        return Result::Failed(read.ErrorText);
    return Result::Done(std::make_unique<ListedLines>(read.Lines));
}

FsValue<QByteArray> StoppableFileSystem::ReadFile(const QString& path, qint64 maxBytes) const {
    return Call<FsValue<QByteArray>>(
        path, [b = &base_, path, maxBytes] { return b->ReadFile(path, maxBytes); },
        Refused<FsValue<QByteArray>>(path));
}

FsResult StoppableFileSystem::WriteFileAtomic(const QString& path, const QByteArray& bytes) {
    // The work's own copy of bytes keeps the data valid for a write that goes on after the
    // give-up.
    return Call<FsResult>(
        path, [b = &base_, path, bytes] { return b->WriteFileAtomic(path, bytes); },
        Refused<FsResult>(path));
}

FsValue<std::unique_ptr<FileWriter>> StoppableFileSystem::CreateFileIn(const QString& folder) {
    using Made = FsValue<std::shared_ptr<FileWriter>>;
    const QString& path = folder;
    // The writer is turned into a shared one inside the work, because StoppableWriter's works
    // capture it and std::function takes only copyable captures.
    Made made = Call<Made>(
        path,
        [b = &base_, folder] {
            FsValue<std::unique_ptr<FileWriter>> created = b->CreateFileIn(folder);
            if (!created)
                return Made::Failed(created.ErrorText);
            return Made::Done(std::shared_ptr<FileWriter>(std::move(created.Value)));
        },
        Refused<Made>(path));
    using Result = FsValue<std::unique_ptr<FileWriter>>;
    if (!made)
        return Result::Failed(made.ErrorText);
    // Made outside the guard, as wrapping the writer does not touch the volume.
    return Result::Done(std::make_unique<StoppableWriter>(*this, folder, std::move(made.Value)));
}

FsResult StoppableFileSystem::SyncVolume(const QString& path) {
    return Call<FsResult>(
        path, [b = &base_, path] { return b->SyncVolume(path); }, Refused<FsResult>(path));
}

FsResult StoppableFileSystem::SyncFolder(const QString& folder) {
    const QString& path = folder;
    return Call<FsResult>(
        path, [b = &base_, folder] { return b->SyncFolder(folder); }, Refused<FsResult>(path));
}

FsValue<QByteArray> StoppableFileSystem::ReadFromMedium(const QString& path,
                                                        qint64 maxBytes) const {
    return Call<FsValue<QByteArray>>(
        path, [b = &base_, path, maxBytes] { return b->ReadFromMedium(path, maxBytes); },
        Refused<FsValue<QByteArray>>(path));
}

FsValue<std::shared_ptr<HeldFolder>> StoppableFileSystem::HoldFolder(const QString& folder) {
    using Result = FsValue<std::shared_ptr<HeldFolder>>;
    const QString& path = folder;
    // The base's folder is handed out as it is, unlike a writer: what is later called on it
    // directly does not pass through Call.
    return Call<Result>(
        path, [b = &base_, folder] { return b->HoldFolder(folder); }, Refused<Result>(path));
}

FsValue<FileStamp> StoppableFileSystem::Stamp(const QString& path) const {
    return Call<FsValue<FileStamp>>(
        path, [b = &base_, path] { return b->Stamp(path); }, Refused<FsValue<FileStamp>>(path));
}

} // namespace kr471
