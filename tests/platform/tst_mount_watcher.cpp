#include "platform/mount_watcher.h"

#include "card/test_card.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;

class TestMountWatcher : public QObject {
    Q_OBJECT

private slots:
    void reportsArrivalAndRemoval();
    void quickMountsAreAllReported();
    void cardSwappedAtTheSameMountPoint();
    void missingMountTable();
};

// The main window rebuilds the card menu on these notices: a card must show up within a second.
void TestMountWatcher::reportsArrivalAndRemoval() {
    MountWatcher watcher;
    QVERIFY(watcher.IsWatching());
    QSignalSpy arrived(&watcher, &MountWatcher::DeviceArrived);
    QSignalSpy removed(&watcher, &MountWatcher::DeviceRemoved);
    QTemporaryDir dir;

    KR471_MOUNT_CARD(card, dir.path(), "watched", 16, 16, "KR471");
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(arrived.contains(QVariantList{card.MountPoint()}), 1000);
    qInfo("arrival reported after %lld ms", clock.elapsed());
    QVERIFY(!removed.contains(QVariantList{card.MountPoint()}));

    QVERIFY(card.Unmount());
    clock.restart();
    QTRY_VERIFY_WITH_TIMEOUT(removed.contains(QVariantList{card.MountPoint()}), 1000);
    qInfo("removal reported after %lld ms", clock.elapsed());
    QCOMPARE(arrived.count(QVariantList{card.MountPoint()}), 1);
}

// Changes are gathered for a while before the table is read; each of two quick mounts is told.
void TestMountWatcher::quickMountsAreAllReported() {
    MountWatcher watcher(QStringLiteral("/proc/self/mountinfo"), 500);
    QSignalSpy arrived(&watcher, &MountWatcher::DeviceArrived);
    QTemporaryDir dir;
    KR471_MOUNT_CARD(a, dir.path(), "burstA", 16, 16, "A");
    KR471_MOUNT_CARD(b, dir.path(), "burstB", 16, 16, "B");
    QTRY_VERIFY_WITH_TIMEOUT(arrived.contains(QVariantList{a.MountPoint()}), 2000);
    QVERIFY(arrived.contains(QVariantList{b.MountPoint()}));
}

// Another card mounted where the last one was, within one gathering: the mount point is the same,
// the volume is not, so the main window must hear of both.
void TestMountWatcher::cardSwappedAtTheSameMountPoint() {
    QTemporaryDir dir;
    KR471_MOUNT_CARD(card, dir.path(), "swap", 16, 16, "FIRST");
    MountWatcher watcher(QStringLiteral("/proc/self/mountinfo"), 1500);
    QSignalSpy arrived(&watcher, &MountWatcher::DeviceArrived);
    QSignalSpy removed(&watcher, &MountWatcher::DeviceRemoved);
    QVERIFY(card.Unmount());
    QTest::qWait(100); // the application's event loop runs between the two, as it always does
    QVERIFY(removed.isEmpty()); // still gathering
    QVERIFY(card.Mount());
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, 5000);
    QCOMPARE(arrived.takeFirst(), QVariantList{card.MountPoint()});
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.takeFirst(), QVariantList{card.MountPoint()});
}

void TestMountWatcher::missingMountTable() {
    MountWatcher watcher(QStringLiteral("/nonexistent/mountinfo"), 100);
    QVERIFY(!watcher.IsWatching());
}

QTEST_GUILESS_MAIN(TestMountWatcher)
#include "tst_mount_watcher.moc"
