#include "data/document.h"
#include "editor/editor_host.h"
#include "editor/explanation_limits.h"
#include "editor/file_labels.h"
#include "editor/frm_edit.h"
#include "editor/program_tab.h"
#include "helpers/editor_parts.h"
#include "helpers/find_child.h"
#include "helpers/scripted_keys.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "platform/linux_file_system.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>

using namespace kr471;
using namespace kr471::test;

namespace {

// The main window as the editor sees it.
class FakeHost : public EditorHost {
public:
    bool menusShown = false;
    bool buttonsEnabled = false;
    int saves = 0;
    int cardWrites = 0;
    QString nameToGive; // what the project name dialog answers
    Document* doc = nullptr;

    void ShowProjectMenus(bool shown) override { menusShown = shown; }
    void EnableProjectButtons(bool enabled) override { buttonsEnabled = enabled; }
    void AskProjectName() override { doc->CurrentSetting.Project.Name = nameToGive; }
    void SaveCommand() override {
        ++saves;
        doc->TakeSnapshot();
    }
    void CardWriteCommand() override { ++cardWrites; }
};

// An open project editor on a temporary program folder.
struct Editor {
    QTemporaryDir dir;
    QString programFolder = dir.path() + QStringLiteral("/program");
    bool made = QDir().mkpath(programFolder);
    Document doc{programFolder};
    ScriptedPrompter prompter;
    LinuxFileSystem fs;
    FakeHost host;
    EditorParts parts{doc};
    QMdiArea mdi;
    frmEdit* edit = nullptr;

    explicit Editor(const QString& name = QStringLiteral("Alpha")) {
        host.doc = &doc;
        doc.CurrentSetting.Project.Name = name;
        doc.SettingFilePath = QStringLiteral("New File");
        edit = new frmEdit(parts.Services(doc, prompter, fs, host), &mdi);
    }
    ~Editor() { delete edit; }

    bool Load(const QString& path = QStringLiteral("New File")) { return edit->Load(path); }
    // Shown and active, so that the focus moves as it does for a user.
    bool Show() {
        edit->show();
        QApplication::setActiveWindow(edit);
        return QTest::qWaitForWindowActive(edit);
    }
    // A missing control fails the test, which goes on with a stand-in instead of crashing.
    template <typename T> T* Get(const char* name) { return Child<T>(edit, name); }
    QLineEdit* Name() { return Get<QLineEdit>("txtName"); }
    QPlainTextEdit* Exp() { return Get<QPlainTextEdit>("txtExp"); }
    // Leaves the box with the focus for another one, as a click elsewhere does.
    void Leave(QWidget* box) {
        box->setFocus();
        QApplication::processEvents();
        Get<QLineEdit>("txtNo")->setFocus();
        QApplication::processEvents();
    }
};

} // namespace

class TestProjectEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    void loadsTheProject();
    void loadWithoutNameCloses();
    void badNameFromFileIsAskedAgain_data();
    void badNameFromFileIsAskedAgain();
    void folderLabel_data();
    void folderLabel();
    void explanationLimits_data();
    void explanationLimits();
    void explanationTypedAndLeft();
    void explanationFromFileIsKept();
    void longTextsFromFileAreKept();
    void creatorGoesToBothCopies();
    void forbiddenCharacterClearsName();
    void outsideCodePageRefused_data();
    void outsideCodePageRefused();
    void clickAfterRenameRuns_data();
    void clickAfterRenameRuns();
    void dataShownLiterally();
    void renameCopiesTheFolder();
    void renameCancelled();
    void renameFolderErrors_data();
    void renameFolderErrors();
    void renameRefused_data();
    void renameRefused();
    void leavingUnchangedNameDoesNothing();
    void saveButton();
    void applyButton();
    void closingQuestions_data();
    void closingQuestions();
};

