/*
 * Drives the program window through its widgets and checks what it shows, what it writes to the
 * document and what it asks. Fixture builds the window over a fresh document; a typical test
 * stores a record in both copies, opens the program, acts, then compares box texts with the option
 * word, count and interval in WorkSetting. Apply and OK carry edits into CurrentSetting, while
 * Cancel and closing ask first when the two differ. The scripted prompter keeps the texts shown
 * and supplies answers, which must be queued before the action that asks.
 */
#include "data/document.h"
#include "helpers/find_child.h"
#include "helpers/scripted_prompter.h"
#include "print/print_host.h"
#include "program/frm_prog.h"
#include "program/frm_step.h"
#include "widgets/check_line_edit.h"
#include "widgets/cycle_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using kr471::test::Child;
using kr471::test::ScriptedPrompter;

namespace {

// The tests compare these texts whole with what the prompter recorded, so a change of wording in
// the window has to be made here too.
const QString Incorrect = QStringLiteral("Incorrect value has been entered.");
const QString CloseQuestion =
    QStringLiteral("Updating the contents of edit has not been continued. Does close it?");

// What the window tells its opener.
struct Host {
    // Opened counts signals; Closed keeps the program number each one carried, so an empty list
    // shows that a refused close told nobody.
    int Opened = 0;
    QList<int> Closed;
};

struct Fixture {
    QTemporaryDir dir;
    Document doc{dir.path()};
    ScriptedPrompter prompter;
    Host host;
    QMdiArea area;
    // Handed over to area by addSubWindow. area is declared after doc and prompter, so it is
    // destroyed first and takes the window with it while both still exist.
    frmProg* win;

