#include "widgets/button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace kr471 {

namespace {

// Watches the window for the keys its controls leave unhandled: a key goes to the control with
// the focus first and comes up to the window only where that control ignores it.
class ButtonKeys : public QObject {
public:
    ButtonKeys(QWidget& window, QAbstractButton* cancel)
        : QObject(&window), window_(window), cancel_(cancel) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            if (!focused || !window_.isAncestorOf(focused) || !focused->isEnabled())
                return false;
            focused->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape && cancel_ && cancel_->isVisible()) {
            if (cancel_->isEnabled())
                cancel_->click();
            return true;
        }
        return false;
    }

private:
    QWidget& window_;
    QPointer<QAbstractButton> cancel_;
};

} // namespace

void UseButtonKeys(QWidget& window, QAbstractButton* cancel) {
    window.installEventFilter(new ButtonKeys(window, cancel));
}

} // namespace kr471
