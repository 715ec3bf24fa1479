/*
 * Looks ten times a second at the active modal window and ends one that stays the same for the
 * given seconds. The timer belongs to qApp, so the application object must exist before the call.
 */
#include "helpers/scripted_modals.h"

#include <QDeadlineTimer>
#include <QDialog>

namespace kr471::test {

void EndStrayModals(int seconds) {
    auto* timer = new QTimer(qApp);
    auto seen = std::make_shared<QPointer<QWidget>>();
    auto since = std::make_shared<QDeadlineTimer>();
    QObject::connect(timer, &QTimer::timeout, [seconds, seen, since] {
        QWidget* modal = QApplication::activeModalWidget();
        // A window just seen only starts its time limit, so each of several dialogs in a row gets
        // the full time.
        if (modal != *seen) {
            *seen = modal;
            *since = QDeadlineTimer(std::chrono::seconds(seconds));
            return;
        }
        if (!modal || !since->hasExpired())
            return;
        QTest::qFail(qPrintable(QStringLiteral("a modal window nothing answered: ") +
                                modal->metaObject()->className() + ' ' + modal->windowTitle()),
                     __FILE__, __LINE__);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        *seen = nullptr;
    });
    timer->start(100);
}

} // namespace kr471::test
