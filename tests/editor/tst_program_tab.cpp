/*
 * Exercises the program page of the project editor through its own controls: the boxes and
 * spinners that choose a program, the open button, the copy button and the program windows they
 * lead to. One fixture holds the page on a plain window for tests of values, prompts and slots;
 * the other puts it inside a subwindow of the document area, where window geometry and lifetime
 * matter. Both work on a fresh document in a temporary folder, and a scripted prompter records the
 * boxes and supplies the answers. Programs count from 1 on screen and from 0 in the data, and the
 * spinner's value runs backwards, 64 for P001 down to 1 for P064.
 */
#include "data/document.h"
#include "editor/program_tab.h"
#include "helpers/find_child.h"
#include "helpers/scripted_prompter.h"
#include "program/frm_prog.h"
#include "program/frm_step.h"
#include "widgets/check_line_edit.h"
#include "widgets/cycle_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace kr471;
using kr471::test::Child;
using kr471::test::ScriptedPrompter;

namespace {

const QString Incorrect = QStringLiteral("Incorrect value has been entered.");

// The order of the members matters: the document needs the folder's path, and since members are
// destroyed in reverse, the top window goes first and takes the page with it while the document
// and prompter it refers to still exist.
struct Fixture {
    QTemporaryDir dir;
    Document doc{dir.path()};
    ScriptedPrompter prompter;
    QWidget top;
    QTabWidget* mainTab;
    QMdiArea* area;
    ProgramTab* tab;

    // The page must sit at index 1 between two others, because the lock checks below look at tabs
    // 0 and 2. Everything made with new ends up owned by the top window, through its parent or
    // through addTab. The window is activated because leaving a box is what checks it, and focus
    // moves only in an active window.
    Fixture() {
        auto* layout = new QVBoxLayout(&top);
        mainTab = new QTabWidget(&top);
        area = new QMdiArea(&top);
        layout->addWidget(mainTab);
        layout->addWidget(area, 1);
        mainTab->addTab(new QWidget, "Data information");
        tab = new ProgramTab(doc, prompter, area, mainTab);
        mainTab->addTab(tab, "Program");
        mainTab->addTab(new QWidget, "Card Edit");
        mainTab->setCurrentIndex(1);
        top.resize(1200, 900);
        top.show();
        QApplication::setActiveWindow(&top);
    }
    template <typename T> T* Get(const char* name) const { return Child<T>(tab, name); }
    CheckLineEdit* Edit(const char* name) const { return Get<CheckLineEdit>(name); }
    CycleBar* Bar(const char* name) const { return Get<CycleBar>(name); }
    QPushButton* Button(const char* name) const { return Get<QPushButton>(name); }
    // Maps 0, 1 and 2 to the open, copy source and copy target boxes; the spinner lookup uses the
    // same order, so a row's index picks a matching pair. Object names are matched
    // case-sensitively, so the uneven capitals here must stay as they are.
    CheckLineEdit* Box(int which) const {
        return Edit(std::array{"txtTPrgNo", "txtTPrgCpy", "txtTprgCpy2"}[which]);
    }
    CycleBar* Spinner(int which) const {
        return Bar(std::array{"scrTPrgNo", "scrTprgCpy", "scrTPrgCpy2"}[which]);
    }
    // Chooses program n with the spinner and presses Open.
    void OpenProgram(int n) {
        // The index counts from 0, so program 40 is index 39. Moving the spinner also fills the
        // box beside it.
        Bar("scrTPrgNo")->SetIndex(n - 1);
        Button("cmdTPrgNo")->click();
    }
    // Not the opposite of the check for the unlocked state: each asks that both tabs and the copy
    // button agree, so a half-locked page fails both.
    bool Locked() const {
        return !mainTab->isTabEnabled(0) && !mainTab->isTabEnabled(2) &&
               !Button("cmdTPrgCpy")->isEnabled();
    }
    bool Unlocked() const {
        return mainTab->isTabEnabled(0) && mainTab->isTabEnabled(2) &&
               Button("cmdTPrgCpy")->isEnabled();
    }
};

// The main window's document area as the application shows it, with the project editor in it.
struct DocumentArea {
    // The area is declared before the tab widget and the page because their initialisers run in
    // this order and the page is given both pointers.
    QTemporaryDir dir;
    Document doc{dir.path()};
    ScriptedPrompter prompter;
    QMdiArea area;
    QTabWidget* mainTab = new QTabWidget;
    ProgramTab* tab = new ProgramTab(doc, prompter, &area, mainTab);
    QMdiSubWindow* editor = nullptr;

