/*
 * Runs LinuxFileSystem against real files in a temporary folder and checks both what each call
 * returns and what it leaves on disk. A typical test plants files with WriteBytes, makes a call,
 * then compares the result, the error text and the bytes read back, so a refusal that still
 * damaged a file shows up. The tests share only tmp_, which init() replaces before each test and
 * each data row, so none depends on what another left. Failures are brought about by a size limit
 * on the process, by sync functions handed to the constructor, and by volumes mounted through
 * FUSE; rows that need such a mount are skipped where it cannot be made.
 */
#include "card/test_card.h"
#include "helpers/file_bytes.h"
#include "helpers/hung_volume.h"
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
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kr471;
using kr471::test::ReadBytes;
using kr471::test::WriteBytes;

namespace {

// Asks AtEnd() before each read, so an empty input gives an empty list and the reader is never
// read beyond its last line. readText() relies on that when it checks that PastEnd() is still
// false afterwards.
QStringList ReadAllLines(TextReader& reader) {
    QStringList lines;
    while (!reader.AtEnd())
        lines << reader.ReadLine();
    return lines;
}

// Makes every write beyond limit bytes fail, as a full disk would, for the life of the object.
class FileSizeLimit {
public:
    // The limit holds for the whole process, not for one file, so keep the object's scope down to
    // the call under test: any other file written meanwhile is cut short too.
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write return EFBIG
        // instead, which the code under test can then report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        // Only the soft limit is lowered. The hard limit keeps its value, so the destructor may
        // raise the soft one again without privileges.
        lim.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    // The limits found at construction, put back by the destructor.
    rlimit old_{};
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data only fills the table
// for the slot of the same name without the suffix, which then runs once for each row and picks up
// its columns by name with QFETCH.
class TestFileSystem : public QObject {
    Q_OBJECT
private slots:
    // Every test gets a folder of its own.
    void init() {
        // Assigning destroys the previous QTemporaryDir, which removes its folder with everything
        // the last test left in it.
        tmp_ = std::make_unique<QTemporaryDir>();
        // When this fails in init(), Qt Test does not run the test itself, so no test works on an
        // empty path.
        QVERIFY(tmp_->isValid());
    }

    // The rows pin the splitting rule: a line feed ends a line, a carriage return directly before
    // it goes with it, and a carriage return anywhere else stays in the text.
    void readText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << QByteArray("a,\r\nb,\r\n") << QStringList{"a,", "b,"};
        QTest::newRow("lone lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        // Text after the last line feed still counts as a line, while a line feed at the very end,
        // as in the rows above, does not open an empty one.
        QTest::newRow("last line open") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("lone cr stays") << QByteArray("a\rb\r\n") << QStringList{"a\rb"};
        // Three line ends, CR LF, LF and CR LF, make three empty lines and not a fourth.
        QTest::newRow("empty lines") << QByteArray("\r\n\n\r\n") << QStringList{"", "", ""};
        // Byte 0x80 becomes the euro sign, U+20AC, not U+0080. Byte 0x81 has no character in
        // windows-1252 and comes through as U+0081 instead of being dropped or replaced.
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
        // Being at the end is not the same as having read past it. PastEnd() turns true only after
        // one more ReadLine(), which gives an empty string; this holds for the empty file as well.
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
        // The system's texts depend on the locale, so the expected one is built from the error
        // number and not written out.
        QCOMPARE(missing.ErrorText, QString::fromLocal8Bit(strerror(ENOENT)));
        QVERIFY(!missing.Value);
        // Linux lets a folder be opened for reading, so a successful open is not enough to accept
        // a path; the kind of file has to be looked at too.
        QVERIFY(!fs.OpenText(tmp_->path()));
        // This device opens without error and never reaches an end, so a reader over it could be
        // read for ever.
        QVERIFY(!fs.OpenText("/dev/zero"));
    }

