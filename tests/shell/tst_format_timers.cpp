#include "card/card_format.h"
#include "editor/card_tab.h"
#include "editor/frm_edit.h"
#include "shell/shell_fixture.h"

#include <QTest>

using namespace kr471;
using namespace kr471::test;

// The format keeps the card timers still: the Card Edit tab's own, and the main window's, which
// the tab finds among the windows that hold it, through the document area.
class TestFormatTimers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    void TheCardTabReachesTheMainWindowsTimer() {
        Shell s;
        QVERIFY(s.Start());
        NewProject(s, "Alpha");
        QTRY_VERIFY(s.main.Editor());
        CardTab* tab = s.main.Editor()->Cards();
        QVERIFY(tab);
        QList<CardTimerOwner*> owners;
        for (QObject* o = tab; o; o = o->parent())
            if (auto* owner = dynamic_cast<CardTimerOwner*>(o))
                owners << owner;
        QVERIFY(owners.contains(static_cast<CardTimerOwner*>(&s.main)));
        QVERIFY(owners.contains(static_cast<CardTimerOwner*>(tab)));

        const FormatTimers timers = CardTimersAbove(tab);
        QVERIFY(tab->CardTimerRunning());
        timers.Stop();
        QVERIFY(!tab->CardTimerRunning());
        timers.Start();
        QVERIFY(tab->CardTimerRunning());
    }
};

QTEST_MAIN(TestFormatTimers)
#include "tst_format_timers.moc"
