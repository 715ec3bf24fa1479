#include "program/opener.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kr471 {

void Opener::Remember(QMdiSubWindow& window) {
    QMdiArea* area = window.mdiArea();
    QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    // Opened again while it is shown: it keeps the window it came from.
    if (active != &window)
        opener_ = active;
}

void Opener::GiveBack(QMdiSubWindow& window) {
    QMdiArea* area = window.mdiArea();
    if (!area || !opener_ || !opener_->isVisible())
        return;
    // The closing window has let go of the keyboard already; another one that took it keeps it.
    QMdiSubWindow* active = area->activeSubWindow();
    if (!active || active == &window)
        area->setActiveSubWindow(opener_);
}

} // namespace kr471
