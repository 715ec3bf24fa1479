/*
 * Drives the step editor through its widgets and compares the text in the boxes with the codes in
 * WorkSetting and CurrentSetting. Fixture writes the same steps to both copies before it opens the
 * window, so a later difference comes from the window or from a test's own writes. Entries reach
 * WorkSetting as a box is left, and the save and OK buttons carry them to CurrentSetting. The
 * scripted prompter records the messages and supplies the answers to the close question.
 */
#include "data/document.h"
#include "helpers/find_child.h"
#include "helpers/scripted_prompter.h"
#include "program/frm_step.h"
#include "widgets/check_line_edit.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using kr471::test::Child;
using kr471::test::ScriptedPrompter;

namespace {

const QString Incorrect = QStringLiteral("Incorrect value has been entered.");
const QString AllDeleted = QStringLiteral("All steps deleted. Will set default steps.");
const QString CloseQuestion =
    QStringLiteral("Updating the contents of edit has not been continued. Does close it?");

struct Fixture {
    // Members are built in this order and destroyed in reverse: doc needs the path of dir, and
    // area, which owns the window after addSubWindow, goes while doc and prompter still exist.
    QTemporaryDir dir;
    Document doc{dir.path()};
    ScriptedPrompter prompter;
    QMdiArea area;
    frmStep* win;

    Fixture() {
        area.resize(1200, 700);
        area.show();
        win = new frmStep(doc, prompter);
        area.addSubWindow(win);
    }
    // Stores the steps of a program in both copies and opens the editor on it.
    void Open(int programNo, const QStringList& steps) {
        // Program numbers start at 1 and the array at 0, so program 3 is Steps[2]. Slots past the
        // given list are blanked, which wipes what an earlier Open or entry left there.
        for (SettingData* d : {&doc.WorkSetting, &doc.CurrentSetting}) {
            auto& s = d->Steps[programNo - 1];
            for (int i = 0; i < StepCount; ++i)
                s[i] = i < steps.size() ? steps[i] : QString();
        }
        win->Open(programNo, QStringLiteral("Repeat"));
    }
    CheckLineEdit* Box(int i) const {
        return Child<CheckLineEdit>(win, QStringLiteral("txtStpIdx_%1").arg(i));
    }
    QLabel* Label(int i) const { return Child<QLabel>(win, QStringLiteral("lblStpIdx_%1").arg(i)); }
    QPushButton* Button(const char* name) const { return Child<QPushButton>(win, name); }
    QScrollBar* Columns() const { return Child<QScrollBar>(win, "hscStep"); }
    // Real focus changes need an active window; Enter does without one by emitting the focus
    // signals itself. A failing QVERIFY returns from this helper, not from the calling test.
    void Activate() {
        QApplication::setActiveWindow(&area);
        QVERIFY(QTest::qWaitForWindowActive(&area));
    }
    QStringList Shown(int n) const {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out.append(Box(i)->text());
        return out;
    }
    QStringList Stored(int programNo, int n) const {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out.append(doc.WorkSetting.Steps[programNo - 1][i]);
        return out;
    }
    // Types into box i and leaves it.
    void Enter(int i, const QString& text) {
        // FocusEntered makes box i the current step; FocusLeft checks the text and stores its
        // code.
        emit Box(i)->FocusEntered();
        Box(i)->setText(text);
        emit Box(i)->FocusLeft();
    }
};

} // namespace

class TestStepWindow : public QObject {
    Q_OBJECT
private slots:
    void loadShowsStoredSteps();
    void entriesAreCheckedAndStored();
    void slotCountFollowsCardSize();
    void emptyingTheLastStepSetsTheDefault();
    void deleteStep();
    void insertStep();
    void insertRefusedAt128();
    void moveForward();
    void applyOkAndCancel();
    void enterMovesOnAndScrolls();
    void scrollBarShowsColumns();
    void slotsTheCardLacksRemovedOnOpening();
};

