/*
 * Checks how sentence files are looked up by name, copied into a work folder, passed on to the
 * project folder, reported as missing and cleared away. Each test builds its own SentenceFixture
 * and, in the copying tests, hands the fixture's document, file system and prompter to
 * SentenceFiles. Effects can then be read back from the disk, the document and the recorded
 * prompts. Answers to questions are queued before the call that asks them. The last test turns to
 * the plain folder listing of frmFileList.
 */
#include "platform/file_names.h"
#include "sentence/frm_file_list.h"
#include "sentence/sentence_files.h"
#include "sentence_fixture.h"

#include <QTest>

using namespace kr471;
using kr471::test::SentenceFixture;

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data is not a
// test itself; it fills the rows for the slot of the same name, which then runs once per row.
class TestSentenceFiles : public QObject {
    Q_OBJECT
private slots:
    void FindsFileIgnoringLetterCase_data();
    void FindsFileIgnoringLetterCase();
    void CopyToSoundTmp();
    void CopyToSoundTmpLeavesTheSourceAlone();
    void CopyToSoundTmpFromUnreadableFolder();
    void CopySoundTmpToProject_data();
    void CopySoundTmpToProject();
    void ProjectWithoutNameUsesNewProject();
    void SentenceFilesPresent_data();
    void SentenceFilesPresent();
    void ClearSoundTmp();
    void HiddenFileList();
};

void TestSentenceFiles::FindsFileIgnoringLetterCase_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");
    QTest::newRow("exact") << QStringList{"CHIME.MP2"} << "CHIME.MP2"
                           << "CHIME.MP2";
    QTest::newRow("lower on disk") << QStringList{"chime.mp2"} << "CHIME.MP2"
                                   << "chime.mp2";
    QTest::newRow("mixed on disk") << QStringList{"Gong.Mp2"} << "gong.mp2"
                                   << "Gong.Mp2";
    // Two spellings can lie side by side only where the file system tells letter case apart. The
    // exact spelling must then be preferred to a match that ignores case.
    QTest::newRow("exact wins") << QStringList{"abc.mp2", "ABC.MP2"} << "abc.mp2"
                                << "abc.mp2";
    // A name that is not there gives an empty string, not an error: the test requires Ok to hold
    // for this row too.
    QTest::newRow("none") << QStringList{"other.mp2"} << "CHIME.MP2"
                          << "";
    // The leading dot makes the file hidden on Unix, so it must not turn up even though the names
    // differ only in letter case.
    QTest::newRow("hidden is not found") << QStringList{".chime.mp2"} << ".CHIME.MP2"
                                         << "";
}

void TestSentenceFiles::FindsFileIgnoringLetterCase() {
    QFETCH(QStringList, present);
    QFETCH(QString, asked);
    QFETCH(QString, found);
    SentenceFixture f;
    for (const QString& name : present)
        f.Write(f.sentences + name);
    const FsValue<QString> answer = FindFileName(f.fs, f.sentences, asked);
    QVERIFY(answer.Ok);
    QCOMPARE(answer.Value, found);
    // Ok tells whether the folder could be read, so a folder that does not exist must answer
    // differently from a readable folder without the file.
    QVERIFY(!FindFileName(f.fs, f.dir.path() + "/nowhere/", asked).Ok);
}

