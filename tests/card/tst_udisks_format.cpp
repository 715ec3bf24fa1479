/*
 * Runs the UDisks2 way of formatting against a scripted service on a private bus daemon, and
 * checks the calls it makes and the outcome it reports. One daemon serves the whole run, while
 * init and cleanup give each test a new service and new connection names. The format blocks its
 * thread until the answers come, so it mostly runs on a worker while the test's thread serves the
 * events that let the service reply. One test instead moves the service to another thread, and the
 * last one asks the system bus.
 */
#include "card/format_job.h"
#include "card/format_ways.h"
#include "card/recording_format.h"
#include "card/udisks_format.h"
#include "helpers/fake_drive_list.h"
#include "helpers/scripted_prompter.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace kr471;
using namespace kr471::test;

namespace {

const QString Device = QStringLiteral("/dev/sdz1");
// ResolveDevice turns Device into this path, and the calls that follow must go to it.
const QString Object = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdz1");

// A stand-in for the disk service: it knows one device, records every call with whether the
// caller lets polkit ask the user, and refuses a method or leaves Format unanswered as the test
// says.
class DiskService : public QDBusVirtualObject {
public:
    QString refused;          // this method answers "not authorized"
    bool formatNever = false; // Format gets no answer
    // Differs from the KR471 in the targets, so a test that sees KR4711 knows that the mount point
    // came from the answer to Mount.
    QString mountedAt = QStringLiteral("/media/alice/KR4711");

    struct Call {
        QString path;
        QString member; // interface and method
        QVariantList args;
        bool interactive = false;
    };
    QList<Call> calls;
    // Copies of the held Format calls. A test can still build a reply from one later, as a service
    // that finishes late would.
    QList<QDBusMessage> unanswered;

    explicit DiskService(QDBusConnection bus) : bus_(std::move(bus)) {}

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override {
        // Containers arrive as QDBusArgument, which has to be unpacked before it can be compared,
        // so the call is stored with its arguments already converted.
        QVariantList args;
        for (const QVariant& a : m.arguments())
            args << Plain(a);
        calls.append({m.path(), m.interface() + '.' + m.member(), args,
                      m.isInteractiveAuthorizationAllowed()});
        const QString member = m.member();
        // Tested before refused, so the device is resolved even in the rows that refuse a method.
        if (member == QLatin1String("ResolveDevice")) {
            QList<QDBusObjectPath> found;
            if (args.value(0).toMap().value("path").toString() == Device)
                found << QDBusObjectPath(Object);
            // An unknown device gets a successful reply with an empty list, not an error.
            connection.send(m.createReply(QVariant::fromValue(found)));
        } else if (member == refused) {
            // The tests expect this text again in the outcome, after the method's name: "UDisks2
            // Unmount: Not authorized to perform operation".
            connection.send(m.createErrorReply(
                QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"),
                QStringLiteral("Not authorized to perform operation")));
        } else if (member == QLatin1String("Format") && formatNever) {
            unanswered << m;
        } else if (member == QLatin1String("Mount")) {
            connection.send(m.createReply(mountedAt));
        } else {
            // An empty reply is success for Unmount and for a Format that is not held back.
            connection.send(m.createReply());
        }
        // True tells Qt that the message is dealt with, which also holds for a Format that is only
        // kept for later.
        return true;
    }

    // Maps and lists as plain variants, so that the test can compare them.
    static QVariant Plain(const QVariant& v) {
        // Strings and other simple values need no unpacking, such as the "vfat" given to Format.
        if (!v.canConvert<QDBusArgument>())
            return v;
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentType() == QDBusArgument::MapType) {
            QVariantMap map;
            arg >> map;
            // A map's values can be containers themselves: "mkfs-args" holds a list of strings
            // inside the options, and becomes {"-F", "16"} only through this second pass.
            for (auto it = map.begin(); it != map.end(); ++it)
                it.value() = Plain(it.value());
            return map;
        }
        // "as" is the D-Bus signature of an array of strings. Containers of other kinds are
        // returned as they came.
        if (arg.currentSignature() == QLatin1String("as")) {
            QStringList list;
            arg >> list;
            return list;
        }
        return v;
    }

