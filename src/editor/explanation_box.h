#pragma once

#include <QPlainTextEdit>

namespace kr471 {

// The explanation box: a multi-line box that reports the user leaving it, so that what was typed
// is stored then.
class ExplanationBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    void FocusLeft();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace kr471
