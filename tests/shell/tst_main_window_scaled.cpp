#include "helpers/scaled_screen.h"
#include "shell_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

using namespace kr471;
using kr471::test::Shell;

// The main window on a screen of 1600x1000 pixels at a scale of 200 %: 800x500 to lay out, less
// than the window's own 820x620.
class TestMainWindowScaled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::EndStrayModals(); }

    void theWindowFitsTheScreen() {
        Shell s;
        QVERIFY(s.Start());
        const QRect free = s.main.screen()->availableGeometry();
        const int title = s.main.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        QVERIFY2(s.main.width() <= free.width() && s.main.height() + title <= free.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(s.main.width())
                                .arg(s.main.height())
                                .arg(free.width())
                                .arg(free.height())));
    }

    // The project editor is taller than the document area: it fits the area whole, and its tabs
    // scroll inside it.
    void theEditorFitsTheDocumentArea() {
        Shell s;
        QVERIFY(s.Start());
        s.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.main));
        test::NewProject(s, QStringLiteral("Station"));
        QTRY_VERIFY(s.main.findChild<QMdiSubWindow*>());
        auto* mdi = test::Child<QMdiArea>(&s.main, "mdiArea");
        auto* frame = s.main.findChild<QMdiSubWindow*>();
        QVERIFY(mdi->viewport()->rect().contains(frame->geometry()));
        QVERIFY(!mdi->verticalScrollBar()->isVisible());
        auto* scroll = frame->findChild<QScrollArea*>(QStringLiteral("screenFitPart"));
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    }
};

int main(int argc, char** argv) {
    return kr471::test::RunOnScaledScreen<TestMainWindowScaled>(argc, argv);
}

#include "tst_main_window_scaled.moc"
