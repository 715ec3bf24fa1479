/*
 * Tests the main window from start to exit: menus, toolbar, splash, new, open, save and close, the
 * card slot as drives come and go, and the lock against a second instance. Tests with a window
 * build a Shell, queue the answers to the dialogs and message boxes they expect, trigger the same
 * actions a user would, and then compare the document, the window and the disk. Answers have to be
 * queued before the action, since a modal dialog holds up the trigger until it is closed. The
 * executable has its own main(), because it also serves as the first instance that holds the lock.
 */
#include "shell_fixture.h"

#include "helpers/scripted_keys.h"

#include "audio/ui/dlg_convert.h"
#include "card/card_writer.h"
#include "data/setting_reader.h"
#include "data/setting_writer.h"
#include "editor/card_tab.h"
#include "editor/frm_edit.h"
#include "sentence/dlg_ca_pc.h"
#include "sentence/dlg_err_log.h"
#include "shell/frm_about.h"
#include "shell/frm_pj_name.h"
#include "shell/frm_splash.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace kr471;
using namespace kr471::test;

namespace {

// Replaces what the file held. The file is closed when f goes out of scope, so the bytes are on
// disk once this returns. A failed open marks the test as failed but leaves only this helper; the
// caller goes on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Closes the project editor; a new project's name counts as unsaved data, so the question
// about it is answered OK.
void CloseProject(Shell& s) {
    // A question is expected where edits are not applied or the document differs from its last
    // saved state, so an answer is queued only then. The count of 0 at the end proves that the
    // queued answer was really asked for.
    if (!s.doc.EditsEqual(SecAll) || !s.doc.SnapshotEqual())
        s.prompter.Answer(PromptAnswer::Ok);
    frmEdit* editor = s.main.Editor();
    QVERIFY(editor);
    QVERIFY(editor->close());
    QCOMPARE(s.prompter.PendingAnswers(), 0);
}

// A setting file written by the application's own writer.
QString WriteProjectFile(const QString& folder, const QString& fileName) {
    // The values go into the work copy and are applied before the save, so that the file carries
    // them. The tests look for them again after opening: Bravo, Kim, the two-line explanation and
    // DOOR in program 3, counted from 0.
    Document src(folder);
    src.WorkSetting.Project.Name = QStringLiteral("Bravo");
    src.WorkSetting.Project.Creator = QStringLiteral("Kim");
    src.WorkSetting.Project.Explanation = QStringLiteral("first\r\nsecond");
    src.WorkSetting.Programs[3].Name = QStringLiteral("DOOR");
    src.ApplyEdits(SecAll);
    LinuxFileSystem fs;
    const QString path = folder + '/' + fileName;
    // qFail marks the running test as failed without leaving this function, so the path is
    // returned either way.
    if (!SaveSettingFile(src, path, fs).Ok)
        QTest::qFail("fixture not written", __FILE__, __LINE__);
    return path;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to get the rows
// of the test it is named after. Each row runs the whole test body again, so a row starts with a
// Shell of its own and inherits nothing from the one before.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startUpMenus_data();
    void startUpMenus();
    void startUpState();
    void startUpWaitsForNoVolume();
    void newWithName();
    void newWithoutNameAndCancel();
    void nameDialogRefusals_data();
    void nameDialogRefusals();
    void newWhileOpenDoesNothing();
    void openGoodFile();
    void openFormatError();
    void openSilentEnds_data();
    void openSilentEnds();
    void openFiltersFindEveryLetterCase();
    void saveUpperCaseGoesThroughSaveAs();
    void saveLowerCaseWritesInPlace();
    void foldersRememberedAcrossRuns();
    void explanationLineEndingInComma();
    void failedSave_data();
    void failedSave();
    void closingQuestions_data();
    void closingQuestions();
    void nothingStoredAfterClose_data();
    void nothingStoredAfterClose();
    void cardSlotMenu();
    void cardSlotNothing();
    void cardSlotNamesShownLiterally();
    void removingSelectedCard();
    void removingOtherCard();
    void goneCardFollowedThroughAListingInBetween();
    void cardToPcCopyClosesWithTheCard();
    void cardWriteFromButtonAndMenu();
    void surveillanceSwitch();
    void convertOpensOnTheSentenceFolder();
    void splashCloses_data();
    void splashCloses();
    void splashOverThePlacedWindow();
    void splashTitleStandsLargeInTheWindowsFont();
    void aboutBox();
    void secondInstance();
};

// Where the file dialog is expected to start when no folder has been remembered. The home folder
// is looked up at each call, so the HOME set in initTestCase counts.
QString Documents() {
    return QDir::homePath() + "/Documents";
}

// Moves the per-user folders to a temporary home, so that the tests neither read nor change the
// settings of whoever runs them. The folder is static because it has to outlast this function and
// serve the tests that follow. The runtime folder is open to its owner alone, as the XDG rules
// demand of it.
void TestMainWindow::initTestCase() {
    EndStrayModals();
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QDir().mkpath(home.path() + "/Documents");
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// "visible" holds at the start and again after the project is closed, "visibleWithProject" while
// one is open. The rows where the two differ are Save, Save as, Card write and Print.
void TestMainWindow::startUpMenus_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("visibleWithProject");
    QTest::newRow("mnuFile") << "mnuFile"
                             << "File(&F)"
                             << "" << true << true;
    QTest::newRow("mnuNew") << "mnuNew"
                            << "New(&N)"
                            << "Ctrl+N" << true << true;
    QTest::newRow("mnuOpen") << "mnuOpen"
                             << "Open(&S)"
                             << "Ctrl+O" << true << true;
    QTest::newRow("mnuSave") << "mnuSave"
                             << "Save(&S)"
                             << "Ctrl+S" << false << true;
    QTest::newRow("mnuSave_as") << "mnuSave_as"
                                << "Save as(&A)"
                                << "" << false << true;
    QTest::newRow("mnuWrite") << "mnuWrite"
                              << "Card write"
                              << "" << false << true;
    QTest::newRow("mnuPrint") << "mnuPrint"
                              << "Print"
                              << "" << false << true;
    QTest::newRow("mnuInfCopy") << "mnuInfCopy"
                                << "File information copy"
                                << "" << true << true;
    QTest::newRow("mnuAllInfo") << "mnuAllInfo"
                                << "All setting data copy"
                                << "" << true << true;
    QTest::newRow("mnuAllProgram") << "mnuAllProgram"
                                   << "All program copy"
                                   << "" << true << true;
    // Ctrl+Q quits as on the rest of the desktop.
    QTest::newRow("mnuExit") << "mnuExit"
                             << "Exit"
                             << "Ctrl+Q" << true << true;
    QTest::newRow("mnuHelp") << "mnuHelp"
                             << "Help(&H)"
                             << "" << true << true;
    QTest::newRow("mnuTool") << "mnuTool"
                             << "Tool(&T)"
                             << "" << true << true;
    QTest::newRow("mnuSlot") << "mnuSlot"
                             << "Card slot setting"
                             << "" << true << true;
    QTest::newRow("mnuCard_0") << "mnuCard_0"
                               << "Nothing"
                               << "" << true << true;
    QTest::newRow("mnuConvert") << "mnuConvert"
                                << "Convert audio files..."
                                << "" << true << true;
    // The fake drive list is empty here, so the first card item reads "Nothing" and the other
    // nine, 1 to 9, are blank and hidden. They stay hidden with a project open, since their state
    // depends on drives and not on the project.
    for (int i = 1; i < 10; ++i) {
        const QByteArray n = "mnuCard_" + QByteArray::number(i);
        QTest::newRow(n.constData()) << QString(n) << ""
                                     << "" << false << false;
    }
    QTest::newRow("mnuSvSet") << "mnuSvSet"
                              << "Surveillance file enable"
                              << "" << true << true;
}

void TestMainWindow::startUpMenus() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, visible);
    QFETCH(bool, visibleWithProject);
    Shell s;
    QVERIFY(s.Start());
    QAction* item = s.Act(name);
    QVERIFY(item);
    QCOMPARE(item->text(), caption);
    QCOMPARE(item->shortcut().toString(), shortcut);
    QCOMPARE(item->isVisible(), visible);

    // The same action is looked at in three states: started, project open, project closed. The
    // last check catches an item that is switched on with a project but not put back.
    NewProject(s, "Alpha");
    QVERIFY(s.main.Editor());
    QCOMPARE(item->isVisible(), visibleWithProject);
    CloseProject(s);
    QCOMPARE(item->isVisible(), visible);
}

