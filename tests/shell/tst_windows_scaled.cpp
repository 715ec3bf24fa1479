// Every window and dialog on a screen of 1600x1000 pixels at a scale of 200 %: each fits the
// free area whole, its title bar included (a subwindow the document area), and the control the
// focus goes to is in view.
#include "helpers/scaled_screen.h"
#include "open_windows.h"

#include <QMdiArea>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

using namespace kr471;
using namespace kr471::test;

namespace {

QString Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestWindowsScaled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    void cleanup() { EndStrayModals(); }

    void everyWindowFitsWhole_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("lastButton");
        QTest::newRow("main window") << "frmMain"
                                     << "";
        QTest::newRow("project editor") << "frmEdit"
                                        << "cmdClose";
        QTest::newRow("program") << "frmProg"
                                 << "cmdPrint";
        QTest::newRow("steps") << "frmStep"
                               << "cmdStpClose";
        QTest::newRow("sentences") << "dlgPcCa"
                                   << "cmdPcCaClose";
        QTest::newRow("Card -> PC") << "dlgCaPc"
                                    << "cmdCaPcClose";
        QTest::newRow("Path Setting") << "frmSetPath"
                                      << "CancelButton";
        QTest::newRow("project name") << "frmPjName"
                                      << "cmdCancel";
        QTest::newRow("card image") << "dlgExportImage"
                                    << "cmdCancel";
        QTest::newRow("print") << "frmPrintPage"
                               << "cmdCancel";
        QTest::newRow("converter") << "dlgConvert"
                                   << "cmdClose";
        QTest::newRow("about") << "frmAbout"
                               << "cmdOK";
    }

    void everyWindowFitsWhole() {
        QFETCH(QString, window);
        QFETCH(QString, lastButton);
        Shell s;
        OpenWindows windows(s);
        QWidget* w = windows.Open(window);
        QVERIFY(w);
        QCOMPARE(w->screen()->availableGeometry().size(), QSize(800, 500));
        auto* sub = qobject_cast<QMdiSubWindow*>(w);
        if (sub) {
            QMdiArea* area = sub->mdiArea();
            QVERIFY(area);
            const QRect room = area->viewport()->rect();
            QVERIFY2(room.contains(sub->geometry()),
                     qPrintable(Text(sub->geometry()) + " in " + Text(room)));
        } else {
            QRect frame = w->frameGeometry();
            // The offscreen screen draws no frame: the window manager's title bar is added.
            if (frame == w->geometry())
                frame.setTop(frame.top() - w->style()->pixelMetric(QStyle::PM_TitleBarHeight));
            const QRect room = w->screen()->availableGeometry();
            QVERIFY2(room.contains(frame), qPrintable(Text(frame) + " on " + Text(room)));
        }
        if (lastButton.isEmpty())
            return;
        auto* button = Child<QPushButton>(w, lastButton);
        button->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), button);
        // In view: inside the window's visible part, and inside its scroll area where it has one.
        const QRect shown(button->mapTo(w, QPoint(0, 0)), button->size());
        QTRY_VERIFY2(w->rect().contains(shown), qPrintable(Text(shown) + " in " + Text(w->rect())));
        if (auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("screenFit"))) {
            const QRect inView(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
            QTRY_VERIFY2(scroll->viewport()->rect().contains(inView), qPrintable(Text(inView)));
        }
    }
};

int main(int argc, char** argv) {
    return kr471::test::RunOnScaledScreen<TestWindowsScaled>(argc, argv);
}

#include "tst_windows_scaled.moc"