    DocumentArea() {
        mainTab->addTab(new QWidget, "Data information");
        mainTab->addTab(tab, "Program");
        mainTab->addTab(new QWidget, "Card Edit");
        mainTab->setCurrentIndex(1);
        // The subwindow takes over the tab widget, and the page with it, so deleting the editor
        // window destroys all three while the area lives on.
        editor = area.addSubWindow(mainTab);
        editor->resize(513, 388);
        editor->move(0, 0);
        area.resize(820, 540);
        area.show();
        editor->show();
    }
    // A rectangle of a window in the area's coordinates.
    QRect InArea(const QWidget* w, QRect r) const {
        // Goes through global coordinates, so it works however deeply the control is nested. The
        // result can be compared with a subwindow's geometry, which is relative to the same
        // viewport.
        return QRect(area.viewport()->mapFromGlobal(w->mapToGlobal(r.topLeft())), r.size());
    }
};

} // namespace

class TestProgramTab : public QObject {
    Q_OBJECT
private slots:
    void startValues();
    void entryRules_data();
    void entryRules();
    void spinnersWrap_data();
    void spinnersWrap();
    void eightWindowsAndSlotReuse();
    void copyAsksAndChangesBothCopies();
    void closeAllAsksNothing();
    void windowsCascadeInTheDocumentArea();
    void windowsGoWithTheTab();
};

void TestProgramTab::startValues() {
    Fixture f;
    QCOMPARE(f.Edit("txtTPrgNo")->text(), QString("P001"));
    QCOMPARE(f.Edit("txtTPrgCpy")->text(), QString("P001"));
    QCOMPARE(f.Edit("txtTprgCpy2")->text(), QString("P002"));
    // The value is 65 minus the program number: P001 gives 64 and P002 gives 63.
    QCOMPARE(f.Bar("scrTPrgNo")->value(), 64);
    QCOMPARE(f.Bar("scrTprgCpy")->value(), 64);
    QCOMPARE(f.Bar("scrTPrgCpy2")->value(), 63);
    QCOMPARE(f.Get<QLabel>("Label1")->text(), QString("   ---->"));
    QCOMPARE(f.Edit("txtTPrgNo")->accessibleName(), QString("Program No:"));
    QVERIFY(f.tab->findChild<QPushButton*>("cmdTPrgCpy"));
    // The inputs are asked through the accessibility interface, as a screen reader does, so a name
    // counts wherever Qt takes it from. The casts give both pointers one type, which the braced
    // list needs.
    for (int which = 0; which < 3; ++which)
        for (QWidget* input :
             {static_cast<QWidget*>(f.Box(which)), static_cast<QWidget*>(f.Spinner(which))})
            QVERIFY2(
                !QAccessible::queryAccessibleInterface(input)->text(QAccessible::Name).isEmpty(),
                qPrintable(input->objectName()));
}