    Fixture() {
        area.resize(1200, 900);
        area.show();
        win = new frmProg(doc, prompter);
        area.addSubWindow(win);
        // Connected before a test can call Open, so the first Opened signal is counted too.
        QObject::connect(win, &frmProg::Opened, [this] { ++host.Opened; });
        QObject::connect(win, &frmProg::Closed, [this](int n) { host.Closed.append(n); });
    }
    template <typename T> T* Get(const QString& name) const { return Child<T>(win, name); }
    CheckLineEdit* Edit(const char* name) const { return Get<CheckLineEdit>(name); }
    CycleBar* Bar(const char* name) const { return Get<CycleBar>(name); }
    QPushButton* Button(const char* name) const { return Get<QPushButton>(name); }
    QRadioButton* Option(const char* name) const { return Get<QRadioButton>(name); }
    QLabel* Label(const char* name) const { return Get<QLabel>(name); }
    QWidget* Frame(const char* name) const { return Get<QWidget>(name); }
    QComboBox* Methods() const { return Get<QComboBox>("cmbPrgMethod"); }
    // Leaves a box as the window sees it.
    void Leave(const char* name) const { emit Edit(name)->FocusLeft(); }
    // Puts the program into both copies, so that only the window can make them differ.
    void Store(int programNo, uint32_t option, int count, int interval) {
        for (SettingData* d : {&doc.WorkSetting, &doc.CurrentSetting}) {
            ProgramRecord& r = d->Programs[programNo - 1];
            r.Option = option;
            r.RepeatCount = count;
            r.RepeatInterval = interval;
        }
        // Taken after both copies are filled, so that the stored record itself does not count as a
        // change against the snapshot.
        doc.TakeSnapshot();
    }
    void Open(int programNo) { win->Open(programNo); }
    // Takes the program number counted from 1, as the window does; the array starts at 0, so
    // program 5 is Programs[4].
    ProgramRecord& Work(int programNo) { return doc.WorkSetting.Programs[programNo - 1]; }
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // it is emitted here by hand. It also goes out when index is already the selected one.
    void Choose(int index) {
        Methods()->setCurrentIndex(index);
        emit Methods()->activated(index);
    }
};

// The upper arrow of a vertical scroll bar is its subtracting step, yet in this window it raises
// the value shown: a count of 2 becomes 3.
void Up(CycleBar* bar) {
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

void Down(CycleBar* bar) {
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

// Types any text, one key press per character, as a keyboard layout would send it.
void TypeText(QWidget* box, const QString& text) {
    // Key_unknown with the text given separately lets through characters that have no plain key
    // code, such as Ж.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Reads the play interval out of the option word: 0xC528 has 0x28 in bits 3 to 5, and 0x28 >> 3 is
// 5 seconds.
int Seconds(const ProgramRecord& r) {
    return int((r.Option & EndlessIntervalMask) >> 3);
}

} // namespace

class TestProgramWindow : public QObject {
    Q_OBJECT
private slots:
    void okGivesTheKeyboardBackToTheWindowBefore();
    void printAsksTheWindowAround();
    void openingChangesNothing_data();
    void openingChangesNothing();
    void methodRows_data();
    void methodRows();
    void unknownMethodOpensAsContinuous();
    void endlessPlayIntervalOutOfRange();
    void switchingToEndless();
    void upDownControlsWrap();
    void unitOptions();
    void typedEntriesThroughFocus();
    void outputLevelTyped_data();
    void outputLevelTyped();
    void nameEditEnablesApply();
    void okNormalisesEveryProgram();
    void applyKeepsWindowOpen();
    void cancelRevertsAllSections();
    void closeBoxAsksForStepEdits();
    void stepInputOwnsOneStepEditor();
    void everyInputHasAName();
    void reopenedWindowTakesInput();
    void longNameFromFileKeptWhole();
    void nameRefusesCharactersTheFileCannotHold_data();
    void nameRefusesCharactersTheFileCannotHold();
    void choosingTheSelectedUnitChangesNothing();
};

// Interval codes: 0 is OFF, 1 to 6 are tens of seconds, and 7 to 104 are minutes plus 5. So 3
// shows 30, 6 shows 60, 7 shows 2 and 104 shows 99. A count of 0 shows Endless. The top three bits
// of the option word choose the method, and under the Endless method the interval comes from bits
// 3 to 5 instead.
void TestProgramWindow::openingChangesNothing_data() {
    QTest::addColumn<uint32_t>("option");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("intervalText");
    QTest::addColumn<QString>("countText");

    QTest::newRow("continuous") << uint32_t(0x2D01) << 1 << 0 << "OFF"
                                << "1";
    // Continuous shows OFF although the code is 50. The 50 must survive in the record, since the
    // test demands that opening leaves both copies equal.
    QTest::newRow("continuous, odd values kept") << uint32_t(0x2D00) << 0 << 50 << "OFF"
                                                 << "Endless";
    QTest::newRow("single 30 s") << uint32_t(0x4D00) << 0 << 3 << "30"
                                 << "Endless";
    QTest::newRow("single 5 min") << uint32_t(0x4D01) << 7 << 10 << "5"
                                  << "7";
    QTest::newRow("repeat endless, 99 min") << uint32_t(0x6D01) << 0 << 104 << "99"
                                            << "Endless";
    QTest::newRow("repeat 128, 60 s") << uint32_t(0x6701) << 128 << 6 << "60"
                                      << "128";
    QTest::newRow("repeat 2 min") << uint32_t(0x6001) << 3 << 7 << "2"
                                  << "3";
    QTest::newRow("endless off") << uint32_t(0xC500) << 1 << 0 << "OFF"
                                 << "1";
    QTest::newRow("endless 5 s") << uint32_t(0xC528) << 3 << 0 << "5"
                                 << "3";
    // 0x09 is 001 in bits 3 to 5 plus the lowest bit, so 1 second with optPrgBusy_0 checked.
    QTest::newRow("endless 1 s") << uint32_t(0xCD09) << 1 << 0 << "1"
                                 << "1";
}

// Opening must be a pure read. If a load step wrote back what it displays, the copies would
// differ, Apply would be enabled and the close at the end would ask.
void TestProgramWindow::openingChangesNothing() {
    QFETCH(uint32_t, option);
    QFETCH(int, count);
    QFETCH(int, interval);
    QFETCH(QString, intervalText);
    QFETCH(QString, countText);

    Fixture f;
    f.Store(5, option, count, interval);
    f.Open(5);
    QVERIFY(f.win->isVisible());
    QCOMPARE(f.host.Opened, 1);
    QVERIFY(f.doc.EditsEqual(SecAll));
    QCOMPARE(f.prompter.Texts(), QStringList());
    QVERIFY(!f.Button("cmdProgSave")->isEnabled());
    QVERIFY(f.Button("cmdPrint")->isEnabled());
    QCOMPARE(f.Label("lblProgNo")->text(), QString("Program No:P005"));
    QCOMPARE(f.win->windowTitle(), "Program : " + f.doc.SettingFilePath);
    QCOMPARE(f.Edit("txtPrgInt")->text(), intervalText);
    QCOMPARE(f.Edit("txtPrgNo")->text(), countText);
    // The level is stored one lower, in bits 8 to 10: 0x2D01 holds 5 there and shows 6, 0x6701
    // holds 7 and shows 8.
    QCOMPARE(f.Edit("txtAutoVol")->text(), QString::number(((option & 0x700) >> 8) + 1));
    QCOMPARE(f.Option("optPrgBusy_0")->isChecked(), bool(option & 1));

    f.win->close(); // nothing to ask
    QVERIFY(!f.win->isVisible());
    QCOMPARE(f.host.Closed, QList<int>{5});
    QCOMPARE(f.prompter.Texts(), QStringList());
}

// One row per method, with the groups it shows. Endless stands apart: its interval is in seconds
// only, and it offers no step input.
void TestProgramWindow::methodRows_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("methodName");
    QTest::addColumn<bool>("repeatGroup");
    QTest::addColumn<bool>("intervalGroup");
    QTest::addColumn<bool>("busyGroup");
    QTest::addColumn<QString>("intervalCaption");
    QTest::addColumn<bool>("minutesOffered");
    QTest::addColumn<bool>("stepInput");
    QTest::addColumn<uint32_t>("bits");

    QTest::newRow("continuous") << 0 << "Continuous" << false << false << false
                                << "Repeat Interval:" << true << true << MethodContinuous;
    QTest::newRow("single") << 1 << "Single-Program" << false << true << true
                            << "Interval timer:" << true << true << MethodSingleProgram;
    QTest::newRow("repeat") << 2 << "Repeat" << true << true << true << "Repeat Interval:" << true
                            << true << MethodRepeat;
    QTest::newRow("endless") << 3 << "Endless" << false << true << false
                             << "Play Interval(sec):" << false << false << MethodEndless;
}

void TestProgramWindow::methodRows() {
    QFETCH(int, index);
    QFETCH(QString, methodName);
    QFETCH(bool, repeatGroup);
    QFETCH(bool, intervalGroup);
    QFETCH(bool, busyGroup);
    QFETCH(QString, intervalCaption);
    QFETCH(bool, minutesOffered);
    QFETCH(bool, stepInput);
    QFETCH(uint32_t, bits);

    Fixture f;
    f.Store(2, 0x6D01, 4, 4); // Repeat, 4 times, 40 s
    f.Open(2);
    f.Choose(index);
    QCOMPARE(f.win->MethodName(), methodName);
    QCOMPARE(f.Frame("fraPrg1")->isVisible(), repeatGroup);
    QCOMPARE(f.Frame("fraPrg2")->isVisible(), intervalGroup);
    QCOMPARE(f.Frame("fraPrg3")->isVisible(), busyGroup);
    QCOMPARE(f.Label("lblPrgInt")->text(), intervalCaption);
    // isHidden asks about the option button itself. isVisible would also be false under
    // Continuous, where the whole interval group around it is hidden, and could not tell that case
    // from a withdrawn minutes option.
    QCOMPARE(!f.Option("optPrgInt_1")->isHidden(), minutesOffered);
    QCOMPARE(f.Button("cmdProgStep")->isEnabled(), stepInput);
    QCOMPARE(f.Work(2).Option & MethodMask, bits);
    // Everything but the method bits must survive, here 0x0D01. Endless alone adds 5 << 3, giving
    // 0x0D29, because the 40 in the box is limited to 5.
    QCOMPARE(f.Work(2).Option & 0x1FFF, uint32_t(0x0D01) | (index == 3 ? 5u << 3 : 0u));
    // This holds in the Repeat row too, where the chosen method is the one already set: the choice
    // itself enables Apply.
    QVERIFY(f.Button("cmdProgSave")->isEnabled());
    QCOMPARE(f.prompter.Texts(), QStringList());
}

// 0xAD39 has 101 in its top three bits, which matches none of the four methods, and only those
// bits are rewritten, to 001. Bits 3 to 5 hold 7, past the limit of 5, yet no message about it
// comes, because the program does not open as Endless.
void TestProgramWindow::unknownMethodOpensAsContinuous() {
    Fixture f;
    f.Store(1, 0xAD39, 1, 0);
    f.Open(1);
    QCOMPARE(f.Methods()->currentIndex(), 0);
    QCOMPARE(f.Work(1).Option, uint32_t(0x2D39));
    QVERIFY(!f.doc.EditsEqual(SecTables));
    // The rewritten method is an unapplied edit: leaving asks.
    f.prompter.Answer(PromptAnswer::Cancel);
    f.win->close();
    QVERIFY(f.win->isVisible());
    QCOMPARE(f.prompter.Texts(), QStringList{CloseQuestion});
}

// A play interval above 5 is refused while the window loads: one message, the box at OFF and the
// bits cleared, with the rest of the option word intact.
void TestProgramWindow::endlessPlayIntervalOutOfRange() {
    Fixture f;
    f.Store(1, 0xC530, 1, 0); // bits 3-5 hold 6
    f.Open(1);
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("OFF"));
    QCOMPARE(Seconds(f.Work(1)), 0);
    QCOMPARE(f.Work(1).Option & ~EndlessIntervalMask, uint32_t(0xC500));
}

void TestProgramWindow::switchingToEndless() {
    Fixture f;
    f.Store(1, 0x6D01, 2, 4); // Repeat, 40 s
    f.Open(1);
    f.Choose(3);
    // The seconds left in the box become the play interval, limited to 5.
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("5"));
    QCOMPARE(Seconds(f.Work(1)), 5);
    // Endless keeps its interval in the option word, so the code 4 of the former 40 seconds has to
    // go.
    QCOMPARE(f.Work(1).RepeatInterval, 0);

