// The single-instance lock and the hand-over of a setting file from a later start to the running
// instance, over the real local socket. The running side lives on a thread of its own, as it
// lives in another process, because the later start waits for its answer.
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kr471;

namespace {

// A running instance on its own thread, taking or refusing what it is handed, and keeping what
// it was asked.
class RunningInstance {
public:
    RunningInstance(const QString& path, bool takes) {
        thread_.start();
        receiver_ = new FileReceiver(path, [this, takes](const QString& file) {
            QMutexLocker lock(&mutex_);
            asked_ << file;
            return takes;
        });
        receiver_->moveToThread(&thread_);
        bool listening = false;
        QMetaObject::invokeMethod(
            receiver_, [&] { listening = receiver_->Listen(); }, Qt::BlockingQueuedConnection);
        listening_ = listening;
    }
    ~RunningInstance() {
        QMetaObject::invokeMethod(
            receiver_, [this] { delete receiver_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool Listening() const { return listening_; }
    QStringList Asked() {
        QMutexLocker lock(&mutex_);
        return asked_;
    }

private:
    QThread thread_;
    FileReceiver* receiver_ = nullptr;
    bool listening_ = false;
    QMutex mutex_;
    QStringList asked_;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void secondLockFails();
    void handOver_data();
    void handOver();
    void nobodyListens();
    void aSilentInstanceIsNotTakenForOne();
    void listenTakesOverADeadInstancesPath();
    void onlyTheUserMayConnect();
    void theSocketGoesWithTheInstance();

private:
    QString Path() const { return dir_->filePath("kr471.socket"); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSingleInstance::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestSingleInstance::secondLockFails() {
    const QString lock = dir_->filePath("kr471.lock");
    SingleInstance first(lock);
    QVERIFY(first.TryLock());
    QVERIFY(first.TryLock()); // held already
    SingleInstance second(lock);
    QVERIFY(!second.TryLock());
    QCOMPARE(SingleInstance::HandOverPath(lock), dir_->filePath("kr471.socket"));
}

void TestSingleInstance::handOver_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("takes");
    QTest::addColumn<bool>("handed"); // the running instance was asked at all
    QTest::newRow("taken") << "/home/u/Station.stf" << true << true;
    QTest::newRow("blanks and letters beyond ASCII")
        << u"/home/u/Bahnhof S\u00fcd/\u0141\u00f3d\u017a 2.stf"_qs << true << true;
    QTest::newRow("busy: a project is open") << "/home/u/Station.stf" << false << true;
    // A line break would end the request early: such a name is never sent.
    QTest::newRow("line break in the name") << "/home/u/a\nb.stf" << true << false;
}

void TestSingleInstance::handOver() {
    QFETCH(QString, file);
    QFETCH(bool, takes);
    QFETCH(bool, handed);
    RunningInstance running(Path(), takes);
    QVERIFY(running.Listening());
    QCOMPARE(HandOverFile(Path(), file), takes && handed);
    QCOMPARE(running.Asked(), handed ? QStringList{file} : QStringList{});
}

void TestSingleInstance::nobodyListens() {
    QVERIFY(!HandOverFile(Path(), "/home/u/Station.stf"));
    // A dead instance's socket file is no listener either.
    QFile stale(Path());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QVERIFY(!HandOverFile(Path(), "/home/u/Station.stf"));
}

// An instance that hangs accepts the connection (the system does that for it) and never answers:
// the later start gives up and goes on to say that the program runs.
void TestSingleInstance::aSilentInstanceIsNotTakenForOne() {
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(silent >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(Path());
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    QCOMPARE(::bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    QCOMPARE(::listen(silent, 4), 0);
    const bool handed = HandOverFile(Path(), "/home/u/Station.stf", 200);
    ::close(silent);
    QVERIFY(!handed);
}

void TestSingleInstance::listenTakesOverADeadInstancesPath() {
    QFile stale(Path());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    RunningInstance running(Path(), true);
    QVERIFY(running.Listening());
    QVERIFY(HandOverFile(Path(), "/home/u/Station.stf"));
}

// Another user on the machine must not hand files to this user's program: the socket is the
// user's alone from the moment it is listened on, and nothing is left beside it.
void TestSingleInstance::onlyTheUserMayConnect() {
    RunningInstance running(Path(), true);
    QVERIFY(running.Listening());
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(Path()).constData(), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"kr471.socket"});
}

// The socket goes with the instance, and a second start finds none then.
void TestSingleInstance::theSocketGoesWithTheInstance() {
    {
        RunningInstance running(Path(), true);
        QVERIFY(running.Listening());
        QVERIFY(QFileInfo::exists(Path()));
    }
    QVERIFY(!QFileInfo::exists(Path()));
    QVERIFY(!HandOverFile(Path(), "/home/u/Station.stf"));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