void TestSentenceFiles::CopyToSoundTmp() {
    SentenceFixture f;
    SentenceFiles files(f.doc, f.fs, f.prompter);
    // A path that names no file: nothing is made, nothing is said.
    files.CopyToSoundTmp(f.sentences + "NONE.MP2");
    // The work folder is made only once there is something to copy, so a failed lookup must not
    // leave an empty one behind.
    QVERIFY(!QFileInfo::exists(f.Work()));

    f.Write(f.sentences + "chime.mp2", "first");
    files.CopyToSoundTmp(f.sentences + "CHIME.MP2");
    // The first copy takes the spelling of the path asked for, CHIME.MP2, and not that of the file
    // on disk, chime.mp2.
    QCOMPARE(f.Names(f.Work()), QStringList{"CHIME.MP2"});
    QCOMPARE(f.Read(f.Work() + "CHIME.MP2"), QByteArray("first"));

    // The same name again replaces the earlier copy; a twin in another letter case is replaced
    // too, so that the work folder holds one file of each name.
    f.Write(f.sentences + "chime.mp2", "second");
    files.CopyToSoundTmp(f.sentences + "chime.mp2");
    // Asked for as chime.mp2 this time, the copy goes into the file already there, which keeps its
    // spelling CHIME.MP2 and gets the new contents.
    QCOMPARE(f.Names(f.Work()), QStringList{"CHIME.MP2"});
    QCOMPARE(f.Read(f.Work() + "CHIME.MP2"), QByteArray("second"));
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceFiles::CopyToSoundTmpLeavesTheSourceAlone() {
    SentenceFixture f;
    SentenceFiles files(f.doc, f.fs, f.prompter);
    const QString source = f.sentences + "GONG.MP2";
    f.Write(source);
    QVERIFY(f.fs.SetReadOnly(source, true));
    files.CopyToSoundTmp(source);
    QVERIFY(f.fs.IsReadOnly(source));
    QVERIFY(QFileInfo::exists(f.Work() + "GONG.MP2"));
    // The copy must be writable even though its source is read-only; a copy that took over the
    // flag could not simply be replaced by a later one.
    QVERIFY(!f.fs.IsReadOnly(f.Work() + "GONG.MP2"));
    f.fs.SetReadOnly(source, false);
}

void TestSentenceFiles::CopyToSoundTmpFromUnreadableFolder() {
    SentenceFixture f;
    SentenceFiles files(f.doc, f.fs, f.prompter);
    // The document itself must point at the missing folder, because the test also checks that
    // SentenceFolder is reset.
    f.doc.SentenceFolder = f.dir.path() + "/gone/";
    files.CopyToSoundTmp(f.doc.SentenceFolder + "A.MP2");
    QCOMPARE(f.prompter.All().size(), 1);
    QCOMPARE(f.prompter.All()[0].Icon, PromptIcon::Information);
    // The user sees the system's own error text, so the expected string is built from ENOENT
    // instead of being written out.
    QCOMPARE(f.prompter.All()[0].Text, QString::fromLocal8Bit(strerror(ENOENT)));
    // After the failure the document falls back to the program folder, stored with a closing "/"
    // as sentence folders are elsewhere in these tests.
    QCOMPARE(f.doc.SentenceFolder, f.program + "/");
    QVERIFY(!QFileInfo::exists(f.Work()));
}

void TestSentenceFiles::CopySoundTmpToProject_data() {
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<QString>("old"); // the file already in the project folder, "" none
    QTest::addColumn<bool>("oldReadOnly");
    QTest::addColumn<bool>("workCopy");    // the work folder holds the file
    QTest::addColumn<int>("answer");       // -1 no question, else PromptAnswer
    QTest::addColumn<QByteArray>("after"); // the project's file afterwards
    QTest::addColumn<bool>("readOnlyAfter");
    // The answers travel as int so that -1 can mean that no question is expected; the test casts
    // values from 0 upwards back to PromptAnswer.
    const int no = -1, yes = int(PromptAnswer::Yes), refuse = int(PromptAnswer::No);
    QTest::newRow("new folder") << false << "" << false << true << no << QByteArray("new") << false;
    QTest::newRow("replaces a writable file")
        << true << "BELL.MP2" << false << true << no << QByteArray("new") << false;
    // Yes replaces the contents and also drops the read-only flag, while No in the next row keeps
    // both as they were.
    QTest::newRow("read-only, Yes")
        << true << "BELL.MP2" << true << true << yes << QByteArray("new") << false;
    QTest::newRow("read-only, No")
        << true << "BELL.MP2" << true << true << refuse << QByteArray("old") << true;
    QTest::newRow("read-only, no work copy: nothing asked")
        << true << "BELL.MP2" << true << false << no << QByteArray("old") << true;
    // "<missing>" is what the fixture's Read is expected to give for a file that does not exist.
    QTest::newRow("no work copy") << true << "" << false << false << no << QByteArray("<missing>")
                                  << false;
    // The new contents must end up in bell.mp2 itself; a separate BELL.MP2 beside it would make
    // two files of one name.
    QTest::newRow("lower-case twin is replaced")
        << true << "bell.mp2" << false << true << no << QByteArray("new") << false;
}

void TestSentenceFiles::CopySoundTmpToProject() {
    QFETCH(bool, folderThere);
    QFETCH(QString, old);
    QFETCH(bool, oldReadOnly);
    QFETCH(bool, workCopy);
    QFETCH(int, answer);
    QFETCH(QByteArray, after);
    QFETCH(bool, readOnlyAfter);
    SentenceFixture f;
    SentenceFiles files(f.doc, f.fs, f.prompter);
    if (folderThere)
        QDir().mkpath(f.Project());
    if (!old.isEmpty()) {
        f.Write(f.Project() + old, "old");
        if (oldReadOnly)
            QVERIFY(f.fs.SetReadOnly(f.Project() + old, true));
    }
    if (workCopy)
        f.Write(f.Work() + "BELL.MP2", "new");
    // The answer has to be waiting before the copy starts, since the question comes up inside that
    // call.
    if (answer >= 0)
        f.prompter.Answer(PromptAnswer(answer));

    files.CopySoundTmpToProject("BELL.MP2");

    // A file already in the project folder keeps its own spelling when replaced, so the result is
    // looked for under the old name if there was one.
    const QString lands = f.Project() + (old.isEmpty() ? QString("BELL.MP2") : old);
    QCOMPARE(f.Read(lands), after);
    QCOMPARE(f.fs.IsReadOnly(lands), readOnlyAfter);
    QVERIFY(QFileInfo(f.Project()).isDir());
    // One file is expected unless there was neither an old file nor a work copy. A count of two
    // would mean that a twin in another letter case had been added instead of replaced.
    QCOMPARE(f.Names(f.Project()).size(), old.isEmpty() && !workCopy ? 0 : 1);
    if (answer >= 0) {
        // The text is compared exactly, including the line break that stands before the closing
        // quote.
        QCOMPARE(f.prompter.Texts(),
                 QStringList{"This folder already contains read-only a file named 'BELL.MP2\n"
                             "',Would like to replace the existing file?"});
        QCOMPARE(f.prompter.All()[0].Icon, PromptIcon::Question);
    } else {
        QVERIFY(f.prompter.All().isEmpty());
    }
    if (f.fs.IsReadOnly(lands))
        f.fs.SetReadOnly(lands, false);
}

void TestSentenceFiles::ProjectWithoutNameUsesNewProject() {
    SentenceFixture f;
    // With an empty project name the files go to a folder called NewProject below the program
    // folder.
    f.doc.CurrentSetting.Project.Name.clear();
    SentenceFiles files(f.doc, f.fs, f.prompter);
    f.Write(f.Work() + "BELL.MP2", "new");
    files.CopySoundTmpToProject("BELL.MP2");
    QCOMPARE(f.Read(f.program + "/NewProject/BELL.MP2"), QByteArray("new"));
    f.Place(0, "BELL.MP2");
    // The presence check must resolve the empty name to the same NewProject folder, or it would
    // miss the file just copied there.
    QVERIFY(files.SentenceFilesPresent());

    // Without a work copy the question comes all the same.
    const QString old = f.program + "/NewProject/GONG.MP2";
    f.Write(old, "old");
    QVERIFY(f.fs.SetReadOnly(old, true));
    f.prompter.Answer(PromptAnswer::No);
    files.CopySoundTmpToProject("GONG.MP2");
    // One prompt in all: copying BELL.MP2 above asked nothing, and the read-only GONG.MP2 asked
    // once.
    QCOMPARE(f.prompter.All().size(), 1);
    QVERIFY(f.fs.IsReadOnly(old));
    f.fs.SetReadOnly(old, false);
}

void TestSentenceFiles::SentenceFilesPresent_data() {
    QTest::addColumn<QStringList>("table"); // slot i holds table[i]; "" empty
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("empty table") << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("all there") << QStringList{"A.MP2", "", "B.MP2"} << QStringList{"A.MP2", "B.MP2"}
                               << QStringList{};
    QTest::newRow("letter case differs")
        << QStringList{"CHIME.MP2"} << QStringList{"chime.mp2"} << QStringList{};
    // Slots 0, 3 and 4 lack their files, so the list reads Z, M, B. It follows the slots, not the
    // alphabet, and skips the empty slot 2.
    QTest::newRow("three missing in slot order")
        << QStringList{"Z.MP2", "A.MP2", "", "M.MP2", "B.MP2"} << QStringList{"A.MP2"}
        << QStringList{"Z.MP2", "M.MP2", "B.MP2"};
}

void TestSentenceFiles::SentenceFilesPresent() {
    QFETCH(QStringList, table);
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, missing);
    SentenceFixture f;
    for (int i = 0; i < table.size(); ++i)
        if (!table[i].isEmpty())
            f.Place(i, table[i]);
    // The folder is made even when no file goes into it, so that the rows test missing files and
    // not a missing folder.
    QDir().mkpath(f.Project());
    for (const QString& name : onDisk)
        f.Write(f.Project() + name);
    SentenceFiles files(f.doc, f.fs, f.prompter);
    // The two answers must agree: the check is true exactly when the list of missing files is
    // empty.
    QCOMPARE(files.SentenceFilesPresent(), missing.isEmpty());
    QCOMPARE(files.MissingSentenceFiles(), missing);
}

