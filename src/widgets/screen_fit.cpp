#include "widgets/screen_fit.h"

#include <QApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace kr471 {

namespace {

// The free area of the window's screen less the window manager's frame, which is not known before
// the window shows: a title bar and a border.
QSize Room(const QWidget& window, const QScreen& screen) {
    const int border = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return screen.availableGeometry().size() - QSize(border, title + border);
}

// content in a scroll area that brings the control with the focus into view, also where the
// program moves the focus.
QScrollArea* Scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("screenFit"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        if (now && scroll->widget() && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now);
    });
    return scroll;
}

// wanted, no larger than room; a scroll bar takes room across from the side that does not fit.
QSize WithBars(const QWidget& window, QSize wanted, QSize room) {
    const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (wanted.height() > room.height())
        wanted.rwidth() += bar;
    if (wanted.width() > room.width())
        wanted.rheight() += bar;
    return wanted.boundedTo(room);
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
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Scrolling(content, &window));
    window.resize(WithBars(window, wanted, room));
}

void FitIntoArea(QMdiSubWindow& window) {
    QMdiArea* area = window.mdiArea();
    QWidget* content = window.widget();
    if (!area || !content)
        return;
    const QSize room = area->viewport()->size();
    const bool wrapped = content->objectName() == QLatin1String("screenFit");
    const QSize wanted =
        wrapped ? window.size() : window.size().expandedTo(window.minimumSizeHint());
    // The window stays where it was placed (a cascade keeps the title bars apart, and the
    // placement keeps its title bar in the area) and gives up size there.
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QPoint at(std::clamp(window.x(), 0, std::max(room.width() - 4 * title, 0)),
                    std::clamp(window.y(), 0, std::max(room.height() - 2 * title, 0)));
    const QSize here(room.width() - at.x(), room.height() - at.y());
    if (wrapped || wanted.width() > here.width() || wanted.height() > here.height()) {
        // The title bar and the border the subwindow draws around its content.
        const QSize frame = (window.sizeHint() - content->sizeHint()).expandedTo(QSize(0, 0));
        if (!wrapped) {
            const QString title = window.windowTitle();
            window.setWidget(nullptr);
            QScrollArea* scroll = Scrolling(content, &window);
            window.setWidget(scroll);
            window.setWindowTitle(title);
            content->show();
            scroll->show();
        }
        auto* scroll = static_cast<QScrollArea*>(window.widget());
        window.setMinimumSize(0, 0);
        window.resize(WithBars(window, scroll->widget()->sizeHint() + frame, here));
    }
    window.move(at);
}

} // namespace kr471
