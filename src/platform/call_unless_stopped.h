#pragma once

#include "platform/job.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kr471 {

namespace detail {
void CallStarted();
void CallEnded();
} // namespace detail

// Calls that were given up on and are still inside the system (a card that stopped answering
// in the middle of a read): they end by themselves when the volume lets them go.
int CallsStillRunning();

// How long a call may take before the job's progress window says that the volume does not
// answer.
constexpr std::chrono::milliseconds NotAnsweringAfter{2000};

// What the progress window says while a call into a card or a folder has not returned.
QString CardNotAnswering(const QString& card);
QString FolderNotAnswering(const QString& folder);

// Runs work on a thread of its own and waits for it while stopWanted() answers false. A call
// into a volume can stay in the kernel for as long as the volume likes, where no flag reaches
// it; the caller then gives up on it and answers nothing, and the call finishes unseen. work
// must therefore hold everything it uses: values, and services that outlive every job.
// notAnswering, when given, is called with true once the call has run for NotAnsweringAfter,
// and with false when it returns after that.
template <typename T>
std::optional<T> CallUnlessStopped(std::function<T()> work, const std::function<bool()>& stopWanted,
                                   const std::function<void(bool)>& notAnswering = {}) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        std::optional<T> result;
    };
    auto shared = std::make_shared<Shared>();
    detail::CallStarted();
    std::thread([shared, work = std::move(work)] {
        T result = work();
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->result = std::move(result);
        }
        shared->ended.notify_all();
        detail::CallEnded();
    }).detach();
    const auto started = std::chrono::steady_clock::now();
    bool told = false;
    std::unique_lock<std::mutex> lock(shared->mutex);
    // The wait wakes now and then to look at stopWanted, which nobody signals.
    while (!shared->result) {
        if (stopWanted())
            return std::nullopt;
        if (!told && notAnswering &&
            std::chrono::steady_clock::now() - started >= NotAnsweringAfter) {
            told = true;
            lock.unlock();
            notAnswering(true);
            lock.lock();
            continue;
        }
        shared->ended.wait_for(lock, std::chrono::milliseconds(50));
    }
    std::optional<T> result = std::move(shared->result);
    lock.unlock();
    if (told)
        notAnswering(false);
    return result;
}

// The same for a job: it stops when the job's progress wants a stop, and the progress window
// shows waitText (CardNotAnswering, FolderNotAnswering) while the call hangs, with a Stop button.
template <typename T>
std::optional<T> CallUnlessStopped(std::function<T()> work, JobProgress& progress,
                                   const QString& waitText) {
    return CallUnlessStopped<T>(
        std::move(work), [&progress] { return progress.StopWanted(); },
        [&progress, waitText](bool hangs) { progress.NotAnswering(hangs ? waitText : QString()); });
}

} // namespace kr471
