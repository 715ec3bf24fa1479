/*
 * Drives the card image window from the Tool menu to the finished file and reads the image back
 * with mtools, a reader independent of the application. Each test starts a Shell, opens a new
 * project and mostly fills its sentence table with UseTable, which leaves one named file out on
 * purpose. InWindow then opens the window and runs the test's steps inside it, while file dialogs
 * and message boxes are answered from queues filled beforehand. What was asked, what the window
 * did and what lies on disk are checked after the window has closed.
 */
#include "card/card_sounds.h"
#include "data/project_folder_path.h"
#include "data/setting_writer.h"
#include "editor/dlg_export_image.h"
#include "helpers/file_bytes.h"
#include "shell/shell_fixture.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>

using namespace kr471;
using namespace kr471::test;

namespace {

// A file of the image as mtools reads it; null when it is not there.
QByteArray OnImage(const QString& image, const QString& path) {
    // mcopy with "-" as its target writes the file to standard output, and "::" is the drive that
    // -i ties to the image file. Pointing MTOOLSRC at /dev/null keeps a user's own mtools settings
    // from changing the result.
    QProcess mtype;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MTOOLSRC", "/dev/null");
    mtype.setProcessEnvironment(env);
    mtype.start("mcopy", {"-i", image, "::/" + path, "-"});
    // A timeout and a non-zero exit both give the null array, so a file missing on the image shows
    // up as a failed comparison with the expected bytes.
    if (!mtype.waitForFinished(30000) || mtype.exitCode() != 0)
        return {};
    return mtype.readAllStandardOutput();
}

} // namespace

// Tool > Export card image... of the open project, as a user goes through it.
class TestExportCardImage : public QObject {
    Q_OBJECT
private:
    // The applied table of the open project names ONE.MP2 and TWO.MP2, which its project
    // folder holds, and GONE.MP2, which it lacks; each of bytes bytes or so. The program folder
    // has the test tone.
    static void UseTable(Shell& s, int bytes) {
        // The table goes straight into CurrentSetting, past the editor's pages. The project must
        // already be open, since the files are put in the folder AppliedFilesFolder gives for the
        // document.
        WriteBytes(s.programFolder + "/SIN1KHZ.MP2", ShippedTone());
        const QString folder = AppliedFilesFolder(s.doc);
        QDir().mkpath(folder);
        const QStringList names{"ONE.MP2", "TWO.MP2", "GONE.MP2"};
        for (int slot = 0; slot < names.size(); ++slot) {
            // The number is padded to three digits: slot 0 becomes "A001" with number 1, slot 2
            // becomes "A003" with number 3.
            s.doc.CurrentSetting.Slots[std::size_t(slot)] = SentenceSlot{
                names[slot], QStringLiteral("A%1").arg(slot + 1, 3, 10, QChar('0')), slot + 1};
            // Slots 0 and 1 get files filled with 'a' and 'b', so that mixing them up would show.
            // Slot 2 gets none, which is what makes GONE.MP2 the missing file.
            if (slot < 2)
                WriteBytes(folder + '/' + names[slot],
                           Sentence(QByteArray(bytes, char('a' + slot))));
        }
    }

    // Opens the window from the Tool menu and runs fn in it.
    static void InWindow(Shell& s, std::function<void(dlgExportImage*)> fn) {
        // The handler is registered before the menu entry is triggered, because trigger() returns
        // only once the window is done. The flag tells a window that never came from one whose
        // steps passed, and a window that fn leaves open is cancelled so that the test can go on.
        // A failing QVERIFY inside fn leaves only fn, not the calling test.
        bool shown = false;
        WhenShown<dlgExportImage>([&](dlgExportImage* d) {
            shown = true;
            fn(d);
            if (d->isVisible())
                Child<QPushButton>(d, "cmdCancel")->click();
        });
        QAction* entry = s.Act("mnuExportImage");
        QVERIFY(entry->isVisible());
        entry->trigger();
        QVERIFY(shown);
    }

private slots:
    void initTestCase() {
        EndStrayModals();
        // A skip in initTestCase skips the whole class, as the checks on finished images need
        // mcopy.
        if (QStandardPaths::findExecutable("mcopy").isEmpty())
            QSKIP("mtools is not installed");
    }

