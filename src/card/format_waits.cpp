#include "card/volume_format.h"

#include <QThread>

#include <algorithm>

namespace kr471 {

bool FormatWaits::Until(const std::function<bool()>& ready, int pollMs) const {
    for (;;) {
        if (ready())
            return true;
        if (!Pause(pollMs))
            return false;
    }
}

bool FormatWaits::Pause(int ms) const {
    // In short steps, so that a stop is seen within a tenth of a second.
    const QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
        if (Over())
            return false;
        QThread::msleep(std::clamp<qint64>(until.remainingTime(), 1, 20));
    }
    return !Over();
}

} // namespace kr471
