#include "helpers/fake_drive_list.h"
#include "platform/drive_lister.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace kr471;
using test::CardDrive;
using test::FakeDriveList;

namespace {

// Records the thread each listing runs on.
class ThreadNoting : public FakeDriveList {
public:
    QList<DriveInfo> ListDrives() override {
        on.storeRelaxed(QThread::currentThread());
        return FakeDriveList::ListDrives();
    }
    QAtomicPointer<QThread> on;
};

constexpr int Long = 60000; // only a hung listing takes this long

} // namespace

class TestDriveLister : public QObject {
    Q_OBJECT
private slots:
    void listsOnAThreadOfItsOwn();
    void requestsWhileListingBecomeOneMore_data();
    void requestsWhileListingBecomeOneMore();
    void aHeldListingHoldsNothingElse();
};

// The answer comes back on the thread that asked, by the event loop, not inside Request().
void TestDriveLister::listsOnAThreadOfItsOwn() {
    ThreadNoting drives;
    drives.Set({CardDrive("/media/a"), CardDrive("/media/b")});
    DriveLister lister(drives);
    QSignalSpy listed(&lister, &DriveLister::Listed);
    QThread* receivedOn = nullptr;
    connect(&lister, &DriveLister::Listed, this, [&] { receivedOn = QThread::currentThread(); });
    lister.Request(true);
    QVERIFY(lister.Busy());
    QCOMPARE(listed.count(), 0);
    QVERIFY(listed.wait(Long));
    QVERIFY(!lister.Busy());
    QVERIFY(drives.on.loadRelaxed() && drives.on.loadRelaxed() != QThread::currentThread());
    QCOMPARE(receivedOn, QThread::currentThread());
    const auto got = listed.first()[0].value<QList<DriveInfo>>();
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[1].name, QString("/media/b"));
    QCOMPARE(listed.first()[1].toBool(), true);
    QCOMPARE(lister.Finished(), 1);
}

// However many mount changes come while a listing runs, one more listing follows it, and it
// tells a removal when any of them was one.
void TestDriveLister::requestsWhileListingBecomeOneMore_data() {
    QTest::addColumn<QList<bool>>("later");
    QTest::addColumn<bool>("removal");
    QTest::newRow("one arrival") << QList<bool>{false} << false;
    QTest::newRow("arrivals") << QList<bool>{false, false, false} << false;
    QTest::newRow("a removal among arrivals") << QList<bool>{false, true, false} << true;
}

void TestDriveLister::requestsWhileListingBecomeOneMore() {
    QFETCH(QList<bool>, later);
    QFETCH(bool, removal);
    FakeDriveList drives;
    drives.Set({CardDrive("/media/a")});
    DriveLister lister(drives);
    QSignalSpy listed(&lister, &DriveLister::Listed);
    drives.Hold();
    lister.Request(false);
    QVERIFY(QTest::qWaitFor([&] { return drives.Waiting() == 1; }, Long));
    for (bool r : later)
        lister.Request(r);
    drives.Set({CardDrive("/media/a"), CardDrive("/media/b")});
    drives.Release();
    QVERIFY(QTest::qWaitFor([&] { return !lister.Busy(); }, Long));
    QCOMPARE(drives.Listings(), 2);
    QCOMPARE(listed.count(), 2);
    QCOMPARE(listed[0][1].toBool(), false);
    QCOMPARE(listed[1][1].toBool(), removal);
    QCOMPARE(listed[1][0].value<QList<DriveInfo>>().size(), 2);
    QCOMPARE(lister.Finished(), 2);
}

// While a volume keeps a listing waiting, the thread that asked goes on with its events.
void TestDriveLister::aHeldListingHoldsNothingElse() {
    FakeDriveList drives;
    DriveLister lister(drives);
    drives.Hold();
    lister.Request();
    QVERIFY(QTest::qWaitFor([&] { return drives.Waiting() == 1; }, Long));
    bool ran = false;
    QTimer::singleShot(0, this, [&] { ran = true; });
    QVERIFY(QTest::qWaitFor([&] { return ran; }, Long));
    QVERIFY(lister.Busy());
    drives.Release();
    QVERIFY(QTest::qWaitFor([&] { return !lister.Busy(); }, Long));
}

QTEST_GUILESS_MAIN(TestDriveLister)
#include "tst_drive_lister.moc"