    f.Store(2, 0x6D01, 2, 10); // Repeat, 5 min
    f.Open(2);
    QVERIFY(f.Option("optPrgInt_1")->isChecked());
    // Endless has no minutes. The unit falls back to seconds and the figure starts at OFF; the 5
    // in the box is not taken over as 5 seconds.
    f.Choose(3);
    QVERIFY(f.Option("optPrgInt_0")->isChecked());
    QVERIFY(!f.Option("optPrgInt_1")->isVisible());
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("OFF"));
    QCOMPARE(Seconds(f.Work(2)), 0);
    QCOMPARE(f.Work(2).RepeatInterval, 0);

    // Back to Repeat: the play interval stays in the option word, the interval starts off.
    f.Work(2).Option |= 3u << 3;
    // The 3 was written straight into the record, which gives the change of method a value to
    // preserve. Repeat reads its own interval field, still 0, so the box must not show the 3.
    f.Choose(2);
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("OFF"));
    QCOMPARE(Seconds(f.Work(2)), 3);
    QVERIFY(f.Option("optPrgInt_1")->isVisible());
}

// The controls work as rings. The count runs from 1 to 128, then Endless, stored as 0, then 1
// again. Seconds run from OFF through 10 to 60, the level from 1 to 8, and the play interval of
// the Endless method from OFF through 1 to 5.
void TestProgramWindow::upDownControlsWrap() {
    Fixture f;
    f.Store(1, 0x6F01, 128, 1); // Repeat, 128 times, 10 s, level 8
    f.Open(1);

    Up(f.Bar("vscNo"));
    QCOMPARE(f.Edit("txtPrgNo")->text(), QString("Endless"));
    QCOMPARE(f.Work(1).RepeatCount, 0);
    QVERIFY(f.Button("cmdProgSave")->isEnabled());
    Up(f.Bar("vscNo"));
    QCOMPARE(f.Edit("txtPrgNo")->text(), QString("1"));
    // The first step goes from 1 back to Endless, the second on to 128.
    Down(f.Bar("vscNo"));
    Down(f.Bar("vscNo"));
    QCOMPARE(f.Edit("txtPrgNo")->text(), QString("128"));
    QCOMPARE(f.Work(1).RepeatCount, 128);

    Down(f.Bar("vscInt"));
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("OFF"));
    QCOMPARE(f.Work(1).RepeatInterval, 0);
    Down(f.Bar("vscInt"));
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("60"));
    QCOMPARE(f.Work(1).RepeatInterval, 6);
    Up(f.Bar("vscInt"));
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("OFF"));

    Up(f.Bar("vsAutoVol"));
    QCOMPARE(f.Edit("txtAutoVol")->text(), QString("1"));
    QCOMPARE(f.Work(1).Option & LevelMask, 0u);
    Down(f.Bar("vsAutoVol"));
    QCOMPARE(f.Edit("txtAutoVol")->text(), QString("8"));
    QCOMPARE(f.Work(1).Option & LevelMask, 0x700u);

    f.Choose(3);
    // The box stood at OFF when Endless was chosen, so five steps reach the limit and the sixth
    // wraps round.
    for (int i = 0; i < 5; ++i)
        Up(f.Bar("vscInt"));
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("5"));
    QCOMPARE(Seconds(f.Work(1)), 5);
    Up(f.Bar("vscInt"));
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("OFF"));
    QCOMPARE(Seconds(f.Work(1)), 0);
    QCOMPARE(f.Work(1).RepeatInterval, 0);
}