void TestStepWindow::loadShowsStoredSteps() {
    Fixture f;
    f.doc.SettingFilePath = "/home/a/B.stf";
    f.Open(3, {"0012", "2005", "2012", "2215", "2200", "1234", "0003"});
    QCOMPARE(f.win->windowTitle(), QString("Repeat - Step Input :  /home/a/B.stf - P003"));
    // 1234 fits no form and is blanked, while 0003 keeps its place after it. 2005 shows as M5.0
    // and 2012 as M012; 2215 gives M1.5 from its last two digits.
    QCOMPARE(f.Shown(8), (QStringList{"A012", "M5.0", "M012", "M1.5", "M0.0", "", "A003", ""}));
    QCOMPARE(f.Stored(3, 7), (QStringList{"0012", "2005", "2012", "2215", "2200", "", "0003"}));
    QCOMPARE(f.Label(0)->text(), QString("001:"));
    QCOMPARE(f.Label(127)->text(), QString("128:"));
    QCOMPARE(f.Box(9)->accessibleName(), QString("Step 010"));
    // The removed code is an edit that can be applied.
    QVERIFY(f.Button("cmdStpSave")->isEnabled());
    QVERIFY(!f.doc.EditsEqual(SecSteps));

    f.Open(4, {"0004"});
    QVERIFY(!f.Button("cmdStpSave")->isEnabled());
    QCOMPARE(f.prompter.Texts(), QStringList());
}

void TestStepWindow::entriesAreCheckedAndStored() {
    Fixture f;
    f.Open(1, {"0001", "0002"});
    f.Enter(1, "m1.5");
    QCOMPARE(f.Box(1)->text(), QString("M1.5"));
    QCOMPARE(f.Stored(1, 2), (QStringList{"0001", "2215"}));
    QVERIFY(f.Button("cmdStpSave")->isEnabled());

    // A whole number after M is padded to three digits, and 5 is stored as 2005, the same code
    // that loading shows as M5.0.
    f.Enter(2, "M5");
    QCOMPARE(f.Box(2)->text(), QString("M005"));
    QCOMPARE(f.doc.WorkSetting.Steps[0][2], QString("2005"));

    // A refused entry empties the box but leaves the stored step until the box is left again.
    f.Enter(1, "M1.");
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
    QCOMPARE(f.Box(1)->text(), QString());
    QCOMPARE(f.doc.WorkSetting.Steps[0][1], QString("2215"));
    // The box is empty now, and an empty entry is valid: leaving it clears 2215 without a second
    // message.
    emit f.Box(1)->FocusLeft();
    QCOMPARE(f.doc.WorkSetting.Steps[0][1], QString());
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
}

void TestStepWindow::slotCountFollowsCardSize() {
    Fixture f;
    f.Open(1, {"0001"});
    // The flag is switched while the window is open, so the limit has to be read from WorkSetting
    // at the time of entry: A129 is refused without the flag and stored as 0129 with it. A513 is
    // too high even then.
    f.doc.WorkSetting.Card.Attribute &= ~CardAttr512Slots;
    f.Enter(1, "A129");
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
    f.doc.WorkSetting.Card.Attribute |= CardAttr512Slots;
    f.Enter(1, "A129");
    QCOMPARE(f.doc.WorkSetting.Steps[0][1], QString("0129"));
    f.Enter(2, "A513");
    QCOMPARE(f.prompter.Texts(), (QStringList{Incorrect, Incorrect}));
}

void TestStepWindow::emptyingTheLastStepSetsTheDefault() {
    Fixture f;
    f.Open(9, {"", "", "", "0004"});
    // Index 3 holds the only step, so clearing it leaves nothing. The default is the program's own
    // number, 9 giving 0009, and it goes to index 0, not to the box just left.
    f.Enter(3, "");
    QCOMPARE(f.prompter.Texts(), QStringList{AllDeleted});
    QCOMPARE(f.Box(0)->text(), QString("A009"));
    QCOMPARE(f.Stored(9, 4), (QStringList{"0009", "", "", ""}));

    // Opening a program without any step puts the default back without a word.
    f.prompter.Clear();
    f.Open(10, {});
    QCOMPARE(f.Box(0)->text(), QString("A010"));
    QCOMPARE(f.doc.WorkSetting.Steps[9][0], QString("0010"));
    QCOMPARE(f.prompter.Texts(), QStringList());

    // Deleting the only step does the same, with the message.
    emit f.Box(0)->FocusEntered();
    f.Button("cmdStpDelte")->click();
    QCOMPARE(f.prompter.Texts(), QStringList{AllDeleted});
    QCOMPARE(f.doc.WorkSetting.Steps[9][0], QString("0010"));
}