void TestProjectEditor::loadsTheProject() {
    Editor e;
    e.doc.CurrentSetting.Project.Creator = "Kim";
    e.doc.CurrentSetting.Project.Explanation = "one\r\ntwo";
    e.doc.WorkSetting = e.doc.CurrentSetting;
    QVERIFY(e.Load());
    auto* tabs = e.Get<QTabWidget>("MainTab");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("Data information"));
    QCOMPARE(tabs->tabText(1), QString("Program"));
    QCOMPARE(tabs->tabText(2), QString("Card Edit"));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(e.edit->Programs());
    QCOMPARE(e.edit->Programs()->parentWidget(), tabs->widget(1));
    QCOMPARE(e.Name()->text(), QString("Alpha"));
    QCOMPARE(e.Name()->maxLength(), 15);
    QCOMPARE(e.Get<QLineEdit>("txtNo")->maxLength(), 50);
    QCOMPARE(e.Get<QLineEdit>("txtNo")->text(), QString("Kim"));
    QCOMPARE(e.Exp()->toPlainText(), QString("one\ntwo"));
    QVERIFY(QFileInfo(e.programFolder + "/Alpha").isDir());
    QCOMPARE(e.edit->windowTitle(), QString("KR-471 Setting Software : New File"));
    for (const char* b : {"cmdSave", "cmdClose", "cmdEditApp"})
        QVERIFY(e.Get<QPushButton>(b)->isEnabled());
    QVERIFY(!e.Get<QPushButton>("cmdCaWrite")->isEnabled());
    QCOMPARE(e.Get<QPushButton>("cmdClose")->text(), QString("Exit"));
    QVERIFY(e.host.menusShown);
    QVERIFY(e.host.buttonsEnabled);
    QVERIFY(e.doc.EditorOpen);
    QVERIFY(e.doc.EditsEqual(SecAll));
    for (const char* box : {"txtName", "txtNo", "txtExp"})
        QVERIFY(!e.Get<QWidget>(box)->accessibleName().isEmpty());
    QVERIFY(e.prompter.All().isEmpty());
}

void TestProjectEditor::loadWithoutNameCloses() {
    Editor e("");
    bool closed = false;
    QObject::connect(e.edit, &frmEdit::Closed, [&] { closed = true; });
    e.host.nameToGive = "";
    QVERIFY(!e.Load());
    QVERIFY(closed);
    QVERIFY(!e.host.menusShown);
    QVERIFY(!e.host.buttonsEnabled);
    QCOMPARE(e.doc.SettingFilePath, QString());
    QVERIFY(!e.doc.EditorOpen);
    QCOMPARE(QDir(e.programFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestProjectEditor::badNameFromFileIsAskedAgain_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("leaves the program folder") << "../outside";
    QTest::newRow("the work folder") << "soundtmp";
}

// A project name from a file becomes a folder name: one that cannot be the project's folder is
// asked for again, as a missing one is.
void TestProjectEditor::badNameFromFileIsAskedAgain() {
    QFETCH(QString, name);
    Editor e(name);
    e.host.nameToGive = "Inside";
    QVERIFY(e.Load("/some/file.stf"));
    QCOMPARE(e.Name()->text(), QString("Inside"));
    QVERIFY(QFileInfo(e.programFolder + "/Inside").isDir());
    QCOMPARE(QDir(e.programFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"Inside"}));
    QVERIFY(!QFileInfo(e.dir.path() + "/outside").exists());
}

void TestProjectEditor::folderLabel_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shown");
    const QString thirty = "/home/abcdefghij/klmnopqrstuvw/";
    QCOMPARE(thirty.size(), 31);
    const QString exactly30 = thirty.left(29) + "/";
    QTest::newRow("30 characters whole") << "a.stf" << exactly30 << exactly30;
    QTest::newRow("31 characters shortened")
        << "a.stf" << thirty << thirty.left(15) + "..." + thirty.right(13);
    QTest::newRow("long") << "a.stf"
                          << "/media/user/KR471/projects/2026/december/"
                          << "/media/user/KR4...026/december/";
    QTest::newRow("new file") << "New File" << thirty << "";
    QTest::newRow("no file") << "" << thirty << "";
}

void TestProjectEditor::folderLabel() {
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    QCOMPARE(FolderLabelText(fileName, folder), shown);
    Editor e;
    QVERIFY(e.Load());
    e.doc.SettingFileName = fileName;
    e.doc.SettingFileFolder = folder;
    e.edit->RefreshFileLabels();
    QCOMPARE(e.Get<QLabel>("lblFlo")->text(), shown);
    QCOMPARE(e.Get<QLabel>("lblFname")->text(), fileName);
}