void TestProgramWindow::unitOptions() {
    Fixture f;
    f.Store(1, 0x4D01, 0, 5); // Single-Program, 50 s
    f.Open(1);
    // The 50 is not converted: minutes begin at their lowest value, 2, which is stored as 7.
    f.Option("optPrgInt_1")->click();
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("2"));
    QCOMPARE(f.Work(1).RepeatInterval, 7);
    QVERIFY(f.Button("cmdProgSave")->isEnabled());
    Down(f.Bar("vscInt")); // minutes wrap from 2 to 99
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("99"));
    QCOMPARE(f.Work(1).RepeatInterval, 104);
    // The ring of minutes has no OFF, but seconds do, and the change of unit lands there.
    f.Option("optPrgInt_0")->click();
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("OFF"));
    QCOMPARE(f.Work(1).RepeatInterval, 0);

    f.Option("optPrgBusy_1")->click();
    QVERIFY(!(f.Work(1).Option & BusyOutputBit));
    f.Option("optPrgBusy_0")->click();
    QVERIFY(f.Work(1).Option & BusyOutputBit);
}

// Entries are checked here by real focus changes, which Qt delivers only in an active window, so
// the area is activated and waited for before anything is typed.
void TestProgramWindow::typedEntriesThroughFocus() {
    Fixture f;
    f.Store(1, 0x6D01, 2, 0);
    f.Open(1);
    QApplication::setActiveWindow(&f.area);
    QVERIFY(QTest::qWaitForWindowActive(&f.area));

    f.Edit("txtPrgInt")->setFocus();
    f.Edit("txtPrgInt")->selectAll();
    // 45 is cut down to whole tens: the box shows 40 and the record holds 4. No message comes, as
    // the list of texts further down confirms.
    QTest::keyClicks(f.Edit("txtPrgInt"), "45");
    f.Edit("txtPrgNo")->setFocus(); // leaving the interval box checks it
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("40"));
    QCOMPARE(f.Work(1).RepeatInterval, 4);

    f.Edit("txtPrgNo")->selectAll();
    QTest::keyClicks(f.Edit("txtPrgNo"), "1a2b");
    QCOMPARE(f.Edit("txtPrgNo")->text(), QString("12")); // letters vanish as they are typed
    f.Edit("txtAutoVol")->setFocus();
    QCOMPARE(f.Work(1).RepeatCount, 12);

    f.Edit("txtAutoVol")->selectAll();
    QTest::keyClicks(f.Edit("txtAutoVol"), "9");
    f.Edit("txtProgName")->setFocus();
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
    // A refused level returns to the stored one: 0x6D01 holds 5 in bits 8 to 10, shown as 6.
    QCOMPARE(f.Edit("txtAutoVol")->text(), QString("6"));

    f.Edit("txtPrgNo")->setFocus();
    // An emptied count does not return to the 12 stored before, as a level would, but becomes 1,
    // with the message shown again.
    f.Edit("txtPrgNo")->clear();
    f.Edit("txtAutoVol")->setFocus();
    QCOMPARE(f.prompter.Texts(), (QStringList{Incorrect, Incorrect}));
    QCOMPARE(f.Edit("txtPrgNo")->text(), QString("1"));
    QCOMPARE(f.Work(1).RepeatCount, 1);
}