void TestMainWindow::startUpState() {
    Shell s;
    // A path set before the start shows that Load clears it; with a fresh document the check for
    // an empty path would pass by itself.
    s.doc.SettingFilePath = "left over";
    QVERIFY(s.Start());
    QCOMPARE(s.main.windowTitle(), QString("NORVEX KR-471"));
    QCOMPARE(s.doc.SettingFilePath, QString());
    QCOMPARE(s.doc.SentenceFolder, s.programFolder + '/');
    QVERIFY(s.Act("mnuSvSet")->isChecked());
    QVERIFY(s.doc.SurveillanceOn());

    auto* toolbar = s.Find<QToolBar>("TbrMain");
    QVERIFY(toolbar);
    QStringList keys;
    // Shell::Button picks the toolbar's actions by position, so this order is what the other tests
    // rely on: 0 is new, 2 is save and 4 is help.
    for (QAction* b : toolbar->actions()) {
        keys << b->data().toString();
        QVERIFY(!b->icon().isNull());
    }
    QCOMPARE(keys, QStringList({"new", "open", "save", "print", "help"}));
    const QList<QAction*> buttons = toolbar->actions();
    QVERIFY(buttons[0]->isEnabled() && buttons[1]->isEnabled() && buttons[4]->isEnabled());
    QVERIFY(!buttons[2]->isEnabled());
    QVERIFY(!buttons[3]->isEnabled());

    // A label that is missing is simply not added, so the comparison of the whole list reports it.
    QStringList panels;
    for (const char* n : {"sbrCaps", "sbrNum", "sbrIns"})
        if (auto* label = s.main.statusBar()->findChild<QLabel*>(n))
            panels << label->text();
    QCOMPARE(panels, QStringList({"CAPS", "NUM", "INS"}));
    QVERIFY(s.prompter.All().isEmpty());

    // Save and print follow the project: off at the start, on while it is open and off again once
    // it is closed.
    NewProject(s, "Alpha");
    QVERIFY(buttons[2]->isEnabled());
    QVERIFY(buttons[3]->isEnabled());
    CloseProject(s);
    QVERIFY(!buttons[2]->isEnabled());
    QVERIFY(!buttons[3]->isEnabled());
}

// The window and the splash are up while the drives are still being listed; the card slot menu
// fills in when the list comes. Until then the slot is not ready. The start lists once.
void TestMainWindow::startUpWaitsForNoVolume() {
    Shell s;
    s.drives.Set({CardDrive("/media/u/CARD1")});
    // Holding the list before the start keeps the first listing under way for as long as the test
    // likes. StartOnly is used because Start would wait for that very list.
    s.drives.Hold();
    QVERIFY(s.StartOnly());
    QVERIFY(s.main.isVisible());
    QVERIFY(s.main.Splash() && s.main.Splash()->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return s.drives.Waiting() == 1; }, 60000));
    QCOMPARE(s.Act("mnuCard_0")->text(), QString("Nothing"));
    QVERIFY(!s.Act("mnuCard_0")->isChecked());
    QCOMPARE(s.doc.CardSlot, QString());
    QVERIFY(!s.doc.CardSlotReady);
    // A project can be opened while the drives are still being listed, but Card Write stays off,
    // as there is no ready card slot yet.
    NewProject(s, "Alpha");
    QVERIFY(s.main.Editor());
    QVERIFY(!Child<QPushButton>(s.main.Editor(), "cmdCaWrite")->isEnabled());

    s.drives.Release();
    // With the list released, the single card is selected without a click: the menu item is
    // checked and the document has its slot. The count of 1 below shows that opening the project
    // meanwhile asked for no second listing.
    QVERIFY(s.Listed());
    QCOMPARE(s.Act("mnuCard_0")->text(), QString("/media/u/CARD1"));
    QVERIFY(s.Act("mnuCard_0")->isChecked());
    QCOMPARE(s.doc.CardSlot, QString("/media/u/CARD1"));
    QVERIFY(s.doc.CardSlotReady);
    QCOMPARE(s.drives.Listings(), 1);
    CloseProject(s);
}

void TestMainWindow::newWithName() {
    Shell s;
    QVERIFY(s.Start());
    frmSplash* splash = s.main.Splash();
    QVERIFY(splash);
    // Noted before the project opens, so that the check further down shows the splash went away
    // because the editor came.
    QVERIFY(splash->isVisible());
    NewProject(s, "Alpha");
    frmEdit* editor = s.main.Editor();
    QVERIFY(editor);
    // The name's folder did not exist yet, so exactly one question came. The blank at its start
    // belongs to the text.
    QCOMPARE(s.prompter.Texts(), QStringList({" Set folder of Sentence file:Alpha"}));
    QCOMPARE(editor->windowTitle(), QString("KR-471 Setting Software : New File"));
    QCOMPARE(s.doc.SettingFilePath, QString("New File"));
    QCOMPARE(s.doc.CurrentSetting.Project.Name, QString("Alpha"));
    QCOMPARE(Child<QLineEdit>(editor, "txtName")->text(), QString("Alpha"));
    QCOMPARE(Child<QLabel>(editor, "lblFname")->text(), QString("New File"));
    QCOMPARE(Child<QLabel>(editor, "lblFlo")->text(), QString());
    QVERIFY(QFileInfo(s.programFolder + "/Alpha").isDir());
    QVERIFY(s.doc.EditorOpen);
    QVERIFY(!splash->isVisible());
    auto* area = s.main.findChild<QMdiArea*>("mdiArea");
    QCOMPARE(area->subWindowList().size(), 1);
    QVERIFY(area->subWindowList().first()->isVisible());

    // Exit closes the project and takes the editor's frame away with it.
    s.prompter.Clear();
    s.prompter.Answer(PromptAnswer::Ok); // the new project's name is not saved
    Child<QPushButton>(editor, "cmdClose")->click();
    QCOMPARE(s.prompter.Texts(),
             QStringList({"Updating the setting data has not been continued. Does close it?"}));
    // The editor is gone as soon as the click returns, while its frame in the document area is
    // deleted later from the event loop; hence the check below that keeps trying.
    QVERIFY(!s.main.Editor());
    QTRY_COMPARE(area->subWindowList().size(), 0);
}

void TestMainWindow::newWithoutNameAndCancel() {
    Shell s;
    QVERIFY(s.Start());
    // OK on an empty box is refused and the dialog stays; Cancel then closes it.
    WhenShown<frmPjName>([](frmPjName* d) {
        // The refusal must come before the dialog closes: OK leaves it visible with a message, and
        // Cancel then ends it. Without the Cancel the modal dialog would keep the test waiting.
        Child<QPushButton>(d, "OKButton")->click();
        QVERIFY(d->isVisible());
        Child<QPushButton>(d, "cmdCancel")->click();
    });
    s.Act("mnuNew")->trigger();
    QCOMPARE(s.prompter.Texts(), QStringList({"Incorrect value has been entered."}));
    QVERIFY(!s.main.Editor());
    // Giving up the name leaves the program as it was after the start: no path, no Save in menu or
    // toolbar, no editor. The second New below shows that nothing from the first attempt stands in
    // its way.
    QCOMPARE(s.doc.SettingFilePath, QString());
    QVERIFY(!s.Act("mnuSave")->isVisible());
    QVERIFY(!s.Button(2)->isEnabled());
    QVERIFY(!s.doc.EditorOpen);

    // New works again afterwards.
    s.prompter.Clear();
    NewProject(s, "Again");
    QVERIFY(s.main.Editor());
    QCOMPARE(s.doc.CurrentSetting.Project.Name, QString("Again"));
}

void TestMainWindow::nameDialogRefusals_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left"); // what the box holds after typing
    QTest::addColumn<QStringList>("texts");
    const QString refused = "Incorrect value has been entered.";
    // A refused character also empties the box, and typing goes on from there: "ab,c" loses "ab"
    // at the comma and leaves "c". "." and ".." can be typed and are refused at OK, as is the work
    // folder's name in either case. The euro sign passes, and a sixteenth character is dropped
    // without a message.
    QTest::newRow("comma") << "ab,c"
                           << "c" << QStringList{refused, " Set folder of Sentence file:c"};
    QTest::newRow("star") << "x*"
                          << "" << QStringList{refused};
    QTest::newRow("slash") << "a/b"
                           << "b" << QStringList{refused, " Set folder of Sentence file:b"};
    QTest::newRow("dot") << "."
                         << "." << QStringList{refused};
    QTest::newRow("dot dot") << ".."
                             << ".." << QStringList{refused};
    QTest::newRow("outside the code page") << "aЖ"
                                           << "" << QStringList{refused};
    QTest::newRow("euro") << "€"
                          << "€" << QStringList{" Set folder of Sentence file:€"};
    QTest::newRow("work folder") << "SoundTmp"
                                 << "SoundTmp" << QStringList{refused};
    QTest::newRow("work folder, other case") << "SOUNDTMP"
                                             << "SOUNDTMP" << QStringList{refused};
    QTest::newRow("sixteen characters")
        << "ABCDEFGHIJKLMNOP"
        << "ABCDEFGHIJKLMNO" << QStringList{" Set folder of Sentence file:ABCDEFGHIJKLMNO"};
}

