/*
 * Runs verify-card against written cards and compares its output and exit code. initTestCase()
 * saves one project; the first test writes it to a mounted FAT image and keeps a plain folder copy
 * in written_; the table-driven test then changes a fresh copy of that folder for each row. The
 * order of the slots therefore matters: Qt Test runs them as declared, and the rows build on
 * written_. The last test mounts a card of its own and traces the program's system calls.
 */
#include "card/card_sounds.h"
#include "card/test_card.h"
#include "cli/saved_project.h"
#include "data/document.h"
#include "data/setting_writer.h"
#include "helpers/file_bytes.h"
#include "helpers/run_ctl.h"
#include "platform/linux_file_system.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sys/stat.h>

using namespace kr471;
using namespace kr471::test;

namespace {

// A change made to a copy of a written card.
using CardChange = std::function<void(const QString& card)>;

// Copies the files of a folder, then calls itself for each subfolder. QVERIFY returns from this
// function only: a failed copy marks the running test as failed, but the caller goes on.
void CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files))
        QVERIFY(QFile::copy(source.filePath(name), to + '/' + name));
    // Without NoDotAndDotDot the list would hold "." and the recursion would not end.
    for (const QString& name : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        CopyFolder(source.filePath(name), to + '/' + name);
}

} // namespace

// Lets a test table column and QFETCH carry the function; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(CardChange)

// kr471ctl verify-card against cards that write-card wrote, and copies of them changed.
class TestVerifyCardCommand : public QObject {
    Q_OBJECT
private:
    QTemporaryDir tmp_;
    QString stf_;
    // Stays empty when a check of the first test fails, which listsWhatDiffersIsMissingOrExtra()
    // takes as its sign to skip.
    QString written_; // a copy of what write-card put on a FUSE card

    // Lies under the same xdg folder that Ctl() passes on; the two must agree for the program to
    // find the project's files.
    QString ProgramFolder() const { return tmp_.filePath("xdg/kr471"); }
    CtlRun Ctl(const QStringList& args) { return RunCtl(args, tmp_.filePath("xdg")); }

    // "Hall" with two playable sentence files, one the unit does not play and one missing.
    QString SaveProject() {
        const QString path = tmp_.filePath("hall.stf");
        // The member of the same name hides the helper here, hence test::. Empty bytes stand for a
        // file that is named but missing.
        test::SaveProject(ProgramFolder(), path, "Hall",
                          {{0, "WELCOME.MP2", Sentence("welcome")},
                           {1, "STEREO.MP2", AsStereo(Sentence("stereo"))},
                           {2, "GONE.MP2", {}},
                           {3, "EXIT.MP2", Sentence("exit")}});
        return path;
    }

    // Expected at the head of the output for every card, as these two files fall short in the
    // project itself. GONE.MP2 comes first although its slot follows that of STEREO.MP2.
    static QString Notes() {
        return QStringLiteral("Not in the project folder: GONE.MP2\n"
                              "Not played by the unit: STEREO.MP2\n"
                              "  stereo; the unit plays single-channel (mono) files only\n");
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        stf_ = SaveProject();
    }

    // A card just written holds what the project puts on it; the notes say what it lacks.
    void aWrittenCardIsWhatTheProjectPutsOnIt() {
        KR471_MOUNT_CARD(card, tmp_.path(), "hall", 16, 16, "HALL");
        // Code 4 although the write ran through: the card lacks GONE.MP2 and STEREO.MP2.
        // verify-card below still ends with 0, as it asks only for what a write can put there.
        QCOMPARE(Ctl({"write-card", stf_, card.MountPoint()}).Code, 4);
        const CtlRun r = Ctl({"verify-card", stf_, card.MountPoint()});
        QCOMPARE(r.Err, QString());
        // The four are KR471.CSV, SIN1KHZ.MP2, WELCOME.MP2 and EXIT.MP2.
        QCOMPARE(r.Out, Notes() + "The card holds what the project puts on a card: 4 files "
                                  "compared\n");
        QCOMPARE(r.Code, 0);
        // A plain folder can take what the FAT card could not, such as pipes, symbolic links and
        // two names differing in letter case.
        written_ = tmp_.filePath("written");
        CopyFolder(card.MountPoint(), written_);
        QFile::remove(written_ + "/HALL"); // fusefat shows the volume label as a file
    }

