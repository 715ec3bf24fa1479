/*
 * Puts the kept text back when a box holds text outside the code page; true tells the caller to
 * store nothing.
 */
#include "editor/code_page_box.h"

#include "data/fixed_texts.h"
#include "platform/code_page.h"
#include "platform/prompter.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace kr471 {

bool RefuseOutsideCodePage(QLineEdit& box, const QString& kept, Prompter& prompter) {
    const QString text = box.text();
    if (IsCodePageText(text))
        return false;
    const int cursor = box.cursorPosition();
    {
        const QSignalBlocker quiet(&box);
        box.setText(kept);
    }
    // A refused character typed after the A of "AB" leaves the cursor at 2; 2 - (3 - 2) returns it
    // to 1.
    box.setCursorPosition(qMax(0, cursor - int(text.size() - box.text().size())));
    prompter.Message(IncorrectValueText());
    return true;
}

} // namespace kr471
