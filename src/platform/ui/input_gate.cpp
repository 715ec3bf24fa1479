#include "platform/ui/input_gate.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace kr471 {

namespace {

// Moves are let through: without a button pressed they only hover, and a control that never saw
// the pointer leave would keep its hover look after the job.
bool UserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The window manager's close button; a window the program closes itself is no input.
        return event->spontaneous();
    default:
        return false;
    }
}

} // namespace

InputGate::InputGate() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        blocked_.append(window);
        if (QWindow* handle = window->windowHandle())
            blockedHandles_.append(handle);
    }
    qApp->installEventFilter(this);
}

InputGate::~InputGate() {
    qApp->removeEventFilter(this);
}

bool InputGate::BlockedWindow(const QObject* receiver) const {
    if (auto* handle = qobject_cast<const QWindow*>(receiver)) {
        for (const QPointer<QWindow>& w : blockedHandles_)
            if (w && w.data() == handle)
                return true;
        // A handle made since the job began, for a window that was there before it.
        for (const QPointer<QWidget>& w : blocked_)
            if (w && w->windowHandle() == handle)
                return true;
        return false;
    }
    // Menus' and windows' shortcuts are delivered to their actions: none belongs to the job.
    if (qobject_cast<const QAction*>(receiver))
        return true;
    for (const QObject* o = receiver; o; o = o->parent())
        if (auto* widget = qobject_cast<const QWidget*>(o)) {
            const QWidget* window = widget->window();
            for (const QPointer<QWidget>& w : blocked_)
                if (w && w.data() == window)
                    return true;
            return false;
        }
    return false;
}

bool InputGate::Blocks(QObject* receiver, const QEvent* event) const {
    return UserInput(event) && BlockedWindow(receiver);
}

bool InputGate::eventFilter(QObject* receiver, QEvent* event) {
    if (!Blocks(receiver, event))
        return false;
    event->ignore();
    return true;
}

} // namespace kr471