    void listsWhatDiffersIsMissingOrExtra_data() {
        QTest::addColumn<CardChange>("change");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<int>("code");
        // The change runs after this function has returned, so path and bytes are captured by
        // value.
        const auto put = [](const QString& path, const QByteArray& bytes) {
            return CardChange([=](const QString& card) { WriteBytes(card + path, bytes); });
        };
        const auto remove = [](const QString& path) {
            return CardChange([=](const QString& card) { QVERIFY(QFile::remove(card + path)); });
        };
        // Shows that the copying alone brings in no difference.
        QTest::newRow("unchanged") << CardChange([](const QString&) {}) << QString() << 0;
        // Both texts have the same length, so comparing sizes would not find this one.
        QTest::newRow("one byte of a sentence")
            << put("/CONTENTS/EXIT.MP2", Sentence("exiT")) << "Differs: CONTENTS/EXIT.MP2\n"
            << 4;
        QTest::newRow("a sentence cut short")
            << put("/CONTENTS/EXIT.MP2", Sentence("exit").chopped(1))
            << "Differs: CONTENTS/EXIT.MP2\n"
            << 4;
        // The file is read while the table is being built, so written_ must be filled by then.
        QTest::newRow("the setting file")
            << put("/KR471.CSV", ReadBytes(written_ + "/KR471.CSV") + "x") << "Differs: KR471.CSV\n"
            << 4;
        QTest::newRow("no setting file") << remove("/KR471.CSV") << "Missing: KR471.CSV\n" << 4;
        QTest::newRow("no tone") << remove("/CONTENTS/SIN1KHZ.MP2")
                                 << "Missing: CONTENTS/SIN1KHZ.MP2\n"
                                 << 4;
        // KR471.CSV lies in the root and stays, so 3 of the 4 files are missing.
        QTest::newRow("no CONTENTS")
            << CardChange([](const QString& card) {
                   QVERIFY(QDir(card + "/CONTENTS").removeRecursively());
               })
            << "Missing: CONTENTS/SIN1KHZ.MP2\nMissing: CONTENTS/WELCOME.MP2\n"
               "Missing: CONTENTS/EXIT.MP2\n"
            << 4;
        QTest::newRow("a file no slot names")
            << put("/CONTENTS/OLD.MP2", Sentence("old")) << "Extra: CONTENTS/OLD.MP2\n"
            << 4;
        // The project names this file, but a write leaves it out, so it counts as extra.
        QTest::newRow("the refused file copied anyway")
            << put("/CONTENTS/STEREO.MP2", AsStereo(Sentence("stereo")))
            << "Extra: CONTENTS/STEREO.MP2\n"
            << 4;
        // FAT does not tell letter case apart, and neither does the unit.
        QTest::newRow("a name in lower case") << CardChange([](const QString& card) {
            QVERIFY(QFile::rename(card + "/CONTENTS/EXIT.MP2", card + "/CONTENTS/exit.mp2"));
        }) << QString() << 0;
        // Extras are looked for in CONTENTS, not in the root.
        QTest::newRow("a file of the root") << put("/NOTES.TXT", "site notes") << QString() << 0;
        // Whatever else CONTENTS holds is not what a write leaves there, whatever its kind.
        QTest::newRow("a subfolder holding a copy of a sentence")
            << CardChange([](const QString& card) {
                   QVERIFY(QDir().mkpath(card + "/CONTENTS/OLD"));
                   // The copy inside gets no line of its own; the folder is the one entry listed.
                   QVERIFY(
                       QFile::copy(card + "/CONTENTS/EXIT.MP2", card + "/CONTENTS/OLD/EXIT.MP2"));
               })
            << "Extra: CONTENTS/OLD (folder)\n"
            << 4;
        QTest::newRow("a pipe") << CardChange([](const QString& card) {
            QCOMPARE(mkfifo(QFile::encodeName(card + "/CONTENTS/PIPE.MP2").constData(), 0600), 0);
        }) << "Extra: CONTENTS/PIPE.MP2 (pipe)\n"
                                << 4;
        // The link leads to a good sentence file beside it, yet it is listed for what it is.
        QTest::newRow("a symbolic link") << CardChange([](const QString& card) {
            QVERIFY(QFile::link("EXIT.MP2", card + "/CONTENTS/LINK.MP2"));
        }) << "Extra: CONTENTS/LINK.MP2 (symbolic link)\n"
                                         << 4;
        // The exact name is taken as the project's file and the other spelling as extra. This
        // needs a temporary folder that tells letter case apart, as QFile::copy() does not
        // overwrite.
        QTest::newRow("a second name differing in letter case")
            << CardChange([](const QString& card) {
                   QVERIFY(QFile::copy(card + "/CONTENTS/EXIT.MP2", card + "/CONTENTS/exit.mp2"));
               })
            << "Extra: CONTENTS/exit.mp2\n"
            << 4;
        QTest::newRow("a folder in a sentence's place") << CardChange([](const QString& card) {
            // The file has to go first, as no folder can be made under a name in use.
            QVERIFY(QFile::remove(card + "/CONTENTS/EXIT.MP2"));
            QVERIFY(QDir().mkpath(card + "/CONTENTS/EXIT.MP2"));
        }) << "Not a file: CONTENTS/EXIT.MP2 (folder)\n" << 4;
        // A pipe is never opened: that would wait for a writer.
        QTest::newRow("a pipe in the setting file's place") << CardChange([](const QString& card) {
            QVERIFY(QFile::remove(card + "/KR471.CSV"));
            QCOMPARE(mkfifo(QFile::encodeName(card + "/KR471.CSV").constData(), 0600), 0);
        }) << "Not a file: KR471.CSV (pipe)\n" << 4;
        // A line break in a name must not pose as another line of the list.
        QTest::newRow("a name holding a line break")
            << put("/CONTENTS/A\nMissing: B.MP2", "x") << "Extra: CONTENTS/A\\nMissing: B.MP2\n"
            << 4;
        // Files that fall short come first, in the project's order, and extras after them. Here
        // that gives 2 of 4 files and 1 entry.
        QTest::newRow("three at once")
            << CardChange([](const QString& card) {
                   WriteBytes(card + "/CONTENTS/ZZZ.MP2", "z");
                   WriteBytes(card + "/CONTENTS/WELCOME.MP2", Sentence("hello"));
                   QVERIFY(QFile::remove(card + "/CONTENTS/EXIT.MP2"));
               })
            << "Differs: CONTENTS/WELCOME.MP2\nMissing: CONTENTS/EXIT.MP2\n"
               "Extra: CONTENTS/ZZZ.MP2\n"
            << 4;
    }
    void listsWhatDiffersIsMissingOrExtra() {
        QFETCH(CardChange, change);
        QFETCH(QString, listed);
        QFETCH(int, code);
        if (written_.isEmpty())
            QSKIP("no card was written to compare with");
        // A new folder for each row keeps one change from reaching the next.
        QTemporaryDir folder;
        const QString card = folder.filePath("card");
        CopyFolder(written_, card);
        change(card);
        const CtlRun r = Ctl({"verify-card", stf_, card});
        QCOMPARE(r.Err, QString());
        QVERIFY2(r.Out.startsWith(Notes() + listed), qPrintable(r.Out));
        // The project's files that fall short are counted against the project's four files,
        // what CONTENTS holds beyond them on its own.
        const int extra = int(listed.count("Extra: "));
        // Each listed entry ends in one line break, so three lines with one "Extra: " leave 2. The
        // name holding a line break is expected with a backslash and an n, and so still counts as
        // one line.
        const int fallShort = int(listed.count('\n')) - extra;
        QString summary = "The card holds what the project puts on a card: 4 files compared\n";
        if (code != 0) {
            QStringList parts;
            if (fallShort > 0)
                parts << QString("%1 of 4 files differ, are missing or are no file").arg(fallShort);
            if (extra > 0)
                parts << QString("%1 %2 in CONTENTS the card write does not leave")
                             .arg(extra)
                             .arg(extra == 1 ? "entry" : "entries");
            summary =
                "The card does not hold what the project puts on a card: " + parts.join("; ") +
                "\n";
        }
        // Takes everything after the expected list, so a line too many in the output fails here.
        QCOMPARE(r.Out.mid(Notes().size() + listed.size()), summary);
        QCOMPARE(r.Code, code);
    }