    // The last part of each recorded name, in order of arrival:
    // "org.freedesktop.UDisks2.Block.Format" gives "Format".
    QStringList Methods() const {
        QStringList methods;
        for (const Call& c : calls)
            methods << c.member.section('.', -1);
        return methods;
    }

private:
    QDBusConnection bus_;
};

} // namespace

// The conversation with the disk service, on a private bus of the test's own.
class TestUdisksFormat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void UnmountFormatMountInThisOrder();
    void AVolumeItDoesNotKnowIsLeftToMkfs();
    void ARefusalEndsWithTheServicesTextAndTheCardMounted_data();
    void ARefusalEndsWithTheServicesTextAndTheCardMounted();
    void AFormatThatNeverAnswersRunsOutOfTime_data();
    void AFormatThatNeverAnswersRunsOutOfTime();
    void NoServiceOnTheBusIsLeftToMkfs();
    void TheAnswersComeWithoutAnEventLoop();
    void ARealDaemonSeesTheCardsOfTheMachine();

private:
    std::optional<FormatOutcome> RunAlone(const QString& source);
    // The disk service's side answers on this thread: the format runs on a thread of its own.
    static void OnWorker(const std::function<void()>& work, int waitMs = 10000);

    QProcess daemon_;
    QString address_;
    // Counted up before each test, to make the connection names unique.
    int round_ = 0;
    std::unique_ptr<DiskService> service_;
    QString serviceName_;
    QString clientName_;
};

void TestUdisksFormat::initTestCase() {
    // A skip here, in initTestCase, skips all tests of the class.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed (Debian: dbus)");
    // With --nofork the daemon stays this process's child, so that cleanupTestCase can end it
    // through daemon_. Its address comes on standard output.
    daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
    QVERIFY(daemon_.waitForStarted(5000));
    // Waits for a complete line, since a partial read would give a cut-off address.
    QTRY_VERIFY_WITH_TIMEOUT(daemon_.canReadLine(), 5000);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    QVERIFY(!address_.isEmpty());
}

void TestUdisksFormat::cleanupTestCase() {
    // After a skip in initTestCase there is no daemon to end.
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
}

void TestUdisksFormat::init() {
    ++round_;
    serviceName_ = QStringLiteral("service%1").arg(round_);
    clientName_ = QStringLiteral("client%1").arg(round_);
    // Qt keeps connections by name, and the service and the client each get one of their own, so
    // the calls between them really pass through the daemon.
    QDBusConnection bus = QDBusConnection::connectToBus(address_, serviceName_);
    QVERIFY(bus.isConnected());
    service_ = std::make_unique<DiskService>(bus);
    // SubPath lets this one object answer for all paths below, both the Manager and the block
    // device.
    QVERIFY(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), service_.get(),
                                      QDBusConnection::SubPath));
    // In the excepted test the object exists but nobody owns the service's name, so calls
    // addressed to that name cannot reach it.
    if (QString::fromLatin1(QTest::currentTestFunction()) != "NoServiceOnTheBusIsLeftToMkfs")
        QVERIFY(bus.registerService(QString::fromLatin1(UdisksService)));
}

void TestUdisksFormat::cleanup() {
    QDBusConnection bus(serviceName_);
    // The object is taken off the bus before service_ is destroyed at the end, so no call can
    // arrive at a deleted object.
    bus.unregisterObject(QStringLiteral("/org/freedesktop/UDisks2"),
                         QDBusConnection::UnregisterTree);
    bus.unregisterService(QString::fromLatin1(UdisksService));
    QDBusConnection::disconnectFromBus(serviceName_);
    QDBusConnection::disconnectFromBus(clientName_);
    service_.reset();
}