void TestMainWindow::nameDialogRefusals() {
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QFETCH(QStringList, texts);
    Shell s;
    QVERIFY(s.Start());
    s.prompter.Answer(PromptAnswer::Cancel); // the folder question, where it comes
    QString seen;
    // Whatever the row types, OK must not close the dialog: either the name is refused or the
    // folder question is cancelled. So one handler serves the rows alike, and Cancel ends each of
    // them.
    WhenShown<frmPjName>([&](frmPjName* d) {
        auto* box = Child<QLineEdit>(d, "txtPj");
        TypeText(box, typed);
        seen = box->text();
        Child<QPushButton>(d, "OKButton")->click();
        QVERIFY(d->isVisible()); // refused, or the question was cancelled
        Child<QPushButton>(d, "cmdCancel")->click();
    });
    s.Act("mnuNew")->trigger();
    QCOMPARE(seen, left);
    QStringList shown = s.prompter.Texts();
    // For "x*" the star empties the box with one message, and OK on the empty box brings the same
    // message again. The second is taken off, so that the row lists just what the typing caused.
    if (left.isEmpty() && !shown.isEmpty()) // an empty box refuses OK as well
        shown.removeLast();
    QCOMPARE(shown, texts);
    QVERIFY(!s.main.Editor());
}

void TestMainWindow::newWhileOpenDoesNothing() {
    Shell s;
    QVERIFY(s.Start());
    NewProject(s, "Alpha");
    frmEdit* editor = s.main.Editor();
    QVERIFY(editor);
    // The folder question of NewProject is cleared from the record, so any prompt found below
    // comes from the three triggers. The editor must be the same object afterwards, not a new one
    // for the same project.
    s.prompter.Clear();
    s.Act("mnuNew")->trigger();
    s.Act("mnuOpen")->trigger(); // no dialog is scripted: one would fail the test
    s.Button(0)->trigger();
    QCOMPARE(s.main.Editor(), editor);
    QVERIFY(s.prompter.All().isEmpty());
    QCOMPARE(s.doc.CurrentSetting.Project.Name, QString("Alpha"));
}

void TestMainWindow::openGoodFile() {
    Shell s;
    // The file lies in the Shell's temporary folder, outside the program folder, so the test can
    // tell the folder of the setting file from the sentence folder made for the project.
    const QString path = WriteProjectFile(s.dir.path(), "good.stf");
    QVERIFY(s.Start());
    s.dialogs.NextFileName(path);
    s.Act("mnuOpen")->trigger();
    QCOMPARE(s.dialogs.All().size(), 1);
    QVERIFY(!s.dialogs.All()[0].Save);
    QCOMPARE(s.dialogs.All()[0].Folder, Documents()); // not the hidden program folder
    QStringList labels;
    for (const FileFilter& f : s.dialogs.All()[0].Filters)
        labels << f.Label;
    QCOMPARE(labels, QStringList({"*.stf", "KR471.csv"}));

    frmEdit* editor = s.main.Editor();
    QVERIFY(editor);
    QVERIFY(s.prompter.All().isEmpty()); // the project folder is made without asking
    // The title shows the full path, while the document also keeps the file name and its folder
    // apart, the folder with a slash at its end.
    QCOMPARE(editor->windowTitle(), "KR-471 Setting Software : " + path);
    QCOMPARE(s.doc.SettingFilePath, path);
    QCOMPARE(s.doc.SettingFileName, QString("good.stf"));
    QCOMPARE(s.doc.SettingFileFolder, s.dir.path() + '/');
    QCOMPARE(Child<QLineEdit>(editor, "txtName")->text(), QString("Bravo"));
    QCOMPARE(Child<QLineEdit>(editor, "txtNo")->text(), QString("Kim"));
    // The text box has "\n" between lines where the file has "\r\n".
    QCOMPARE(Child<QPlainTextEdit>(editor, "txtExp")->toPlainText(), QString("first\nsecond"));
    QCOMPARE(s.doc.CurrentSetting.Programs[3].Name, QString("DOOR"));
    // An opened file starts with nothing to apply and nothing to save, which is why the close
    // below asks no question.
    QVERIFY(s.doc.EditsEqual(SecAll));
    QVERIFY(s.doc.SnapshotEqual());
    QVERIFY(QFileInfo(s.programFolder + "/Bravo").isDir());
    QCOMPARE(s.main.OpenPath, QString());

    // Closing right after opening asks nothing.
    QVERIFY(editor->close());
    QVERIFY(s.prompter.All().isEmpty());
    QVERIFY(!s.main.Editor());
}

void TestMainWindow::openFormatError() {
    Shell s;
    const QString path = s.dir.path() + "/bad.stf";
    // The second line's key is not one the reader accepts. The probe below makes sure that the
    // reader calls this a format error and not a failed read, since the two end differently: this
    // one with a message and a new project, the other in silence.
    WriteBytes(path, "PJNAME,Bad,\r\nNOSUCHKEY,1,\r\n");
    {
        Document probe(s.programFolder);
        QCOMPARE(ReadSettingFile(probe, path, s.fs).Outcome, ReadOutcome::FormatError);
    }
    QVERIFY(s.Start());
    // One trigger runs through the file dialog, the error box and the name dialog, so what each of
    // them needs is set up before it.
    s.dialogs.NextFileName(path);
    s.prompter.Answer(PromptAnswer::Ok);
    AnswerNameDialog("Fresh");
    s.Act("mnuOpen")->trigger();
    QCOMPARE(s.prompter.All().first().Text, QString("Setting file error!"));
    QCOMPARE(s.prompter.All().first().Icon, PromptIcon::None);
    QVERIFY(!s.prompter.All().first().Question);
    // The editor opened on an empty new project, exactly as after New.
    QVERIFY(s.main.Editor());
    QCOMPARE(s.main.Editor()->windowTitle(), QString("KR-471 Setting Software : New File"));
    // The path is "New File" and not that of the bad file, so a later save has no way back to it.
    QCOMPARE(s.doc.SettingFilePath, QString("New File"));
    QCOMPARE(s.doc.CurrentSetting.Project.Name, QString("Fresh"));

    // Save then asks for a name instead of overwriting the unreadable file.
    s.dialogs.NextCancel();
    s.Act("mnuSave")->trigger();
    QCOMPARE(s.dialogs.All().size(), 2);
    QVERIFY(s.dialogs.All()[1].Save);
}

// These cases end without a word: no editor, no message and no change to the document. A file that
// can be read but holds an unknown key is the case of openFormatError instead.
void TestMainWindow::openSilentEnds_data() {
    QTest::addColumn<QString>("file"); // "" = the dialog is cancelled
    QTest::newRow("cancelled") << "";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("ends inside a block") << "truncated";
}

void TestMainWindow::openSilentEnds() {
    QFETCH(QString, file);
    Shell s;
    QString path;
    if (file == "folder") {
        path = s.dir.path() + "/folder.stf";
        // A folder may carry the name of a setting file; opening it must end like a cancelled
        // dialog.
        QDir().mkpath(path);
    } else if (file == "truncated") {
        path = s.dir.path() + "/cut.stf";
        const QString good = WriteProjectFile(s.dir.path(), "whole.stf");
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray all = in.readAll();
        // Cuts 12 bytes after the start of the first PRGDATA, 5 past the 7 letters of the word, so
        // the file stops inside that entry. The probe confirms that the reader reports Failed for
        // it, not FormatError.
        WriteBytes(path, all.left(all.indexOf("PRGDATA") + 12));
        Document probe(s.programFolder);
        QCOMPARE(ReadSettingFile(probe, path, s.fs).Outcome, ReadOutcome::Failed);
    }
    QVERIFY(s.Start());
    if (path.isEmpty())
        s.dialogs.NextCancel();
    else
        s.dialogs.NextFileName(path);
    s.Act("mnuOpen")->trigger();
    // Nothing may be half opened: besides the missing editor, the path, the Save item and the
    // project name stand as they did before.
    QVERIFY(!s.main.Editor());
    QVERIFY(s.prompter.All().isEmpty());
    QCOMPARE(s.doc.SettingFilePath, QString());
    QVERIFY(!s.Act("mnuSave")->isVisible());
    QCOMPARE(s.doc.CurrentSetting.Project.Name, QString());
}

void TestMainWindow::openFiltersFindEveryLetterCase() {
    QTemporaryDir dir;
    // The list mixes names that must match with near misses: a backup with a further extension, a
    // name ending in "~" and a .csv of another name.
    const QStringList files = {"KR471.CSV", "kr471.csv", "Kr471.Csv", "KR471.CSV.bak", "a.stf",
                               "B.STF",     "c.Stf",     "d.stf~",    "other.csv"};
    for (const QString& f : files)
        WriteBytes(dir.path() + '/' + f, "x");
    const QList<FileFilter> filters = OpenSettingFilters();
    QCOMPARE(filters.size(), 2);
    // Letter case counts in the match, so a plain "*.stf" would miss B.STF and c.Stf; the patterns
    // themselves have to cover the cases. Sorting makes the order fixed, with capitals ahead of
    // small letters.
    const auto matching = [&](const FileFilter& f) {
        // Matched as Qt's file dialog does, with letter case counting as on Linux.
        QStringList names =
            QDir(dir.path()).entryList(f.Patterns, QDir::Files | QDir::CaseSensitive);
        names.sort();
        return names;
    };
    QCOMPARE(matching(filters[0]), QStringList({"B.STF", "a.stf", "c.Stf"}));
    QCOMPARE(matching(filters[1]), QStringList({"KR471.CSV", "Kr471.Csv", "kr471.csv"}));
    QCOMPARE(matching(SaveSettingFilters()[0]), QStringList({"B.STF", "a.stf", "c.Stf"}));
}