// Numbers out of range are pulled to the nearest end, 0 to P001 and 999 to P064, without a
// message. The P may be missing or small, and leading zeros do not matter. Anything else is
// refused, and the box gets back what it held.
void TestProgramTab::entryRules_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");

    for (int which = 0; which < 3; ++which) {
        // The copy target starts at P002, so there a value pulled up to P001 differs from one
        // merely put back; for the other boxes only the absence of a message tells the two apart.
        const QString before = which == 2 ? "P002" : "P001";
        const QByteArray tag = QByteArray::number(which) + ": ";
        QTest::newRow(tag + "P0") << which << "P0"
                                  << "P001" << false;
        QTest::newRow(tag + "0") << which << "0"
                                 << "P001" << false;
        QTest::newRow(tag + "65") << which << "65"
                                  << "P064" << false;
        QTest::newRow(tag + "999") << which << "999"
                                   << "P064" << false;
        QTest::newRow(tag + "p7") << which << "p7"
                                  << "P007" << false;
        QTest::newRow(tag + "007") << which << "007"
                                   << "P007" << false;
        QTest::newRow(tag + "1P") << which << "1P" << before << true;
        QTest::newRow(tag + "P-1") << which << "P-1" << before << true;
        QTest::newRow(tag + "P") << which << "P" << before << true;
        QTest::newRow(tag + "empty") << which << "" << before << true;
    }
}

void TestProgramTab::entryRules() {
    QFETCH(int, which);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, refused);

    Fixture f;
    // Without an active window the focus changes below would not reach the box, and nothing would
    // be checked.
    QVERIFY(QTest::qWaitForWindowActive(&f.top));
    CheckLineEdit* box = f.Box(which);
    const int spinnerBefore = f.Spinner(which)->value();
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, typed);
    f.Button("cmdTPrgNo")->setFocus(); // leaving the box checks it
    QCOMPARE(box->text(), shown);
    QCOMPARE(f.prompter.Texts(), refused ? QStringList{Incorrect} : QStringList());
    // An accepted entry moves the spinner too: P064 gives 65 - 64 = 1, P007 gives 58. A refused
    // one leaves it where it was.
    QCOMPARE(f.Spinner(which)->value(), refused ? spinnerBefore : 65 - shown.mid(1).toInt());

    // Enter checks at once, without leaving the box.
    f.prompter.Clear();
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, "12");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), QString("P012"));
    QVERIFY(box->hasFocus());
}

void TestProgramTab::spinnersWrap_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("open") << 0;
    QTest::newRow("copy source") << 1;
    QTest::newRow("copy target") << 2;
}

void TestProgramTab::spinnersWrap() {
    QFETCH(int, which);
    Fixture f;
    CycleBar* bar = f.Spinner(which);
    // Index 62 is P063 with value 2. Stepping down the value gives 1, P064, then wraps to 64,
    // P001; the step the other way wraps straight back to 1.
    bar->SetIndex(62);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub); // up
    QCOMPARE(f.Box(which)->text(), QString("P064"));
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(f.Box(which)->text(), QString("P001"));
    QCOMPARE(bar->value(), 64);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); // down
    QCOMPARE(f.Box(which)->text(), QString("P064"));
    QCOMPARE(bar->value(), 1);
}

void TestProgramTab::eightWindowsAndSlotReuse() {
    Fixture f;
    QVERIFY(f.Unlocked());
    // Opens programs 2, 4 and so on to 16, so slot 2 holds program 6 and slot 4 holds program 10.
    for (int n = 1; n <= 8; ++n)
        f.OpenProgram(n * 2);
    QCOMPARE(f.tab->OpenProgramCount(), 8);
    QCOMPARE(f.prompter.Texts(), QStringList());
    QVERIFY(f.Locked());
    QCOMPARE(f.area->subWindowList().size(), 8);
    QCOMPARE(Child<QLabel>(f.tab->ProgramWindow(2), "lblProgNo")->text(),
             QString("Program No:P006"));

    // The ninth is refused even when it is one of the open programs.
    f.OpenProgram(4);
    f.OpenProgram(40);
    QCOMPARE(f.prompter.Texts(),
             (QStringList{"Program setting open 8 pattern", "Program setting open 8 pattern"}));
    QCOMPARE(f.tab->OpenProgramCount(), 8);

    // The pointer would turn null if closing destroyed the window, so its use further down also
    // shows that a closed window is kept for its slot.
    QPointer<frmProg> third = f.tab->ProgramWindow(2);
    QVERIFY(third);
    third->close();
    QCOMPARE(f.tab->OpenProgramCount(), 7);
    // A free slot reports program 0, which no real program has.
    QCOMPARE(f.tab->OpenProgramNo(2), 0);
    QVERIFY(f.Locked());

    f.prompter.Clear();
    // With a slot free again, the limit no longer answers first, and the check for an open program
    // gets its turn.
    f.OpenProgram(10);
    QCOMPARE(f.prompter.Texts(), QStringList{"This Program number is already open"});
    QCOMPARE(f.tab->OpenProgramCount(), 7);

    // The new program takes the freed slot 2, not a place at the end.
    f.OpenProgram(40);
    QCOMPARE(f.tab->OpenProgramNo(2), 40);
    QCOMPARE(f.tab->ProgramWindow(2), third.data()); // the same window, loaded afresh
    QVERIFY(third->isVisible());
    QCOMPARE(Child<QLabel>(third, "lblProgNo")->text(), QString("Program No:P040"));
    QCOMPARE(f.tab->OpenProgramCount(), 8);

    // The lock is checked before each close, so it must still hold when a single window is left
    // and lift only with the last.
    for (int slot = 0; slot < 8; ++slot) {
        QVERIFY(f.Locked());
        QVERIFY(f.tab->ProgramWindow(slot));
        f.tab->ProgramWindow(slot)->close();
    }
    QCOMPARE(f.tab->OpenProgramCount(), 0);
    QVERIFY(f.Unlocked());
}