// 0, 12 and an empty box are outside the levels 1 to 8, so each brings one message and the stored
// 6 comes back.
void TestProgramWindow::outputLevelTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    QTest::newRow("3") << "3"
                       << "3" << false;
    QTest::newRow("12") << "12"
                        << "6" << true;
    QTest::newRow("0") << "0"
                       << "6" << true;
    QTest::newRow("empty") << ""
                           << "6" << true;
}

void TestProgramWindow::outputLevelTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, refused);

    Fixture f;
    f.Store(1, 0x6D01, 2, 0); // level 6
    f.Open(1);
    QApplication::setActiveWindow(&f.area);
    QVERIFY(QTest::qWaitForWindowActive(&f.area));
    f.Edit("txtAutoVol")->setFocus();
    f.Edit("txtAutoVol")->clear();
    // In the empty row this types nothing and the box stays cleared.
    QTest::keyClicks(f.Edit("txtAutoVol"), typed);
    f.Edit("txtProgName")->setFocus();
    QCOMPARE(f.Edit("txtAutoVol")->text(), shown);
    QCOMPARE(f.prompter.Texts(), refused ? QStringList{Incorrect} : QStringList());
    QCOMPARE(OutputLevel(f.Work(1)), shown.toInt());
}

// The program's name in a fresh document is P003, so only four of the nine typed characters fit.
// Apply has to be enabled by the typing itself, before the box is left; the name in the record is
// checked after leaving.
void TestProgramWindow::nameEditEnablesApply() {
    Fixture f;
    f.Open(3);
    QVERIFY(!f.Button("cmdProgSave")->isEnabled());
    f.Edit("txtProgName")->setFocus();
    QTest::keyClicks(f.Edit("txtProgName"), "XYZ123456"); // the box takes eight
    QCOMPARE(f.Edit("txtProgName")->text(), QString("P003XYZ1"));
    QVERIFY(f.Button("cmdProgSave")->isEnabled());
    // Leaving is signalled by hand, since this test does not activate the window and cannot rely
    // on a focus change.
    f.Leave("txtProgName");
    QCOMPARE(f.Work(3).Name, QString("P003XYZ1"));
    f.Button("cmdProgSave")->click();
    QCOMPARE(f.doc.CurrentSetting.Programs[2].Name, QString("P003XYZ1"));
}

// OK tidies the whole table, not just the open program. The methods are dealt out by q % 4, each
// with a count of 9 and, except for Endless, an interval code of 40; the last loop checks what
// each method lets stand.
void TestProgramWindow::okNormalisesEveryProgram() {
    Fixture f;
    const uint32_t methods[] = {MethodContinuous, MethodSingleProgram, MethodRepeat, MethodEndless};
    for (int q = 0; q < ProgramCount; ++q) {
        ProgramRecord& r = f.doc.WorkSetting.Programs[q];
        // The busy bit stays clear here, so finding it set for Continuous afterwards shows that OK
        // set it.
        r.Option = methods[q % 4] | 0x0500 | (2u << 3);
        r.RepeatCount = 9;
        r.RepeatInterval = q % 4 == 3 ? 0 : 40;
    }
    // Makes the two copies equal before opening, so the window starts with no unapplied edits.
    f.doc.ApplyEdits(SecAll);
    f.Open(3); // a Repeat program
    f.Button("cmdProgOk")->click();
    QVERIFY(!f.win->isVisible());
    QCOMPARE(f.prompter.Texts(), QStringList());
    QVERIFY(f.doc.EditsEqual(SecAll));
    for (int q = 0; q < ProgramCount; ++q) {
        const ProgramRecord& r = f.doc.CurrentSetting.Programs[q];
        switch (q % 4) {
        case 0:
            // Continuous uses neither a count nor an interval, so 9 and 40 become 1 and 0.
            QCOMPARE(r.RepeatCount, 1);
            QCOMPARE(r.RepeatInterval, 0);
            QVERIFY(r.Option & BusyOutputBit);
            break;
        case 1:
            // Single-Program shows no repeat group, so its count becomes 0 while the interval
            // stays.
            QCOMPARE(r.RepeatCount, 0);
            QCOMPARE(r.RepeatInterval, 40);
            break;
        case 2:
            QCOMPARE(r.RepeatCount, 9);
            QCOMPARE(r.RepeatInterval, 40);
            break;
        default:
            // Endless hides the repeat group as well, yet its count is left alone.
            QCOMPARE(r.RepeatCount, 9);
            QCOMPARE(r.RepeatInterval, 0);
            break;
        }
    }
}

void TestProgramWindow::applyKeepsWindowOpen() {
    Fixture f;
    f.Store(4, 0x6D01, 2, 0);
    f.Open(4);
    Up(f.Bar("vscNo"));
    QVERIFY(f.Button("cmdProgSave")->isEnabled());
    // The step has changed WorkSetting only; until Apply, CurrentSetting keeps the old count.
    QCOMPARE(f.doc.CurrentSetting.Programs[3].RepeatCount, 2);
    f.Button("cmdProgSave")->click();
    QCOMPARE(f.doc.CurrentSetting.Programs[3].RepeatCount, 3);
    QVERIFY(!f.Button("cmdProgSave")->isEnabled());
    QVERIFY(f.win->isVisible());
    // Apply does not renew the snapshot, so the document still counts as changed although the
    // window has nothing left to ask.
    QVERIFY(!f.doc.SnapshotEqual());
    f.win->close();
    QCOMPARE(f.prompter.Texts(), QStringList());
    QVERIFY(!f.win->isVisible());
}

