#pragma once

class QAbstractButton;
class QWidget;

namespace kr471 {

// The keys of a window's buttons, alike in every window and dialog: Return (or Enter) presses the
// button that has the keyboard focus, and Escape presses cancel, the window's Cancel button
// (nullptr where it has none: Escape then does what the window does by itself). Keys a control
// handles itself (Return in a box, Escape in an open list) stay the control's.
void UseButtonKeys(QWidget& window, QAbstractButton* cancel);

} // namespace kr471
