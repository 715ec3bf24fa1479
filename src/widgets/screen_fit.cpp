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
    if (content)
        scroll->setWidget(content);
    QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        if (now && scroll->widget() && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now);
    });
    return scroll;
}

// The layout under root that holds w directly.
QLayout* HolderOf(QLayout* root, QWidget* w) {
    if (!root)
        return nullptr;
    if (root->indexOf(w) >= 0)
        return root;
    for (int i = 0; i < root->count(); ++i)
        if (QLayout* holder = HolderOf(root->itemAt(i)->layout(), w))
            return holder;
    return nullptr;
}

// part, put into a scroll area in its own place of its window's layout, so that the controls
// around it (a window's buttons) stay in view; false where it has no such place.
bool ScrollInPlace(QWidget* part) {
    QWidget* parent = part ? part->parentWidget() : nullptr;
    QLayout* holder = parent ? HolderOf(parent->layout(), part) : nullptr;
    if (!holder)
        return false;
    QScrollArea* scroll = Scrolling(nullptr, parent);
    scroll->setObjectName(QStringLiteral("screenFitPart"));
    // It may become as low as three lines: the rest of the window matters more.
    const int line = part->fontMetrics().height();
    const QSize natural = part->sizeHint().isValid() ? part->sizeHint() : part->size();
    scroll->setMinimumSize(std::min(natural.width(), 8 * line),
                           std::min(natural.height(), 3 * line));
    delete holder->replaceWidget(part, scroll);
    scroll->setWidget(part);
    part->show();
    scroll->show();
    // The window is no longer as large as its content wants: it takes the size it is given (a
    // fixed-size layout has fixed the size of its widget too).
    parent->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    parent->setMinimumSize(0, 0);
    parent->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return true;
}

// Whether part is in the scroll area ScrollInPlace made for it (its viewport is part's parent).
bool IsScrolledPart(const QWidget& part) {
    QWidget* viewport = part.parentWidget();
    auto* scroll = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    return scroll && scroll->objectName() == QLatin1String("screenFitPart");
}

bool Fits(QSize needed, QSize room) {
    return needed.width() <= room.width() && needed.height() <= room.height();
}

QSize Needed(const QWidget& window) {
    return window.minimumSizeHint().expandedTo(window.minimumSize());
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

void FitIntoScreen(QWidget& window, QWidget* part) {
    QScreen* screen = window.screen();
    QLayout* layout = window.layout();
    if (!screen || !layout)
        return;
    const QSize room = Room(window, *screen);
    if (Fits(Needed(window), room))
        return;
    const QSize wanted = window.sizeHint().expandedTo(Needed(window));
    if (part && ScrollInPlace(part)) {
        layout->activate();
        if (Fits(Needed(window), room)) {
            window.setMinimumSize(0, 0);
            window.resize(WithBars(window, wanted, room));
            return;
        }
    }

    window.setMinimumSize(0, 0);
    auto* content = new QWidget;
    content->setLayout(layout); // takes the layout, and its controls, from the window
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Scrolling(content, &window));
    window.resize(WithBars(window, wanted, room));
}

void FitIntoArea(QMdiSubWindow& window, QWidget* part) {
    QMdiArea* area = window.mdiArea();
    QWidget* content = window.widget();
    if (!area || !content)
        return;
    const QSize room = area->viewport()->size();
    // The window stays where it was placed (a cascade keeps the title bars apart, and the
    // placement keeps its title bar in the area) and gives up size there.
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QPoint at(std::clamp(window.x(), 0, std::max(room.width() - 4 * title, 0)),
                    std::clamp(window.y(), 0, std::max(room.height() - 2 * title, 0)));
    const QSize here(room.width() - at.x(), room.height() - at.y());
    window.move(at);
    // The size the window wants, remembered from before it first scrolled.
    const char* const wantedKey = "screenFitWanted";
    const bool wrapped = content->objectName() == QLatin1String("screenFit");
    const bool partScrolls = part && IsScrolledPart(*part);
    QSize wanted = window.property(wantedKey).toSize();
    if (!wrapped && !partScrolls) {
        wanted = window.size().expandedTo(Needed(window));
        if (Fits(wanted, here))
            return;
        window.setProperty(wantedKey, wanted);
    }
    // The title bar and the border the subwindow draws around its content.
    const QSize frame = (window.size() - content->size()).expandedTo(QSize(0, 0));
    if (!wrapped && part && (partScrolls || ScrollInPlace(part))) {
        content->layout()->activate();
        if (Fits(Needed(*content) + frame, here)) {
            window.setMinimumSize(0, 0);
            window.resize(WithBars(window, wanted, here));
            return;
        }
    }
    if (!wrapped) {
        const QString caption = window.windowTitle();
        window.setWidget(nullptr);
        QScrollArea* scroll = Scrolling(content, &window);
        window.setWidget(scroll);
        window.setWindowTitle(caption);
        content->show();
        scroll->show();
    }
    window.setMinimumSize(0, 0);
    window.resize(WithBars(window, wanted, here));
}

} // namespace kr471
