#pragma once

#include "platform/job.h"

#include <QString>
#include <functional>

namespace kr471 {

class FileSystem;

// A short piece of file work of the sentence windows (a recording copied into SoundTmp or into
// the project, a folder looked at) as a job: it runs off the window's thread through a
// StoppableFileSystem, so a volume that hangs can be stopped from the progress window, or is
// given up on after limitMs where the window only needs to know whether a folder answers.
class FileWorkJob : public Job {
public:
    using Work = std::function<void(FileSystem& fs, Prompter& prompter)>;

    // what: the file or folder the progress window names while the work runs.
    FileWorkJob(FileSystem& fs, QString title, Work work, int limitMs = 0, QString what = {});

    QString Title() const override { return title_; }
    bool CanStop() const override { return true; }
    void Run(JobProgress& progress, Prompter& prompter) override;

    // After Run: a call was given up on (Stop, or the time limit), and its text.
    bool GaveUp() const { return gaveUp_; }
    const QString& GaveUpText() const { return gaveUpText_; }

private:
    FileSystem& fs_;
    QString title_;
    Work work_;
    int limitMs_;
    QString what_;
    bool gaveUp_ = false;
    QString gaveUpText_;
};

// How a window runs a job: through its JobRunner; without one, on the calling thread.
using RunJob = std::function<void(Job& job)>;
// Runs job on the calling thread with nobody watching, its questions asked through prompter.
RunJob RunHere(Prompter& prompter);

} // namespace kr471
