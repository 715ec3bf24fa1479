#pragma once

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

// Runs work on a thread of its own and waits for it while stopWanted() answers false. A call
// into a volume can stay in the kernel for as long as the volume likes, where no flag reaches
// it; the caller then gives up on it and answers nothing, and the call finishes unseen. work
// must therefore hold everything it uses: values, and services that outlive every job.
template <typename T>
std::optional<T> CallUnlessStopped(std::function<T()> work,
                                   const std::function<bool()>& stopWanted) {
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
    std::unique_lock<std::mutex> lock(shared->mutex);
    // The wait wakes now and then to look at stopWanted, which nobody signals.
    while (!shared->result) {
        if (stopWanted())
            return std::nullopt;
        shared->ended.wait_for(lock, std::chrono::milliseconds(50));
    }
    return std::move(shared->result);
}

} // namespace kr471