    void offeredWhileAProjectIsOpen() {
        Shell s;
        QVERIFY(s.Start());
        QAction* entry = s.Act("mnuExportImage");
        QCOMPARE(entry->text(), QStringLiteral("Export card image..."));
        // The entry is hidden, not merely greyed, until a project is open.
        QVERIFY(!entry->isVisible());
        NewProject(s, "Hall");
        QVERIFY(entry->isVisible());
    }

    void exportsTheProjectIntoTheFileChosen() {
        Shell s;
        QVERIFY(s.Start());
        NewProject(s, "Hall");
        UseTable(s, 2000);
        // NewProject has already put its folder question on the record. Clearing it here lets the
        // test count just the messages of the export.
        s.prompter.Clear();
        const QString image = s.dir.filePath("site");
        s.dialogs.NextFileName(image); // a dialog that adds no suffix
        InWindow(s, [&](dlgExportImage* d) {
            QPushButton* ok = Child<QPushButton>(d, "cmdOK");
            QVERIFY(!ok->isEnabled());
            QCOMPARE(Child<QSpinBox>(d, "spnSize")->value(), 64);
            QCOMPARE(Child<QLineEdit>(d, "txtLabel")->text(), QStringLiteral("KR471"));
            Child<QPushButton>(d, "cmdBrowse")->click();
            // The file dialog answered "site" without a suffix, so the ".img" in the box was added
            // on the application's side.
            QCOMPARE(Child<QLineEdit>(d, "txtFile")->text(), image + ".img");
            QVERIFY(ok->isEnabled());
            Child<QSpinBox>(d, "spnSize")->setValue(16);
            QLineEdit* label = Child<QLineEdit>(d, "txtLabel");
            label->clear();
            // Lower-case keys arrive as capitals: "hall 2" reads "HALL 2" in the box.
            QTest::keyClicks(label, "hall 2");
            QCOMPARE(label->text(), QStringLiteral("HALL 2"));
            ok->click();
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(s.dialogs.All().size(), 1);
        QVERIFY(s.dialogs.All()[0].Save);
        QCOMPARE(s.dialogs.All()[0].DefaultSuffix, QStringLiteral("img"));
        QCOMPARE(s.prompter.All().size(), 1);
        QCOMPARE(s.prompter.All()[0].Text, QStringLiteral("Card image is complete"));
        QCOMPARE(s.prompter.All()[0].Detail,
                 QStringLiteral("Not on the image:\nGONE.MP2: not in the project folder"));
        // The size box counts in units of 1024 * 1024 bytes: 16 gives 16777216 bytes exactly.
        QCOMPARE(QFileInfo(image + ".img").size(), qint64(16) * 1024 * 1024);
        // A FAT boot sector holds the volume label in 11 bytes from offset 43, filled up with
        // blanks: the 6 characters of "HALL 2" are followed by 5 blanks.
        QCOMPARE(ReadBytes(image + ".img").mid(43, 11), QByteArray("HALL 2     "));
        // The records on the image must be byte for byte what the card writer makes of the same
        // document.
        QCOMPARE(OnImage(image + ".img", "KR471.CSV"), WriteCardRecords(s.doc));
        const QString folder = AppliedFilesFolder(s.doc);
        QCOMPARE(OnImage(image + ".img", "CONTENTS/ONE.MP2"), ReadBytes(folder + "/ONE.MP2"));
        QCOMPARE(OnImage(image + ".img", "CONTENTS/TWO.MP2"), ReadBytes(folder + "/TWO.MP2"));
        QCOMPARE(OnImage(image + ".img", "CONTENTS/SIN1KHZ.MP2"), ShippedTone());
    }

    // A path typed into the box is the image's, with its suffix; a file of that name is
    // replaced only once the user says so.
    void takesATypedPath_data() {
        QTest::addColumn<bool>("there");
        QTest::addColumn<int>("answer");
        // No file is there in this row, so no question comes and its Yes is never queued. It only
        // tells the checks below to expect a finished image.
        QTest::newRow("a new file") << false << int(PromptAnswer::Yes);
        QTest::newRow("replaced") << true << int(PromptAnswer::Yes);
        QTest::newRow("kept") << true << int(PromptAnswer::No);
    }
    void takesATypedPath() {
        QFETCH(bool, there);
        QFETCH(int, answer);
        Shell s;
        QVERIFY(s.Start());
        NewProject(s, "Hall");
        UseTable(s, 2000);
        s.prompter.Clear();
        const QString image = s.dir.filePath("typed.img");
        if (there) {
            WriteBytes(image, "an older image");
            s.prompter.Answer(PromptAnswer(answer));
        }
        InWindow(s, [&](dlgExportImage* d) {
            QPushButton* ok = Child<QPushButton>(d, "cmdOK");
            QLineEdit* file = Child<QLineEdit>(d, "txtFile");
            file->setFocus();
            QTest::keyClicks(file, s.dir.filePath("typed"));
            QVERIFY(ok->isEnabled());
            Child<QSpinBox>(d, "spnSize")->setValue(16);
            ok->click();
            // Answering No to the replace question leaves the window open for another name;
            // InWindow then cancels it.
            QCOMPARE(d->isVisible(), PromptAnswer(answer) == PromptAnswer::No);
        });
        QCOMPARE(s.dialogs.All().size(), 0);
        // The expected messages follow the row: a new file gives the completion alone, a replaced
        // one the question and then the completion, a kept one the question alone.
        QStringList texts;
        if (there)
            texts << "typed.img already exists.\nDo you want to replace it?";
        if (PromptAnswer(answer) == PromptAnswer::Yes)
            texts << "Card image is complete";
        QCOMPARE(s.prompter.Texts(), texts);
        if (PromptAnswer(answer) == PromptAnswer::Yes)
            QCOMPARE(OnImage(image, "KR471.CSV"), WriteCardRecords(s.doc));
        else
            QCOMPARE(ReadBytes(image), QByteArray("an older image"));
    }

    // What cannot be made is said, and the window stays for another try.
    void staysOpenWhenTheImageCannotBeMade_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::newRow("a dot in the label")
            << "A.B" << 100 << "The volume label cannot be used."
            << "a label holds upper-case letters, digits, blanks and !#$%&'()-@^_`{}~ only, not "
               "\".\"";
        QTest::newRow("no label") << "" << 100 << "The volume label cannot be used."
                                  << "the label is empty";
        // Two files of 9 MiB come to 18 MiB, more than the 16 MiB image the test asks for. The
        // size named at the end of the message is left open, as the detail is searched for this
        // text and not compared whole.
        QTest::newRow("the project does not fit")
            << "KR471" << 9 * 1024 * 1024 << "The card image cannot be made."
            << "The files need a card image of at least ";
    }
    void staysOpenWhenTheImageCannotBeMade() {
        QFETCH(QString, label);
        QFETCH(int, bytes);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        Shell s;
        QVERIFY(s.Start());
        NewProject(s, "Big");
        UseTable(s, bytes);
        s.prompter.Clear();
        const QString image = s.dir.filePath("big.img");
        s.dialogs.NextFileName(image);
        InWindow(s, [&](dlgExportImage* d) {
            Child<QPushButton>(d, "cmdBrowse")->click();
            Child<QSpinBox>(d, "spnSize")->setValue(16);
            Child<QLineEdit>(d, "txtLabel")->setText(label);
            Child<QPushButton>(d, "cmdOK")->click();
            QVERIFY(d->isVisible());
        });
        QCOMPARE(s.prompter.All().size(), 1);
        QCOMPARE(s.prompter.All()[0].Text, text);
        QVERIFY2(s.prompter.All()[0].Detail.contains(detail),
                 qPrintable(s.prompter.All()[0].Detail));
        // A refused export must leave nothing at the chosen path, not even a partial image.
        QVERIFY(!QFile::exists(image));
    }

    void aCancelledFileDialogLeavesExportOff() {
        Shell s;
        QVERIFY(s.Start());
        NewProject(s, "Hall");
        // A cancelled dialog gives no file name, so the box stays empty and OK stays off, just as
        // when the window opened.
        s.dialogs.NextCancel();
        InWindow(s, [&](dlgExportImage* d) {
            Child<QPushButton>(d, "cmdBrowse")->click();
            QCOMPARE(Child<QLineEdit>(d, "txtFile")->text(), QString());
            QVERIFY(!Child<QPushButton>(d, "cmdOK")->isEnabled());
        });
    }
};

QTEST_MAIN(TestExportCardImage)
#include "tst_export_card_image.moc"
