#include "platform/ui/input_gate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace kr471;

// What the gate lets through while a job runs, sent as the window system sends it.
class TestInputGate : public QObject {
    Q_OBJECT
private slots:
    // A shortcut of the window is delivered to its action, which need not be a child of any
    // window: an action kept by its owner and added to the window is no less the window's.
    void shortcutsReachNoActionOfAWindowThatWasThere_data() {
        QTest::addColumn<bool>("actionHasParent");
        QTest::newRow("action of the window") << true;
        QTest::newRow("action without parent") << false;
    }
    void shortcutsReachNoActionOfAWindowThatWasThere() {
        QFETCH(bool, actionHasParent);
        QWidget window;
        window.resize(200, 100);
        std::unique_ptr<QAction> owned;
        QAction* open = nullptr;
        if (actionHasParent) {
            open = new QAction(QStringLiteral("Open"), &window);
        } else {
            owned = std::make_unique<QAction>(QStringLiteral("Open"));
            open = owned.get();
        }
        open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        window.addAction(open);
        int triggered = 0;
        connect(open, &QAction::triggered, [&] { ++triggered; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(triggered, 1); // the shortcut works without a job
        {
            InputGate gate;
            QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(triggered, 1);
        }
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(triggered, 2);
    }

    // The window manager's close of a window that was there is dropped, and a window made
    // during the job takes it. The program may still close a window of its own that is not on
    // the screen (a close with no window system in between): one that goes when closed is gone.
    void closeFromTheWindowManagerOnly_data() {
        QTest::addColumn<bool>("madeDuringTheJob");
        QTest::addColumn<bool>("fromTheWindowManager");
        QTest::addColumn<bool>("closes");
        QTest::newRow("window manager, window there before") << false << true << false;
        QTest::newRow("window manager, window of the job") << true << true << true;
        QTest::newRow("program, window there before") << false << false << true;
    }
    void closeFromTheWindowManagerOnly() {
        QFETCH(bool, madeDuringTheJob);
        QFETCH(bool, fromTheWindowManager);
        QFETCH(bool, closes);
        QPointer<QWidget> window;
        if (!madeDuringTheJob)
            window = new QWidget;
        InputGate gate;
        if (madeDuringTheJob)
            window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(200, 100);
        if (fromTheWindowManager) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // As the window system hands it over, to the window's handle; sendEvent would take
            // the mark of a spontaneous event off it.
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(window->windowHandle(), &close);
            QCOMPARE(window->isVisible(), !closes);
        } else {
            QCOMPARE(window->close(), closes);
        }
        // Deleted later, once closed.
        if (closes)
            QTRY_VERIFY(window.isNull());
        delete window.data();
    }
};

QTEST_MAIN(TestInputGate)
#include "tst_input_gate.moc"
