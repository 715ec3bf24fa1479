#pragma once

#include "card/card_format.h"

#include <QList>
#include <QPointer>
#include <QTimer>

namespace kr471 {

// The card timers of the open windows (the main window's and the project editor's), which must
// keep still together while a card is formatted. A window adds its timer when it makes it; a timer
// that goes is dropped.
class CardTimers {
public:
    void Add(QTimer& timer);
    void Stop();
    void Start();
    // Stop and Start for the format.
    FormatTimers ForFormat();

private:
    QList<QPointer<QTimer>> timers_;
};

} // namespace kr471