    // A whole read stops one byte past the bound, so the caller can tell "larger" without the
    // rest; what is no regular file is refused without waiting for it.
    void readFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // A file of exactly the bound, ten bytes with a bound of ten, comes back at its own length
        // and so does not look larger than allowed.
        QTest::newRow("whole") << "a.stf" << qint64(10) << QByteArray("0123456789") << "";
        // Ten bytes with a bound of four give "01234": five bytes, which is more than the bound
        // and tells the caller the file is larger.
        QTest::newRow("one past the bound") << "a.stf" << qint64(4) << QByteArray("01234") << "";
        QTest::newRow("empty") << "empty.stf" << qint64(4) << QByteArray() << "";
        QTest::newRow("missing") << "missing.stf" << qint64(4) << QByteArray()
                                 << QString::fromLocal8Bit(strerror(ENOENT));
        QTest::newRow("folder") << "sub" << qint64(4) << QByteArray()
                                << QString::fromLocal8Bit(strerror(EISDIR));
        // The rows are filled before init() makes the folder the test runs in, so its path is not
        // known yet. "@" marks the place where readFile() puts it.
        QTest::newRow("pipe") << "fifo" << qint64(4) << QByteArray()
                              << "Not a regular file (a folder, device or pipe): @fifo";
        QTest::newRow("device") << "/dev/zero" << qint64(4) << QByteArray()
                                << "Not a regular file (a folder, device or pipe): /dev/zero";
    }
    void readFile() {
        QFETCH(QString, name);
        QFETCH(qint64, bound);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        WriteBytes(tmp_->filePath("a.stf"), "0123456789");
        WriteBytes(tmp_->filePath("empty.stf"), "");
        QVERIFY(QDir(tmp_->path()).mkdir("sub"));
        // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang
        // the test here.
        QCOMPARE(mkfifo(QFile::encodeName(tmp_->filePath("fifo")).constData(), 0600), 0);
        LinuxFileSystem fs;
        // Names that start with a slash are used as they are; the others are looked up in the
        // test's folder.
        const FsValue<QByteArray> read =
            fs.ReadFile(name.startsWith('/') ? name : tmp_->filePath(name), bound);
        QCOMPARE(read.Ok, error.isEmpty());
        QCOMPARE(read.ErrorText, QString(error).replace("@", tmp_->path() + '/'));
        // The value is compared in the failing rows too: a refused read must hand back no bytes.
        QCOMPARE(read.Value, bytes);
    }