void TestMainWindow::saveUpperCaseGoesThroughSaveAs() {
    Shell s;
    // The file opens like any other, but with its extension in capitals Save asks for a name
    // instead of writing over it. The file dialogs add up to 2: the open and this save.
    const QString path = WriteProjectFile(s.dir.path(), "UPPER.STF");
    QVERIFY(s.Start());
    s.dialogs.NextFileName(path);
    s.Act("mnuOpen")->trigger();
    QVERIFY(s.main.Editor());

    const QString target = s.dir.path() + "/renamed.stf";
    s.dialogs.NextFileName(target);
    s.Act("mnuSave")->trigger();
    QCOMPARE(s.dialogs.All().size(), 2);
    QVERIFY(s.dialogs.All()[1].Save);
    QCOMPARE(s.dialogs.All()[1].Folder, s.dir.path() + '/'); // where the project's file is
    QCOMPARE(s.dialogs.All()[1].Filters.size(), 1);
    QCOMPARE(s.dialogs.All()[1].Filters[0].Label, QString("*.stf"));
    QVERIFY(QFile::exists(target));
    // After the save the project belongs to the new file. The title carries the full path, the
    // label just the name.
    QCOMPARE(s.doc.SettingFilePath, target);
    QVERIFY(s.main.Editor());
    QCOMPARE(s.main.Editor()->windowTitle(), "KR-471 Setting Software : " + target);
    QCOMPARE(Child<QLabel>(s.main.Editor(), "lblFname")->text(), QString("renamed.stf"));

    // Cancelling the save dialog changes nothing.
    s.dialogs.NextCancel();
    s.Act("mnuSave_as")->trigger();
    // The target is still the earlier one, and no message came either: a cancelled Save as is no
    // failure.
    QCOMPARE(s.doc.SettingFilePath, target);
    QVERIFY(s.prompter.All().isEmpty());
}

void TestMainWindow::saveLowerCaseWritesInPlace() {
    Shell s;
    const QString path = WriteProjectFile(s.dir.path(), "lower.stf");
    QVERIFY(s.Start());
    s.dialogs.NextFileName(path);
    s.Act("mnuOpen")->trigger();
    // The text is set without leaving the box, and the document differs from its saved state at
    // once.
    auto* creator = Child<QLineEdit>(s.main.Editor(), "txtNo");
    creator->setText("Lee");
    QVERIFY(!s.doc.SnapshotEqual());
    // Typed into the explanation, which is never left: the save takes it all the same.
    auto* explanation = Child<QPlainTextEdit>(s.main.Editor(), "txtExp");
    explanation->moveCursor(QTextCursor::End);
    explanation->insertPlainText("\nthird");
    // The toolbar's save button saves as the menu item does.
    s.Button(2)->trigger();
    QCOMPARE(s.dialogs.All().size(), 1); // no save dialog
    QVERIFY(s.doc.SnapshotEqual());
    // The file is read into a document of its own, so the values come from the disk and not from
    // the memory of the open project. The line typed last is there too, each "\n" stored as
    // "\r\n".
    Document back(s.programFolder);
    QCOMPARE(ReadSettingFile(back, path, s.fs).Outcome, ReadOutcome::Read);
    QCOMPARE(back.WorkSetting.Project.Creator, QString("Lee"));
    QCOMPARE(back.WorkSetting.Project.Explanation, QString("first\r\nsecond\r\nthird"));
}

// Open starts where the user last opened or saved a file, also in a later run; Save as of a new
// project too. A name typed without an extension is saved as a setting file.
void TestMainWindow::foldersRememberedAcrossRuns() {
    // The runs are separate Shells sharing one config file, which lies in a folder that outlives
    // them. "projects" is inside run1's temporary folder, so run1 has to stay alive while run2
    // compares against it; that is why both stand in one block. The folder run3 expects is kept
    // outside, since run1's is gone by then.
    QString projects;
    QTemporaryDir elsewhere;
    QTemporaryDir keep;
    const QString config = keep.path() + "/kr471.conf";
    {
        Shell run1(config);
        projects = run1.dir.path() + "/projects";
        QVERIFY(QDir().mkpath(projects));
        const QString path = WriteProjectFile(projects, "good.stf");
        QVERIFY(run1.Start());
        run1.dialogs.NextFileName(path);
        run1.Act("mnuOpen")->trigger();
        QCOMPARE(run1.dialogs.All().size(), 1);
        QCOMPARE(run1.dialogs.All()[0].Folder, Documents());
        QVERIFY(run1.main.Editor());

        // A later run starts in that folder; Save as of a new project too.
        Shell run2(config);
        QVERIFY(run2.Start());
        // A cancelled dialog still records the folder it was offered, and it does not change the
        // remembered one: the save dialog further down starts there again.
        run2.dialogs.NextCancel();
        run2.Act("mnuOpen")->trigger();
        QCOMPARE(run2.dialogs.All()[0].Folder, projects);
        NewProject(run2, "Alpha");
        // The typed name "plan" has no extension and is saved as plan.stf. The checks below also
        // make sure that no bare "plan" is left next to it.
        run2.dialogs.NextFileName(elsewhere.path() + "/plan");
        run2.Act("mnuSave")->trigger();
        QCOMPARE(run2.dialogs.All().size(), 2);
        QCOMPARE(run2.dialogs.All()[1].Folder, projects);
        QCOMPARE(run2.dialogs.All()[1].DefaultSuffix, QString("stf"));
        const QString saved = elsewhere.path() + "/plan.stf";
        QVERIFY(QFile::exists(saved));
        QVERIFY(!QFile::exists(elsewhere.path() + "/plan"));
        QCOMPARE(run2.doc.SettingFilePath, saved);
        frmEdit* editor = run2.main.Editor();
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), "KR-471 Setting Software : " + saved);
        // plan.stf ends in small letters and is now the project's file, so Save writes it without
        // asking and the dialog count stays at 2.
        run2.Act("mnuSave")->trigger(); // saved in place: no dialog
        QCOMPARE(run2.dialogs.All().size(), 2);
        // A name with an extension of its own keeps it.
        run2.dialogs.NextFileName(elsewhere.path() + "/plan.v2");
        run2.Act("mnuSave_as")->trigger();
        QVERIFY(QFile::exists(elsewhere.path() + "/plan.v2"));
    }
    Shell run3(config);
    QVERIFY(run3.Start());
    run3.dialogs.NextCancel();
    run3.Act("mnuOpen")->trigger();
    // The last save went to "elsewhere", so this folder has replaced the one remembered from
    // run1's open.
    QCOMPARE(run3.dialogs.All()[0].Folder, elsewhere.path());
    QVERIFY(run3.prompter.All().isEmpty());
}

// "Dear all," and a new line, as a user types it; the file keeps the text whole.
void TestMainWindow::explanationLineEndingInComma() {
    Shell s;
    QVERIFY(s.Start());
    NewProject(s, "Alpha");
    // Focus and typed keys need an active window, so the test waits for it before setting the
    // focus.
    QApplication::setActiveWindow(&s.main);
    QVERIFY(QTest::qWaitForWindowActive(&s.main));
    auto* explanation = Child<QPlainTextEdit>(s.main.Editor(), "txtExp");
    explanation->setFocus();
    QTest::keyClicks(explanation, "Dear all,");
    QTest::keyClick(explanation, Qt::Key_Return);
    QTest::keyClicks(explanation, "the bell rings at 8,");
    QTest::keyClick(explanation, Qt::Key_Return);
    QTest::keyClicks(explanation, "end");
    // Commas also separate the fields of the setting file, so a line that ends in one is where the
    // text could be cut or run into the next line. It must be whole in the box here and again
    // after reading it back.
    QCOMPARE(explanation->toPlainText(), QString("Dear all,\nthe bell rings at 8,\nend"));
    const QString path = s.dir.path() + "/comma.stf";
    s.dialogs.NextFileName(path);
    s.Act("mnuSave")->trigger();
    QVERIFY(s.doc.SnapshotEqual());
    Document back(s.programFolder);
    QCOMPARE(ReadSettingFile(back, path, s.fs).Outcome, ReadOutcome::Read);
    QCOMPARE(back.WorkSetting.Project.Explanation,
             QString("Dear all,\r\nthe bell rings at 8,\r\nend"));
    QCOMPARE(back.WorkSetting.Programs[0].Name, QString("P001")); // the rest of the file read
}

