#pragma once

#include "platform/prompter.h"

#include <QString>

class QWidget;

namespace kr471 {

// The closing question of a window, asked from its closeEvent, and the close that skips it
// (the host window closes its children after it has asked its own question).
class CloseGuard {
public:
    // Closes the window without its question.
    void CloseWithoutAsking(QWidget& window);
    bool Forced() const { return forced_; }

    // Asks the question with OK and Cancel; true when the close may go on: the answer was OK,
    // the question is empty (nothing to lose), or the close was forced.
    bool Confirm(Prompter& prompter, const QString& question) const;

private:
    bool forced_ = false;
};

} // namespace kr471