    void existenceAndSize() {
        LinuxFileSystem fs;
        WriteBytes(tmp_->filePath("A.MP2"), "12345");
        WriteBytes(tmp_->filePath(".hidden.MP2"), "1");
        QVERIFY(fs.FileExists(tmp_->filePath("A.MP2")));
        // A hidden file counts as absent although it is on the disk, in line with ListFiles(),
        // which leaves such names out.
        QVERIFY(!fs.FileExists(tmp_->filePath(".hidden.MP2")));
        QVERIFY(!fs.FileExists(tmp_->path()));
        QVERIFY(fs.FolderExists(tmp_->path()));
        QVERIFY(!fs.FolderExists(tmp_->filePath("A.MP2")));
        // An empty path must not be taken for the current folder.
        QVERIFY(!fs.FolderExists(QString()));
        QCOMPARE(fs.FileSize(tmp_->filePath("A.MP2")).Value, qint64(5));
        QVERIFY(fs.FileSize(tmp_->filePath("A.MP2")));
        QVERIFY(!fs.FileSize(tmp_->filePath("none")));
        QVERIFY(!fs.FileSize(tmp_->filePath("none")).ErrorText.isEmpty());
        // A path read from a file may hold a NUL; the system would cut it there.
        QTest::failOnWarning(QRegularExpression(".*"));
        // From the line above on, any warning fails the test, so a path with a NUL has to be
        // turned down quietly and not merely end in an error.
        const QString cut = tmp_->path() + QChar(0) + "/x";
        QVERIFY(!fs.FolderExists(cut));
        QVERIFY(!fs.FileExists(tmp_->filePath("A.MP2") + QChar(0)));
        QVERIFY(!fs.OpenText(tmp_->filePath("A.MP2") + QChar(0)));
        // Cut at the NUL, this path would name A.MP2 itself and the save would replace it with one
        // byte. The size of 5 checked next shows that it was left alone.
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
        // Looks at the mode bits directly: read-only means that the write bit is gone for owner,
        // group and others alike, not just for the user running the test.
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), mode_t(0));
        QVERIFY(fs.SetReadOnly(path, false));
        QVERIFY(!fs.IsReadOnly(path));
        // Setting the attribute on a missing file is an error with a text, not a silent success.
        const FsResult missing = fs.SetReadOnly(tmp_->filePath("none"), true);
        QVERIFY(!missing);
        QVERIFY(!missing.ErrorText.isEmpty());
    }

    void createFolder() {
        LinuxFileSystem fs;
        const QString path = tmp_->filePath("Station");
        QVERIFY(fs.CreateFolder(path));
        QVERIFY(fs.FolderExists(path));
        // A folder that exists already is a success, so a caller need not look first. A file of
        // that name, tried below, is not.
        QVERIFY(fs.CreateFolder(path)); // already there
        WriteBytes(tmp_->filePath("file"), "x");
        QVERIFY(!fs.CreateFolder(tmp_->filePath("file")));
        // Only the last part of the path is made. The parent "no" is missing, so the call fails
        // instead of creating both.
        const FsResult noParent = fs.CreateFolder(tmp_->filePath("no/such"));
        QVERIFY(!noParent);
        QVERIFY(!noParent.ErrorText.isEmpty());
    }

    // The tests may run as root, who could write over a read-only file anyway.
    void copyRefusesAReadOnlyTarget() {
        LinuxFileSystem fs;
        WriteBytes(tmp_->filePath("src"), "new");
        WriteBytes(tmp_->filePath("dst"), "old");
        QVERIFY(fs.SetReadOnly(tmp_->filePath("dst"), true));
        const FsResult copied = fs.CopyFile(tmp_->filePath("src"), tmp_->filePath("dst"));
        QCOMPARE(copied.ErrorText, QString::fromLocal8Bit(strerror(EACCES)));
        QCOMPARE(ReadBytes(tmp_->filePath("dst")), QByteArray("old"));
        // With the attribute cleared the same copy goes through, which shows that the attribute
        // alone had stopped it.
        QVERIFY(fs.SetReadOnly(tmp_->filePath("dst"), false));
        QVERIFY(fs.CopyFile(tmp_->filePath("src"), tmp_->filePath("dst")));
        QCOMPARE(ReadBytes(tmp_->filePath("dst")), QByteArray("new"));
    }

    void copyFileReplaces() {
        LinuxFileSystem fs;
        WriteBytes(tmp_->filePath("src"), "new bytes");
        // The old content is longer on purpose, 25 bytes against 9. A copy that wrote over it
        // without shortening the target would leave "new bytes that are longer".
        WriteBytes(tmp_->filePath("dst"), "old bytes that are longer");
        QVERIFY(fs.CopyFile(tmp_->filePath("src"), tmp_->filePath("dst")));
        QCOMPARE(ReadBytes(tmp_->filePath("dst")), QByteArray("new bytes"));
        // A missing source has to be noticed before the target is made, or the failed copy would
        // leave an empty dst2 behind.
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
        // A hard link has a path of its own that resolves to itself, so comparing resolved paths
        // does not reveal it. Only the device and inode numbers show that both names reach one
        // file.
        QTest::newRow("hard link") << "hard.MP2";
    }
    void copyFileOntoItselfKeepsTheFile() {
        QFETCH(QString, target);
        LinuxFileSystem fs;
        const QString source = tmp_->filePath("A.MP2");
        WriteBytes(source, "sound bytes");
        QVERIFY(QFile::link(source, tmp_->filePath("link.MP2")));
        // QFile::link() makes symbolic links, so the hard link needs the system call.
        QCOMPARE(::link(QFile::encodeName(source).constData(),
                        QFile::encodeName(tmp_->filePath("hard.MP2")).constData()),
                 0);
        // Copying a file onto itself counts as done, not as an error.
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
        // "*.*" also takes a name without a dot, as on DOS, so it serves as the pattern for all
        // files.
        QTest::newRow("star dot star") << "README"
                                       << "*.*" << true;
        QTest::newRow("question") << "A1.MP2"
                                  << "A?.MP2" << true;
        // The question mark stands for exactly one character, never for none.
        QTest::newRow("question needs one") << "A.MP2"
                                            << "A?.MP2" << false;
        QTest::newRow("exact") << "SIN1KHZ.MP2"
                               << "SIN1KHZ.MP2" << true;
        // The pattern has to cover the whole name; a match of its beginning is not enough.
        QTest::newRow("prefix only") << "SIN1KHZ.MP2X"
                                     << "SIN1KHZ.MP2" << false;
        // Brackets stand for themselves here. In a shell glob "[1].MP2" would match "1.MP2" and
        // not the name "[1].MP2".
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
        // A folder whose name fits the pattern, to show that only files are listed.
        QVERIFY(fs.CreateFolder(tmp_->filePath("E.MP2")));
        // The order ignores letter case: A, b, C. Sorted by character code, "b.mp2" would come
        // last.
        QCOMPARE(fs.ListFiles(tmp_->path(), "*.mp2").Value,
                 (QStringList{"A.MP2", "b.mp2", "C.MP2"}));
        // The four are A.MP2, b.mp2, C.MP2 and d.txt; the hidden file and the folder stay out.
        QCOMPARE(fs.ListFiles(tmp_->path(), "*.*").Value.size(), 4);
        // A folder that cannot be read gives an empty list together with an error, so the caller
        // can tell it from a folder with nothing in it.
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
        // DeleteFiles() passes over hidden files although ".h.mp2" fits the pattern. The check
        // goes to the disk because ListFiles() would not show the file either way.
        QVERIFY(QFile::exists(tmp_->filePath(".h.mp2")));
        QVERIFY(fs.DeleteFiles(tmp_->path(), "*.MP2")); // nothing left to delete

        WriteBytes(tmp_->filePath("r.mp2"), "x");
        WriteBytes(tmp_->filePath("w.mp2"), "x");
        QVERIFY(fs.SetReadOnly(tmp_->filePath("r.mp2"), true));
        // One read-only file makes the call fail but does not keep the others: w.mp2 is gone
        // afterwards and only r.mp2 is left.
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
        // ListFiles() leaves hidden names out, so a leftover temporary file would escape the check
        // above. This listing asks for hidden files as well.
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
            // 4096 bytes against a limit of 100 make the write fail partway, with part of the new
            // content already written. The braces lift the limit again before the checks.
            FileSizeLimit limit(100);
            ok = fs.WriteFileAtomic(path, big);
        } else if (kind == 1) {
            QVERIFY(fs.SetReadOnly(path, true));
            ok = fs.WriteFileAtomic(path, big);
        } else if (kind == 2) {
            // Here and in the last case the save goes to another path, and P.stf is only a
            // bystander that must come through unchanged.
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
        // D.stf from the last case does not appear, as both listings take files only. Anything
        // beyond P.stf would be a leftover of the failed save.
        QCOMPARE(all, QStringList{"P.stf"});
    }

    // A pipe would block the copy, /dev/zero would never end, /dev/null would copy as empty.
    void copyTakesRegularFilesOnly_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        // As in readFile_data(), "@" stands for the folder of the test, which the rows cannot know
        // yet.
        const QString notRegular = "Not a regular file (a folder, device or pipe): ";
        QTest::newRow("pipe source") << "fifo"
                                     << "T.MP2" << notRegular + "@fifo";
        QTest::newRow("endless device") << "/dev/zero"
                                        << "T.MP2" << notRegular + "/dev/zero";
        QTest::newRow("empty device") << "/dev/null"
                                      << "T.MP2" << notRegular + "/dev/null";
        // For a folder the system's own text is expected, not the text above, although that one
        // mentions folders too.
        QTest::newRow("folder source") << "sub"
                                       << "T.MP2" << QString::fromLocal8Bit(strerror(EISDIR));
        // The target's kind matters as well: opening a pipe for writing blocks until someone reads
        // from it.
        QTest::newRow("pipe target") << "A.MP2"
                                     << "fifo" << notRegular + "@fifo";
        QTest::newRow("folder target") << "A.MP2"
                                       << "sub" << QString::fromLocal8Bit(strerror(EISDIR));
    }
    void copyTakesRegularFilesOnly() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, error);
        const auto here = [&](const QString& name) {
            return name.startsWith('/') ? name : tmp_->filePath(name);
        };
        QCOMPARE(mkfifo(QFile::encodeName(tmp_->filePath("fifo")).constData(), 0600), 0);
        QVERIFY(QDir(tmp_->path()).mkdir("sub"));
        WriteBytes(tmp_->filePath("A.MP2"), "sound");
        LinuxFileSystem fs;
        const FsResult copied = fs.CopyFile(here(source), here(target));
        QVERIFY(!copied);
        QCOMPARE(copied.ErrorText, QString(error).replace("@", tmp_->path() + '/'));
        // A refused source must leave no target behind, not even an empty one.
        QVERIFY(!QFile::exists(tmp_->filePath("T.MP2")));
        QCOMPARE(ReadBytes(tmp_->filePath("A.MP2")), QByteArray("sound"));
    }

    void systemTextOfTheFailingCall() {
        const QString loop = tmp_->filePath("loop");
        // The two symbolic links point at each other, so following either one fails with ELOOP.
        // This is easily told from "no such file", so a call that reported a general text, or the
        // error of some later clean-up, would be caught.
        QVERIFY(QFile::link(tmp_->filePath("loop2"), loop));
        QVERIFY(QFile::link(loop, tmp_->filePath("loop2")));
        WriteBytes(tmp_->filePath("A.MP2"), "sound");
        const QString eloop = QString::fromLocal8Bit(strerror(ELOOP));
        LinuxFileSystem fs;
        QCOMPARE(fs.CopyFile(loop, tmp_->filePath("T.MP2")).ErrorText, eloop);
        QCOMPARE(fs.CopyFile(tmp_->filePath("A.MP2"), loop).ErrorText, eloop);
        QCOMPARE(fs.WriteFileAtomic(loop, "x").ErrorText, eloop);
        QCOMPARE(fs.OpenText(loop).ErrorText, eloop);
        QCOMPARE(fs.FileSize(loop).ErrorText, eloop);
        QCOMPARE(fs.ListFiles(loop, "*").ErrorText, eloop);
        {
            FileSizeLimit limit(100);
            QCOMPARE(fs.WriteFileAtomic(tmp_->filePath("P.stf"), QByteArray(4096, 'n')).ErrorText,
                     QString::fromLocal8Bit(strerror(EFBIG)));
        }
    }

    void copyReportsProgressAndCanStop() {
        // Two full chunks and 100 bytes more, so that the last chunk is a short one.
        const qint64 size = 2 * LinuxFileSystem::CopyChunk + 100;
        WriteBytes(tmp_->filePath("A.MP2"), QByteArray(size, 'a'));
        WriteBytes(tmp_->filePath("T.MP2"), "old");
        LinuxFileSystem fs;
        QList<QPair<qint64, qint64>> seen;
        QVERIFY(fs.CopyFile(tmp_->filePath("A.MP2"), tmp_->filePath("T.MP2"),
                            [&](qint64 done, qint64 total) {
                                seen.append({done, total});
                                return CopyAnswer::GoOn;
                            }));
        // One report after each chunk, with the bytes copied so far. The third adds only the 100
        // remaining bytes and ends at exactly the total.
        const QList<QPair<qint64, qint64>> chunks{{LinuxFileSystem::CopyChunk, size},
                                                  {2 * LinuxFileSystem::CopyChunk, size},
                                                  {size, size}};
        QCOMPARE(seen, chunks);
        QCOMPARE(ReadBytes(tmp_->filePath("T.MP2")), QByteArray(size, 'a'));

        // Stop at the first report comes when a chunk has been copied already, so the call has to
        // take away the part it wrote as well as report ECANCELED.
        const FsResult stopped = fs.CopyFile(tmp_->filePath("A.MP2"), tmp_->filePath("S.MP2"),
                                             [](qint64, qint64) { return CopyAnswer::Stop; });
        QVERIFY(!stopped);
        QCOMPARE(stopped.ErrorText, QString::fromLocal8Bit(strerror(ECANCELED)));
        QVERIFY(!QFile::exists(tmp_->filePath("S.MP2")));
    }

    // A copy or a save is done only when both the file and its folder entry are on the medium.
    void aFailedSyncFailsTheWrite_data() {
        QTest::addColumn<bool>("folder"); // the folder's sync fails, else the file's
        QTest::addColumn<bool>("copy");   // CopyFile, else WriteFileAtomic
        QTest::newRow("copy, file sync") << false << true;
        QTest::newRow("copy, folder sync") << true << true;
        QTest::newRow("save, file sync") << false << false;
        QTest::newRow("save, folder sync") << true << false;
    }
    void aFailedSyncFailsTheWrite() {
        QFETCH(bool, folder);
        QFETCH(bool, copy);
        int synced = 0;
        // The function handed over is called in place of fsync and follows its contract: 0 for
        // success, or -1 with errno set. It tells a folder from a file by looking at the
        // descriptor.
        LinuxFileSystem fs([&](int fd) {
            struct stat st {};
            fstat(fd, &st);
            ++synced;
            // Fails just the kind of sync the row asks for; the other kind reports success without
            // syncing anything.
            if (S_ISDIR(st.st_mode) == folder) {
                errno = EIO;
                return -1;
            }
            return 0;
        });
        WriteBytes(tmp_->filePath("A.MP2"), "sound");
        WriteBytes(tmp_->filePath("P.stf"), "old");
        const FsResult written = copy
                                     ? fs.CopyFile(tmp_->filePath("A.MP2"), tmp_->filePath("T.MP2"))
                                     : fs.WriteFileAtomic(tmp_->filePath("P.stf"), "new");
        QVERIFY(!written);
        QCOMPARE(written.ErrorText, QString::fromLocal8Bit(strerror(EIO)));
        // This pins the order: the file is synced first, then its folder. A failing file sync ends
        // the work after one call, a failing folder sync is the second.
        QCOMPARE(synced, folder ? 2 : 1);
        // A copy that failed leaves no target in either case. A save whose file sync failed must
        // still show the old content, as the new file may not take the name before it is on the
        // medium. After a failed folder sync the content of P.stf is not checked.
        if (copy)
            QVERIFY(!QFile::exists(tmp_->filePath("T.MP2")));
        else if (!folder)
            QCOMPARE(ReadBytes(tmp_->filePath("P.stf")), QByteArray("old"));
    }

    // A file system that cannot sync a folder at all answers EINVAL, and keeps its entries on
    // the medium itself: no copy, save or sync fails for it.
    void aFolderThatCannotBeSyncedFailsNothing() {
        int folderSyncs = 0;
        LinuxFileSystem fs([&](int fd) {
            struct stat st {};
            fstat(fd, &st);
            // Files are really synced; only folders get the refusal.
            if (!S_ISDIR(st.st_mode))
                return ::fsync(fd);
            ++folderSyncs;
            errno = EINVAL;
            return -1;
        });
        WriteBytes(tmp_->filePath("A.MP2"), "sound");
        QVERIFY(fs.CopyFile(tmp_->filePath("A.MP2"), tmp_->filePath("T.MP2")));
        QVERIFY(fs.WriteFileAtomic(tmp_->filePath("P.stf"), "new"));
        QVERIFY(fs.SyncFolder(tmp_->path()));
        QVERIFY(fs.SyncVolume(tmp_->path()));
        // One folder sync for each of the four calls above. The count proves that each of them did
        // meet the EINVAL and passed over it.
        QCOMPARE(folderSyncs, 4);
        QCOMPARE(ReadBytes(tmp_->filePath("T.MP2")), QByteArray("sound"));
        QCOMPARE(ReadBytes(tmp_->filePath("P.stf")), QByteArray("new"));
    }

    // One file by its exact name, without a listing; a read-only one is kept.
    void deleteFileTakesExactlyThatFile() {
        LinuxFileSystem fs;
        WriteBytes(tmp_->filePath("a.mp2"), "x");
        WriteBytes(tmp_->filePath("B.MP2"), "x");
        // The name differs from a.mp2 only in case and deletes nothing, unlike a pattern given to
        // DeleteFiles(), which ignores case.
        QCOMPARE(fs.DeleteFile(tmp_->filePath("A.MP2")).ErrorText,
                 QString::fromLocal8Bit(strerror(ENOENT)));
        QVERIFY(fs.DeleteFile(tmp_->filePath("a.mp2")));
        QVERIFY(!QFile::exists(tmp_->filePath("a.mp2")));
        QVERIFY(fs.SetReadOnly(tmp_->filePath("B.MP2"), true));
        // Removing a file needs write permission on its folder, not on the file, so the system
        // alone would allow this. The refusal has to come from a look at the attribute.
        QCOMPARE(fs.DeleteFile(tmp_->filePath("B.MP2")).ErrorText,
                 QString::fromLocal8Bit(strerror(EACCES)));
        QVERIFY(QFile::exists(tmp_->filePath("B.MP2")));
    }

    // A save cut off (a card pulled, the program killed) leaves its hidden temporary file; the
    // next save into that folder removes it, but not one another save is writing now.
    void aSaveRemovesStaleTemporaryFiles() {
        // This name and the next have the form of a temporary file, the prefix and six characters.
        // The third has the prefix but a longer rest, and P.stf.tmp has no prefix, so neither may
        // be taken for a leftover.
        const QString stale = tmp_->filePath(TemporaryFilePrefix() + "Ab12Cd");
        const QString busy = tmp_->filePath(TemporaryFilePrefix() + "Zz98Yy");
        const QString other = tmp_->filePath(TemporaryFilePrefix() + "long-name");
        WriteBytes(stale, QByteArray(1000, 's'));
        WriteBytes(busy, "b");
        WriteBytes(other, "o");
        WriteBytes(tmp_->filePath("P.stf.tmp"), "t");
        QFile held(busy);
        QVERIFY(held.open(QIODevice::ReadOnly));
        // A flock() lock belongs to the open file, not to the process. The save opens the file
        // anew and finds it locked, so one process can play both sides. The lock lasts as long as
        // held stays open.
        QCOMPARE(flock(held.handle(), LOCK_EX | LOCK_NB), 0);
        LinuxFileSystem fs;
        QVERIFY(fs.WriteFileAtomic(tmp_->filePath("P.stf"), "new"));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(busy));
        QVERIFY(QFile::exists(other));
        QVERIFY(QFile::exists(tmp_->filePath("P.stf.tmp")));
        QCOMPARE(ReadBytes(tmp_->filePath("P.stf")), QByteArray("new"));
        QVERIFY(TemporaryFilePrefix().startsWith('.')); // hidden from every listing
    }

    // A file made piece by piece takes its name only where that name is free, also on a volume
    // that cannot rename without replacing in one step (FUSE answers EINVAL): it may then be
    // given another name, and nothing of it is left behind.
    void aNewFileNeverReplacesOneOfItsName_data() {
        QTest::addColumn<QString>("volume");
        QTest::newRow("machine's folder") << "folder";
        QTest::newRow("FAT card through FUSE") << "card";
        // Its rename replaces a file of the new name, and cannot be asked not to.
        QTest::newRow("FUSE volume that replaces on rename") << "replacing";
        // ... where another program takes the name just as the volume says it cannot rename
        // without replacing.
        QTest::newRow("name taken meanwhile") << "race";
    }
    void aNewFileNeverReplacesOneOfItsName() {
        QFETCH(QString, volume);
        // Both volumes are made inside the temporary folder. Owned by this function, they are
        // destroyed at every return, a skip or a failed check included, while that folder still
        // exists.
        std::unique_ptr<kr471::test::TestCard> card;
        std::unique_ptr<kr471::test::HungVolume> replacing;
        QString folder = tmp_->path();
        if (volume == "replacing" || volume == "race") {
            if (const QString why = kr471::test::HungVolume::Unusable(); !why.isEmpty())
                QSKIP(qPrintable(why));
            // The variable is set only while the volume is being made and removed right after, so
            // no later volume picks it up.
            if (volume == "race")
                qputenv("HUNG_VOLUME_TAKEN_ON_RENAME", "TAKEN.MP2");
            replacing = std::make_unique<kr471::test::HungVolume>(
                tmp_->path(), kr471::test::HungVolume::Hangs::Never);
            qunsetenv("HUNG_VOLUME_TAKEN_ON_RENAME");
            if (!replacing->Up())
                QSKIP(qPrintable("cannot mount a FUSE volume here: " + replacing->Error()));
            folder = replacing->MountPoint();
            // The volume's own rename replaces.
            WriteBytes(folder + "/X", "x");
            WriteBytes(folder + "/Y", "y");
            // Confirms what the row takes for granted: on this volume a plain rename onto an
            // existing name succeeds. X is gone by that, and Y is removed below so that the final
            // listing holds only the names expected there.
            QCOMPARE(::rename(QFile::encodeName(folder + "/X").constData(),
                              QFile::encodeName(folder + "/Y").constData()),
                     0);
            QVERIFY(QFile::remove(folder + "/Y"));
        }
        if (volume == "card") {
            if (const QString why = kr471::test::TestCardsUnusable(); !why.isEmpty())
                QSKIP(qPrintable(why));
            card = std::make_unique<kr471::test::TestCard>(tmp_->path(), "card", 16, 16, "NAMES");
            if (!card->Mounted())
                QSKIP(qPrintable("cannot mount a test card through FUSE here: " + card->Error()));
            folder = card->MountPoint();
        }
        // In the race the name has to be free when Commit() starts, since it is taken during the
        // rename. The check below expects "old" in it in either case.
        if (volume != "race")
            WriteBytes(folder + "/TAKEN.MP2", "old");
        LinuxFileSystem fs;
        {
            // The braces end the writer's life before the folder is listed and the card unmounted;
            // a file still open would keep the volume busy.
            FsValue<std::unique_ptr<FileWriter>> made = fs.CreateFileIn(folder);
            QVERIFY2(made, qPrintable(made.ErrorText));
            QVERIFY(made.Value->Write("new"));
            const FsResult taken = made.Value->Commit("TAKEN.MP2");
            QVERIFY(!taken);
            QCOMPARE(taken.ErrorText, QString::fromLocal8Bit(std::strerror(EEXIST)));
            QCOMPARE(ReadBytes(folder + "/TAKEN.MP2"), QByteArray("old"));
            // A refused Commit() does not use up the writer: the bytes written before are still
            // there and can take another name.
            QVERIFY(made.Value->Commit("FREE.MP2"));
        }
        QCOMPARE(ReadBytes(folder + "/FREE.MP2"), QByteArray("new"));
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("NAMES"); // the volume label, listed by fusefat
        // Hidden files are listed too, so these two names also show that no temporary file was
        // left.
        QCOMPARE(names, (QStringList{"FREE.MP2", "TAKEN.MP2"}));
        if (card)
            QVERIFY(card->Unmount());
    }

    // A held folder is reached by what was opened, not by its name: a folder put in its place
    // meanwhile takes none of the calls made through it.
    void aHeldFolderIsTheOneOpened() {
        const QString place = tmp_->filePath("card");
        QVERIFY(QDir().mkdir(place));
        LinuxFileSystem fs;
        const FsValue<std::shared_ptr<HeldFolder>> held = fs.HoldFolder(place);
        QVERIFY2(held, qPrintable(held.ErrorText));
        struct stat st {};
        // Notes the device while the path still leads to the folder that was opened. The numbers
        // from Device() are put together with makedev() to compare them with it.
        QCOMPARE(::stat(QFile::encodeName(place).constData(), &st), 0);
        int major = -1;
        int minor = -1;
        QVERIFY(held.Value->Device(&major, &minor));
        QCOMPARE(makedev(major, minor), st.st_dev);

        // Swaps the folder under the holder: the one opened is now called "moved", and a new,
        // empty one stands at its old path.
        QVERIFY(QDir().rename(place, tmp_->filePath("moved")));
        QVERIFY(QDir().mkdir(place));
        // This path still leads to the opened folder after the swap, so the ordinary calls of the
        // file system work through it. Paths built from place would reach the new folder.
        const QString through = held.Value->Path();
        QVERIFY(fs.CreateFolder(through + "/CONTENTS"));
        QVERIFY(fs.WriteFileAtomic(through + "/KR471.CSV", "records"));
        QVERIFY(fs.CopyFile(through + "/KR471.CSV", through + "/CONTENTS/A.MP2"));
        QCOMPARE(fs.ReadFromMedium(through + "/CONTENTS/A.MP2", 100).Value, QByteArray("records"));
        QVERIFY(fs.SyncVolume(through));
        // Nothing may have arrived in the new folder. The next check finds the copied file in the
        // one that was moved.
        QCOMPARE(QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
        QCOMPARE(ReadBytes(tmp_->filePath("moved/CONTENTS/A.MP2")), QByteArray("records"));

        QVERIFY(!fs.HoldFolder(tmp_->filePath("none")));
        // Only a folder can be held; a regular file is refused just like a missing path.
        QVERIFY(!fs.HoldFolder(tmp_->filePath("moved/KR471.CSV")));
    }

private:
    // The folder of the running test, set by init(). The tests build their paths from it, so
    // nothing of theirs outlives it.
    std::unique_ptr<QTemporaryDir> tmp_;
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_file_system.moc"
