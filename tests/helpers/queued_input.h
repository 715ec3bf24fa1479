#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kr471::test {

// Input as the window system hands it over: events posted to a window's QWindow, handled when the
// window's thread next takes its events, and delivered from there to the widget under the pointer
// or with the focus. Aimed on the window's thread (widgets are read there), posted from any thread
// (a job's, while it runs).
class QueuedInput {
public:
    // A left click on the middle of target.
    static QueuedInput Click(QWidget* target) {
        QueuedInput input;
        input.window_ = target->window()->windowHandle();
        input.pos_ = target->mapTo(target->window(), target->rect().center());
        input.global_ = target->mapToGlobal(target->rect().center());
        return input;
    }
    // A key pressed and let go in the window that holds target (it goes to its focus widget).
    static QueuedInput Key(QWidget* target, Qt::Key key) {
        QueuedInput input;
        input.window_ = target->window()->windowHandle();
        input.key_ = key;
        return input;
    }

    bool Aimed() const { return !window_.isNull(); }

    void Post() const {
        if (!window_)
            return;
        if (key_ != Qt::Key_unknown) {
            QCoreApplication::postEvent(window_, new QKeyEvent(QEvent::KeyPress, key_, {}));
            QCoreApplication::postEvent(window_, new QKeyEvent(QEvent::KeyRelease, key_, {}));
            return;
        }
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                window_,
                new QMouseEvent(type, pos_, pos_, global_, Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
    }

private:
    QPointer<QWindow> window_;
    QPointF pos_;
    QPointF global_;
    Qt::Key key_ = Qt::Key_unknown;
};

} // namespace kr471::test