// Runs work on a new thread and serves this thread's events meanwhile. waitMs limits only the
// serving of events; the join after it has no limit.
void TestUdisksFormat::OnWorker(const std::function<void()>& work, int waitMs) {
    std::atomic<bool> ended{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        work();
        ended = true;
    }));
    worker->start();
    (void)QTest::qWaitFor([&] { return ended.load(); }, waitMs);
    // The thread uses work and ended by reference, so it must be over before this function
    // returns.
    worker->wait();
}

// Formats through UdisksFormat directly, without FormatJob or a second way to fall back on, so the
// outcome is the service's part alone. Only the drive's name and source are filled in; the
// target's mount stays at its default.
std::optional<FormatOutcome> TestUdisksFormat::RunAlone(const QString& source) {
    const QDBusConnection bus = QDBusConnection::connectToBus(address_, clientName_);
    UdisksFormat udisks([bus] { return bus; });
    std::optional<FormatOutcome> outcome;
    FormatTarget target;
    target.drive.name = QStringLiteral("/media/alice/KR471");
    target.drive.source = source;
    OnWorker([&] {
        // The deadline of 10 s equals the time for which OnWorker serves events by default.
        outcome =
            udisks.Format(target, QStringLiteral("KR471"), FormatWaits({}, QDeadlineTimer(10000)));
    });
    return outcome;
}

void TestUdisksFormat::UnmountFormatMountInThisOrder() {
    const std::optional<FormatOutcome> outcome = RunAlone(Device);
    QVERIFY(outcome);
    QCOMPARE(outcome->result, FormatOutcome::Formatted);
    QCOMPARE(outcome->mountPoint, QStringLiteral("/media/alice/KR4711"));
    const QList<DiskService::Call>& calls = service_->calls;
    // One question to the Manager and three calls to the device; a repeated or additional call
    // fails the test.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls[0].path, QStringLiteral("/org/freedesktop/UDisks2/Manager"));
    QCOMPARE(calls[0].member, QStringLiteral("org.freedesktop.UDisks2.Manager.ResolveDevice"));
    QCOMPARE(calls[0].args.value(0).toMap(), (QVariantMap{{"path", Device}}));
    QCOMPARE(calls[1].member, QStringLiteral("org.freedesktop.UDisks2.Filesystem.Unmount"));
    QCOMPARE(calls[2].member, QStringLiteral("org.freedesktop.UDisks2.Block.Format"));
    QCOMPARE(calls[2].args.value(0).toString(), QStringLiteral("vfat"));
    // The whole map is compared, so an option added to the format has to be added here too.
    QCOMPARE(calls[2].args.value(1).toMap(),
             (QVariantMap{{"label", "KR471"}, {"mkfs-args", QStringList{"-F", "16"}}}));
    QCOMPARE(calls[3].member, QStringLiteral("org.freedesktop.UDisks2.Filesystem.Mount"));
    for (int i = 1; i < 4; ++i)
        QCOMPARE(calls[i].path, Object);
    // Each call lets the service ask polkit for the user's password.
    for (const DiskService::Call& c : calls)
        QVERIFY2(c.interactive, qPrintable(c.member + " forbids asking the user"));
}

void TestUdisksFormat::AVolumeItDoesNotKnowIsLeftToMkfs() {
    const std::optional<FormatOutcome> outcome = RunAlone(QStringLiteral("/tmp/card.img"));
    QVERIFY(outcome);
    QCOMPARE(outcome->result, FormatOutcome::NotManaged);
    // Only ResolveDevice was called, so the volume is still mounted for the next way to work on.
    QCOMPARE(service_->calls.size(), 1); // asked, nothing touched
}

void TestUdisksFormat::ARefusalEndsWithTheServicesTextAndTheCardMounted_data() {
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QStringList>("methods");
    // Refused before the card was taken off: nothing more is asked.
    QTest::newRow("Unmount") << "Unmount" << QStringList{"ResolveDevice", "Unmount"};
    // Refused after: the card, never formatted, is mounted again.
    QTest::newRow("Format") << "Format"
                            << QStringList{"ResolveDevice", "Unmount", "Format", "Mount"};
    // The card is formatted by then, yet the outcome is a failure, and Mount is not tried a second
    // time.
    QTest::newRow("Mount") << "Mount" << QStringList{"ResolveDevice", "Unmount", "Format", "Mount"};
}

