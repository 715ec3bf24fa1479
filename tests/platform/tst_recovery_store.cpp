// The recovery copy's folder: written and removed off the calling thread, in the order asked,
// through the file system's durable write; a copy that cannot be read is renamed aside.
#include "helpers/fake_file_system.h"
#include "platform/linux_file_system.h"
#include "platform/recovery_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <mutex>

using namespace kr471;

namespace {

// A file that cannot be opened gives "<missing>", so a failed comparison tells a copy that is not
// there from one that is empty.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A file system whose durable write waits until the test lets it go: a slow home folder.
class HeldWrites : public LinuxFileSystem {
public:
    // Runs on the store's thread: it reports that the write has arrived, then sleeps until the
    // test lets go. The inner block ends the lock before the real write, so Waiting() and
    // Release() never wait for the disk.
    FsResult WriteFileAtomic(const QString& path, const QByteArray& bytes) override {
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            // The predicate covers a Release() that came before the wait as well as a wake-up
            // without cause.
            changed_.wait(lock, [this] { return released_; });
        }
        return LinuxFileSystem::WriteFileAtomic(path, bytes);
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool Waiting() {
        std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Counts the writes that have arrived and never goes down, so Waiting() stays true after the
    // release.
    int waiting_ = 0;
    // Never set back: once released, later writes pass straight through.
    bool released_ = false;
};

} // namespace

class TestRecoveryStore : public QObject {
    Q_OBJECT
private slots:
    void writtenFoundAndRemoved();
    void lastRequestDecides_data();
    void lastRequestDecides();
    void slowDiskDoesNotHoldTheCaller();
    void failedWriteIsTold();
    void unreadableCopyIsKeptAside();
    void folderFollowsXdgStateHome_data();
    void folderFollowsXdgStateHome();
};

void TestRecoveryStore::writtenFoundAndRemoved() {
    QTemporaryDir dir;
    LinuxFileSystem fs;
    // Neither "state" nor "kr471" exists yet, so the write succeeds only if both levels get made.
    const QString folder = dir.filePath("state/kr471");
    RecoveryStore store(fs, folder);
    QVERIFY(!store.Find());

    store.Write("PJNAME,Station,\r\n", "/home/u/station.stf");
    // The write happens on another thread; the file may be looked at only after Finish() has
    // waited for it.
    QVERIFY(store.Finish());
    QCOMPARE(Bytes(folder + "/recovery.stf"), QByteArray("PJNAME,Station,\r\n"));
    // The folder is the user's alone.
    QCOMPARE(QFile::permissions(folder) & (QFile::ReadOther | QFile::ReadGroup), 0);
    const auto found = store.Find();
    QVERIFY(found);
    QCOMPARE(found->Origin, QString("/home/u/station.stf"));
    QVERIFY(qAbs(found->Written.secsTo(QDateTime::currentDateTime())) < 600);
    QCOMPARE(store.Read().Value, QByteArray("PJNAME,Station,\r\n"));

    store.Remove();
    QVERIFY(store.Finish());
    QVERIFY(!store.Find());
    // Hidden files are listed too, so anything kept beside the copy, such as a record of its
    // origin, has to be gone as well.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestRecoveryStore::lastRequestDecides_data() {
    QTest::addColumn<QStringList>("requests"); // "write N" or "remove"
    QTest::addColumn<QByteArray>("left");      // "" for no copy
    QTest::newRow("write then remove") << QStringList{"write 1", "remove"} << QByteArray();
    QTest::newRow("remove then write") << QStringList{"remove", "write 2"} << QByteArray("2");
    QTest::newRow("two writes") << QStringList{"write 1", "write 2"} << QByteArray("2");
    QTest::newRow("write, remove, write")
        << QStringList{"write 1", "remove", "write 3"} << QByteArray("3");
}

// Requests made while the store's thread is busy (or not yet started on them) end as the last
// one says, however many of them were skipped.
void TestRecoveryStore::lastRequestDecides() {
    QFETCH(QStringList, requests);
    QFETCH(QByteArray, left);
    QTemporaryDir dir;
    LinuxFileSystem fs;
    RecoveryStore store(fs, dir.filePath("kr471"));
    // Gives the thread something to do before the listed requests come. No row expects "0", so
    // this copy left at the end fails the test.
    store.Write("0", QString());
    // "write 3" is split at the blank and stores "3"; "remove" has no content.
    for (const QString& r : requests) {
        if (r == "remove")
            store.Remove();
        else
            store.Write(r.section(' ', 1).toLatin1(), QString());
    }
    QVERIFY(store.Finish());
    if (left.isEmpty())
        QVERIFY(!store.Find());
    else
        QCOMPARE(Bytes(store.CopyPath()), left);
}

void TestRecoveryStore::slowDiskDoesNotHoldTheCaller() {
    QTemporaryDir dir;
    // Declared before the store and so destroyed after it, as the store's thread writes through
    // it.
    HeldWrites fs;
    RecoveryStore store(fs, dir.filePath("kr471"));
    store.Write("PJNAME,Held,\r\n", QString()); // returns while the disk holds the write
    // Without this wait the missing file below could just mean that the thread had not begun.
    QTRY_VERIFY(fs.Waiting());
    QVERIFY(!QFile::exists(store.CopyPath()));
    // Has to come before Finish(), which would otherwise wait for a write that cannot end.
    fs.Release();
    QVERIFY(store.Finish());
    QCOMPARE(Bytes(store.CopyPath()), QByteArray("PJNAME,Held,\r\n"));
}

void TestRecoveryStore::failedWriteIsTold() {
    QTemporaryDir dir;
    test::FakeFileSystem fs;
    fs.FailWrite(1, ENOSPC);
    RecoveryStore store(fs, dir.filePath("kr471"));
    store.Write("PJNAME,Full,\r\n", "/x.stf");
    // Write() has returned long before the disk answers, so the error comes out here.
    const FsResult written = store.Finish();
    QVERIFY(!written);
    QCOMPARE(written.ErrorText, QString::fromLocal8Bit(strerror(ENOSPC)));
}

void TestRecoveryStore::unreadableCopyIsKeptAside() {
    QTemporaryDir dir;
    LinuxFileSystem fs;
    RecoveryStore store(fs, dir.filePath("kr471"));
    store.Write("not a setting file", "/a.stf");
    QVERIFY(store.Finish());
    const FsValue<QString> aside = store.KeepAside("broken");
    QVERIFY(aside);
    // Only the start of the new name is fixed; what follows "broken-" is left open.
    QVERIFY(aside.Value.startsWith(store.CopyPath() + ".broken-"));
    QCOMPARE(Bytes(aside.Value), QByteArray("not a setting file"));
    QVERIFY(!store.Find());
}

void TestRecoveryStore::folderFollowsXdgStateHome_data() {
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("folder");
    QTest::newRow("set") << QByteArray("/var/tmp/st") << QString("/var/tmp/st/kr471");
    QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.local/state/kr471";
    QTest::newRow("relative: ignored")
        << QByteArray("rel/state") << QDir::homePath() + "/.local/state/kr471";
}

void TestRecoveryStore::folderFollowsXdgStateHome() {
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, folder);
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    if (stateHome.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateHome);
    const QString got = RecoveryStore::DefaultFolder();
    // Put back before the comparison, because a failing QCOMPARE leaves the function at once and
    // the next rows would run with this row's value.
    qputenv("XDG_STATE_HOME", saved);
    QCOMPARE(got, folder);
}

QTEST_GUILESS_MAIN(TestRecoveryStore)
#include "tst_recovery_store.moc"
