#pragma once

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace kr471::test {

// Runs fn on the modal dialog of type Dialog as soon as it is shown; a dialog that does not show
// within two seconds fails the running test.
template <typename Dialog> void WhenShown(std::function<void(Dialog*)> fn) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, fn] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(d);
        } else if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            QTest::qFail("the dialog did not show", __FILE__, __LINE__);
        }
    });
    timer->start(10);
}

// Ends the modal windows that nothing in the test answers: one still open after the given
// seconds fails the running test and is closed, so that a test never waits on it until the time
// limit. Called once, when the tests start.
void EndStrayModals(int seconds = 5);

} // namespace kr471::test