void TestProjectEditor::explanationLimits_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("kept");
    const QString lines11 = QStringList(11, "x").join('\n'); // 10 line breaks
    QTest::newRow("350 characters") << "" << QString(350, 'a') << true;
    QTest::newRow("351 characters") << "keep" << QString(351, 'a') << false;
    // A line break counts as the two characters the file holds for it.
    QTest::newRow("349 and a break") << "" << QString(348, 'a') + "\nb" << false;
    QTest::newRow("347 and a break") << "" << QString(347, 'a') + "\nb" << true;
    QTest::newRow("10 line breaks") << "" << lines11 << true;
    QTest::newRow("11 line breaks") << lines11 << lines11 + "\nx" << false;
    QTest::newRow("a line ending in a comma") << "a"
                                              << "a,\nb" << true;
    QTest::newRow("the last line ending in a comma") << "a"
                                                     << "a\nb," << true;
}

void TestProjectEditor::explanationLimits() {
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(bool, kept);
    QCOMPARE(ExplanationFits(pasted), kept);
    Editor e;
    QVERIFY(e.Load());
    QPlainTextEdit* box = e.Exp();
    box->setPlainText(before);
    QCOMPARE(box->toPlainText(), before);
    box->selectAll();
    box->insertPlainText(pasted);
    QCOMPARE(box->toPlainText(), kept ? pasted : before);
    QVERIFY(e.prompter.All().isEmpty()); // undone silently
}

void TestProjectEditor::explanationTypedAndLeft() {
    Editor e;
    QVERIFY(e.Load());
    QVERIFY(e.Show());
    QPlainTextEdit* box = e.Exp();
    box->setFocus();
    for (int i = 0; i < 10; ++i) {
        QTest::keyClicks(box, "l");
        QTest::keyClick(box, Qt::Key_Return);
    }
    QTest::keyClicks(box, "last");
    QCOMPARE(box->toPlainText().count('\n'), 10);
    QTest::keyClick(box, Qt::Key_Return); // the 11th line break is undone
    QCOMPARE(box->toPlainText().count('\n'), 10);
    QTest::keyClicks(box, "!"); // typing goes on where it was
    QVERIFY(box->toPlainText().endsWith("last!"));
    QCOMPARE(e.doc.CurrentSetting.Project.Explanation, QString()); // only leaving stores it
    e.Get<QLineEdit>("txtNo")->setFocus();
    QApplication::processEvents();
    const QString stored = QStringList(10, "l").join("\r\n") + "\r\nlast!";
    QCOMPARE(e.doc.CurrentSetting.Project.Explanation, stored);
    QCOMPARE(e.doc.WorkSetting.Project.Explanation, stored);
}

void TestProjectEditor::explanationFromFileIsKept() {
    Editor e;
    const QString twelve = QStringList(12, "z").join("\r\n"); // the reader takes up to 12 lines
    e.doc.CurrentSetting.Project.Explanation = twelve;
    e.doc.WorkSetting = e.doc.CurrentSetting;
    QVERIFY(e.Load());
    QCOMPARE(ExplanationFromBox(e.Exp()->toPlainText()), twelve);
    e.Exp()->moveCursor(QTextCursor::End);
    e.Exp()->insertPlainText("more"); // still too many lines: undone to the text from the file
    QCOMPARE(ExplanationFromBox(e.Exp()->toPlainText()), twelve);
    e.Exp()->insertPlainText("\n"); // nor may it get another line
    QCOMPARE(ExplanationFromBox(e.Exp()->toPlainText()), twelve);

    // Edits that make it no longer are taken, so that such a text can be mended.
    QTextCursor cursor = e.Exp()->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    e.Exp()->setTextCursor(cursor);
    e.Exp()->insertPlainText("y"); // the last "z" replaced
    QVERIFY(e.Exp()->toPlainText().endsWith("z\ny"));
    e.Exp()->textCursor().deletePreviousChar();
    e.Exp()->textCursor().deletePreviousChar(); // the last line break goes: 11 lines left
    QCOMPARE(e.Exp()->toPlainText(), QStringList(11, "z").join('\n'));
    QVERIFY(!ExplanationEditAllowed(QString(400, 'a'), QString(401, 'a')));
    QVERIFY(ExplanationEditAllowed(QString(400, 'a'), QString(399, 'a') + 'b'));
    QVERIFY(!ExplanationEditAllowed(QString(400, 'a'), QString(398, 'a') + "\nb"));
    QVERIFY(e.prompter.All().isEmpty());
}