void TestSentenceFiles::ClearSoundTmp() {
    SentenceFixture f;
    SentenceFiles files(f.doc, f.fs, f.prompter);
    files.ClearSoundTmp(); // no work folder: nothing happens
    QVERIFY(!QFileInfo::exists(f.Work()));
    // The mixed spellings show that the extension is matched without regard to letter case, and
    // the last two names that other files are spared.
    for (const char* name : {"ABC.MP2", "abc.mp2", "Gong.Mp2", "x.mP2", "keep.wav", "notes.txt"})
        f.Write(f.Work() + name);
    files.ClearSoundTmp();
    // The extra parentheses keep the commas inside the braces from being taken as further
    // arguments of the macro.
    QCOMPARE(f.Names(f.Work()), (QStringList{"keep.wav", "notes.txt"}));
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceFiles::HiddenFileList() {
    SentenceFixture f;
    for (const char* name : {"b.mp2", "A.MP2", ".hidden.mp2", "c.txt"})
        f.Write(f.sentences + name);
    QDir().mkpath(f.sentences + "sub");
    frmFileList list(f.fs);
    QVERIFY(list.SetFolder(f.sentences).Ok);
    // The hidden file and the subfolder are left out, and the names come sorted although b.mp2 was
    // written first.
    QCOMPARE(list.Names(), (QStringList{"A.MP2", "b.mp2", "c.txt"}));
    QCOMPARE(list.ListCount(), 3);
    QCOMPARE(list.List(1), QString("b.mp2"));
    const FsResult gone = list.SetFolder(f.dir.path() + "/gone");
    QVERIFY(!gone.Ok);
    QVERIFY(!gone.ErrorText.isEmpty());
    // A folder that cannot be read empties the list; names of the earlier folder must not stay
    // behind.
    QCOMPARE(list.ListCount(), 0);
}

// The guiless main creates a QCoreApplication, so no test here may create a widget. The moc file
// is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSentenceFiles)
#include "tst_sentence_files.moc"
