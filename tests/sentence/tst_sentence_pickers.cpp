/*
 * Tests the missing-file list and the folder picker through their real widgets, on real folders
 * below a temporary directory. A fixture builds a small folder tree, announces it as a drive and
 * makes a folder in it the document's sentence folder; a test then constructs a picker over the
 * fixture, points it with SetFolder or ChooseDrive, and compares the picked folder, the shown
 * lists and the questions that the scripted prompter recorded. Answers have to be queued on the
 * prompter before the step that asks, since the picker asks in the middle of that call.
 */
#include "audio/ui/sound_player.h"
#include "helpers/find_child.h"
#include "sentence/dlg_err_log.h"
#include "sentence/frm_set_path.h"
#include "sentence_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

using namespace kr471;
using kr471::test::Child;
using kr471::test::SentenceFixture;

namespace {

// A drive of its own below the temporary folder, so that the tests know its folders.
struct PickerFixture : SentenceFixture {
    // The base class is constructed before this member, so dir already exists when the path is
    // built from it.
    QString drive = dir.path() + "/drive";
    PickerFixture() {
        QDir().mkpath(drive + "/voice/morning");
        Write(drive + "/voice/bell.mp2");
        DriveInfo d;
        d.name = drive;
        d.ready = true;
        drives.drives << d;
        // Ends in "/" as the document keeps it; the picker reports the same folder without the
        // slash, so the tests compare with "/voice".
        doc.SentenceFolder = drive + "/voice/";
    }
};

} // namespace

class TestSentencePickers : public QObject {
    Q_OBJECT
private slots:
    void MissingFileList();
    void PickerFollowsTheFolderList();
    void PickerCancelGivesTheFirstFolder();
    void PickerDriveThatCannotBeRead();
    void PickerWithUnreadableSentenceFolder();
    void PickerListensToTheChosenFile();
    void PickerListsAsAFileManagerDoes();
};

// The count in the label comes from the names passed in, three here. OK both hides the list and
// empties it.
void TestSentencePickers::MissingFileList() {
    dlgErrLog list({"ONE.MP2", "TWO.MP2", "THREE.MP2"});
    QCOMPARE(list.windowTitle(), QString(" Not find file list"));
    QCOMPARE(Child<QLabel>(&list, "lblErr")->text(), QString(" Not find file count:  3"));
    auto* names = Child<QListWidget>(&list, "listErr");
    QCOMPARE(names->count(), 3);
    QCOMPARE(names->item(2)->text(), QString("THREE.MP2"));
    auto* ok = Child<QPushButton>(&list, "OKButton");
    QCOMPARE(ok->text(), QString("Ok"));
    // Shown first, since a dialog that was never shown would pass the isVisible check below
    // whatever OK did.
    list.show();
    ok->click();
    QVERIFY(!list.isVisible());
    QCOMPARE(names->count(), 0);
    QCOMPARE(MissingCountText(0), QString(" Not find file count:  0"));
}