// The boxes' limits hold for typing; a file written elsewhere may hold longer texts, which the
// editor shows whole instead of cutting them in both copies behind the user's back.
void TestProjectEditor::longTextsFromFileAreKept() {
    const QString name = "ABCDEFGHIJKLMNOPQRST";     // 20 characters
    const QString creator = QString(60, QChar('c')); // 60 characters
    Editor e(name);
    e.doc.CurrentSetting.Project.Creator = creator;
    e.doc.WorkSetting = e.doc.CurrentSetting;
    e.doc.TakeSnapshot();
    QVERIFY(e.Load("/some/file.stf"));
    QCOMPARE(e.Name()->text(), name);
    QCOMPARE(e.Get<QLineEdit>("txtNo")->text(), creator);
    QCOMPARE(e.doc.CurrentSetting.Project.Creator, creator);
    QCOMPARE(e.doc.WorkSetting.Project.Name, name);
    QVERIFY(e.doc.EditsEqual(SecAll));
    QVERIFY(e.doc.SnapshotEqual());
    QVERIFY(e.Show());
    e.Leave(e.Name());        // unchanged: no rename question
    QVERIFY(e.edit->close()); // nothing changed: nothing asked
    QVERIFY(e.prompter.All().isEmpty());
}

void TestProjectEditor::creatorGoesToBothCopies() {
    Editor e;
    QVERIFY(e.Load());
    QTest::keyClicks(e.Get<QLineEdit>("txtNo"), "Kim");
    QCOMPARE(e.doc.WorkSetting.Project.Creator, QString("Kim"));
    QCOMPARE(e.doc.CurrentSetting.Project.Creator, QString("Kim"));
    QVERIFY(e.doc.EditsEqual(SecAll));
    QVERIFY(!e.doc.SnapshotEqual());
}

void TestProjectEditor::forbiddenCharacterClearsName() {
    Editor e;
    QVERIFY(e.Load());
    e.Name()->setCursorPosition(5);
    QTest::keyClicks(e.Name(), "*");
    QCOMPARE(e.prompter.Texts(), QStringList({"Incorrect value has been entered."}));
    QCOMPARE(e.Name()->text(), QString());
    QCOMPARE(e.doc.WorkSetting.Project.Name, QString());
    QCOMPARE(e.doc.CurrentSetting.Project.Name, QString("Alpha"));
}

void TestProjectEditor::outsideCodePageRefused_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // what the box holds afterwards
    QTest::addColumn<bool>("refused");
    // The setting file holds Windows-1252: "€" and curly quotes are in it, "Ł" and "Ж" are not.
    QTest::newRow("name, euro") << "txtName"
                                << "€1"
                                << "Alpha€1" << false;
    QTest::newRow("name, cyrillic") << "txtName"
                                    << "Ж"
                                    << "" << true;
    QTest::newRow("creator, quotes") << "txtNo"
                                     << "\u201cKim\u201d"
                                     << "Lee\u201cKim\u201d" << false;
    QTest::newRow("creator, polish") << "txtNo"
                                     << "Łx"
                                     << "Leex" << true;
    QTest::newRow("explanation, euro") << "txtExp"
                                       << "5 €"
                                       << "one5 €" << false;
    QTest::newRow("explanation, cyrillic") << "txtExp"
                                           << "bЖb"
                                           << "onebb" << true;
}