void TestStepWindow::deleteStep() {
    Fixture f;
    f.Open(1, {"0001", "0002", "0003", "0004"});
    // The delete button acts on the current step. Index 2 holds 0003; removing it pulls 0004 up
    // from index 3 and blanks the slot behind, while the current step stays 2.
    emit f.Box(2)->FocusEntered();
    f.Button("cmdStpDelte")->click();
    QCOMPARE(f.Shown(4), (QStringList{"A001", "A002", "A004", ""}));
    QCOMPARE(f.Stored(1, 4), (QStringList{"0001", "0002", "0004", ""}));
    QCOMPARE(f.win->CurrentStep(), 2);
    QCOMPARE(f.prompter.Texts(), QStringList());
}

void TestStepWindow::insertStep() {
    Fixture f;
    f.Open(1, {"0001", "0002", "0003"});
    emit f.Box(1)->FocusEntered();
    f.Button("cmdStpIns")->click();
    QCOMPARE(f.Shown(4), (QStringList{"A001", "", "A002", "A003"}));
    QCOMPARE(f.Stored(1, 4), (QStringList{"0001", "", "0002", "0003"}));
    QVERIFY(f.Button("cmdStpSave")->isEnabled());
}

void TestStepWindow::insertRefusedAt128() {
    Fixture f;
    QStringList full;
    // Codes 0001 to 0128 fill the 128 slots and are valid on either card size, so opening leaves
    // no edit behind and the final EditsEqual tests the refused insert alone.
    for (int i = 1; i <= StepCount; ++i)
        full.append(QStringLiteral("%1").arg(i, 4, 10, QChar('0')));
    f.Open(1, full);
    emit f.Box(5)->FocusEntered();
    f.Button("cmdStpIns")->click();
    QCOMPARE(f.prompter.Texts(), QStringList{"128 step is programmed. Can not insert"});
    QCOMPARE(f.Stored(1, StepCount), full);
    QVERIFY(f.doc.EditsEqual(SecSteps));
}

void TestStepWindow::moveForward() {
    Fixture f;
    f.Open(1, {"0001", "", "", "0004", "", "0006"});
    f.Button("cmdStpMov")->click();
    QCOMPARE(f.Shown(6), (QStringList{"A001", "A004", "A006", "", "", ""}));
    QCOMPARE(f.Stored(1, 6), (QStringList{"0001", "0004", "0006", "", "", ""}));
}

void TestStepWindow::applyOkAndCancel() {
    Fixture f;
    f.Open(2, {"0002"});
    f.doc.WorkSetting.Steps[30][4] = "2100"; // another program's unapplied step
    // A number without a letter counts as an A step, so 7 is stored as 0007.
    f.Enter(1, "7");
    f.Button("cmdStpSave")->click();
    QVERIFY(!f.Button("cmdStpSave")->isEnabled());
    QCOMPARE(f.doc.CurrentSetting.Steps[1][1], QString("0007"));
    QCOMPARE(f.doc.CurrentSetting.Steps[30][4], QString("2100")); // the whole section
    // With nothing left to apply, closing asks no question.
    f.win->close();
    QVERIFY(!f.win->isVisible());
    QCOMPARE(f.prompter.Texts(), QStringList());

    // Opening again blanks index 1 in both copies, so the 0007 applied above does not carry over.
    f.Open(2, {"0002"});
    f.doc.WorkSetting.Steps[30][4] = "2101";
    f.Enter(1, "8");
    // Cancel keeps the window and the unapplied entry, so the second click has to ask again.
    f.prompter.Answer(PromptAnswer::Cancel);
    f.Button("cmdStpClose")->click();
    QVERIFY(f.win->isVisible());
    QCOMPARE(f.Box(1)->text(), QString("A008"));
    QCOMPARE(f.doc.WorkSetting.Steps[1][1], QString("0008"));

    f.prompter.Answer(PromptAnswer::Ok);
    // Agreeing to close takes the whole section back to CurrentSetting: the 8 typed here is
    // dropped, and program 31 returns from 2101 to the 2100 applied earlier.
    f.Button("cmdStpClose")->click();
    QVERIFY(!f.win->isVisible());
    QCOMPARE(f.prompter.Texts(), (QStringList{CloseQuestion, CloseQuestion}));
    QVERIFY(f.doc.EditsEqual(SecSteps));
    QCOMPARE(f.doc.WorkSetting.Steps[30][4], QString("2100"));

    f.Open(2, {"0002"});
    f.Enter(1, "9");
    f.Button("cmdStepOk")->click();
    QVERIFY(!f.win->isVisible());
    QCOMPARE(f.doc.CurrentSetting.Steps[1][1], QString("0009"));
}

