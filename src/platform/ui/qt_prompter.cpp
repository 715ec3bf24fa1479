#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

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

// The window a box stands over: the dialog the user is in (every dialog is modal), else the
// window that has the keyboard, else the main window. A box over another window would lift that
// one over the dialog the message came from.
QWidget* Owner(QWidget* fallback) {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return fallback;
}

int Show(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
         QMessageBox::StandardButton defaultButton, PromptIcon icon, const QString& detail = {}) {
    QMessageBox box(ToQt(icon), QString::fromLatin1(ApplicationTitle()), text, buttons,
                    Owner(parent));
    // Shown at once under the text: behind a "Show Details" button few would read it.
    box.setInformativeText(detail);
    // The platform's theme orders the buttons (GNOME puts Cancel first) and would give the
    // keyboard to the first of them; Enter answers what the question names first, whatever the
    // order.
    box.setDefaultButton(defaultButton);
    // A short message makes a box narrower than its title bar needs, and the window manager then
    // cuts the application's title ("KR4...csoft"); a spacer keeps room for it and the frame's
    // buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + 120;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // A box that opens as another window hides (a job's progress window) may be left without the
    // keyboard by the window manager: it takes it once it shows.
    QTimer::singleShot(0, &box, [&box] {
        box.activateWindow();
        if (QPushButton* button = box.defaultButton())
            button->setFocus(Qt::ActiveWindowFocusReason);
    });
    return box.exec();
}

} // namespace

void QtPrompter::Message(const QString& text, PromptIcon icon) {
    Show(parent_, text, QMessageBox::Ok, QMessageBox::Ok, icon);
}

void QtPrompter::MessageWithDetail(const QString& text, const QString& detail, PromptIcon icon) {
    Show(parent_, text, QMessageBox::Ok, QMessageBox::Ok, icon, detail);
}

PromptAnswer DefaultAnswer(PromptId id, PromptButtons buttons) {
    // Replacing a file cannot be undone: Enter keeps it.
    if (id == PromptId::ReplaceFile && buttons == PromptButtons::YesNo)
        return PromptAnswer::No;
    // Every other question of the application names its buttons with the one Enter answers
    // first ("OK and Cancel", "Yes and No", "Retry and Cancel").
    switch (buttons) {
    case PromptButtons::Ok:
    case PromptButtons::OkCancel:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
        return PromptAnswer::Yes;
    case PromptButtons::RetryCancel:
        return PromptAnswer::Retry;
    }
    return PromptAnswer::Ok;
}

PromptAnswer QtPrompter::Ask(PromptId id, const QString& text, PromptButtons buttons,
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
    QMessageBox::StandardButton qtDefault = QMessageBox::Ok;
    switch (DefaultAnswer(id, buttons)) {
    case PromptAnswer::Ok:
        qtDefault = QMessageBox::Ok;
        break;
    case PromptAnswer::Cancel:
        qtDefault = QMessageBox::Cancel;
        break;
    case PromptAnswer::Yes:
        qtDefault = QMessageBox::Yes;
        break;
    case PromptAnswer::No:
        qtDefault = QMessageBox::No;
        break;
    case PromptAnswer::Retry:
        qtDefault = QMessageBox::Retry;
        break;
    }
    switch (Show(parent_, text, qtButtons, qtDefault, icon)) {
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