// A character the setting file cannot hold would be saved as "?": it is refused as it is typed.
// The name box is emptied as for its other refused characters; creator and explanation get back
// what they held before it.
void TestProjectEditor::outsideCodePageRefused() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    Editor e;
    e.doc.CurrentSetting.Project.Creator = "Lee";
    e.doc.CurrentSetting.Project.Explanation = "one";
    e.doc.WorkSetting = e.doc.CurrentSetting;
    QVERIFY(e.Load());
    QVERIFY(e.Show());
    QWidget* w = e.Get<QWidget>(box.toLatin1().constData());
    QVERIFY(w);
    w->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->end(false);
    else
        e.Exp()->moveCursor(QTextCursor::End);
    TypeText(w, typed);
    const QString text =
        box == "txtExp" ? e.Exp()->toPlainText() : static_cast<QLineEdit*>(w)->text();
    QCOMPARE(text, shown);
    const int refusals = e.prompter.Texts().count("Incorrect value has been entered.");
    QCOMPARE(e.prompter.All().size(), refusals);
    QCOMPARE(refusals > 0, refused);
    if (box == "txtNo") {
        QCOMPARE(e.doc.WorkSetting.Project.Creator, shown);
        QCOMPARE(e.doc.CurrentSetting.Project.Creator, shown);
    } else if (box == "txtName") {
        QCOMPARE(e.doc.WorkSetting.Project.Name, shown);
    } else {
        e.edit->CommitExplanation();
        QCOMPARE(e.doc.CurrentSetting.Project.Explanation, shown);
    }
}

void TestProjectEditor::clickAfterRenameRuns_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("released"); // the release reaches the button, or the question took it
    for (const char* b : {"cmdSave", "cmdClose", "cmdEditApp"}) {
        QTest::newRow(QByteArray(b) + ", release taken") << QString(b) << false;
        QTest::newRow(QByteArray(b) + ", whole click") << QString(b) << true;
    }
}

// The click on a button takes the focus from the name box first; the rename question it brings
// up takes the click's release. Once the question is answered, the button's command runs, once.
void TestProjectEditor::clickAfterRenameRuns() {
    QFETCH(QString, button);
    QFETCH(bool, released);
    Editor e;
    QVERIFY(e.Load());
    QVERIFY(e.Show());
    e.doc.SettingFilePath = e.dir.path() + "/p.stf";
    e.doc.TakeSnapshot();
    e.doc.WorkSetting.Programs[2].Name = "BELL"; // an edit that only Apply applies
    e.Name()->setFocus();
    QApplication::processEvents();
    e.Name()->setText("Beta");
    e.prompter.Answer(PromptAnswer::Ok); // the folder question
    if (button == "cmdClose")
        e.prompter.Answer(PromptAnswer::Cancel); // the closing question: the window stays
    auto* b = e.Get<QPushButton>(button.toLatin1().constData());
    QVERIFY(b);
    bool closing = false;
    QObject::connect(e.edit, &frmEdit::Closed, [&] { closing = true; });
    QTest::mousePress(b, Qt::LeftButton);
    QVERIFY(b->hasFocus());
    if (released)
        QTest::mouseRelease(b, Qt::LeftButton);
    QApplication::processEvents();
    if (!released)
        QTest::mouseRelease(e.edit, Qt::LeftButton, {}, QPoint(1, 1)); // elsewhere, later
    QApplication::processEvents();
    QCOMPARE(e.doc.CurrentSetting.Project.Name, QString("Beta"));
    QVERIFY(!b->isDown());
    QCOMPARE(e.prompter.PendingAnswers(), 0);
    QStringList expected = {" Set folder of Sentence file:Beta"};
    // The project section is applied by the rename: Save has nothing to ask.
    QCOMPARE(e.host.saves, button == "cmdSave" ? 1 : 0);
    if (button == "cmdClose")
        expected << "Updating the contents of edit has not been continued. Does close it?";
    QCOMPARE(e.prompter.Texts(), expected);
    QCOMPARE(e.doc.EditsEqual(SecAll), button == "cmdEditApp");
    QVERIFY(!closing);
}

