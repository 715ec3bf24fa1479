#pragma once

#include "platform/job.h"
#include "platform/ui/job_progress_window.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class QWidget;

namespace kr471 {

// Runs jobs for a window: each on a worker thread, with the one progress window over the window
// it came from. While a job runs, the window's thread goes on painting and carries the job's
// questions and messages to the prompter it was given (the progress window steps aside for every
// box and comes back with the next file), and no user input reaches any window but the progress
// window's Cancel and the boxes the job opens (InputGate).
class JobRunner {
public:
    JobRunner(QWidget* window, Prompter& shown);
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Returns when the job has ended. Without an application (or off the window's thread) the
    // job runs on the calling thread, its questions asked there.
    void Run(Job& job);
    bool Running() const { return running_; }

    // From the job's thread: runs call on the window's thread with the progress window out of
    // the way, and returns when it has (a window that is not a message box: a list, a picker).
    // On the window's thread it simply runs call.
    void OnWindowThread(const std::function<void()>& call);
    // From the window's thread: the running job's StopWanted turns true (its window closes).
    void RequestStop() { stop_ = true; }
    // Told the file now on the window's thread as it changes, and "" when the job has ended.
    void SetFileShown(std::function<void(const QString& name)> show) {
        fileShown_ = std::move(show);
    }
    // The progress window of the running job; null before it is made and after the job.
    JobProgressWindow* ProgressWindow() const { return progress_.data(); }

    // How long a job runs before its progress window shows.
    static constexpr int ShowAfterMs = 500;

private:
    class Carrier;
    class Progress;
    void Tick();
    void StepAside();

    QPointer<QWidget> window_;
    Prompter& shown_;
    std::unique_ptr<QObject> context_; // lives on the window's thread; carries the calls
    Progress* state_ = nullptr;        // of the running job
    QPointer<JobProgressWindow> progress_;
    std::function<void(const QString&)> fileShown_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    bool aside_ = false;
    quint64 shownGeneration_ = 0;
    QString shownName_;
};

} // namespace kr471