void TestUdisksFormat::ARefusalEndsWithTheServicesTextAndTheCardMounted() {
    QFETCH(QString, refused);
    QFETCH(QStringList, methods);
    service_->refused = refused;
    const std::optional<FormatOutcome> outcome = RunAlone(Device);
    QVERIFY(outcome);
    QCOMPARE(outcome->result, FormatOutcome::Failed);
    QCOMPARE(outcome->error, "UDisks2 " + refused + ": Not authorized to perform operation");
    // Retried while events are served, so a closing Mount that arrives after the outcome still
    // counts.
    QTRY_COMPARE(service_->Methods(), methods);
    for (const DiskService::Call& c : service_->calls)
        QVERIFY2(c.interactive, qPrintable(c.member + " forbids asking the user"));
}

void TestUdisksFormat::AFormatThatNeverAnswersRunsOutOfTime_data() {
    QTest::addColumn<bool>("stopped"); // by the user, else by the time limit
    QTest::addColumn<QString>("detail");
    // The limit of 500 ms given to the job appears in seconds in this text.
    QTest::newRow("out of time") << false << "the format did not end within 0.5 s";
    QTest::newRow("stopped") << true << "the format was stopped before its end";
}

// Takes the whole path through FormatJob and ChosenFormatWays, with a Format that is held back.
// The job must end by itself, must not turn to mkfs while the service may still be writing, and
// must leave the late answer to be handled after its end.
void TestUdisksFormat::AFormatThatNeverAnswersRunsOutOfTime() {
    QFETCH(bool, stopped);
    QFETCH(QString, detail);
    service_->formatNever = true;
    QTemporaryDir dir;
    const QString mountInfo = dir.filePath("mountinfo");
    QFile f(mountInfo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The mount point and source match the fake drive below, so FindFormatTarget has a result and
    // its optional can be dereferenced.
    f.write("36 28 8:17 / /media/alice/KR471 rw,relatime - vfat /dev/sdz1 rw\n");
    f.close();
    FakeDriveList drives;
    DriveInfo card = CardDrive(QStringLiteral("/media/alice/KR471"));
    card.source = Device;
    drives.drives = {card};
    const FormatTarget asked = *FindFormatTarget(drives, card.name, mountInfo);

    const QDBusConnection bus = QDBusConnection::connectToBus(address_, clientName_);
    UdisksFormat udisks([bus] { return bus; });
    // Counts its starts, which shows below that the job did not fall back on it.
    RecordingFormat mkfs;
    ChosenFormatWays ways(&udisks, mkfs);
    std::atomic<bool> rewritten{false};
    // The limit is 60 s in the stopped row, far beyond the waits of this test, so only the stop
    // can end that run. The other row has 500 ms and no stop.
    FormatJob job(
        drives, asked, ways,
        [&](const QString&, JobProgress&, Prompter&) { return rewritten = true; },
        stopped ? 60000 : 500, mountInfo);
    StageLog log;
    const QStringList& stages = log.Stages;
    ScriptedPrompter prompter;
    std::atomic<bool> ended{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        job.Run(log, prompter);
        ended = true;
    }));
    worker->start();
    if (stopped) {
        // Stops only once Format has reached the service; an earlier stop could end the run before
        // the card was taken off.
        QTRY_COMPARE(service_->unanswered.size(), 1);
        QElapsedTimer clock;
        clock.start();
        log.StopNow = true;
        QTRY_VERIFY_WITH_TIMEOUT(ended.load(), 5000);
        // The stop has to take effect within a second, and not wait for the service's answer or
        // the 60 s limit.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }
    QTRY_VERIFY_WITH_TIMEOUT(ended.load(), 5000);
    QVERIFY(worker->wait(5000));
    QCOMPARE(stages,
             (QStringList{" Format FAT16 file system /media/alice/KR471", " KR-471 format error"}));
    QCOMPARE(job.Detail(), detail);
    // Also shows for the row without a stop that time ran out during Format, and not before it.
    QCOMPARE(service_->unanswered.size(), 1);
    QCOMPARE(mkfs.Starts.load(), 0);
    QVERIFY(!rewritten);

    // The service ends the format after all: the card it took off is mounted again, and the
    // run, which has ended, rewrites nothing.
    QCOMPARE(service_->Methods(), (QStringList{"ResolveDevice", "Unmount", "Format"}));
    // Sent over the service's own connection, found again by its name, as the reply to the call
    // held since the format began.
    QDBusConnection(serviceName_).send(service_->unanswered.first().createReply());
    QTRY_COMPARE(service_->Methods(), (QStringList{"ResolveDevice", "Unmount", "Format", "Mount"}));
    QVERIFY(service_->calls.last().interactive);
    QVERIFY(!rewritten);
}