// Discarding reaches beyond the open program: edits made elsewhere in WorkSetting go with it. The
// step 0041 expected at the end is what a fresh document holds as the first step of program 41.
void TestProgramWindow::cancelRevertsAllSections() {
    Fixture f;
    f.Store(1, 0x6D01, 2, 0);
    f.Open(1);
    Up(f.Bar("vsAutoVol"));
    f.doc.WorkSetting.Steps[40][0] = "2005";       // another program's step editor
    f.doc.WorkSetting.Programs[50].Name = "OTHER"; // another program window
    f.doc.WorkSetting.Project.Creator = "someone"; // the data-information tab

    f.prompter.Answer(PromptAnswer::Cancel);
    f.Button("cmdProgClose")->click();
    QVERIFY(f.win->isVisible());
    QCOMPARE(f.doc.WorkSetting.Steps[40][0], QString("2005"));
    // Level 6 went up to 7, stored as 6 in bits 8 to 10, and the Cancel answer must leave it so.
    QCOMPARE(f.Work(1).Option & LevelMask, 0x600u);

    f.prompter.Answer(PromptAnswer::Ok);
    f.Button("cmdProgClose")->click();
    QVERIFY(!f.win->isVisible());
    QCOMPARE(f.prompter.Texts(), (QStringList{CloseQuestion, CloseQuestion}));
    QVERIFY(f.doc.EditsEqual(SecAll));
    QCOMPARE(f.doc.WorkSetting.Steps[40][0], QString("0041"));
    QCOMPARE(f.host.Closed, QList<int>{1});
}

void TestProgramWindow::closeBoxAsksForStepEdits() {
    Fixture f;
    f.Open(6);
    // Only a step differs, written into the document without any step editor being open. That
    // alone has to bring the question.
    f.doc.WorkSetting.Steps[5][1] = "0010";
    f.prompter.Answer(PromptAnswer::Cancel);
    f.win->close();
    QVERIFY(f.win->isVisible());
    QVERIFY(f.host.Closed.isEmpty());

    f.prompter.Answer(PromptAnswer::Ok);
    f.win->close();
    QVERIFY(!f.win->isVisible());
    QVERIFY(f.doc.EditsEqual(SecSteps));
    QCOMPARE(f.host.Closed, QList<int>{6});

    // A closed window opens again from its load steps.
    f.Store(6, 0x4D01, 0, 2);
    // The same window object must load afresh: method index 1 and interval code 2, shown as 20.
    f.Open(6);
    QCOMPARE(f.Methods()->currentIndex(), 1);
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("20"));
    QCOMPARE(f.host.Opened, 2);
}

// The step editor is made on the first press and reused after that. Closing the program window has
// to hide it, not delete it, because the test still reads it through step afterwards.
void TestProgramWindow::stepInputOwnsOneStepEditor() {
    Fixture f;
    f.doc.SettingFilePath = "/home/a/B.stf";
    f.Store(3, 0x6D01, 2, 0);
    f.Open(3);
    f.Button("cmdProgStep")->click();
    QPointer<frmStep> step = f.win->StepWindow();
    QVERIFY(step);
    QVERIFY(step->isVisible());
    QCOMPARE(step->windowTitle(), QString("Repeat - Step Input :  /home/a/B.stf - P003"));
    QCOMPARE(step->mdiArea(), &f.area);

    // Pressed again it only comes forward; it does not load again.
    Child<QLineEdit>(step, "txtStpIdx_5")->setText("A009");
    // Loading again would put the stored step back into the box, so A009 still standing there
    // shows that no load took place.
    f.Button("cmdProgStep")->click();
    QCOMPARE(f.win->StepWindow(), step.data());
    QCOMPARE(Child<QLineEdit>(step, "txtStpIdx_5")->text(), QString("A009"));

    // The program window takes its step editor with it.
    Child<QLineEdit>(step, "txtStpIdx_5")->clear();
    // The typed entry was cleared first, so nothing is left unapplied and no question may come.
    f.win->close();
    QVERIFY(!step->isVisible());
    QCOMPARE(f.prompter.Texts(), QStringList());
}

// A screen reader announces an input by its accessible name, so the named line edits, combo boxes,
// sliders and radio buttons of both windows must have one.
void TestProgramWindow::everyInputHasAName() {
    Fixture f;
    f.Open(1);
    f.Button("cmdProgStep")->click();
    QVERIFY(f.win->StepWindow());
    for (QWidget* window :
         {static_cast<QWidget*>(f.win), static_cast<QWidget*>(f.win->StepWindow())}) {
        QList<QWidget*> inputs;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QAbstractSlider*>(w) || qobject_cast<QRadioButton*>(w))
                inputs.append(w);
        // Guards against a search that finds next to nothing, where the loop would pass without
        // checking anything. The count is taken before the combo box's own parts are skipped.
        QVERIFY(inputs.size() >= 10);
        for (QWidget* w : inputs) {
            if (w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                continue; // the combo box's own parts
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
        }
    }
    // Some name is not enough here: it has to be the caption shown beside the interval box.
    QCOMPARE(QAccessible::queryAccessibleInterface(f.Edit("txtPrgInt"))->text(QAccessible::Name),
             QString("Repeat Interval:"));
}

