/*
 * Holds weak pointers to timers, so Stop and Start reach those still alive; Start also starts one
 * that was idle before Stop.
 */
#include "card/card_timers.h"

namespace kr471 {

void CardTimers::Add(QTimer& timer) {
    timers_.removeIf([](const QPointer<QTimer>& t) { return t.isNull(); });
    if (!timers_.contains(&timer))
        timers_.append(&timer);
}

void CardTimers::Stop() {
    for (const QPointer<QTimer>& t : timers_)
        if (t)
            t->stop();
}

void CardTimers::Start() {
    for (const QPointer<QTimer>& t : timers_)
        if (t)
            t->start();
}

FormatTimers CardTimers::ForFormat() {
    // Both calls capture this, so the object must outlive them.
    return {[this] { Stop(); }, [this] { Start(); }};
}

} // namespace kr471
