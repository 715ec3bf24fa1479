/*
 * Runs the printing work as a one-file job and keeps its result.
 */
#include "print/ui/print_job.h"

namespace kr471 {

void PrintJob::Run(JobProgress& progress, Prompter& prompter) {
    progress.Begin(1, 0);
    progress.StartFile(title_);
    printed_ = work_(prompter);
    progress.FinishFile(0);
}

} // namespace kr471