void TestMainWindow::failedSave_data() {
    // One answer for each error box expected. Retry against a folder that is still missing brings
    // the box again, so the second row needs two answers; the third needs one, as its retry
    // succeeds.
    QTest::addColumn<QList<int>>("answers");   // to the error boxes, in order
    QTest::addColumn<bool>("madeBeforeRetry"); // the folder appears before the first Retry
    QTest::addColumn<bool>("saved");
    const int retry = int(PromptAnswer::Retry);
    const int cancel = int(PromptAnswer::Cancel);
    QTest::newRow("cancel") << QList<int>{cancel} << false << false;
    QTest::newRow("retry fails again, cancel") << QList<int>{retry, cancel} << false << false;
    QTest::newRow("retry after the folder is back") << QList<int>{retry} << true << true;
}

// Save as into a folder that is missing; Retry tries the save again, Cancel ends it.
void TestMainWindow::failedSave() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, madeBeforeRetry);
    QFETCH(bool, saved);
    Shell s;
    QVERIFY(s.Start());
    NewProject(s, "Alpha");
    s.prompter.Clear();
    const QString folder = s.dir.path() + "/no/such/folder";
    const QString target = folder + "/x.stf";
    // In the row that ends well, AnswerAfter creates the folder while the error box is up and then
    // answers Retry, so the first attempt fails and the second finds the folder. The path is
    // captured by value, as the function runs later.
    for (int a : answers) {
        if (madeBeforeRetry && a == int(PromptAnswer::Retry))
            s.prompter.AnswerAfter(PromptAnswer::Retry, [folder] { QDir().mkpath(folder); });
        else
            s.prompter.Answer(PromptAnswer(a));
    }
    s.dialogs.NextFileName(target);
    s.Act("mnuSave_as")->trigger();
    // No answer is left over and there are as many boxes as answers: each failed attempt asks
    // once, and a successful one asks nothing more.
    QCOMPARE(s.prompter.PendingAnswers(), 0);
    QCOMPARE(s.prompter.All().size(), answers.size());
    for (const ScriptedPrompter::Shown& shown : s.prompter.All()) {
        QVERIFY(shown.Question);
        QCOMPARE(shown.Icon, PromptIcon::Information);
        QVERIFY(!shown.Text.isEmpty());
        QCOMPARE(shown.Text, s.prompter.All()[0].Text); // the same question on a new failure
    }
    frmEdit* editor = s.main.Editor();
    QVERIFY(editor);
    // A save that was given up leaves no file, leaves the data unsaved and leaves path and title
    // at "New File". Only the successful row moves them to the target.
    QCOMPARE(QFile::exists(target), saved);
    QCOMPARE(s.doc.SnapshotEqual(), saved);
    const QString path = saved ? target : QString("New File");
    QCOMPARE(s.doc.SettingFilePath, path);
    QCOMPARE(editor->windowTitle(), "KR-471 Setting Software : " + path);
}

void TestMainWindow::closingQuestions_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    const QString edit = "Updating the contents of edit has not been continued. Does close it?";
    const QString data = "Updating the setting data has not been continued. Does close it?";
    QTest::newRow("unapplied, cancel") << "unapplied" << int(PromptAnswer::Cancel) << edit;
    QTest::newRow("unapplied, ok") << "unapplied" << int(PromptAnswer::Ok) << edit;
    QTest::newRow("unsaved, cancel") << "unsaved" << int(PromptAnswer::Cancel) << data;
    QTest::newRow("unsaved, ok") << "unsaved" << int(PromptAnswer::Ok) << data;
    // The answer -1 stands for no question at all; the test queues nothing for it.
    QTest::newRow("saved") << "saved" << -1 << "";
}

void TestMainWindow::closingQuestions() {
    QFETCH(QString, state);
    QFETCH(int, answer);
    QFETCH(QString, question);
    Shell s;
    QVERIFY(s.Start());
    NewProject(s, "Alpha");
    s.dialogs.NextFileName(s.dir.path() + "/p.stf");
    // Saving first gives each row a clean start. Otherwise the new project's unsaved name would
    // already raise a question, and the "saved" row could not exist.
    s.Act("mnuSave")->trigger();
    QVERIFY(s.doc.SnapshotEqual());
    // "unapplied" changes just the work copy, so it differs from the applied data. "unsaved" goes
    // through the box, which brings the question about setting data instead.
    if (state == "unapplied")
        s.doc.WorkSetting.Programs[0].Name = "CHANGED"; // as a program window leaves it
    else if (state == "unsaved")
        Child<QLineEdit>(s.main.Editor(), "txtNo")->setText("Someone");
    s.prompter.Clear();
    if (answer >= 0)
        s.prompter.Answer(PromptAnswer(answer));

    // close() returns whether the window accepted it. Cancel has to stop the whole exit, with
    // editor and window still there and the file path kept; the other rows close both and leave an
    // empty document.
    const bool closed = s.main.close();
    if (question.isEmpty())
        QVERIFY(s.prompter.All().isEmpty());
    else
        QCOMPARE(s.prompter.Texts(), QStringList({question}));
    const bool keep = answer == int(PromptAnswer::Cancel);
    QCOMPARE(closed, !keep);
    QCOMPARE(s.main.Editor() != nullptr, keep);
    QCOMPARE(s.main.isVisible(), keep);
    if (keep) {
        QCOMPARE(s.doc.SettingFilePath, s.dir.path() + "/p.stf");
        QVERIFY(s.doc.EditorOpen);
    } else {
        QVERIFY(s.doc.EditsEqual(SecAll) && s.doc.SnapshotEqual());
        QCOMPARE(s.doc.CurrentSetting.Project.Name, QString());
    }
}

void TestMainWindow::nothingStoredAfterClose_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("byEditor"); // the editor's Exit, or the application's Exit
    const QString edit = "Updating the contents of edit has not been continued. Does close it?";
    const QString data = "Updating the setting data has not been continued. Does close it?";
    // The box decides which question comes: a name still being typed counts as an edit not yet
    // applied, a typed explanation as data not yet saved. Each box is tried with both ways of
    // closing.
    QTest::newRow("name, editor closed") << "txtName" << edit << true;
    QTest::newRow("name, application closed") << "txtName" << edit << false;
    QTest::newRow("explanation, editor closed") << "txtExp" << data << true;
    QTest::newRow("explanation, application closed") << "txtExp" << data << false;
}

// The box being typed in loses the focus when the closed editor goes away. By then the project
// is gone: what the box held must reach neither the new empty document nor the program folder.
void TestMainWindow::nothingStoredAfterClose() {
    QFETCH(QString, box);
    QFETCH(QString, question);
    QFETCH(bool, byEditor);
    Shell s;
    QVERIFY(s.Start());
    NewProject(s, "Alpha");
    s.dialogs.NextFileName(s.dir.path() + "/p.stf");
    // Saved first, so that the "2" typed below is the one change and the question can be tied to
    // it.
    s.Act("mnuSave")->trigger();
    QApplication::setActiveWindow(&s.main);
    QVERIFY(QTest::qWaitForWindowActive(&s.main));
    auto* typed = Child<QWidget>(s.main.Editor(), box);
    typed->setFocus();
    // The focus is confirmed before typing, because the test is about what a box does when it
    // loses the focus; without it there would be nothing to lose.
    QApplication::processEvents();
    QVERIFY(typed->hasFocus());
    QTest::keyClicks(typed, "2");
    s.prompter.Clear();
    s.prompter.Answer(PromptAnswer::Ok);
    if (byEditor) {
        // The close box of the editor's frame, which takes no focus.
        QVERIFY(s.main.Editor());
        QVERIFY(s.main.Editor()->close());
    } else {
        s.Act("mnuExit")->trigger();
        QVERIFY(!s.main.isVisible());
    }
    // Gives events still pending after the close, a late loss of focus among them, the chance to
    // do their harm before the checks.
    QApplication::processEvents();
    QCOMPARE(s.prompter.Texts(), QStringList({question}));
    QVERIFY(s.doc.EditsEqual(SecAll));
    QVERIFY(s.doc.SnapshotEqual());
    QCOMPARE(s.doc.CurrentSetting.Project.Name, QString());
    QCOMPARE(s.doc.CurrentSetting.Project.Explanation, QString());
    // A name stored too late could leave a folder of its own, so the program folder must hold just
    // the one made for "Alpha".
    QCOMPARE(QDir(s.programFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"Alpha"}));
}

