#include "editor/explanation_box.h"

namespace kr471 {

void ExplanationBox::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // Storing the text is harmless whenever it happens, a message box opening included.
    emit FocusLeft();
}

} // namespace kr471
