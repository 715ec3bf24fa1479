#pragma once

#include <QPointer>

class QMdiSubWindow;

namespace kr471 {

// The window of the document area that was active when a subwindow opened. When the subwindow
// closes, QMdiArea leaves no window active and the keys go nowhere; the opener takes them back.
class Opener {
public:
    // As window opens.
    void Remember(QMdiSubWindow& window);
    // As window closes: the opener, while it is still shown, becomes the active window again.
    void GiveBack(QMdiSubWindow& window);

private:
    QPointer<QMdiSubWindow> opener_;
};

} // namespace kr471
