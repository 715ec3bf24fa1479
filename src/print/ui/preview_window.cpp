/*
 * Shows the pages in a QPrintPreviewWidget under a text-only toolbar. The widget emits
 * paintRequested when it needs the pages, and the draw function passed in then paints them on the
 * sheet. Nothing is printed here: Print and Close only set the dialog's result, which the caller
 * reads from exec(). The sheet is held by reference and must outlive the window.
 */
#include "print/ui/preview_window.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace kr471 {

PreviewWindow::PreviewWindow(QPrinter& sheet, std::function<void(QPrinter*)> draw, QWidget* parent)
    : QDialog(parent), sheet_(sheet), view_(new QPrintPreviewWidget(&sheet, this)) {
    setWindowTitle(QStringLiteral("Preview"));
    view_->setObjectName(QStringLiteral("preview"));
    connect(view_, &QPrintPreviewWidget::paintRequested, this, std::move(draw));

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* print = bar->addAction(QStringLiteral("Print"), this, &QDialog::accept);
    print->setObjectName(QStringLiteral("actPrint"));
    bar->addSeparator();
    // Pages count from 1, and the widget ignores a number outside the document, so neither button
    // needs a check at the ends.
    bar->addAction(QStringLiteral("Previous page"), this,
                   [this] { view_->setCurrentPage(view_->currentPage() - 1); });
    bar->addAction(QStringLiteral("Next page"), this,
                   [this] { view_->setCurrentPage(view_->currentPage() + 1); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Zoom in"), view_, [this] { view_->zoomIn(); });
    bar->addAction(QStringLiteral("Zoom out"), view_, [this] { view_->zoomOut(); });
    bar->addAction(QStringLiteral("Whole page"), view_, &QPrintPreviewWidget::fitInView);
    bar->addSeparator();
    QAction* close = bar->addAction(QStringLiteral("Close"), this, &QDialog::reject);
    close->setObjectName(QStringLiteral("actClose"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(view_);
    // A sheet tall enough to read: most of the screen's height, A4's proportions.
    const QRect screen =
        parent && parent->screen() ? parent->screen()->availableGeometry() : QRect(0, 0, 1200, 900);
    const int height = screen.height() * 9 / 10;
    // On the 1200 x 900 fallback the height is 810 and the width 810 * 3 / 4 + 80 = 687; a narrow
    // screen limits the width to nine tenths of its own.
    resize(qMin(screen.width() * 9 / 10, height * 3 / 4 + 80), height);
}

} // namespace kr471
