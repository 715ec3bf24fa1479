#include "sentence/file_work_job.h"

#include "platform/log_categories.h"
#include "sentence/stoppable_file_system.h"

#include <QLoggingCategory>

namespace kr471 {

FileWorkJob::FileWorkJob(FileSystem& fs, QString title, Work work, int limitMs, QString what)
    : fs_(fs), title_(std::move(title)), work_(std::move(work)), limitMs_(limitMs),
      what_(std::move(what)) {}

void FileWorkJob::Run(JobProgress& progress, Prompter& prompter) {
    if (!what_.isEmpty()) {
        progress.Begin(1, 0);
        progress.StartFile(what_);
    }
    StoppableFileSystem guarded(fs_, progress, limitMs_);
    work_(guarded, prompter);
    gaveUp_ = guarded.GaveUp();
    gaveUpText_ = guarded.GaveUpText();
    if (gaveUp_)
        qCInfo(LogCopy) << title_ << "ended early:" << gaveUpText_;
}

RunJob RunHere(Prompter& prompter) {
    return [&prompter](Job& job) {
        NoProgress none;
        job.Run(none, prompter);
    };
}

} // namespace kr471