// Names come from files and users: a label shows "<u>" as it is, and a title shows "[*]" as it
// is instead of taking it for the marker of unsaved changes.
void TestProjectEditor::dataShownLiterally() {
    Editor e;
    QVERIFY(e.Load());
    QVERIFY(e.Show());
    const QString folder = "/home/<u>x</u>/";
    const QString name = "<b>a</b>[*].stf";
    e.doc.SettingFileName = name;
    e.doc.SettingFileFolder = folder;
    e.edit->RefreshFileLabels();
    for (const char* label : {"lblFname", "lblFlo"})
        QCOMPARE(e.Get<QLabel>(label)->textFormat(), Qt::PlainText);
    QCOMPARE(e.Get<QLabel>("lblFname")->text(), name);
    QCOMPARE(e.Get<QLabel>("lblFlo")->text(), folder);
    // A folder too long for the label is shown shortened, and whole in its tool tip.
    const QString longFolder = "/home/<u>x</u>/abcdefghijklmnopqrstuvwxyz/";
    e.doc.SettingFileFolder = longFolder;
    e.edit->RefreshFileLabels();
    const QString tip = e.Get<QLabel>("lblFlo")->toolTip();
    QCOMPARE(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip,
             longFolder);
    e.edit->SetFileCaption(folder + name);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(e.edit);
    QVERIFY(window);
    QCOMPARE(window->text(QAccessible::Name), "KR-471 Setting Software : " + folder + name);
    e.edit->setWindowModified(true); // still no marker where the name has "[*]"
    QCOMPARE(window->text(QAccessible::Name), "KR-471 Setting Software : " + folder + name);
}

