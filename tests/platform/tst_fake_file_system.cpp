/*
 * Checks that the fake's failures carry the texts strerror gives and leave the stored files as a
 * failed copy, save or delete should. Each test builds its own FakeFileSystem, adds files, folders
 * or volumes, and arranges a fault such as a failing write, a full volume or a stopping callback.
 * It then calls the file operations and compares the error text with the files that remain, so no
 * state passes from one test to the next.
 */
#include "helpers/fake_file_system.h"

#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kr471;
using kr471::test::FakeFileSystem;

namespace {

QString Text(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// The fake stands in for a card in the card write's tests: its failures must look like the
// real ones.
class TestFakeFileSystem : public QObject {
    Q_OBJECT
private slots:
    void theNthWriteFails() {
        FakeFileSystem fs;
        fs.AddFile("/pc/A.MP2", "sound");
        fs.AddFolder("/card");
        // Saves and copies share one count: the save is write 1, the copy is write 2 and fails,
        // and the repeated copy is write 3. The fault strikes once, and the failed write still
        // counts in WritesDone.
        fs.FailWrite(2);
        QVERIFY(fs.WriteFileAtomic("/card/KR471.CSV", "new"));
        const FsResult second = fs.CopyFile("/pc/A.MP2", "/card/A.MP2");
        QVERIFY(!second);
        QCOMPARE(second.ErrorText, Text(EIO));
        QVERIFY(!fs.HasFile("/card/A.MP2"));
        QVERIFY(fs.CopyFile("/pc/A.MP2", "/card/A.MP2"));
        QCOMPARE(fs.Bytes("/card/A.MP2"), QByteArray("sound"));
        QCOMPARE(fs.WritesDone(), 3);
    }

    void aFullCardStopsTheCopyPartWay() {
        FakeFileSystem fs;
        fs.AddVolume("/card", 100);
        fs.AddFile("/card/KR471.CSV", QByteArray(30, 'c'));
        fs.AddFile("/pc/A.MP2", QByteArray(90, 'a'));
        // The card has 100 - 30 = 70 bytes free. Chunks of 20 fit at 20, 40 and 60, but 80 would
        // not, so the callback sees three calls.
        fs.SetCopyChunk(20);
        QList<qint64> seen;
        const FsResult copied = fs.CopyFile("/pc/A.MP2", "/card/A.MP2", [&](qint64 done, qint64) {
            seen << done;
            return CopyAnswer::GoOn;
        });
        QVERIFY(!copied);
        QCOMPARE(copied.ErrorText, Text(ENOSPC));
        QCOMPARE(seen, (QList<qint64>{20, 40, 60}));
        QVERIFY(!fs.HasFile("/card/A.MP2"));
        // The partial copy must give back its 60 bytes, or the 71-byte save below would not be
        // testing the exact edge.
        QCOMPARE(fs.FreeBytes("/card"), qint64(70));
        // A save needs room for the new bytes before the old ones go.
        QCOMPARE(fs.WriteFileAtomic("/card/KR471.CSV", QByteArray(71, 'n')).ErrorText,
                 Text(ENOSPC));
        QCOMPARE(fs.Bytes("/card/KR471.CSV"), QByteArray(30, 'c'));
    }

    void aLostCardFailsFromThenOn() {
        FakeFileSystem fs;
        fs.AddVolume("/card", 1000);
        fs.AddFile("/card/KR471.CSV", "old");
        fs.AddFile("/pc/A.MP2", QByteArray(50, 'a'));
        fs.SetCopyChunk(10);
        // The callback loses the card after the second chunk yet answers GoOn, so the copy must
        // fail with EIO and not as a cancelled one.
        const FsResult copied = fs.CopyFile("/pc/A.MP2", "/card/A.MP2", [&](qint64 done, qint64) {
            if (done == 20)
                fs.LoseVolume("/card");
            return CopyAnswer::GoOn;
        });
        QCOMPARE(copied.ErrorText, Text(EIO));
        QVERIFY(!fs.FolderExists("/card"));
        QVERIFY(!fs.FileExists("/card/KR471.CSV"));
        QCOMPARE(fs.ListFiles("/card", "*").ErrorText, Text(EIO));
        QCOMPARE(fs.WriteFileAtomic("/card/KR471.CSV", "x").ErrorText, Text(EIO));
        QCOMPARE(fs.OpenText("/card/KR471.CSV").ErrorText, Text(EIO));
        QVERIFY(fs.FileExists("/pc/A.MP2")); // other volumes stay
        // A second loss with its own error code replaces the EIO reported until now.
        fs.LoseVolume("/card", ENODEV);
        QCOMPARE(fs.CreateFolder("/card/CONTENTS").ErrorText, Text(ENODEV));
    }

    void aStoppedCopyLeavesNothing() {
        FakeFileSystem fs;
        fs.AddFile("/pc/A.MP2", QByteArray(50, 'a'));
        fs.AddFolder("/card");
        fs.SetCopyChunk(10);
        const FsResult copied =
            fs.CopyFile("/pc/A.MP2", "/card/A.MP2", [](qint64 done, qint64 total) {
                // With 50 bytes in chunks of 10, 10 and 20 go on; at 30, 60 >= 50 stops the copy.
                return done * 2 >= total ? CopyAnswer::Stop : CopyAnswer::GoOn;
            });
        QCOMPARE(copied.ErrorText, Text(ECANCELED));
        QVERIFY(!fs.HasFile("/card/A.MP2"));
    }

    void listsAndDeletesAsTheSystemDoes() {
        FakeFileSystem fs;
        for (const char* name : {"/f/b.mp2", "/f/A.MP2", "/f/.h.MP2", "/f/sub/C.MP2", "/f/d.txt"})
            fs.AddFile(name, "x");
        QCOMPARE(fs.ListFiles("/f", "*.MP2").Value, (QStringList{"A.MP2", "b.mp2"}));
        QVERIFY(!fs.FileExists("/f/.h.MP2"));
        QVERIFY(fs.SetReadOnly("/f/A.MP2", true));
        // The read-only A.MP2 makes the result a failure, but b.mp2 must be gone all the same.
        const FsResult deleted = fs.DeleteFiles("/f", "*.mp2");
        QCOMPARE(deleted.ErrorText, Text(EACCES));
        QCOMPARE(fs.ListFiles("/f", "*").Value, (QStringList{"A.MP2", "d.txt"}));
        QCOMPARE(fs.CopyFile("/f/d.txt", "/f/A.MP2").ErrorText, Text(EACCES));
        QCOMPARE(fs.CreateFolder("/none/x").ErrorText, Text(ENOENT));
        fs.AddVolume("/ro", 100, true);
        QCOMPARE(fs.WriteFileAtomic("/ro/K", "x").ErrorText, Text(EROFS));
    }
};

QTEST_GUILESS_MAIN(TestFakeFileSystem)
#include "tst_fake_file_system.moc"
