/*
 * Counts started calls not yet ended, atomically because start and end come from different
 * threads.
 */
#include "sentence/call_unless_stopped.h"

#include <atomic>

namespace kr471 {

namespace {
std::atomic<int> running{0};
} // namespace

void detail::CallStarted() {
    ++running;
}

void detail::CallEnded() {
    --running;
}

int CallsStillRunning() {
    return running.load();
}

} // namespace kr471