void TestStepWindow::enterMovesOnAndScrolls() {
    Fixture f;
    f.Open(1, {"0001"});
    f.Activate();
    // Box 63 is the bottom of the eighth column, 63 / 8 = 7 with remainder 7, so Return has to go
    // to the top of the next one.
    f.Box(63)->setFocus();
    QCOMPARE(f.win->CurrentStep(), 63);
    QTest::keyClicks(f.Box(63), "a5");
    QTest::keyClick(f.Box(63), Qt::Key_Return);
    QCOMPARE(f.Box(63)->text(), QString("A005"));
    QCOMPARE(f.doc.WorkSetting.Steps[0][63], QString("0005"));
    QVERIFY(f.Box(64)->hasFocus());
    QCOMPARE(f.win->CurrentStep(), 64);
    // Box 64 stands in the ninth column, which the grid scrolled into view.
    QCOMPARE(f.Columns()->value(), 1);

    // Column 15 has to be the rightmost of eight in view, so the first one shown is 15 - 7 = 8.
    f.Box(127)->setFocus();
    QCOMPARE(f.Columns()->value(), 8);
    QTest::keyClicks(f.Box(127), "M9.9");
    // No box follows 127: Return stores the entry and the focus stays.
    QTest::keyClick(f.Box(127), Qt::Key_Return);
    QCOMPARE(f.doc.WorkSetting.Steps[0][127], QString("2299"));
    QVERIFY(f.Box(127)->hasFocus());
    QCOMPARE(f.win->CurrentStep(), 127);

    // A wrong entry takes the focus back to its box.
    f.Box(10)->setFocus();
    QTest::keyClicks(f.Box(10), "5A");
    f.Box(11)->setFocus();
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
    QVERIFY(f.Box(10)->hasFocus());
    QCOMPARE(f.Box(10)->text(), QString());
}

void TestStepWindow::scrollBarShowsColumns() {
    Fixture f;
    f.Open(1, {"0001"});
    f.Activate();
    QCOMPARE(f.Columns()->minimum(), 0);
    // 128 boxes in columns of eight make 16 columns; eight are in view, so the bar ends at 16 - 8
    // = 8.
    QCOMPARE(f.Columns()->maximum(), 8);
    // Moving the bar also moves the focus to the top box of the first column shown, 4 * 8 = 32.
    f.Columns()->setValue(4);
    QVERIFY(f.Box(32)->hasFocus());
    QCOMPARE(f.win->CurrentStep(), 32);

    QFrame* frame = Child<QFrame>(f.win, "fraStep");
    const auto visible = [&](int i) {
        const QRect box(f.Box(i)->mapTo(frame, QPoint(0, 0)), f.Box(i)->size());
        return frame->rect().contains(box);
    };
    // From column 4 on, eight columns hold boxes 32 to 95; 31 and 96 lie just outside.
    QVERIFY(!visible(31));
    QVERIFY(visible(32));
    QVERIFY(visible(95));
    QVERIFY(!visible(96));
}

void TestStepWindow::slotsTheCardLacksRemovedOnOpening() {
    Fixture f;
    f.doc.WorkSetting.Card.Attribute &= ~CardAttr512Slots;
    f.doc.CurrentSetting.Card.Attribute &= ~CardAttr512Slots;
    // 0128 is the last slot without the flag, so 0129, 0200 and 0512 are blanked in place. 2005 is
    // an M step and not subject to the limit.
    f.Open(2, {"0128", "0129", "0200", "0512", "2005"});
    QCOMPARE(f.Shown(5), (QStringList{"A128", "", "", "", "M5.0"}));
    QCOMPARE(f.Stored(2, 5), (QStringList{"0128", "", "", "", "2005"}));
    QVERIFY(f.Button("cmdStpSave")->isEnabled());
    // What is shown can be left without a refusal.
    for (int i = 0; i < 5; ++i)
        f.Enter(i, f.Box(i)->text());
    QCOMPARE(f.prompter.Texts(), QStringList());

    // On a 512-slot card they stay.
    f.doc.WorkSetting.Card.Attribute |= CardAttr512Slots;
    // The flag is back in WorkSetting alone, which is enough for 0129 and 0512 to stay.
    f.Open(3, {"0129", "0512"});
    QCOMPARE(f.Shown(2), (QStringList{"A129", "A512"}));
    QVERIFY(!f.Button("cmdStpSave")->isEnabled());
}

QTEST_MAIN(TestStepWindow)
#include "tst_step_window.moc"