void TestProgramTab::copyAsksAndChangesBothCopies() {
    Fixture f;
    // Index 4 is program 5, the copy's source; the target P012 is index 11.
    ProgramRecord& source = f.doc.CurrentSetting.Programs[4];
    source = {QStringLiteral("CHIME"), 0x6F01, 5, 30};
    f.doc.CurrentSetting.Steps[4][0] = "0009";
    f.doc.CurrentSetting.Steps[4][1] = "2215";
    // The values were put into the current setting alone. This brings the working copy level with
    // it, and the snapshot then makes this the saved state, so a later difference can only come
    // from the copy.
    f.doc.RevertEdits(SecAll);
    f.doc.TakeSnapshot();
    f.Bar("scrTprgCpy")->SetIndex(4);
    f.Edit("txtTPrgCpy")->setText("P005");
    f.Edit("txtTprgCpy2")->setText("P012");

    f.prompter.Answer(PromptAnswer::Cancel);
    f.Button("cmdTPrgCpy")->click();
    QCOMPARE(f.prompter.Texts(), QStringList{"Program setting copy P005->P012"});
    QVERIFY(f.doc.SnapshotEqual());

    f.prompter.Answer(PromptAnswer::Ok);
    f.Button("cmdTPrgCpy")->click();
    // The copy has to reach the applied and the working setting alike, with the name, options,
    // repeat values and whole step list.
    for (const SettingData* d : {&f.doc.CurrentSetting, &f.doc.WorkSetting}) {
        QCOMPARE(d->Programs[11].Name, QString("CHIME"));
        QCOMPARE(d->Programs[11].Option, uint32_t(0x6F01));
        QCOMPARE(d->Programs[11].RepeatCount, 5);
        QCOMPARE(d->Programs[11].RepeatInterval, 30);
        QCOMPARE(d->Steps[11], d->Steps[4]);
    }
    QVERIFY(f.doc.EditsEqual(SecAll)); // never an unapplied edit
    QVERIFY(!f.doc.SnapshotEqual());   // but an unsaved one

    // While a program window is open the copy cannot be run.
    f.OpenProgram(12);
    QVERIFY(!f.Button("cmdTPrgCpy")->isEnabled());
}