void TestMainWindow::cardSlotMenu() {
    Shell s;
    s.drives.drives = {CardDrive("/media/u/CARD1"), CardDrive("/media/u/CARD2")};
    QVERIFY(s.Start());
    QCOMPARE(s.Act("mnuCard_0")->text(), QString("/media/u/CARD1"));
    QCOMPARE(s.Act("mnuCard_1")->text(), QString("/media/u/CARD2"));
    QVERIFY(s.Act("mnuCard_1")->isVisible());
    QVERIFY(!s.Act("mnuCard_2")->isVisible());
    // With two cards neither is chosen by itself; the user has to pick one before the slot is
    // ready.
    QVERIFY(!s.Act("mnuCard_0")->isChecked() && !s.Act("mnuCard_1")->isChecked());
    QVERIFY(!s.doc.CardSlotReady);

    s.Act("mnuCard_1")->trigger();
    QVERIFY(s.Act("mnuCard_1")->isChecked());
    QCOMPARE(s.doc.CardSlot, QString("/media/u/CARD2"));
    QVERIFY(s.doc.CardSlotReady);

    s.Act("mnuCard_1")->trigger(); // the checked item stays checked
    QVERIFY(s.Act("mnuCard_1")->isChecked());

    s.Act("mnuCard_0")->trigger(); // another drive moves the check mark
    QVERIFY(s.Act("mnuCard_0")->isChecked());
    QVERIFY(!s.Act("mnuCard_1")->isChecked());
    QCOMPARE(s.doc.CardSlot, QString("/media/u/CARD1"));

    // The fake drive changes without a new listing, so the menu still shows CARD2 as before.
    // Choosing it must look at the drive again: the slot takes its name, but it is neither ready
    // nor checked.
    s.drives.drives[1].ready = false; // CARD2's card was pulled; the mount stays
    s.Act("mnuCard_1")->trigger();
    QVERIFY(!s.Act("mnuCard_0")->isChecked());
    QVERIFY(!s.Act("mnuCard_1")->isChecked());
    QCOMPARE(s.doc.CardSlot, QString("/media/u/CARD2"));
    QVERIFY(!s.doc.CardSlotReady);

    s.Act("mnuCard_5")->trigger(); // an empty item does nothing
    QCOMPARE(s.doc.CardSlot, QString("/media/u/CARD2"));
    QVERIFY(!s.Act("mnuCard_5")->isChecked());
}

void TestMainWindow::cardSlotNothing() {
    Shell s;
    QVERIFY(s.Start());
    QCOMPARE(s.Act("mnuCard_0")->text(), QString("Nothing"));
    // Choosing the placeholder puts its caption into the slot, so a slot that is not empty is no
    // proof of a card. CardSlotReady is what tells them apart.
    s.Act("mnuCard_0")->trigger();
    QCOMPARE(s.doc.CardSlot, QString("Nothing"));
    QVERIFY(!s.Act("mnuCard_0")->isChecked());
    QVERIFY(!s.doc.CardSlotReady);

    // A card arriving is listed, and as the only one it is selected.
    QVERIFY(s.Arrive({CardDrive("/media/u/NEW")}));
    QCOMPARE(s.Act("mnuCard_0")->text(), QString("/media/u/NEW"));
    QVERIFY(s.Act("mnuCard_0")->isChecked());
    QVERIFY(s.doc.CardSlotReady);
}

// A mount point is whatever the label says: "&" is no keyboard accelerator and a tab no
// shortcut column. What the user reads is the name (a tab as a blank); choosing it selects
// exactly that drive.
void TestMainWindow::cardSlotNamesShownLiterally() {
    Shell s;
    s.drives.drives = {CardDrive("/media/u/R&D 2"), CardDrive("/media/u/A\tB"),
                       CardDrive("/media/u/&&x&")};
    QVERIFY(s.Start());
    const QStringList read = {"/media/u/R&D 2", "/media/u/A B", "/media/u/&&x&"};
    // iconText is the caption with its accelerator marks removed, so it shows whether each "&" was
    // doubled as it should be. The tab must not reach the menu text, where Qt would take what
    // follows it for a shortcut.
    for (int i = 0; i < 3; ++i) {
        QAction* item = s.Act(QString("mnuCard_%1").arg(i));
        QVERIFY(item);
        QCOMPARE(item->iconText(), read[i]); // the caption without its accelerator marks
        QVERIFY(!item->text().contains('\t'));
    }
    s.Act("mnuCard_0")->trigger();
    QCOMPARE(s.doc.CardSlot, QString("/media/u/R&D 2"));
    QVERIFY(s.doc.CardSlotReady);
    s.Act("mnuCard_1")->trigger();
    // The menu shows a blank for the tab, but the slot gets the mount point with the tab itself,
    // since a path with a blank would name another folder.
    QCOMPARE(s.doc.CardSlot, QString("/media/u/A\tB"));
    QVERIFY(s.Act("mnuCard_1")->isChecked());
}

void TestMainWindow::removingSelectedCard() {
    Shell s;
    s.drives.drives = {CardDrive("/media/u/CARD1"), CardDrive("/media/u/CARD2"),
                       CardDrive("/media/u/CARD3")};
    QVERIFY(s.Start());
    NewProject(s, "Alpha");
    s.Act("mnuCard_2")->trigger();
    QCOMPARE(s.doc.CardSlot, QString("/media/u/CARD3"));
    auto* write = Child<QPushButton>(s.main.Editor(), "cmdCaWrite");
    write->setEnabled(true); // as the card timer does while the card is ready

    QVERIFY(s.Remove({CardDrive("/media/u/CARD1"), CardDrive("/media/u/CARD2")}));
    // Two cards are left, so none of them takes over: the slot is empty, Card Write is off and no
    // item is checked.
    QCOMPARE(s.doc.CardSlot, QString());
    QVERIFY(!s.doc.CardSlotReady);
    QVERIFY(!write->isEnabled());
    QCOMPARE(s.Act("mnuCard_0")->text(), QString("/media/u/CARD1"));
    QCOMPARE(s.Act("mnuCard_1")->text(), QString("/media/u/CARD2"));
    QVERIFY(!s.Act("mnuCard_2")->isVisible());
    for (int i = 0; i < 10; ++i)
        QVERIFY(!s.Act(QString("mnuCard_%1").arg(i))->isChecked());

    // The one card left is selected by the listing itself.
    QVERIFY(s.Remove({CardDrive("/media/u/CARD1")}));
    // With a single card left the next listing selects it, as it does at the start.
    QVERIFY(s.Act("mnuCard_0")->isChecked());
    QCOMPARE(s.doc.CardSlot, QString("/media/u/CARD1"));

    // Switched on by hand again, so that the last removal has something to switch off.
    write->setEnabled(true);
    QVERIFY(s.Remove({}));
    QCOMPARE(s.Act("mnuCard_0")->text(), QString("Nothing"));
    QVERIFY(s.Act("mnuCard_0")->isVisible());
    QVERIFY(!s.Act("mnuCard_0")->isChecked());
    QCOMPARE(s.doc.CardSlot, QString());
    QVERIFY(!s.doc.CardSlotReady);
    QVERIFY(!write->isEnabled());
}

void TestMainWindow::removingOtherCard() {
    Shell s;
    s.drives.drives = {CardDrive("/media/u/CARD1"), CardDrive("/media/u/CARD2")};
    QVERIFY(s.Start());
    NewProject(s, "Alpha");
    s.Act("mnuCard_0")->trigger();
    auto* write = Child<QPushButton>(s.main.Editor(), "cmdCaWrite");
    write->setEnabled(true);
    // The listing is rebuilt when the other card goes, yet the selection, its check mark and the
    // Card Write button have to come through untouched.
    QVERIFY(s.Remove({CardDrive("/media/u/CARD1")}));
    QCOMPARE(s.doc.CardSlot, QString("/media/u/CARD1"));
    QVERIFY(s.Act("mnuCard_0")->isChecked());
    QVERIFY(!s.Act("mnuCard_1")->isVisible());
    QVERIFY(write->isEnabled());
}

