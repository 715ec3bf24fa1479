#pragma once

#include "audio/sound_converter.h"
#include "platform/job.h"

#include <QStringList>
#include <vector>

namespace kr471 {

class FileSystem;

// Converts sound files one after the other into folder, as a job: the progress window names
// each file and offers Cancel. After a stop, the file being converted is left out (and leaves
// nothing behind) and the files after it are not tried. `taken` is asked on the job's thread.
class ConvertJob : public Job {
public:
    ConvertJob(FileSystem& fs, QStringList sources, QString folder, ConvertOptions options,
               NameTaken taken = {});

    QString Title() const override;
    bool CanStop() const override { return true; }
    void Run(JobProgress& progress, Prompter& prompter) override;

    // One result per file tried, in the order of the sources.
    const std::vector<ConvertResult>& Results() const { return results_; }
    const QStringList& Sources() const { return sources_; }
    const QString& Folder() const { return folder_; }

private:
    FileSystem& fs_;
    QStringList sources_;
    QString folder_;
    ConvertOptions options_;
    NameTaken taken_;
    std::vector<ConvertResult> results_;
};

} // namespace kr471