void TestProgramTab::closeAllAsksNothing() {
    Fixture f;
    f.OpenProgram(1);
    f.OpenProgram(2);
    // Opens the step editor of program 1 as well, so that closing has to deal with both kinds of
    // window.
    Child<QPushButton>(f.tab->ProgramWindow(0), "cmdProgStep")->click();
    // Leaves an unapplied edit in each open program, a step in program 1 and a repeat count in
    // program 2, which would give closing something to ask about.
    f.doc.WorkSetting.Steps[0][3] = "0004";
    f.doc.WorkSetting.Programs[1].RepeatCount = 7;
    f.tab->CloseAllProgramWindows(); // the project closes: no question
    QCOMPARE(f.prompter.Texts(), QStringList());
    QCOMPARE(f.tab->OpenProgramCount(), 0);
    QVERIFY(f.Unlocked());
    for (QMdiSubWindow* w : f.area->subWindowList())
        QVERIFY(!w->isVisible());
}

void TestProgramTab::windowsCascadeInTheDocumentArea() {
    DocumentArea d;
    QVERIFY(QTest::qWaitForWindowExposed(&d.area));
    auto* bar = Child<CycleBar>(d.tab, "scrTPrgNo");
    auto* open = Child<QPushButton>(d.tab, "cmdTPrgNo");
    for (int n = 1; n <= 8; ++n) {
        bar->SetIndex(n - 1);
        open->click();
    }
    QCOMPARE(d.tab->OpenProgramCount(), 8);
    const QRect areaRect = d.area.viewport()->rect();
    // The controls that open a program must stay uncovered, or the user could not reach them to
    // open the next one.
    const QRect controls[] = {
        d.InArea(open, open->rect()),
        d.InArea(Child<QWidget>(d.tab, "txtTPrgNo"), Child<QWidget>(d.tab, "txtTPrgNo")->rect()),
        d.InArea(bar, bar->rect())};
    std::vector<QRect> frames;
    std::vector<QRect> titles;
    for (int slot = 0; slot < 8; ++slot) {
        frmProg* w = d.tab->ProgramWindow(slot);
        QVERIFY(w);
        frames.push_back(w->geometry());
        // The title bar: the frame above the content.
        titles.push_back(QRect(w->pos(), QSize(w->width(), w->widget()->y())));
        QVERIFY(titles.back().height() > 0);
    }
    for (int slot = 0; slot < 8; ++slot) {
        // Just the title bar has to lie inside the area, which is enough to grab the window; the
        // rest of the frame is not checked here.
        QVERIFY2(areaRect.contains(titles[slot]), qPrintable(QString::number(slot)));
        for (const QRect& c : controls)
            QVERIFY2(!frames[slot].intersects(c), qPrintable(QString::number(slot)));
        // Windows opened later stand above it; none of them hides its title bar.
        for (int later = slot + 1; later < 8; ++later)
            QVERIFY2(!frames[later].intersects(titles[slot]),
                     qPrintable(QStringLiteral("%1 under %2").arg(slot).arg(later)));
    }

    // The step editor fits the area, its borders included.
    frmProg* last = d.tab->ProgramWindow(7);
    Child<QPushButton>(last, "cmdProgStep")->click();
    QVERIFY(last->StepWindow());
    QVERIFY2(areaRect.contains(last->StepWindow()->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(last->StepWindow()->x())
                            .arg(last->StepWindow()->y())
                            .arg(last->StepWindow()->width())
                            .arg(last->StepWindow()->height())));
    d.tab->CloseAllProgramWindows();
}

void TestProgramTab::windowsGoWithTheTab() {
    DocumentArea d;
    Child<QPushButton>(d.tab, "cmdTPrgNo")->click();
    // Guarded pointers turn null when their objects are destroyed, which is how the test sees the
    // windows go.
    QPointer<frmProg> w = d.tab->ProgramWindow(0);
    QVERIFY(w);
    Child<QPushButton>(w, "cmdProgStep")->click();
    QPointer<frmStep> step = w->StepWindow();
    QVERIFY(step);
    d.tab->CloseAllProgramWindows();
    delete d.editor; // the project editor closes; the document area stays
    // Retried while events run, since the windows may be destroyed only once control is back in
    // the event loop.
    QTRY_VERIFY(!w);
    QTRY_VERIFY(!step);
    QVERIFY(d.area.subWindowList().isEmpty());
}

QTEST_MAIN(TestProgramTab)
#include "tst_program_tab.moc"