// The selected card goes and another comes at once. The list for the one that came is taken
// first and the removal is handled after it: the card is still found gone, its buttons are
// disabled and its copy dialog closes.
void TestMainWindow::goneCardFollowedThroughAListingInBetween() {
    Shell s;
    s.drives.drives = {CardDrive("/media/u/A"), CardDrive("/media/u/B")};
    QVERIFY(s.Start());
    NewProject(s, "Alpha");
    s.Act("mnuCard_1")->trigger();
    QCOMPARE(s.doc.CardSlot, QString("/media/u/B"));
    QVERIFY(s.doc.CardSlotReady);
    CardTab* tab = s.main.Editor()->Cards();
    auto* start = Child<QPushButton>(tab, "cmdTCaPc");
    auto* write = Child<QPushButton>(s.main.Editor(), "cmdCaWrite");
    QVERIFY(QTest::qWaitFor([&] { return start->isEnabled(); }, 60000)); // the card timer
    // The dialog is followed through a QPointer, which turns null once the dialog is deleted; a
    // plain pointer would be left dangling.
    start->click();
    QPointer<dlgCaPc> copy = tab->CardToPcDialog();
    QVERIFY(copy && copy->isVisible());

    // The order matters here. The list is held first, then the arrival asks for one, and the test
    // waits until that request is under way before it reports the removal. Releasing then lets the
    // arrival's list be taken ahead of the removal's, which is where B's going could be
    // overlooked.
    const int listings = s.drives.Listings();
    s.drives.Hold();
    s.drives.Set({CardDrive("/media/u/A"), CardDrive("/media/u/C")});
    s.main.DeviceArrived();
    QVERIFY(QTest::qWaitFor([&] { return s.drives.Waiting() == 1; }, 60000));
    s.main.DeviceRemoved();
    s.drives.Release();
    QVERIFY(s.Listed());
    QCOMPARE(s.drives.Listings(), listings + 2); // the arrival's, then the removal's

    QCOMPARE(s.Act("mnuCard_0")->text(), QString("/media/u/A"));
    QCOMPARE(s.Act("mnuCard_1")->text(), QString("/media/u/C"));
    // A and C are both there, so neither is selected on its own, and the slot of the vanished B is
    // cleared.
    QVERIFY(!s.Act("mnuCard_0")->isChecked() && !s.Act("mnuCard_1")->isChecked());
    QCOMPARE(s.doc.CardSlot, QString());
    QVERIFY(!s.doc.CardSlotReady);
    QVERIFY(!start->isEnabled());
    QVERIFY(!write->isEnabled());
    QTRY_VERIFY(!copy);
}

// The card-to-PC copy dialog stays while its card does, and closes when the card slot goes or
// the project editor closes.
void TestMainWindow::cardToPcCopyClosesWithTheCard() {
    Shell s;
    s.drives.drives = {CardDrive("/media/u/CARD1"), CardDrive("/media/u/CARD2")};
    QVERIFY(s.Start());
    NewProject(s, "Alpha");
    s.Act("mnuCard_0")->trigger();
    QVERIFY(s.doc.CardSlotReady);
    CardTab* tab = s.main.Editor()->Cards();
    auto* start = Child<QPushButton>(tab, "cmdTCaPc");
    const auto open = [&] {
        // Choosing a card does not enable the button at once; the card timer does so on its next
        // round. Should it not come in time, the click has no effect and the caller's check of the
        // dialog fails.
        QTest::qWaitFor([&] { return start->isEnabled(); }, 4500); // the card timer's round
        start->click();
        return QPointer<dlgCaPc>(tab->CardToPcDialog());
    };
    QPointer<dlgCaPc> copy = open();
    QVERIFY(copy && copy->isVisible());
    // Held over the main window, so that the message boxes shown there do not cover it.
    QCOMPARE(copy->windowHandle()->transientParent(), s.main.windowHandle());

    // Another card is pulled, not the one being copied from, so the dialog must stay.
    QVERIFY(s.Remove({CardDrive("/media/u/CARD1")}));
    QVERIFY(copy && copy->isVisible());

    QVERIFY(s.Remove({}));
    QVERIFY(!s.doc.CardSlotReady);
    // The dialog is deleted through the event loop, so the check keeps trying instead of looking
    // once.
    QTRY_VERIFY(!copy);

    QVERIFY(s.Arrive({CardDrive("/media/u/CARD1")}));
    s.Act("mnuCard_0")->trigger();
    QVERIFY(s.doc.CardSlotReady);
    copy = open();
    QVERIFY(copy && copy->isVisible());
    s.prompter.Clear();
    s.prompter.Answer(PromptAnswer::Ok); // the new project was never saved
    QVERIFY(s.main.Editor()->close());
    // Closing the editor has to take the dialog off the screen at once; its deletion may follow a
    // little later.
    QVERIFY(!copy || !copy->isVisible());
    QTRY_VERIFY(!copy);
    QCOMPARE(s.prompter.Texts(), QStringList{DataNotSavedQuestion});
}

// The editor's Card Write and the File menu's "Card write" ask the same question and write the
// card, showing the missing-file list on the way.
void TestMainWindow::cardWriteFromButtonAndMenu() {
    Shell s;
    // The card is an ordinary folder, so the files written to it can be looked at afterwards.
    const QString card = s.dir.path() + "/card";
    QVERIFY(QDir().mkpath(card));
    s.drives.drives = {CardDrive(card)};
    QVERIFY(s.Start());
    NewProject(s, "Alpha");
    QVERIFY(s.main.Editor());
    // Both copies get the same slot, so the work copy and the applied one do not differ over it.
    // No GONE.MP2 is ever written, which brings up the missing-file list.
    for (SettingData* copy : {&s.doc.WorkSetting, &s.doc.CurrentSetting})
        copy->Slots[0] = SentenceSlot{"GONE.MP2", "A001", 1};
    auto* write = Child<QPushButton>(s.main.Editor(), "cmdCaWrite");
    QTRY_VERIFY_WITH_TIMEOUT(write->isEnabled(), 4500); // the card timer found the card
    QAction* menu = s.Act("mnuWrite");
    QVERIFY(menu->isVisible());
    QVERIFY(menu->isEnabled());

    const QString question = "Write setting file at drive:" + card + "?";
    // Cancel at the question must leave the card untouched, and this also keeps it empty for the
    // first write below.
    s.prompter.Clear();
    s.prompter.Answer(PromptAnswer::Cancel);
    write->click();
    QCOMPARE(s.prompter.Texts(), QStringList{question});
    QVERIFY(!QFile::exists(card + "/KR471.CSV"));

    // Clears the record, queues the answers in the order of the questions, and waits for the
    // missing-file list, which it accepts. The write runs last, as it does not return while the
    // list is open. A write that skips the list fails the test.
    const auto writeAnswering = [&](QList<PromptAnswer> answers, const std::function<void()>& go) {
        s.prompter.Clear();
        for (PromptAnswer a : answers)
            s.prompter.Answer(a);
        bool listed = false;
        WhenShown<dlgErrLog>([&](dlgErrLog* list) {
            listed = true;
            list->accept();
        });
        go();
        QVERIFY2(listed, "the missing-file list was not shown");
    };
    writeAnswering({PromptAnswer::Ok}, [&] { write->click(); });
    // The card has no setting file yet, so a single question comes before the completion text.
    QCOMPARE(s.prompter.Texts(), (QStringList{question, CardWriteCompleteText}));
    QFile written(card + "/KR471.CSV");
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), WriteCardRecords(s.doc));
    QVERIFY(QDir(card + "/CONTENTS").exists());

    // The first write left KR471.CSV on the card, so the same write from the menu asks one
    // question more, about overwriting, and needs a second answer.
    writeAnswering({PromptAnswer::Ok, PromptAnswer::Ok}, [&] { menu->trigger(); });
    QCOMPARE(s.prompter.Texts(),
             (QStringList{question, OverwriteSettingQuestion, CardWriteCompleteText}));
}

void TestMainWindow::surveillanceSwitch() {
    Shell s;
    QVERIFY(s.Start());
    QAction* sv = s.Act("mnuSvSet");
    sv->trigger();
    QVERIFY(!sv->isChecked());
    QVERIFY(!s.doc.SurveillanceOn());
    sv->trigger();
    QVERIFY(sv->isChecked());
    QVERIFY(s.doc.SurveillanceOn());

    // The check mark follows the flag wherever it is set, and the switch is no change of data.
    s.doc.SetSurveillanceOn(false);
    // The flag was changed in the document and not by the menu, and the check mark still follows.
    // Neither copy of the data counts as changed, so this switch never causes a closing question
    // by itself.
    QVERIFY(!sv->isChecked());
    QVERIFY(s.doc.EditsEqual(SecAll) && s.doc.SnapshotEqual());
    NewProject(s, "Alpha");
    QVERIFY(sv->isChecked()); // New starts with the flag on
    // Switched off once more, so that the check after the close shows the flag being turned on
    // again and not merely left on.
    sv->trigger();
    CloseProject(s); // closing the project switches it on again
    QVERIFY(sv->isChecked());
}

void TestMainWindow::convertOpensOnTheSentenceFolder() {
    Shell s;
    QVERIFY(s.Start());
    QString shown;
    // The folder is read while the dialog is open, and reject() then ends it so that the trigger
    // can return.
    WhenShown<dlgConvert>([&](dlgConvert* d) {
        shown = Child<QLineEdit>(d, "txtFolder")->text();
        d->reject();
    });
    s.Act("mnuConvert")->trigger();
    QCOMPARE(shown, s.doc.SentenceFolder);
}

void TestMainWindow::splashCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Timer1") << "timer";
    QTest::newRow("background click") << "background";
    QTest::newRow("Label1 click") << "label";
    QTest::newRow("editor opens") << "editor";
}

