#include "platform/mount_watcher.h"

#include "card/test_card.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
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
    void reportsWhileOtherMountsKeepChanging();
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
    const QVariantList swapped{card.MountPoint()};
    QVERIFY(card.Unmount());
    QTest::qWait(100); // the application's event loop runs between the two, as it always does
    QVERIFY(card.Mount());
    // Other tests may mount their own cards meanwhile: only this mount point is counted.
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(swapped), 1, 5000);
    QCOMPARE(removed.count(swapped), 1);
}

// A mount table that never keeps quiet for the settling while (another program mounting and
// unmounting all the time) must not hold back the news of a card.
void TestMountWatcher::reportsWhileOtherMountsKeepChanging() {
    if (const QString why = kr471::test::TestCardsUnusable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    const QString image = dir.filePath("busy.img");
    const QString busyPoint = dir.filePath("busy");
    QVERIFY(QDir().mkpath(busyPoint));
    QVERIFY(kr471::test::RunTestCard({"make", image, "16", "16", "BUSY"}));
    // Mounts and unmounts a change every 100 ms or so, for six seconds at most, until told to
    // stop; it always ends unmounted.
    const QString stop = dir.filePath("stop");
    QProcess busy;
    busy.start("bash",
               {"-c",
                "for i in $(seq 30); do [ -e \"$3\" ] && break; \"$0\" mount \"$1\" \"$2\"; "
                "sleep 0.1; \"$0\" unmount \"$2\"; sleep 0.1; done",
                QStringLiteral(KR471_SOURCE_DIR "/scripts/test-card"), image, busyPoint, stop});
    QVERIFY(busy.waitForStarted());
    const auto stopBusy = qScopeGuard([&] {
        QFile(stop).open(QIODevice::WriteOnly);
        busy.waitForFinished(10000);
    });

    const int settleMs = 500;
    MountWatcher watcher(QStringLiteral("/proc/self/mountinfo"), settleMs);
    QSignalSpy arrived(&watcher, &MountWatcher::DeviceArrived);
    QTest::qWait(500);
    KR471_MOUNT_CARD(card, dir.path(), "wanted", 16, 16, "KR471");
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(arrived.contains(QVariantList{card.MountPoint()}), 2 * settleMs + 500);
    qInfo("arrival reported after %lld ms among other changes", clock.elapsed());
    QVERIFY2(busy.state() == QProcess::Running, "the other mounts stopped too early to tell");
}

void TestMountWatcher::missingMountTable() {
    MountWatcher watcher(QStringLiteral("/nonexistent/mountinfo"), 100);
    QVERIFY(!watcher.IsWatching());
}

QTEST_GUILESS_MAIN(TestMountWatcher)
#include "tst_mount_watcher.moc"