    // The card's files are read from the card, not from the memory that has just written them.
    void readsEveryCardFilePastTheCache() {
        if (QStandardPaths::findExecutable("strace").isEmpty())
            QSKIP("strace is not installed");
        KR471_MOUNT_CARD(card, tmp_.path(), "traced", 16, 16, "TRACED");
        QCOMPARE(Ctl({"write-card", stf_, card.MountPoint()}).Code, 4);
        QProcess strace;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // strace starts the program here instead of Ctl(), so the data folder has to be set by
        // hand; the program inherits it.
        env.insert("XDG_DATA_HOME", tmp_.filePath("xdg"));
        strace.setProcessEnvironment(env);
        // -f follows threads and child processes, -y prints the path behind each file descriptor,
        // which the search below needs, and -o keeps the trace apart from the program's own
        // output.
        strace.start("strace", {"-f", "-y", "-e", "trace=fadvise64", "-o", tmp_.filePath("trace"),
                                KR471_CTL, "verify-card", stf_, card.MountPoint()});
        QVERIFY(strace.waitForFinished(60000));
        // strace ends with the exit code of the program it ran, so this also says that the card
        // was found as expected.
        QCOMPARE(strace.exitCode(), 0);
        const QString trace = QString::fromUtf8(ReadBytes(tmp_.filePath("trace")));
        // The four files compared. The ">" closes the path that -y prints, and offset 0 with
        // length 0 means the whole file, so advice for just a part of it would not match.
        for (const QString file :
             {"/KR471.CSV", "/CONTENTS/SIN1KHZ.MP2", "/CONTENTS/WELCOME.MP2", "/CONTENTS/EXIT.MP2"})
            QVERIFY2(trace.contains(card.MountPoint() + file + ">, 0, 0, POSIX_FADV_DONTNEED"),
                     qPrintable(file + " not read past the cache:\n" + trace));
    }
};

QTEST_GUILESS_MAIN(TestVerifyCardCommand)
#include "tst_verify_card_command.moc"