void TestProjectEditor::renameCopiesTheFolder() {
    Editor e;
    QVERIFY(e.Load());
    QVERIFY(e.Show());
    const QString old = e.programFolder + "/Alpha/";
    for (const char* f : {"ONE.MP2", "TWO.MP2"}) {
        QFile file(old + f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(f);
    }
    QDir().mkpath(e.programFolder + "/Beta");
    QFile existing(e.programFolder + "/Beta/ONE.MP2");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("older");
    existing.close();

    e.prompter.Answer(PromptAnswer::Ok);
    e.Name()->setFocus();
    e.Name()->setText("Beta");
    QCOMPARE(e.doc.WorkSetting.Project.Name, QString("Beta"));
    QCOMPARE(e.doc.CurrentSetting.Project.Name, QString("Alpha"));
    e.Leave(e.Name());
    QCOMPARE(e.prompter.Texts(), QStringList({" Set folder of Sentence file:Beta"}));
    QCOMPARE(e.doc.CurrentSetting.Project.Name, QString("Beta"));
    QStringList copied = QDir(e.programFolder + "/Beta").entryList(QDir::Files);
    QCOMPARE(copied, QStringList({"ONE.MP2", "TWO.MP2"}));
    QFile one(e.programFolder + "/Beta/ONE.MP2");
    QVERIFY(one.open(QIODevice::ReadOnly));
    QCOMPARE(one.readAll(), QByteArray("ONE.MP2"));       // replaced
    QCOMPARE(QDir(old).entryList(QDir::Files).size(), 2); // the old folder stays

    // A new name whose old folder is missing: the folder is made, nothing copied.
    QDir(old).removeRecursively();
    e.prompter.Clear();
    e.prompter.Answer(PromptAnswer::Ok);
    e.Name()->setFocus();
    e.Name()->setText("Gamma");
    e.Leave(e.Name());
    QVERIFY(QFileInfo(e.programFolder + "/Gamma").isDir());
    QCOMPARE(QDir(e.programFolder + "/Gamma").entryList(QDir::Files).size(), 2);
}

void TestProjectEditor::renameFolderErrors_data() {
    QTest::addColumn<QList<int>>("answers"); // to the error boxes, in order
    QTest::addColumn<int>("errors");         // how many error boxes come
    const int retry = int(PromptAnswer::Retry);
    const int cancel = int(PromptAnswer::Cancel);
    // Cancel goes on with the next step: the folder, then each file, then the new name is kept.
    QTest::newRow("cancel each step") << QList<int>{cancel, cancel} << 2;
    // Retry repeats the failed step; here it keeps failing until cancelled.
    QTest::newRow("retry, then cancel") << QList<int>{retry, cancel, cancel} << 3;
}

// A link to nowhere stands where the new project folder should be: the folder cannot be made and
// nothing can be copied through the link. Root writes anywhere, so this is the failure a test can
// always cause.
void TestProjectEditor::renameFolderErrors() {
    QFETCH(QList<int>, answers);
    QFETCH(int, errors);
    Editor e;
    QVERIFY(e.Load());
    QVERIFY(e.Show());
    QFile sound(e.programFolder + "/Alpha/ONE.MP2");
    QVERIFY(sound.open(QIODevice::WriteOnly));
    sound.close();
    QVERIFY(QFile::link(e.dir.path() + "/nowhere/at/all", e.programFolder + "/Beta"));

    e.prompter.Answer(PromptAnswer::Ok); // the folder question
    for (int a : answers)
        e.prompter.Answer(PromptAnswer(a));
    e.Name()->setFocus();
    e.Name()->setText("Beta");
    e.Leave(e.Name());
    QCOMPARE(e.prompter.PendingAnswers(), 0);
    const QList<ScriptedPrompter::Shown>& shown = e.prompter.All();
    QCOMPARE(shown.size(), 1 + errors);
    for (int i = 1; i < shown.size(); ++i) {
        QVERIFY(shown[i].Question);
        QCOMPARE(shown[i].Icon, PromptIcon::Information);
        QVERIFY(!shown[i].Text.isEmpty());
    }
    QCOMPARE(e.doc.CurrentSetting.Project.Name, QString("Beta"));
    QVERIFY(QFileInfo(e.programFolder + "/Alpha/ONE.MP2").isFile()); // the old folder stays
}

void TestProjectEditor::renameCancelled() {
    Editor e;
    QVERIFY(e.Load());
    QVERIFY(e.Show());
    e.prompter.Answer(PromptAnswer::Cancel);
    e.Name()->setFocus();
    e.Name()->setText("Beta");
    e.Get<QLineEdit>("txtNo")->setFocus();
    QApplication::processEvents();
    QCOMPARE(e.Name()->text(), QString("Alpha"));
    QVERIFY(e.Name()->hasFocus());
    QCOMPARE(e.doc.CurrentSetting.Project.Name, QString("Alpha"));
    QVERIFY(!QFileInfo(e.programFolder + "/Beta").exists());
}

void TestProjectEditor::renameRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file"); // a file in the program folder, "" for none
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("dot dot") << ".."
                             << "";
    // The work folder, whose sound files go whenever the sentence table editor closes.
    QTest::newRow("work folder") << "SoundTmp"
                                 << "";
    QTest::newRow("work folder, other case") << "soundTMP"
                                             << "";
    QTest::newRow("a file's name") << "SIN1KHZ.MP2"
                                   << "SIN1KHZ.MP2";
    QTest::newRow("a file's name, other case") << "sin1khz.mp2"
                                               << "SIN1KHZ.MP2";
}

