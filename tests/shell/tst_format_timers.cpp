#include "card/card_timers.h"
#include "editor/card_tab.h"
#include "editor/frm_edit.h"
#include "shell/shell_fixture.h"

#include <QTest>

using namespace kr471;
using namespace kr471::test;

// The format keeps the card timers still: the main window's Timer1 and the Card Edit tab's own,
// both handed the one set of card timers the application makes.
class TestFormatTimers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    void TheFormatStopsTheMainWindowsTimerAndTheTabs() {
        Shell s;
        QVERIFY(s.Start());
        NewProject(s, "Alpha");
        QTRY_VERIFY(s.main.Editor());
        CardTab* tab = s.main.Editor()->Cards();
        QVERIFY(tab);
        const QTimer* timer1 = &s.main.SplashTimer();
        QVERIFY(timer1->isActive()); // started with the window
        QVERIFY(tab->CardTimerRunning());

        const FormatTimers timers = s.timers.ForFormat();
        timers.Stop();
        QVERIFY(!tab->CardTimerRunning());
        QVERIFY(!timer1->isActive());
        timers.Start();
        QVERIFY(tab->CardTimerRunning());
        QVERIFY(timer1->isActive());

        // The project closes; its tab's timer goes, the main window's stays with the format.
        s.prompter.Answer(PromptAnswer::Ok);
        QVERIFY(s.main.Editor()->close());
        QTRY_VERIFY(!s.main.Editor());
        timers.Stop();
        QVERIFY(!timer1->isActive());
        timers.Start();
        QVERIFY(timer1->isActive());
    }
};

QTEST_MAIN(TestFormatTimers)
#include "tst_format_timers.moc"
