#include "platform/linux_file_system.h"
#include "platform/memory_text_reader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kr471;

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

QStringList ReadAllLines(TextReader& reader) {
    QStringList lines;
    while (!reader.AtEnd())
        lines << reader.ReadLine();
    return lines;
}

// Makes every write beyond limit bytes fail, as a full disk would, for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        lim.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

} // namespace

class TestFileSystem : public QObject {
    Q_OBJECT
private slots:
    // Every test gets a folder of its own.
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
    }

    void readText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << QByteArray("a,\r\nb,\r\n") << QStringList{"a,", "b,"};
        QTest::newRow("lone lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("last line open") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("lone cr stays") << QByteArray("a\rb\r\n") << QStringList{"a\rb"};
        QTest::newRow("empty lines") << QByteArray("\r\n\n\r\n") << QStringList{"", "", ""};
        QTest::newRow("windows-1252 bytes")
            << QByteArray("\xe9\xff\x80\x81,\r\n") << QStringList{u"\u00e9\u00ff\u20ac\u0081,"_qs};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void readText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString path = tmp_->filePath("t.stf");
        WriteBytes(path, bytes);
        LinuxFileSystem fs;
        FsValue<std::unique_ptr<TextReader>> opened = fs.OpenText(path);
        QVERIFY(opened);
        TextReader* file = opened.Value.get();
        QVERIFY(file);
        QCOMPARE(ReadAllLines(*file), lines);
        QVERIFY(!file->PastEnd());
        QCOMPARE(file->ReadLine(), QString());
        QVERIFY(file->PastEnd());
        // The reader over memory splits the same way.
        MemoryTextReader memory(bytes);
        QCOMPARE(ReadAllLines(memory), lines);
        QCOMPARE(SplitTextLines(bytes), lines);
    }

    void openTextRefusesWhatIsNoFile() {
        LinuxFileSystem fs;
        const FsValue<std::unique_ptr<TextReader>> missing =
            fs.OpenText(tmp_->filePath("missing.stf"));
        QVERIFY(!missing);
        QCOMPARE(missing.ErrorText, QString::fromLocal8Bit(strerror(ENOENT)));
        QVERIFY(!missing.Value);
        QVERIFY(!fs.OpenText(tmp_->path()));
        QVERIFY(!fs.OpenText("/dev/zero"));
    }

    void existenceAndSize() {
        LinuxFileSystem fs;
        WriteBytes(tmp_->filePath("A.MP2"), "12345");
        WriteBytes(tmp_->filePath(".hidden.MP2"), "1");
        QVERIFY(fs.FileExists(tmp_->filePath("A.MP2")));
        QVERIFY(!fs.FileExists(tmp_->filePath(".hidden.MP2")));
        QVERIFY(!fs.FileExists(tmp_->path()));
        QVERIFY(fs.FolderExists(tmp_->path()));
        QVERIFY(!fs.FolderExists(tmp_->filePath("A.MP2")));
        QVERIFY(!fs.FolderExists(QString()));
        QCOMPARE(fs.FileSize(tmp_->filePath("A.MP2")).Value, qint64(5));
        QVERIFY(fs.FileSize(tmp_->filePath("A.MP2")));
        QVERIFY(!fs.FileSize(tmp_->filePath("none")));
        QVERIFY(!fs.FileSize(tmp_->filePath("none")).ErrorText.isEmpty());
        // A path read from a file may hold a NUL; the system would cut it there.
        QTest::failOnWarning(QRegularExpression(".*"));
        const QString cut = tmp_->path() + QChar(0) + "/x";
        QVERIFY(!fs.FolderExists(cut));
        QVERIFY(!fs.FileExists(tmp_->filePath("A.MP2") + QChar(0)));
        QVERIFY(!fs.OpenText(tmp_->filePath("A.MP2") + QChar(0)));
        QVERIFY(!fs.WriteFileAtomic(tmp_->filePath("A.MP2") + QChar(0) + "x", "y"));
        QCOMPARE(fs.FileSize(tmp_->filePath("A.MP2")).Value, qint64(5));
    }

    void readOnlyFollowsTheAttributeNotTheWrite() {
        // The tests may run as root, who can write a read-only file anyway.
        LinuxFileSystem fs;
        const QString path = tmp_->filePath("R.MP2");
        WriteBytes(path, "x");
        QVERIFY(!fs.IsReadOnly(path));
        QVERIFY(fs.SetReadOnly(path, true));
        QVERIFY(fs.IsReadOnly(path));
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), mode_t(0));
        QVERIFY(fs.SetReadOnly(path, false));
        QVERIFY(!fs.IsReadOnly(path));
        const FsResult missing = fs.SetReadOnly(tmp_->filePath("none"), true);
        QVERIFY(!missing);
        QVERIFY(!missing.ErrorText.isEmpty());
    }

    void createFolder() {
        LinuxFileSystem fs;
        const QString path = tmp_->filePath("Station");
        QVERIFY(fs.CreateFolder(path));
        QVERIFY(fs.FolderExists(path));
        QVERIFY(fs.CreateFolder(path)); // already there
        WriteBytes(tmp_->filePath("file"), "x");
        QVERIFY(!fs.CreateFolder(tmp_->filePath("file")));
        const FsResult noParent = fs.CreateFolder(tmp_->filePath("no/such"));
        QVERIFY(!noParent);
        QVERIFY(!noParent.ErrorText.isEmpty());
    }

    void copyFileReplaces() {
        LinuxFileSystem fs;
        WriteBytes(tmp_->filePath("src"), "new bytes");
        WriteBytes(tmp_->filePath("dst"), "old bytes that are longer");
        QVERIFY(fs.CopyFile(tmp_->filePath("src"), tmp_->filePath("dst")));
        QCOMPARE(ReadBytes(tmp_->filePath("dst")), QByteArray("new bytes"));
        QVERIFY(!fs.CopyFile(tmp_->filePath("none"), tmp_->filePath("dst2")));
        QVERIFY(!QFile::exists(tmp_->filePath("dst2")));
    }

    // A sentence folder that is the work folder copies a file onto itself: the target must not
    // be emptied before the source is read, whichever name reaches the same file.
    void copyFileOntoItselfKeepsTheFile_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("same path") << "A.MP2";
        QTest::newRow("other spelling") << "./A.MP2";
        QTest::newRow("symbolic link") << "link.MP2";
        QTest::newRow("hard link") << "hard.MP2";
    }
    void copyFileOntoItselfKeepsTheFile() {
        QFETCH(QString, target);
        LinuxFileSystem fs;
        const QString source = tmp_->filePath("A.MP2");
        WriteBytes(source, "sound bytes");
        QVERIFY(QFile::link(source, tmp_->filePath("link.MP2")));
        QCOMPARE(::link(QFile::encodeName(source).constData(),
                        QFile::encodeName(tmp_->filePath("hard.MP2")).constData()),
                 0);
        QVERIFY(fs.CopyFile(source, tmp_->filePath(target)));
        QCOMPARE(ReadBytes(source), QByteArray("sound bytes"));
    }

    void patterns_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("ext any case") << "chime.mp2"
                                      << "*.MP2" << true;
        QTest::newRow("mixed case") << "CHIME.Mp2"
                                    << "*.mp2" << true;
        QTest::newRow("other ext") << "CHIME.MP3"
                                   << "*.MP2" << false;
        QTest::newRow("star dot star") << "README"
                                       << "*.*" << true;
        QTest::newRow("question") << "A1.MP2"
                                  << "A?.MP2" << true;
        QTest::newRow("question needs one") << "A.MP2"
                                            << "A?.MP2" << false;
        QTest::newRow("exact") << "SIN1KHZ.MP2"
                               << "SIN1KHZ.MP2" << true;
        QTest::newRow("prefix only") << "SIN1KHZ.MP2X"
                                     << "SIN1KHZ.MP2" << false;
        QTest::newRow("bracket literal") << "[1].MP2"
                                         << "[1].MP2" << true;
    }
    void patterns() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(MatchesPattern(name, pattern), matches);
    }

    void listFilesSortedWithoutHidden() {
        LinuxFileSystem fs;
        for (const char* name : {"b.mp2", "A.MP2", "C.MP2", ".x.MP2", "d.txt"})
            WriteBytes(tmp_->filePath(name), "x");
        QVERIFY(fs.CreateFolder(tmp_->filePath("E.MP2")));
        QCOMPARE(fs.ListFiles(tmp_->path(), "*.mp2").Value,
                 (QStringList{"A.MP2", "b.mp2", "C.MP2"}));
        QCOMPARE(fs.ListFiles(tmp_->path(), "*.*").Value.size(), 4);
        const FsValue<QStringList> none = fs.ListFiles(tmp_->filePath("none"), "*.*");
        QVERIFY(!none);
        QCOMPARE(none.Value, QStringList());
        QVERIFY(!none.ErrorText.isEmpty());
    }

    void deleteFilesKeepsReadOnly() {
        LinuxFileSystem fs;
        for (const char* name : {"a.mp2", "B.MP2", "keep.txt", ".h.mp2"})
            WriteBytes(tmp_->filePath(name), "x");
        QVERIFY(fs.DeleteFiles(tmp_->path(), "*.MP2"));
        QCOMPARE(fs.ListFiles(tmp_->path(), "*.*").Value, QStringList{"keep.txt"});
        QVERIFY(QFile::exists(tmp_->filePath(".h.mp2")));
        QVERIFY(fs.DeleteFiles(tmp_->path(), "*.MP2")); // nothing left to delete

        WriteBytes(tmp_->filePath("r.mp2"), "x");
        WriteBytes(tmp_->filePath("w.mp2"), "x");
        QVERIFY(fs.SetReadOnly(tmp_->filePath("r.mp2"), true));
        const FsResult kept = fs.DeleteFiles(tmp_->path(), "*.mp2");
        QVERIFY(!kept);
        QVERIFY(!kept.ErrorText.isEmpty());
        QCOMPARE(fs.ListFiles(tmp_->path(), "*.mp2").Value, QStringList{"r.mp2"});
    }

    void writeAtomicReplaces() {
        LinuxFileSystem fs;
        const QString path = tmp_->filePath("P.stf");
        QVERIFY(fs.WriteFileAtomic(path, "first"));
        QVERIFY(fs.WriteFileAtomic(path, "second"));
        QCOMPARE(ReadBytes(path), QByteArray("second"));
        QCOMPARE(fs.ListFiles(tmp_->path(), "*").Value, QStringList{"P.stf"}); // no temporary left
        QCOMPARE(QDir(tmp_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"P.stf"});
    }

    void failedWriteLeavesTheOldFile_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("disk full") << 0;
        QTest::newRow("read-only target") << 1;
        QTest::newRow("missing folder") << 2;
        QTest::newRow("target is a folder") << 3;
    }
    void failedWriteLeavesTheOldFile() {
        QFETCH(int, kind);
        LinuxFileSystem fs;
        QString path = tmp_->filePath("P.stf");
        WriteBytes(path, "old contents");
        FsResult ok = FsResult::Done();
        const QByteArray big(4096, 'n');
        if (kind == 0) {
            FileSizeLimit limit(100);
            ok = fs.WriteFileAtomic(path, big);
        } else if (kind == 1) {
            QVERIFY(fs.SetReadOnly(path, true));
            ok = fs.WriteFileAtomic(path, big);
        } else if (kind == 2) {
            ok = fs.WriteFileAtomic(tmp_->filePath("no/P.stf"), big);
        } else {
            QVERIFY(fs.CreateFolder(tmp_->filePath("D.stf")));
            ok = fs.WriteFileAtomic(tmp_->filePath("D.stf"), big);
        }
        QVERIFY(!ok);
        QVERIFY(!ok.ErrorText.isEmpty());
        QCOMPARE(ReadBytes(path), QByteArray("old contents"));
        QVERIFY(fs.SetReadOnly(path, false));
        QCOMPARE(fs.ListFiles(tmp_->path(), "*").Value, QStringList{"P.stf"});
        QStringList all = QDir(tmp_->path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(all, QStringList{"P.stf"});
    }

private:
    std::unique_ptr<QTemporaryDir> tmp_;
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_file_system.moc"
