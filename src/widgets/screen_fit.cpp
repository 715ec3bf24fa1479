#include "widgets/screen_fit.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace kr471 {

namespace {

// The free area of the window's screen less the window manager's frame, which is not known before
// the window shows: a title bar and a border.
QSize Room(const QWidget& window, const QScreen& screen) {
    const int border = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return screen.availableGeometry().size() - QSize(border, title + border);
}

} // namespace

QSize FittingSize(const QWidget& window, const QSize& size) {
    const QScreen* screen = window.screen();
    return screen ? size.boundedTo(Room(window, *screen)) : size;
}

void FitIntoScreen(QWidget& window) {
    QScreen* screen = window.screen();
    QLayout* layout = window.layout();
    if (!screen || !layout)
        return;
    const QSize room = Room(window, *screen);
    const QSize needed = window.minimumSizeHint().expandedTo(window.minimumSize());
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return;

    const QSize wanted = window.sizeHint().expandedTo(needed);
    window.setMinimumSize(0, 0);
    auto* content = new QWidget;
    content->setLayout(layout); // takes the layout, and its controls, from the window
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName(QStringLiteral("screenFit"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // A control the focus moves to is brought into view, also where the program moves it.
    QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        if (now && scroll->widget() && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now);
    });
    // A scroll bar takes room across from the side that does not fit.
    const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize size = wanted;
    if (size.height() > room.height())
        size.rwidth() += bar;
    if (size.width() > room.width())
        size.rheight() += bar;
    window.resize(size.boundedTo(room));
}

} // namespace kr471
