#pragma once

#include <functional>

namespace kr471 {

// Runs work on a thread of its own while the calling thread keeps handling its events, so that
// windows repaint while a card is slow to answer. User input waits until the work is done: the
// user cannot start a second write or close the window under the running one. tick, when given,
// is called on the calling thread every few tens of milliseconds while the work runs.
void RunOffThread(const std::function<void()>& work, const std::function<void()>& tick = {});

} // namespace kr471
