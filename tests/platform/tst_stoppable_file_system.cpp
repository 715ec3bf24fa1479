#include "helpers/fake_file_system.h"
#include "platform/call_unless_stopped.h"
#include "platform/stoppable_file_system.h"

#include <QMutex>
#include <QTest>

#include <atomic>
#include <future>
#include <thread>

using namespace kr471;
using namespace kr471::test;

namespace {

// A job's progress the test stops, noting what the window would show.
class StoppedProgress : public NoProgress {
public:
    std::atomic<bool> stop{false};
    bool StopWanted() const override { return stop; }
    void NotAnswering(const QString& text) override {
        const QMutexLocker lock(&mutex_);
        told_ << text;
    }
    QStringList Told() const {
        const QMutexLocker lock(&mutex_);
        return told_;
    }

private:
    mutable QMutex mutex_;
    QStringList told_;
};

QString Waiting(const QString& path) {
    return FolderNotAnswering(path);
}

// The fake file system whose FileExists does not return until the test lets it.
class HangingFileSystem : public FakeFileSystem {
public:
    std::shared_future<void> letGo;
    bool FileExists(const QString& path) const override {
        letGo.wait();
        return FakeFileSystem::FileExists(path);
    }
};

} // namespace

class TestStoppableFileSystem : public QObject {
    Q_OBJECT
private slots:
    // Without a stop every call is the file system's own, answers and failures alike.
    void callsPassThrough() {
        FakeFileSystem fs;
        fs.AddFolder("/card");
        fs.AddFile("/pc/A.MP2", "sound");
        StoppedProgress progress;
        StoppableFileSystem guarded(fs, progress, Waiting);
        QVERIFY(guarded.CreateFolder("/card/CONTENTS"));
        QVERIFY(guarded.CopyFile("/pc/A.MP2", "/card/CONTENTS/A.MP2"));
        QVERIFY(guarded.WriteFileAtomic("/card/KR471.CSV", "records"));
        QCOMPARE(guarded.ReadFile("/card/CONTENTS/A.MP2", 100).Value, QByteArray("sound"));
        QCOMPARE(guarded.ListFiles("/card/CONTENTS", "*").Value, QStringList{"A.MP2"});
        const FsValue<qint64> missing = guarded.FileSize("/pc/B.MP2");
        QVERIFY(!missing);
        QCOMPARE(missing.ErrorText, fs.FileSize("/pc/B.MP2").ErrorText);
        QVERIFY(!guarded.Stopped());
        QCOMPARE(progress.Told(), QStringList{});
    }

    // Once a stop is wanted nothing reaches the volume: each call fails with the waiting text.
    void afterAStopNothingReachesTheVolume() {
        FakeFileSystem fs;
        fs.AddFolder("/card");
        fs.AddFile("/pc/A.MP2", "sound");
        StoppedProgress progress;
        StoppableFileSystem guarded(fs, progress, Waiting);
        progress.stop = true;
        const FsResult made = guarded.CreateFolder("/card/CONTENTS");
        QVERIFY(!made);
        QCOMPARE(made.ErrorText, Waiting("/card/CONTENTS"));
        QVERIFY(!guarded.CopyFile("/pc/A.MP2", "/card/A.MP2"));
        QVERIFY(!guarded.WriteFileAtomic("/card/KR471.CSV", "records"));
        QVERIFY(!guarded.FileExists("/pc/A.MP2"));
        QCOMPARE(fs.Files(), QStringList{"/pc/A.MP2"});
        QVERIFY(!fs.FolderExists("/card/CONTENTS"));
        QVERIFY(guarded.Stopped());
        QCOMPARE(guarded.StopText(), Waiting("/card/CONTENTS"));
    }

    // A copy asked to stop between two chunks fails as stopped and leaves no part behind.
    void aCopyStopsBetweenChunks() {
        FakeFileSystem fs;
        fs.AddFolder("/card");
        fs.AddFile("/pc/A.MP2", QByteArray(1000, 'a'));
        fs.SetCopyChunk(100);
        StoppedProgress progress;
        StoppableFileSystem guarded(fs, progress, Waiting);
        int asked = 0;
        const FsResult copied =
            guarded.CopyFile("/pc/A.MP2", "/card/A.MP2", [&](qint64 done, qint64) {
                ++asked;
                if (done >= 300)
                    progress.stop = true;
                return CopyAnswer::GoOn;
            });
        QVERIFY(!copied);
        QCOMPARE(copied.ErrorText, Waiting("/card/A.MP2"));
        QCOMPARE(asked, 3); // the caller is not asked once the stop is wanted
        QVERIFY(!fs.HasFile("/card/A.MP2"));
        QVERIFY(guarded.Stopped());
    }

    // A call that hangs is told after a while and given up on when the stop comes; it ends
    // unseen when the volume lets go.
    void aHangingCallIsToldAndGivenUpOn() {
        HangingFileSystem fs;
        fs.AddFile("/card/A.MP2", "a");
        std::promise<void> answer;
        fs.letGo = answer.get_future().share();
        StoppedProgress progress;
        StoppableFileSystem guarded(fs, progress, Waiting);
        std::atomic<bool> returned{false};
        bool exists = true;
        std::thread job([&] {
            exists = guarded.FileExists("/card/A.MP2");
            returned = true;
        });
        QTRY_COMPARE_WITH_TIMEOUT(progress.Told(), QStringList{Waiting("/card/A.MP2")}, 10000);
        QVERIFY(!returned);
        progress.stop = true;
        QTRY_VERIFY(returned);
        job.join();
        QVERIFY(!exists);
        QCOMPARE(CallsStillRunning(), 1);
        answer.set_value();
        QTRY_COMPARE(CallsStillRunning(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStoppableFileSystem)
#include "tst_stoppable_file_system.moc"
