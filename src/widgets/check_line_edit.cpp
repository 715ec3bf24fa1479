/*
 * Lets QLineEdit handle each focus change first, then reports it unless its reason is a window or
 * a popup.
 */
#include "widgets/check_line_edit.h"

#include <QFocusEvent>

namespace kr471 {

namespace {

// The popup reason keeps opening a context menu from counting as leaving.
bool ByOtherWindow(const QFocusEvent* event) {
    return event->reason() == Qt::ActiveWindowFocusReason ||
           event->reason() == Qt::PopupFocusReason;
}

} // namespace

void CheckLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (!ByOtherWindow(event))
        emit FocusEntered();
}

void CheckLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!ByOtherWindow(event))
        emit FocusLeft();
}

} // namespace kr471