void TestUdisksFormat::NoServiceOnTheBusIsLeftToMkfs() {
    const std::optional<FormatOutcome> outcome = RunAlone(Device);
    QVERIFY(outcome);
    QCOMPARE(outcome->result, FormatOutcome::NotManaged);
    // The service object records every call that reaches it, so an empty list means that none did.
    QVERIFY(service_->calls.isEmpty());
}

// kr471ctl runs the format on its only thread, which runs no event loop: the answers still come.
void TestUdisksFormat::TheAnswersComeWithoutAnEventLoop() {
    QThread serviceThread;
    serviceThread.start();
    // Its calls are now handled by the event loop of serviceThread, as this thread will be
    // blocked. An object can only be moved away from the thread it lives on, so the move back
    // below is made over there.
    service_->moveToThread(&serviceThread);
    const QDBusConnection bus = QDBusConnection::connectToBus(address_, clientName_);
    UdisksFormat udisks([bus] { return bus; });
    FormatTarget target;
    target.drive.name = QStringLiteral("/media/alice/KR471");
    target.drive.source = Device;
    // Blocks here until the outcome is known, with no events served on this thread.
    const FormatOutcome outcome =
        udisks.Format(target, QStringLiteral("KR471"), FormatWaits({}, QDeadlineTimer(10000)));
    // Back on this thread before the service goes.
    QMetaObject::invokeMethod(
        service_.get(), [this] { service_->moveToThread(qApp->thread()); },
        Qt::BlockingQueuedConnection);
    // Only after the move back, which needs that thread's event loop; cleanup then destroys the
    // service on the thread it belongs to.
    serviceThread.quit();
    serviceThread.wait();
    QCOMPARE(outcome.result, FormatOutcome::Formatted);
    QCOMPARE(outcome.mountPoint, QStringLiteral("/media/alice/KR4711"));
    QCOMPARE(service_->Methods(), (QStringList{"ResolveDevice", "Unmount", "Format", "Mount"}));
}

void TestUdisksFormat::ARealDaemonSeesTheCardsOfTheMachine() {
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected() || !system.interface()->isServiceRegistered(UdisksService))
        QSKIP("no UDisks2 service on the system bus; in a container it would see no devices "
              "anyway, since it learns of them through udev, which a container does not run");
    // Where one runs, an image behind FUSE is no device of it: left to mkfs, nothing touched.
    UdisksFormat udisks([system] { return system; });
    std::optional<FormatOutcome> outcome;
    FormatTarget target;
    // No such device is known to the service, so the question can be put to the machine's real one
    // without touching a volume.
    target.drive.source = QStringLiteral("/tmp/no-such-card.img");
    OnWorker([&] {
        outcome =
            udisks.Format(target, QStringLiteral("KR471"), FormatWaits({}, QDeadlineTimer(10000)));
    });
    QVERIFY(outcome);
    QCOMPARE(outcome->result, FormatOutcome::NotManaged);
}

QTEST_GUILESS_MAIN(TestUdisksFormat)
#include "tst_udisks_format.moc"