// Refused before the folder question: asking to set a folder that is never made misleads.
void TestProjectEditor::renameRefused() {
    QFETCH(QString, name);
    QFETCH(QString, file);
    Editor e;
    QVERIFY(e.Load());
    QVERIFY(e.Show());
    if (!file.isEmpty()) {
        QFile f(e.programFolder + '/' + file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    e.Name()->setFocus();
    e.Name()->setText(name);
    e.Get<QLineEdit>("txtNo")->setFocus();
    QApplication::processEvents();
    QCOMPARE(e.prompter.Texts(), QStringList({"Incorrect value has been entered."}));
    QCOMPARE(e.Name()->text(), QString());
    QVERIFY(e.Name()->hasFocus());
    QCOMPARE(e.doc.WorkSetting.Project.Name, QString());
    QCOMPARE(e.doc.CurrentSetting.Project.Name, QString("Alpha"));
    QCOMPARE(QDir(e.programFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"Alpha"}));
}

void TestProjectEditor::leavingUnchangedNameDoesNothing() {
    Editor e;
    QVERIFY(e.Load());
    QVERIFY(e.Show());
    QDir(e.programFolder + "/Alpha").removeRecursively();
    e.Leave(e.Name());
    QVERIFY(e.prompter.All().isEmpty());
    QVERIFY(!QFileInfo(e.programFolder + "/Alpha").exists());
}

void TestProjectEditor::saveButton() {
    Editor e;
    QVERIFY(e.Load());
    e.doc.SettingFilePath = "/x/p.stf";
    e.Get<QPushButton>("cmdSave")->click();
    QCOMPARE(e.host.saves, 1);
    QVERIFY(e.prompter.All().isEmpty());

    e.doc.WorkSetting.Project.Name = "Other"; // typed, not yet left
    e.prompter.Answer(PromptAnswer::Cancel);
    e.Get<QPushButton>("cmdSave")->click();
    QCOMPARE(e.prompter.Texts(), QStringList({"Save changes to KR-471 Setting Software /x/p.stf"}));
    QCOMPARE(e.host.saves, 1);
    e.prompter.Answer(PromptAnswer::Ok);
    e.Get<QPushButton>("cmdSave")->click();
    QCOMPARE(e.host.saves, 2);
}

void TestProjectEditor::applyButton() {
    Editor e;
    QVERIFY(e.Load());
    e.doc.WorkSetting.Programs[5].Name = "BELL";
    e.doc.WorkSetting.Steps[5][1] = "0007";
    QVERIFY(!e.doc.EditsEqual(SecAll));
    e.Get<QPushButton>("cmdEditApp")->click();
    QVERIFY(e.doc.EditsEqual(SecAll));
    QCOMPARE(e.doc.CurrentSetting.Programs[5].Name, QString("BELL"));
}

void TestProjectEditor::closingQuestions_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("question");
    const QString edit = "Updating the contents of edit has not been continued. Does close it?";
    const QString data = "Updating the setting data has not been continued. Does close it?";
    QTest::newRow("unapplied, cancel") << "unapplied" << false << edit;
    QTest::newRow("unapplied, ok") << "unapplied" << true << edit;
    QTest::newRow("unsaved, cancel") << "unsaved" << false << data;
    QTest::newRow("unsaved, ok") << "unsaved" << true << data;
    QTest::newRow("typed explanation") << "explanation" << false << data;
    QTest::newRow("saved") << "saved" << true << "";
}

void TestProjectEditor::closingQuestions() {
    QFETCH(QString, state);
    QFETCH(bool, ok);
    QFETCH(QString, question);
    Editor e;
    QVERIFY(e.Load());
    e.doc.TakeSnapshot();
    if (state == "unapplied")
        e.doc.WorkSetting.Steps[0][3] = "0004";
    else if (state == "unsaved")
        e.doc.WorkSetting.Programs[0].Name = e.doc.CurrentSetting.Programs[0].Name = "APPLIED";
    else if (state == "explanation") {
        QVERIFY(e.Show());
        e.Exp()->setFocus();
        QTest::keyClicks(e.Exp(), "typed just now");
    }
    if (!question.isEmpty())
        e.prompter.Answer(ok ? PromptAnswer::Ok : PromptAnswer::Cancel);
    bool closed = false;
    QObject::connect(e.edit, &frmEdit::Closed, [&] { closed = true; });
    QCOMPARE(e.edit->close(), ok);
    QCOMPARE(e.prompter.Texts(), question.isEmpty() ? QStringList() : QStringList({question}));
    QCOMPARE(closed, ok);
    QCOMPARE(e.host.menusShown, !ok);
    QCOMPARE(e.host.buttonsEnabled, !ok);
    QCOMPARE(e.doc.EditorOpen, !ok);
    if (ok) {
        QCOMPARE(e.doc.SettingFilePath, QString());
        QCOMPARE(e.doc.SentenceFolder, e.programFolder + '/');
        QCOMPARE(e.doc.CurrentSetting.Project.Name, QString());
        QVERIFY(e.doc.SurveillanceOn());
    } else {
        QCOMPARE(e.doc.CurrentSetting.Project.Name, QString("Alpha"));
    }
}

QTEST_MAIN(TestProjectEditor)
#include "tst_project_editor.moc"
