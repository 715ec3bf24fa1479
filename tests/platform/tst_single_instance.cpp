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
    void onlyAFolderOfTheUsersOwn_data();
    void onlyAFolderOfTheUsersOwn();
    void noOwnFolderRunsWithoutLockOrHandOver();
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

// Another user who made the folder first could replace the socket or hold a fake lock: such a
// folder is not used; a missing one is made for this user alone.
void TestSingleInstance::onlyAFolderOfTheUsersOwn_data() {
    QTest::addColumn<QString>("made");
    QTest::addColumn<bool>("used");
    QTest::newRow("missing") << "" << true;
    QTest::newRow("own, private") << "0700" << true;
    QTest::newRow("own, others may read") << "0755" << true;
    QTest::newRow("own, others may write") << "0777" << false;
    QTest::newRow("own, the group may write") << "0770" << false;
    QTest::newRow("another user's") << "0700 other" << false;
    QTest::newRow("a link to an own folder") << "link" << false;
    QTest::newRow("a file") << "file" << false;
}

void TestSingleInstance::onlyAFolderOfTheUsersOwn() {
    QFETCH(QString, made);
    QFETCH(bool, used);
    const QString folder = dir_->filePath("kr471-1000");
    const QByteArray name = QFile::encodeName(folder);
    if (made == "link") {
        QVERIFY(QDir().mkdir(dir_->filePath("real"),
                             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(dir_->filePath("real"), folder));
    } else if (made == "file") {
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (!made.isEmpty()) {
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
        QCOMPARE(::chmod(name.constData(), mode_t(made.left(4).toUInt(nullptr, 8))), 0);
        if (made.endsWith("other")) {
            if (::getuid() != 0)
                QSKIP("giving a folder to another user needs root");
            QCOMPARE(::chown(name.constData(), ::getuid() + 4711, ::getgid()), 0);
        }
    }
    QCOMPARE(SingleInstance::OwnFolder(folder), used ? folder : QString());
    if (made.isEmpty()) {
        struct stat st {};
        QCOMPARE(::lstat(name.constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
    }
}

// Without a runtime folder and with the temporary folder's one taken by others: the program
// starts without lock and hand-over, instead of taking what another user put there.
void TestSingleInstance::noOwnFolderRunsWithoutLockOrHandOver() {
    if (::getuid() != 0)
        QSKIP("giving a folder to another user needs root");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray temp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(dir_->path()));
    // The folders the runtime folder and this program would fall back to, made by another user.
    const QString taken = dir_->filePath(QString("kr471-%1").arg(::getuid()));
    for (const QString& folder : {dir_->filePath("runtime-" + qEnvironmentVariable("USER", "root")),
                                  dir_->filePath("runtime-root"), taken}) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), 0700) != 0)
            continue;
        QCOMPARE(::chmod(name.constData(), 0777), 0);
        QCOMPARE(::chown(name.constData(), ::getuid() + 4711, ::getgid()), 0);
    }
    const QString lock = SingleInstance::DefaultLockPath();
    SingleInstance none{QString()};
    const bool runs = none.TryLock(); // nothing to hold: the program runs
    if (runtime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime);
    if (temp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temp);
    QCOMPARE(lock, QString());
    QCOMPARE(SingleInstance::HandOverPath(lock), QString());
    QVERIFY(runs);
    QCOMPARE(none.LockPath(), QString());
    QCOMPARE(QDir(taken).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList());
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
