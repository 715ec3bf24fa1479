// SIGTERM, SIGHUP and SIGINT reach the event loop as a signal of the window's thread.
#include "platform/termination_signals.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace kr471;

class TestTerminationSignals : public QObject {
    Q_OBJECT
private slots:
    void reachTheLoop_data();
    void reachTheLoop();
    void secondIsRefusedAndLeavesTheFirst();
};

void TestTerminationSignals::reachTheLoop_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestTerminationSignals::reachTheLoop() {
    QFETCH(int, signal);
    TerminationSignals stops;
    QVERIFY2(stops.Ok(), qPrintable(stops.Error()));
    QSignalSpy received(&stops, &TerminationSignals::Received);
    // Without the handler the default action would end this test program here.
    QCOMPARE(::raise(signal), 0);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toInt(), signal);
}

void TestTerminationSignals::secondIsRefusedAndLeavesTheFirst() {
    TerminationSignals first;
    QVERIFY(first.Ok());
    {
        TerminationSignals second;
        QVERIFY(!second.Ok());
        QVERIFY(!second.Error().isEmpty());
    }
    QSignalSpy received(&first, &TerminationSignals::Received);
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_COMPARE(received.size(), 1);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_termination_signals.moc"
