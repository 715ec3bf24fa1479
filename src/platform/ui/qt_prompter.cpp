#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace kr471 {

namespace {

QMessageBox::Icon ToQt(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Critical:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int Show(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
         PromptIcon icon, const QString& detail = {}) {
    QMessageBox box(ToQt(icon), QString::fromLatin1(ApplicationTitle()), text, buttons,
                    parent ? parent : QApplication::activeWindow());
    // Shown at once under the text: behind a "Show Details" button few would read it.
    box.setInformativeText(detail);
    // A short message makes a box narrower than its title bar needs, and the window manager then
    // cuts the application's title ("KR4...csoft"); a spacer keeps room for it and the frame's
    // buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + 120;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box.exec();
}

} // namespace

void QtPrompter::Message(const QString& text, PromptIcon icon) {
    Show(parent_, text, QMessageBox::Ok, icon);
}

void QtPrompter::MessageWithDetail(const QString& text, const QString& detail, PromptIcon icon) {
    Show(parent_, text, QMessageBox::Ok, icon, detail);
}

PromptAnswer QtPrompter::Ask(PromptId, const QString& text, PromptButtons buttons,
                             PromptIcon icon) {
    QMessageBox::StandardButtons qtButtons = QMessageBox::Ok;
    switch (buttons) {
    case PromptButtons::Ok:
        qtButtons = QMessageBox::Ok;
        break;
    case PromptButtons::OkCancel:
        qtButtons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case PromptButtons::YesNo:
        qtButtons = QMessageBox::Yes | QMessageBox::No;
        break;
    case PromptButtons::RetryCancel:
        qtButtons = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    }
    switch (Show(parent_, text, qtButtons, icon)) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Retry:
        return PromptAnswer::Retry;
    default:
        // Closing the box with Escape or its close button counts as the negative answer.
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
}

} // namespace kr471