// Closing only hides the window and the object is used again, so its inputs have to come back
// visible, able to take focus and tied to the new program: the typed 17 must land in program 2,
// not in program 1.
void TestProgramWindow::reopenedWindowTakesInput() {
    Fixture f;
    f.Store(1, 0x6D01, 2, 0);
    f.Store(2, 0x6D01, 3, 0);
    f.Open(1);
    f.win->close();
    QVERIFY(!f.win->isVisible());
    f.Open(2); // the same window, as a reused slot opens it
    QApplication::setActiveWindow(&f.area);
    QVERIFY(QTest::qWaitForWindowActive(&f.area));
    QVERIFY(f.win->isVisible());
    for (const char* name : {"txtProgName", "txtPrgNo", "txtPrgInt", "txtAutoVol"})
        QVERIFY2(f.Edit(name)->isVisible(), name);
    QVERIFY(f.Methods()->isVisible());
    QVERIFY(f.Button("cmdProgOk")->isVisible());

    f.Edit("txtPrgNo")->setFocus();
    QVERIFY(f.Edit("txtPrgNo")->hasFocus());
    f.Edit("txtPrgNo")->selectAll();
    QTest::keyClicks(f.Edit("txtPrgNo"), "17");
    f.Edit("txtAutoVol")->setFocus();
    QCOMPARE(f.Edit("txtPrgNo")->text(), QString("17"));
    QCOMPARE(f.Work(2).RepeatCount, 17);

    // And its step editor the same way.
    f.Button("cmdProgStep")->click();
    QPointer<frmStep> step = f.win->StepWindow();
    QVERIFY(step);
    step->close();
    QVERIFY(!step->isVisible());
    f.Button("cmdProgStep")->click();
    // The old pointer is used on purpose of the check: pressing the button must show the same
    // editor object again.
    QVERIFY(step->isVisible());
    auto* box = Child<QLineEdit>(step, "txtStpIdx_1");
    QVERIFY(box->isVisible());
    box->setFocus();
    QVERIFY(box->hasFocus());
    QTest::keyClicks(box, "a7");
    Child<QLineEdit>(step, "txtStpIdx_2")->setFocus();
    QCOMPARE(box->text(), QString("A007"));
    // Leaving the box completes a7 to A007 on screen and writes 0007 to the document, here as the
    // second step of program 2.
    QCOMPARE(f.doc.WorkSetting.Steps[1][1], QString("0007"));
}

// The limit of eight characters applies to typing. A name of twelve that the file already has is
// shown whole, and passing through the box must neither cut it nor count as an edit.
void TestProgramWindow::longNameFromFileKeptWhole() {
    Fixture f;
    f.Store(1, 0x6D01, 2, 0);
    // Store does not touch names, so both copies are changed here and the snapshot is taken once
    // more.
    for (SettingData* d : {&f.doc.WorkSetting, &f.doc.CurrentSetting})
        d->Programs[0].Name = QStringLiteral("EVENING-BELL");
    f.doc.TakeSnapshot();
    f.Open(1);
    QApplication::setActiveWindow(&f.area);
    QVERIFY(QTest::qWaitForWindowActive(&f.area));
    QCOMPARE(f.Edit("txtProgName")->text(), QString("EVENING-BELL"));

    // Passing through the box and on to another keeps the name as the file has it.
    f.Edit("txtProgName")->setFocus();
    f.Edit("txtPrgNo")->setFocus();
    QCOMPARE(f.Edit("txtProgName")->text(), QString("EVENING-BELL"));
    QCOMPARE(f.Work(1).Name, QString("EVENING-BELL"));
    QVERIFY(f.doc.EditsEqual(SecAll));
    // It cannot be lengthened by typing.
    f.Edit("txtProgName")->setFocus();
    f.Edit("txtProgName")->end(false);
    QTest::keyClicks(f.Edit("txtProgName"), "X");
    QCOMPARE(f.Edit("txtProgName")->text(), QString("EVENING-BELL"));

    // The window opened again for a short name limits typing to eight again.
    f.win->close();
    f.Open(2);
    f.Edit("txtProgName")->setFocus();
    f.Edit("txtProgName")->end(false);
    // P002 leaves room for four characters; with the twelve of the former name still allowed, all
    // eight typed here would fit.
    QTest::keyClicks(f.Edit("txtProgName"), "ABCDEFGH");
    QCOMPARE(f.Edit("txtProgName")->text(), QString("P002ABCD"));
    QCOMPARE(f.prompter.Texts(), QStringList());
}

// Lying outside ASCII is not enough to be refused: € and é go in, Ł and Ж do not. In the L stroke
// row the A typed before it stays, so refusal works character by character.
void TestProgramWindow::nameRefusesCharactersTheFileCannotHold_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("refused");
    QTest::newRow("euro sign") << QString::fromUtf8("A€") << QString::fromUtf8("P001A€") << false;
    QTest::newRow("e acute") << QString::fromUtf8("é") << QString::fromUtf8("P001é") << false;
    QTest::newRow("L stroke") << QString::fromUtf8("AŁ") << QString("P001A") << true;
    QTest::newRow("Cyrillic") << QString::fromUtf8("Ж") << QString("P001") << true;
}

