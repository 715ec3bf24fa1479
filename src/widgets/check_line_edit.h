#pragma once

#include <QLineEdit>

namespace kr471 {

// A line edit that reports the user entering and leaving it. Focus changes caused by another
// window becoming active (a message box opening or closing) are not reported, so a check that
// shows a message is not run again by its own message.
class CheckLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void FocusEntered();
    void FocusLeft();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace kr471
