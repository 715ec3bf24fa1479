/*
 * Keeps three status bar labels in step with Caps Lock, Num Lock and Insert. An event filter on
 * the whole application sees the key events, and on X11 a timer also reads the lock indicators
 * through Xlib. Both paths change the same flags and then refresh the labels. The filter passes
 * the events on, so typing is not affected.
 */
#include "shell/key_state_panels.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>

namespace kr471 {

namespace {

struct LockStates {
    bool caps;
    bool num;
};

// XkbGetIndicatorState from the X library the platform plugin has already loaded; looked up at
// run time so that the program neither links X11 nor fails without it.
bool ReadX11Indicators(LockStates& out) {
#if QT_CONFIG(xcb)
    // The interface is null when Qt does not run on its xcb plugin.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    using GetIndicatorState = int (*)(Display*, unsigned int, unsigned int*);
    // Looked up once and kept, a failed lookup included: with a null fn each later call returns
    // false.
    static const auto fn = [] {
        void* sym = dlsym(RTLD_DEFAULT, "XkbGetIndicatorState");
        if (!sym) {
            // RTLD_DEFAULT misses a library that was loaded with local scope. RTLD_NOLOAD yields a
            // handle only if the library is in the process already, so nothing new is loaded.
            if (void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
                sym = dlsym(lib, "XkbGetIndicatorState");
        }
        return reinterpret_cast<GetIndicatorState>(sym);
    }();
    if (!fn)
        return false;
    unsigned int state = 0;
    constexpr unsigned int UseCoreKeyboard = 0x0100;
    // Zero is Xlib's Success. On a failure out keeps what the caller put in.
    if (fn(x11->display(), UseCoreKeyboard, &state) != 0)
        return false;
    // A state of 2 gives caps false and num true; 3 gives both.
    out.caps = state & 0x1; // the first two indicators are Caps Lock and Num Lock
    out.num = state & 0x2;
    return true;
#else
    (void)out;
    return false;
#endif
}

bool IsX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QLabel* Panel(QStatusBar* bar, const QString& text, const char* name) {
    auto* label = new QLabel(text, bar);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Each panel is made to fit the longest caption, whatever its own text.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("CAPS")) + 16);
    bar->addPermanentWidget(label);
    return label;
}

} // namespace

KeyStatePanels::KeyStatePanels(QStatusBar* bar)
    : QObject(bar), caps_label_(Panel(bar, QStringLiteral("CAPS"), "sbrCaps")),
      num_label_(Panel(bar, QStringLiteral("NUM"), "sbrNum")),
      ins_label_(Panel(bar, QStringLiteral("INS"), "sbrIns")) {
    // Installed on the application, since the keys go to whichever widget has the focus. The bar
    // owns this object, so the filter ends with the bar.
    qApp->installEventFilter(this);
    if (IsX11()) {
        // The lock keys may change while another program has the keyboard.
        poll_.setInterval(1000);
        connect(&poll_, &QTimer::timeout, this, &KeyStatePanels::ReadIndicators);
        poll_.start();
        ReadIndicators();
    }
    Show();
}

void KeyStatePanels::ReadIndicators() {
    // Starts from the current flags, so a failed read changes nothing.
    LockStates s{caps_, num_};
    if (ReadX11Indicators(s) && (s.caps != caps_ || s.num != num_)) {
        caps_ = s.caps;
        num_ = s.num;
        Show();
    }
}

bool KeyStatePanels::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    // A key event reaches every widget on its way up; count it once, at the one it was sent to.
    if (watched != QGuiApplication::focusObject() && QGuiApplication::focusObject())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool before[3] = {caps_, num_, insert_};
    // A key held down sends repeated presses; without this test Insert would flip at each repeat.
    if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
        if (key->key() == Qt::Key_Insert)
            insert_ = !insert_;
        // On X11 the indicators decide; flipping the flags here as well could contradict them.
        if (!IsX11()) {
            if (key->key() == Qt::Key_CapsLock)
                caps_ = !caps_;
            if (key->key() == Qt::Key_NumLock)
                num_ = !num_;
        }
    }
    // Reads at once, where poll_ could take up to a second to notice.
    if (IsX11() && type == QEvent::KeyRelease &&
        (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock))
        ReadIndicators();
    // ReadIndicators may have called Show already; a second call only sets the same states.
    if (before[0] != caps_ || before[1] != num_ || before[2] != insert_)
        Show();
    return QObject::eventFilter(watched, event);
}

void KeyStatePanels::Show() {
    caps_label_->setEnabled(caps_);
    num_label_->setEnabled(num_);
    ins_label_->setEnabled(insert_);
}

} // namespace kr471