void TestSentencePickers::PickerFollowsTheFolderList() {
    PickerFixture f;
    frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
    QCOMPARE(picker.windowTitle(), QString("Path Setting"));
    // Before any SetFolder call the picker already stands on the document's sentence folder.
    QCOMPARE(picker.ShownFolder(), f.drive + "/voice");
    picker.SetFolder(f.drive + "/voice");
    QCOMPARE(picker.PickedFolder(), f.drive + "/voice");
    QCOMPARE(picker.InitialFolder(), f.drive + "/voice");
    auto* drives = Child<QComboBox>(&picker, "drvSetPath");
    QCOMPARE(drives->currentText(), f.drive);

    // The user opens another folder in the folder list.
    auto* folders = Child<QTreeView>(&picker, "dirSetPath");
    auto* model = folders->model();
    QVERIFY(folders->currentIndex().isValid());
    // The folder held is open: its folders are listed below it.
    QVERIFY(folders->isExpanded(folders->currentIndex()));
    // One row: "morning" is the only folder in "voice", and bell.mp2, being a file, is not listed
    // here.
    QTRY_COMPARE(model->rowCount(folders->currentIndex()), 1);
    const QModelIndex morning = model->index(0, 0, folders->currentIndex());
    // Changing the current row is what the picker reacts to, so this stands in for the user's
    // click.
    folders->setCurrentIndex(morning);
    QCOMPARE(picker.PickedFolder(), f.drive + "/voice/morning");
    QCOMPARE(picker.ShownFolder(), f.drive + "/voice/morning");

    // The top folder of the drive is picked as the drive itself, without a last "/".
    picker.SetFolder(f.drive + "/");
    QCOMPARE(picker.PickedFolder(), f.drive);
    Child<QPushButton>(&picker, "OKButton")->click();
    QCOMPARE(picker.PickedFolder(), f.drive);
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentencePickers::PickerCancelGivesTheFirstFolder() {
    PickerFixture f;
    frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
    picker.SetFolder(f.drive + "/voice/");
    picker.SetFolder(f.drive + "/voice/morning"); // as the user opening it
    QCOMPARE(picker.PickedFolder(), f.drive + "/voice/morning");
    // SetFolder is the caller's pointing; the first one is what Cancel returns to.
    frmSetPath second(f.doc, f.fs, f.prompter, f.drives);
    second.SetFolder(f.drive + "/voice");
    Child<QPushButton>(&second, "CancelButton")->click();
    QCOMPARE(second.PickedFolder(), f.drive + "/voice");
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentencePickers::PickerDriveThatCannotBeRead() {
    PickerFixture f;
    DriveInfo gone;
    gone.name = f.dir.path() + "/card";
    f.drives.drives << gone;
    frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
    picker.SetFolder(f.drive + "/voice");
    // Retry finds the card in, the second time.
    f.prompter.AnswerAfter(PromptAnswer::Retry, [&] { QDir().mkpath(gone.name + "/sounds"); });
    // The first read fails with ENOENT and asks; the folder is made while Retry is being answered,
    // so the second read succeeds. That is why just one question is recorded.
    picker.ChooseDrive(gone.name);
    QCOMPARE(f.prompter.All().size(), 1);
    QCOMPARE(f.prompter.All()[0].Icon, PromptIcon::Information);
    QCOMPARE(f.prompter.All()[0].Text, QString::fromLocal8Bit(strerror(ENOENT)));
    QCOMPARE(picker.PickedFolder(), gone.name);
    QCOMPARE(picker.ShownFolder(), gone.name);

    // Cancel sets the drive list back to the drive of the folder held.
    QDir(gone.name).removeRecursively();
    f.prompter.Clear();
    // The picker still holds the removed folder, so it is moved back to the first drive to give
    // Cancel a different drive to return to.
    picker.SetFolder(f.drive + "/voice");
    f.prompter.Answer(PromptAnswer::Cancel);
    picker.ChooseDrive(gone.name);
    QCOMPARE(Child<QComboBox>(&picker, "drvSetPath")->currentText(), f.drive);
    QCOMPARE(picker.PickedFolder(), f.drive + "/voice");
}

// The constructor itself meets the missing folder: it tells the user once, then falls back to the
// program folder and writes that into the document too, with the closing "/".
void TestSentencePickers::PickerWithUnreadableSentenceFolder() {
    PickerFixture f;
    f.doc.SentenceFolder = f.dir.path() + "/gone/";
    frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
    QCOMPARE(f.prompter.All().size(), 1);
    QCOMPARE(f.prompter.All()[0].Icon, PromptIcon::Information);
    QCOMPARE(f.doc.SentenceFolder, f.program + "/");
    QCOMPARE(picker.ShownFolder(), f.program);
}

void TestSentencePickers::PickerListensToTheChosenFile() {
    // The test expects the message about a missing sound device, which cannot come where one is
    // present.
    if (HasSoundDevice())
        QSKIP("this machine has a sound device");
    PickerFixture f;
    frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
    picker.SetFolder(f.drive + "/voice");
    auto* files = Child<QListView>(&picker, "filSentSel");
    // Waits for bell.mp2 to be listed, because the row chosen further down must exist by then.
    QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 1);
    auto* listen = Child<QAction>(&picker, "actListen");
    QVERIFY(files->actions().contains(listen)); // in its context menu
    QCOMPARE(listen->text(), QString("Listen"));
    QCOMPARE(listen->shortcut(), QKeySequence("Ctrl+L"));
    listen->trigger(); // nothing chosen: nothing to hear
    QVERIFY(f.prompter.All().isEmpty());
    files->setCurrentIndex(files->model()->index(0, 0, files->rootIndex()));
    listen->trigger();
    QCOMPARE(f.prompter.Texts(), QStringList{NoSoundDeviceText()});
}

// The folder list and the file list leave out names beginning with ".", sort letter case aside,
// and take a link for what it points at; a pipe is neither.
void TestSentencePickers::PickerListsAsAFileManagerDoes() {
    PickerFixture f;
    const QString held = f.drive + "/mixed";
    // Mixed case on purpose: by character code "C" would come before "b", while the expected order
    // is A, b, C.
    for (const char* folder : {"b", "A", "C", ".hidden"})
        QVERIFY(QDir().mkpath(held + '/' + folder));
    for (const char* file : {"z.mp2", "B.MP2", ".secret.mp2", "a.mp2"})
        f.Write(held + '/' + file);
    // One link to a folder and one to a file, so each list must show exactly one of them: "linked"
    // among the folders, "c.mp2" among the files.
    QVERIFY(QFile::link(held + "/A", held + "/linked"));
    QVERIFY(QFile::link(held + "/z.mp2", held + "/c.mp2"));
    // mkfifo returns 0 on success; without the pipe in place the check that both lists omit it
    // would prove nothing.
    QCOMPARE(::mkfifo(QFile::encodeName(held + "/pipe").constData(), 0600), 0);
    frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
    picker.SetFolder(held);
    auto* folders = Child<QTreeView>(&picker, "dirSetPath");
    QStringList shown;
    // Counted without waiting, so the test also relies on the folder list being filled when
    // SetFolder returns.
    for (int i = 0; i < folders->model()->rowCount(folders->currentIndex()); ++i)
        shown << folders->model()->index(i, 0, folders->currentIndex()).data().toString();
    QCOMPARE(shown, (QStringList{"A", "b", "C", "linked"}));
    auto* files = Child<QListView>(&picker, "filSentSel");
    shown.clear();
    for (int i = 0; i < files->model()->rowCount(files->rootIndex()); ++i)
        shown << files->model()->index(i, 0, files->rootIndex()).data().toString();
    // "B.MP2" stands second although capitals have lower character codes, and .secret.mp2 and the
    // pipe are absent.
    QCOMPARE(shown, (QStringList{"a.mp2", "B.MP2", "c.mp2", "z.mp2"}));
    QVERIFY(f.prompter.All().isEmpty());
}

QTEST_MAIN(TestSentencePickers)
#include "tst_sentence_pickers.moc"
