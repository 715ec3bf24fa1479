#pragma once

#include <QSize>

class QMdiSubWindow;
class QWidget;

namespace kr471 {

// A window whose content does not fit the free area of its screen (a large scale factor, a small
// screen) gets a size that fits with its frame, and a scroll area that follows the keyboard
// focus: around part (its tall table or tabs) where that is enough, so that the buttons around
// it stay in view, else around its whole content. A window that fits is left exactly as it is.
// Called once its layout is complete.
void FitIntoScreen(QWidget& window, QWidget* part = nullptr);

// The same for a subwindow of a document area: where it does not fit the area's visible part,
// title bar included, its content scrolls. Called each time it opens, after it has been laid out
// and placed in the area.
void FitIntoArea(QMdiSubWindow& window, QWidget* part = nullptr);

// size, made no larger than the free area of the window's screen leaves it with its frame.
QSize FittingSize(const QWidget& window, const QSize& size);

} // namespace kr471