void TestProgramWindow::nameRefusesCharactersTheFileCannotHold() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, refused);
    Fixture f;
    f.Open(1);
    QApplication::setActiveWindow(&f.area);
    QVERIFY(QTest::qWaitForWindowActive(&f.area));
    f.Edit("txtProgName")->setFocus();
    f.Edit("txtProgName")->end(false);
    TypeText(f.Edit("txtProgName"), typed);
    QCOMPARE(f.Edit("txtProgName")->text(), kept);
    // The message is due during typing, so it is checked before the box is left. Leaving
    // afterwards writes the kept text to the record.
    QCOMPARE(f.prompter.Texts(), refused ? QStringList{Incorrect} : QStringList());
    f.Edit("txtPrgNo")->setFocus();
    QCOMPARE(f.Work(1).Name, kept);
}

// A click on the radio button already checked still emits clicked, so the window has to tell a
// repeated choice from a change of unit. Otherwise the 12 minutes would fall to the starting value
// of 2.
void TestProgramWindow::choosingTheSelectedUnitChangesNothing() {
    Fixture f;
    f.Store(1, 0x6D01, 2, 17); // Repeat, 12 min
    f.Open(1);
    QVERIFY(f.Option("optPrgInt_1")->isChecked());
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("12"));
    f.Option("optPrgInt_1")->click();
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("12"));
    QCOMPARE(f.Work(1).RepeatInterval, 17);
    QVERIFY(!f.Button("cmdProgSave")->isEnabled());

    f.Option("optPrgInt_0")->click(); // a change of unit starts at OFF
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("OFF"));
    QCOMPARE(f.Work(1).RepeatInterval, 0);
    // Moves OFF to 10, so that a reset by the next click would be noticed.
    Up(f.Bar("vscInt"));
    f.Option("optPrgInt_0")->click();
    QCOMPARE(f.Edit("txtPrgInt")->text(), QString("10"));
    QCOMPARE(f.Work(1).RepeatInterval, 1);
    QCOMPARE(f.prompter.Texts(), QStringList());
}

namespace {

// The window around the program windows that shows the print dialog.
class PrintingWindow : public QWidget, public PrintHost {
public:
    // Only records the request, so the test can compare it without a dialog opening.
    void ShowPrintDialog(PrintKind kind, int programIndex) override {
        Asked.append({int(kind), programIndex});
    }
    QList<QPair<int, int>> Asked;
};

} // namespace

// Print hands kind 4 and the window's own program to the print dialog of the window it was
// handed.
void TestProgramWindow::printAsksTheWindowAround() {
    // top is declared after doc and prompter and owns area, so the program window is destroyed
    // before the two objects it was given.
    QTemporaryDir dir;
    Document doc{dir.path()};
    ScriptedPrompter prompter;
    PrintingWindow top;
    auto* area = new QMdiArea(&top);
    auto* win = new frmProg(doc, prompter, &top);
    area->addSubWindow(win);
    top.show();
    win->Open(12);
    Child<QPushButton>(win, "cmdPrint")->click();
    // The program index counts from 0, so program 12 is handed on as 11.
    QCOMPARE(top.Asked, (QList<QPair<int, int>>{{4, 11}}));
    QCOMPARE(prompter.Texts(), QStringList());
    win->CloseWithoutAsking();
}

// OK in the step editor makes its program window the active one again, and OK in the program
// window the window the user opened it from: the keys go on to where the user was.
void TestProgramWindow::okGivesTheKeyboardBackToTheWindowBefore() {
    Fixture f;
    // The project editor, where the program window was opened from.
    auto* editor = new QMdiSubWindow;
    editor->setWidget(new QPushButton(QStringLiteral("cmdTPrgOpen")));
    f.area.addSubWindow(editor);
    editor->show();
    // Made active before Open, so the program window has a predecessor to give the keyboard back
    // to. The push button inside gives that window something that can hold the focus.
    f.area.setActiveSubWindow(editor);
    QApplication::setActiveWindow(&f.area);
    QVERIFY(QTest::qWaitForWindowActive(&f.area));
    f.Store(1, 0x2000, 1, 0);
    f.Open(1);
    QTRY_COMPARE(f.area.activeSubWindow(), f.win);

    // A simulated mouse press can move the focus to the button as a user's would, which click()
    // does not do.
    QTest::mouseClick(f.Button("cmdProgStep"), Qt::LeftButton);
    auto* step = f.win->findChild<frmStep*>();
    // The editor is looked for below the program window first and then in the area, so the test
    // does not depend on which of them is its parent.
    if (!step)
        step = f.area.findChild<frmStep*>();
    QVERIFY(step);
    QTRY_COMPARE(f.area.activeSubWindow(), step);
    QTest::mouseClick(Child<QPushButton>(step, "cmdStepOk"), Qt::LeftButton);
    QVERIFY(!step->isVisible());
    QTRY_COMPARE(f.area.activeSubWindow(), f.win);
    // Being the active sub window is not enough: the focused widget has to lie inside it, or the
    // keys would go elsewhere.
    QVERIFY(QApplication::focusWidget() && f.win->isAncestorOf(QApplication::focusWidget()));

    QTest::mouseClick(f.Button("cmdProgOk"), Qt::LeftButton);
    QVERIFY(!f.win->isVisible());
    // With the step editor and the program window both hidden, activation must reach back to the
    // window that was active before Open.
    QTRY_COMPARE(f.area.activeSubWindow(), editor);
    QVERIFY(QApplication::focusWidget() && editor->isAncestorOf(QApplication::focusWidget()));
}

QTEST_MAIN(TestProgramWindow)
#include "tst_program_window.moc"