void TestMainWindow::splashCloses() {
    QFETCH(QString, how);
    Shell s;
    QVERIFY(s.Start());
    frmSplash* splash = s.main.Splash();
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QCOMPARE(Child<QLabel>(splash, "Label1")->text(), QString("   NORVEX KR-471"));
    QCOMPARE(Child<QLabel>(splash, "Label2")->text(), QString("Ver 1.01"));
    // Escape and Return must not dismiss the splash; it goes just by the ways the rows name.
    QTest::keyClick(splash, Qt::Key_Escape);
    QTest::keyClick(splash, Qt::Key_Return);
    QVERIFY(splash->isVisible());

    if (how == "timer") {
        // Visible after 2 seconds and gone within the next 3, so the timer has to fire between
        // about 2 and 5 seconds after the start.
        QTest::qWait(2000);
        QVERIFY(splash->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!splash->isVisible(), 3000);
    } else if (how == "background") {
        // A QMdiArea gets its mouse events through its viewport, so the click goes there and not
        // to the area itself.
        QTest::mouseClick(Child<QMdiArea>(&s.main, "mdiArea")->viewport(), Qt::LeftButton);
        QVERIFY(!splash->isVisible());
    } else if (how == "label") {
        QTest::mouseClick(Child<QLabel>(splash, "Label1"), Qt::LeftButton);
        QVERIFY(!splash->isVisible());
    } else {
        NewProject(s, "Alpha");
        QVERIFY(!splash->isVisible());
    }
}

// The window manager places the main window after it is shown. The splash stands centred over
// the main window where it ends up, below its title bar, menus and toolbar.
void TestMainWindow::splashOverThePlacedWindow() {
    Shell s;
    QVERIFY(s.Start());
    frmSplash* splash = s.main.Splash();
    QVERIFY(splash);
    const QRect area = s.main.screen()->availableGeometry();
    // Moved after it is shown, as a window manager would. The splash has to follow; a position
    // worked out once at the start would be off by this move.
    s.main.move(area.left() + 150, area.top() + 100); // as a window manager places it
    QApplication::processEvents();
    QVERIFY(splash->isVisible());
    const QRect frame = s.main.frameGeometry();
    // Makes sure that the move took effect. With the window still in the screen's corner the
    // comparison below could pass without the splash having followed.
    QVERIFY(frame.topLeft() != QPoint(0, 0));
    const QRect over = splash->frameGeometry();
    // One pixel of difference is allowed, as the centre of an even width falls between two pixels.
    QVERIFY2(
        qAbs(over.center().x() - frame.center().x()) <= 1,
        qPrintable(QString("splash %1, window %2").arg(over.center().x()).arg(frame.center().x())));
    const QWidget* documents = Child<QMdiArea>(&s.main, "mdiArea");
    // Two limits for the height: not above the top of the document area, which lies below menus
    // and toolbar, and starting in the upper half of the window.
    QVERIFY(over.top() >= documents->mapToGlobal(QPoint(0, 0)).y());
    QVERIFY(over.top() < frame.center().y());
}

namespace {

// The height of the light text drawn on a dark widget, in device pixels.
int InkHeight(QWidget* widget) {
    // Draws the widget into an image and looks for rows holding at least one pixel brighter than
    // grey 160. The first such row is the top and the last one the bottom, both counted: rows 10
    // to 29 give 20. The inner loop stops at the first hit, as one pixel is enough for a row. No
    // light pixel at all gives 0.
    const QImage image = widget->grab().toImage();
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 160) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace

// The title is drawn more than twice the version's height, whole inside its label, yet in the
// font every other label uses: no second font is set up at start.
void TestMainWindow::splashTitleStandsLargeInTheWindowsFont() {
    Shell s;
    QVERIFY(s.Start());
    frmSplash* splash = s.main.Splash();
    QVERIFY(splash);
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    auto* title = Child<QLabel>(splash, "Label1");
    auto* version = Child<QLabel>(splash, "Label2");
    // Comparing the fonts rules out a larger font as the way the title gets its size, so the
    // drawing itself must enlarge it.
    QCOMPARE(title->font(), version->font());
    QCOMPARE(title->font(), QApplication::font());
    // What counts is the height of the drawn letters, not that of the labels: a version text 9
    // pixels high needs a title of at least 19. A version text that is not drawn at all fails
    // instead of making the comparison easy.
    const int titleInk = InkHeight(title);
    const int versionInk = InkHeight(version);
    QVERIFY2(versionInk > 0 && titleInk > 2 * versionInk,
             qPrintable(QString("title %1 px, version %2 px").arg(titleInk).arg(versionInk)));
    QVERIFY(titleInk < title->height());
    // The whole title shows: its last letter is inside the label.
    const int plainWidth = title->fontMetrics().horizontalAdvance(title->text());
    // At twice the height the text also takes about twice its normal width, so the label must have
    // at least that much room. A text 100 pixels wide in the plain font needs 200.
    QVERIFY2(title->width() >= 2 * plainWidth,
             qPrintable(QString("%1 < 2 x %2").arg(title->width()).arg(plainWidth)));
}

void TestMainWindow::aboutBox() {
    Shell s;
    QVERIFY(s.Start());
    // The same box is reached twice, first by the Help menu and then by the toolbar's last button.
    // Opening it again also shows that the first closing left it usable.
    for (int round = 0; round < 2; ++round) {
        QStringList texts;
        WhenShown<frmAbout>([&](frmAbout* d) {
            // The values are collected while the box is open, and the click on OK then ends it. A
            // box that never came would leave the list empty and fail the comparison.
            QVERIFY(d->isModal());
            texts << d->windowTitle() << Child<QLabel>(d, "lblTitle")->text()
                  << Child<QLabel>(d, "lblVersion")->text();
            QVERIFY(!Child<QLabel>(d, "lblDescription")->text().isEmpty());
            QVERIFY(!Child<QLabel>(d, "picIcon")->pixmap().isNull());
            Child<QPushButton>(d, "cmdOK")->click();
        });
        if (round == 0)
            s.Act("mnuHelp")->trigger();
        else
            s.Button(4)->trigger();
        QCOMPARE(texts,
                 QStringList({"Version Information(KR471pcsoft)", "", "KR471pcsoft Version 1.01"}));
    }
}

void TestMainWindow::secondInstance() {
    QTemporaryDir dir;
    const QString lockPath = dir.path() + "/kr471.lock";
    // A first instance in its own process.
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test starts its own executable a second time. With this variable set, main() takes the
    // lock and waits instead of running the tests, which gives an instance in another process.
    env.insert("KR471_HOLD_LOCK", lockPath);
    first.setProcessEnvironment(env);
    first.start(QCoreApplication::applicationFilePath(), {});
    // The line "locked" is printed after the lock is taken, so from here on the second instance is
    // sure to meet it.
    QVERIFY(first.waitForReadyRead(10000));
    QCOMPARE(first.readLine().trimmed(), QByteArray("locked"));

    {
        // A start that is refused shows its message and puts up neither the main window nor the
        // splash. The Shell's own lock is not used; Load is given one on the shared path.
        Shell s;
        SingleInstance second(lockPath);
        QVERIFY(!s.main.Load(second));
        QCOMPARE(s.prompter.Texts(), QStringList({"KR-471 Setting soft is starting already"}));
        QCOMPARE(s.prompter.All()[0].Icon, PromptIcon::Warning);
        QVERIFY(!s.main.isVisible());
        QVERIFY(!s.main.Splash());
    }
    QCOMPARE(first.state(), QProcess::Running); // the first one is not disturbed
    QVERIFY(QFile::exists(lockPath));

    // A crashed first instance leaves its lock behind; it does not block the next start.
    ::kill(pid_t(first.processId()), SIGKILL);
    // Waiting for the end makes sure that the process is gone before the next start looks at its
    // lock. The lock file is still there, as a killed process has no chance to remove it, so the
    // file alone must not count as a running instance.
    QVERIFY(first.waitForFinished(5000));
    QVERIFY(QFile::exists(lockPath));
    Shell s;
    SingleInstance next(lockPath);
    // The leftover lock is taken over without a message, and this instance then holds it.
    QVERIFY(s.main.Load(next));
    QVERIFY(s.prompter.All().isEmpty());
    QVERIFY(next.IsLocked());
}

// Written out in place of QTEST_MAIN because the executable has two roles. With KR471_HOLD_LOCK
// set it is the first instance of secondInstance(), otherwise it runs the tests.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("KR471_HOLD_LOCK")) {
        // The lock holder shows no window, so a QCoreApplication is enough.
        QCoreApplication app(argc, argv);
        SingleInstance lock(qEnvironmentVariable("KR471_HOLD_LOCK"));
        // Ends with a status of its own and without printing "locked", so the waiting test fails
        // there instead of going on against a lock that is not held.
        if (!lock.TryLock())
            return 3;
        std::puts("locked");
        // Output to a pipe is buffered, so without the flush the line would stay in this process
        // while the parent waits for it. The process then holds the lock for up to a minute; the
        // parent normally kills it long before, and if the parent is gone it ends by itself.
        std::fflush(stdout);
        ::sleep(60);
        return 0;
    }
    QApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window.moc"
