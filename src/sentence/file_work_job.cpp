/*
 * Runs a piece of file work as a job on a file system whose calls can be given up on, and
 * afterwards holds whether that happened and the text saying why, so the caller can tell an
 * abandoned run from a finished one.
 */
#include "sentence/file_work_job.h"

#include "platform/call_unless_stopped.h"
#include "platform/file_names.h"
#include "platform/log_categories.h"
#include "platform/stoppable_file_system.h"

#include <QLoggingCategory>

namespace kr471 {

namespace {

// The folder a call looks into, as the progress window and the failure name it.
QString FolderOf(const QString& path) {
    // "/a/b.wav" gives "/a" and "/b.wav" gives "/"; a bare "b.wav" has no folder part and comes
    // back whole.
    const QString name = FileNamePart(path);
    QString folder = path.left(path.size() - name.size());
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder.isEmpty() ? path : folder;
}

} // namespace

FileWorkJob::FileWorkJob(FileSystem& fs, QString title, Work work, int limitMs, QString what)
    : fs_(fs), title_(std::move(title)), work_(std::move(work)), limitMs_(limitMs),
      what_(std::move(what)) {}

void FileWorkJob::Run(JobProgress& progress, Prompter& prompter) {
    if (!what_.isEmpty()) {
        progress.Begin(1, 0);
        progress.StartFile(what_);
    }
    StoppableFileSystem guarded(
        fs_, progress, [](const QString& path) { return FolderNotAnswering(FolderOf(path)); });
    guarded.GiveUpAfter(limitMs_);
    work_(guarded, prompter);
    gaveUp_ = guarded.Stopped();
    gaveUpText_ = guarded.StopText();
    if (gaveUp_)
        qCInfo(LogCopy) << title_ << "ended early:" << gaveUpText_;
}

RunJob RunHere(Prompter& prompter) {
    // prompter is held by reference, so it must outlive the returned function.
    return [&prompter](Job& job) {
        NoProgress none;
        job.Run(none, prompter);
    };
}

} // namespace kr471
