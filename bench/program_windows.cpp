// Opens program windows with their step editors and compares the time with creating the same
// number of plain line edits, in the same run. With --screens DIR it instead walks through the
// program tab as a user would and saves pictures of the windows into DIR.

#include "data/document.h"
#include "editor/program_tab.h"
#include "platform/prompter.h"
#include "program/frm_prog.h"
#include "program/frm_step.h"
#include "walk_through.h"
#include "widgets/check_line_edit.h"
#include "widgets/cycle_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kr471;
using kr471::bench::Get;
using kr471::bench::Median;
using kr471::bench::PrintingPrompter;

namespace {

// Types into a box and leaves it, as the window sees it.
void Type(const QWidget* window, const char* name, const QString& text) {
    // Setting the text gives the box no focus, so the two focus signals are emitted by hand around
    // it, in the order a real visit would bring them.
    auto* box = Get<CheckLineEdit>(window, name);
    emit box->FocusEntered();
    box->setText(text);
    emit box->FocusLeft();
}

// A small editor around the program tab, with its own document and temporary folder. The order of
// the members matters: top is destroyed before the prompter and the document, and takes the tab
// control, the document area and the program tab with it as its children. The raw pointers are
// therefore never deleted by hand.
struct Harness {
    QTemporaryDir dir;
    Document doc{dir.path()};
    PrintingPrompter prompter;
    QWidget top;
    QTabWidget* mainTab;
    QMdiArea* area;
    ProgramTab* tab;

    Harness() {
        doc.SettingFilePath = QStringLiteral("/home/user/Station.stf");
        auto* layout = new QVBoxLayout(&top);
        mainTab = new QTabWidget(&top);
        area = new QMdiArea(&top);
        layout->addWidget(mainTab);
        layout->addWidget(area, 1);
        mainTab->addTab(new QWidget, QStringLiteral("Data information"));
        // The tab is handed the document area, so the area has to exist before it.
        tab = new ProgramTab(doc, prompter, area, mainTab);
        mainTab->addTab(tab, QStringLiteral("Program"));
        mainTab->addTab(new QWidget, QStringLiteral("Card Edit"));
        // The program tab is the second page, between two empty ones, so its index is 1.
        mainTab->setCurrentIndex(1);
        // The editor's tab control is 7300 twips wide.
        mainTab->setFixedWidth(7300 * top.logicalDpiX() / 1440);
        top.resize(1280, 1000);
        top.show();
    }
    // Opens a program by way of the tab's own controls and returns its window, or nullptr when
    // none of the eight window slots holds that program afterwards. Program numbers start at 1 and
    // the bar's index at 0: Open(3) sets index 2 and the text P003, then clicks the button.
    frmProg* Open(int programNo) {
        Get<CycleBar>(tab, "scrTPrgNo")->SetIndex(programNo - 1);
        Get<QLineEdit>(tab, "txtTPrgNo")
            ->setText(QStringLiteral("P%1").arg(programNo, 3, 10, QChar('0')));
        Get<QPushButton>(tab, "cmdTPrgNo")->click();
        for (int slot = 0; slot < 8; ++slot)
            if (tab->OpenProgramNo(slot) == programNo)
                return tab->ProgramWindow(slot);
        return nullptr;
    }
};

// Handling one batch of events can post new ones, such as a layout that asks for a repaint, so the
// queue is worked through three times. The measured functions end with this call so that their
// times include the layout and the drawing.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Settles first so that the picture shows the window after its pending changes. A picture that
// cannot be saved is reported, but the walk goes on.
void Save(QWidget* w, const QString& path) {
    Settle();
    if (!w->grab().save(path))
        std::printf("could not save %s\n", qPrintable(path));
    else
        std::printf("saved %s\n", qPrintable(path));
}

// Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the signal is
// emitted here as well.
void Choose(frmProg* w, int method) {
    auto* box = Get<QComboBox>(w, "cmbPrgMethod");
    box->setCurrentIndex(method);
    emit box->activated(method);
}

// The steps build on each other: program 3 is filled in and saved before its step editor is
// opened, and all windows stay open until the picture of the three together is taken. The exit
// code is 0 whatever happens, so the outcome has to be read from the printed lines and the
// pictures.
int Screens(const QString& folder) {
    Harness h;
    Settle();
    Save(h.mainTab, folder + "/prog_tab.png");

    frmProg* p1 = h.Open(1);
    p1->move(0, 0);
    Save(p1, folder + "/prog_window_continuous.png");

    frmProg* p2 = h.Open(2);
    p2->move(40, 40);
    Choose(p2, 1);
    Type(p2, "txtPrgInt", QStringLiteral("35"));
    Save(p2, folder + "/prog_window_single.png");

    frmProg* p3 = h.Open(3);
    p3->move(80, 80);
    Choose(p3, 2);
    Type(p3, "txtPrgNo", QStringLiteral("5"));
    Get<QRadioButton>(p3, "optPrgInt_1")->click();
    Type(p3, "txtPrgInt", QStringLiteral("10"));
    Type(p3, "txtProgName", QStringLiteral("Morning"));
    Save(p3, folder + "/prog_window_repeat.png");
    Get<QPushButton>(p3, "cmdProgSave")->click();

    Choose(p1, 3);
    Type(p1, "txtPrgInt", QStringLiteral("3"));
    Save(p1, folder + "/prog_window_endless.png");

    Get<QPushButton>(p3, "cmdProgStep")->click();
    // The step editor is fetched only after the click that opens it.
    frmStep* step = p3->StepWindow();
    step->move(10, 330);
    // Six entries in mixed case and form are repeated over the first 40 boxes. Box 0 gets "a5" and
    // box 39 gets "17", since 39 % 6 is 3; these two steps are printed at the end, as the applied
    // copy holds them.
    const char* entries[] = {"a5", "M12", "m1.5", "17", "M2.0", "a128"};
    for (int i = 0; i < 40; ++i) {
        const int box = i;
        Type(step, qPrintable(QStringLiteral("txtStpIdx_%1").arg(box)),
             QString::fromLatin1(entries[i % 6]));
    }
    Get<QScrollBar>(step, "hscStep")->setValue(4);
    Save(step, folder + "/prog_step_middle.png");
    Get<QPushButton>(step, "cmdStpSave")->click();
    Save(&h.top, folder + "/prog_three_windows.png");

    // Apply and close everything: nothing may be asked.
    const int before = h.prompter.Shown;
    // The step editor is closed before the program windows, among them the one it was opened from.
    Get<QPushButton>(step, "cmdStepOk")->click();
    for (frmProg* p : {p1, p2, p3})
        Get<QPushButton>(p, "cmdProgOk")->click();
    std::printf("open windows after closing: %d, texts shown while closing: %d\n",
                h.tab->OpenProgramCount(), h.prompter.Shown - before);
    // Index 2 is program 3, since the arrays count from 0.
    std::printf("program 3 in the applied copy: %s, count %d, interval code %d, steps %s %s\n",
                qPrintable(h.doc.CurrentSetting.Programs[2].Name),
                h.doc.CurrentSetting.Programs[2].RepeatCount,
                h.doc.CurrentSetting.Programs[2].RepeatInterval,
                qPrintable(h.doc.CurrentSetting.Steps[2][0]),
                qPrintable(h.doc.CurrentSetting.Steps[2][39]));
    return 0;
}

// The measured parts are functions of their own, so that callgrind can count the instructions of
// each alone (valgrind --tool=callgrind --toggle-collect='*ShowPlainLineEdits*' and likewise
// '*ShowBareWindows*', '*OpenProgramWindow*'; the count of one call is the total over the calls).

// The plain Qt baseline: a shown widget holding `count` line edits.
[[gnu::noinline]] std::unique_ptr<QWidget> ShowPlainLineEdits(int count) {
    auto holder = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(holder.get());
    // Eight rows, filled column by column: 132 edits make 16 full columns and a last one of four.
    for (int i = 0; i < count; ++i)
        grid->addWidget(new QLineEdit(holder.get()), i % 8, i / 8);
    holder->show();
    Settle();
    // The holder is handed to the caller so that destroying it is not part of the measured work.
    return holder;
}

double PlainLineEdits(int count, int rounds) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const auto holder = ShowPlainLineEdits(count);
        // The time is read while the holder is still alive; the edits are destroyed at the end of
        // the round, outside the measurement.
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return Median(times);
}

// The same kinds and numbers of plain Qt widgets as a program window and its step editor, put
// into two subwindows of a shown document area as large as the harness's: what Qt itself costs
// for these windows.
[[gnu::noinline]] void ShowBareWindows(QMdiArea* area) {
    auto* program = new QWidget;
    auto* grid = new QGridLayout(program);
    for (int i = 0; i < 8; ++i)
        grid->addWidget(new QLabel(QStringLiteral("Label"), program), i, 0);
    for (int i = 0; i < 4; ++i)
        grid->addWidget(new QLineEdit(program), i, 1);
    grid->addWidget(new QComboBox(program), 4, 1);
    for (int i = 0; i < 2; ++i) {
        auto* group = new QGroupBox(QStringLiteral("Group"), program);
        auto* inside = new QVBoxLayout(group);
        for (int k = 0; k < 2; ++k)
            inside->addWidget(new QRadioButton(QStringLiteral("Option"), group));
        grid->addWidget(group, 5 + i, 1);
    }
    for (int i = 0; i < 5; ++i)
        grid->addWidget(new QPushButton(QStringLiteral("Button"), program), 8, i);
    // The area's subwindow takes ownership of the widget, so everything made here goes when the
    // area is destroyed.
    area->addSubWindow(program)->show();

    auto* steps = new QWidget;
    auto* column = new QVBoxLayout(steps);
    auto* frame = new QFrame(steps);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* sheet = new QWidget(frame);
    // The 128 boxes stand in 16 columns of eight, 96 pixels apart, with rows 28 pixels apart. The
    // last one, i = 127, has its label at x = 15 * 96 + 7 = 1447 and y = 7 * 28 + 5 = 201.
    for (int i = 0; i < 128; ++i) {
        const int x = (i / 8) * 96 + 7;
        const int y = (i % 8) * 28 + 5;
        auto* label = new QLabel(QStringLiteral("%1:").arg(i + 1, 3, 10, QChar(u'0')), sheet);
        label->setGeometry(x, y, 30, 22);
        (new QLineEdit(sheet))->setGeometry(x + 30, y, 56, 22);
    }
    sheet->setFixedSize(16 * 96, 8 * 28 + 8);
    // The frame is 770 pixels wide and the sheet 1536, so about eight of the 16 columns can be
    // seen and the rest are clipped.
    frame->setFixedSize(8 * 96 + 2, 8 * 28 + 10);
    column->addWidget(frame);
    column->addWidget(new QScrollBar(Qt::Horizontal, steps));
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(new QPushButton(QStringLiteral("Button"), steps));
    column->addLayout(buttons);
    area->addSubWindow(steps)->show();
    Settle();
}

double BareWindows(int rounds) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QWidget top;
        auto* layout = new QVBoxLayout(&top);
        auto* area = new QMdiArea(&top);
        layout->addWidget(area);
        top.resize(1280, 1000);
        top.show();
        // The empty area is shown and drawn before the clock starts, so only the two subwindows
        // are measured.
        Settle();
        QElapsedTimer t;
        t.start();
        ShowBareWindows(area);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return Median(times);
}

// One program window with its step editor, opened from the tab.
[[gnu::noinline]] void OpenProgramWindow(Harness& h, int programNo) {
    frmProg* w = h.Open(programNo);
    Get<QPushButton>(w, "cmdProgStep")->click();
    Settle();
}

// Each round gets a new harness, so no window is left over from the round before, and the harness
// is built and drawn before the clock starts. The remainder keeps program numbers within 1 to 64.
double ProgramWindowWithSteps(int rounds) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        Harness h;
        Settle();
        QElapsedTimer t;
        t.start();
        OpenProgramWindow(h, 1 + r % 64);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return Median(times);
}

// Eight windows and their step editors: how long one typed step takes to be checked and drawn.
void EightWindows(int rounds) {
    Harness h;
    QElapsedTimer open;
    open.start();
    std::vector<frmProg*> windows;
    // Eight is also the number of window slots that Open searches.
    for (int n = 1; n <= 8; ++n) {
        frmProg* w = h.Open(n);
        Get<QPushButton>(w, "cmdProgStep")->click();
        windows.push_back(w);
    }
    // Events are settled once for all eight windows, so the opening time includes drawing them
    // together.
    Settle();
    const double openMs = open.nsecsElapsed() / 1e6;

    std::vector<double> entry;
    // The entries go into the step editor opened last.
    frmStep* step = windows.back()->StepWindow();
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // Box names count from 0 and the typed numbers from 1: round 0 types A1 into box 0, round
        // 39 types A40 into box 39.
        Type(step, qPrintable(QStringLiteral("txtStpIdx_%1").arg(r % 128)),
             QStringLiteral("A%1").arg(1 + r % 100));
        // repaint draws the top window at once instead of waiting for the event loop; Settle then
        // handles whatever the entry has left in the queue.
        h.top.repaint();
        Settle();
        entry.push_back(t.nsecsElapsed() / 1e6);
    }
    std::vector<double> plain;
    QWidget holder;
    auto* grid = new QGridLayout(&holder);
    std::vector<QLineEdit*> edits;
    // As many line edits as eight program windows and their step editors have together, 8 * 132 =
    // 1056, in 33 columns of 32.
    for (int i = 0; i < 8 * 132; ++i) {
        edits.push_back(new QLineEdit(&holder));
        grid->addWidget(edits.back(), i % 32, i / 32);
    }
    // The same size as the harness window, so that both repaints cover an equal area.
    holder.resize(h.top.size());
    holder.show();
    Settle();
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        edits[r % edits.size()]->setText(QStringLiteral("A%1").arg(1 + r % 100));
        holder.repaint();
        Settle();
        plain.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("eight program windows with step editors opened in %.1f ms\n", openMs);
    std::printf("one step entry checked and the window redrawn: %.2f ms; a plain line edit "
                "among %zu redrawn: %.2f ms; ratio %.2f\n",
                Median(entry), edits.size(), Median(plain), Median(entry) / Median(plain));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // indexOf gives -1 when the option is absent. An option without a folder after it is ignored
    // and the measurements run.
    const int screens = int(args.indexOf(QStringLiteral("--screens")));
    if (screens >= 0 && screens + 1 < args.size())
        return Screens(args[screens + 1]);

    constexpr int Rounds = 15;
    // The line edits of one program window (4) and of its step editor (128).
    constexpr int LineEdits = 4 + 128;
    PlainLineEdits(LineEdits, 3); // warm-up
    // The results of these short runs are dropped; they keep one-time costs of first use out of
    // the medians below.
    BareWindows(3);
    ProgramWindowWithSteps(3);
    const double plain = PlainLineEdits(LineEdits, Rounds);
    const double bare = BareWindows(Rounds);
    const double window = ProgramWindowWithSteps(Rounds);
    std::printf("%d plain line edits: %.2f ms (median of %d)\n", LineEdits, plain, Rounds);
    std::printf("the same plain widgets as the two windows, in two subwindows: %.2f ms (median of "
                "%d)\n",
                bare, Rounds);
    std::printf("one program window with its step editor: %.2f ms (median of %d)\n", window,
                Rounds);
    // The second ratio is the closer comparison, since its baseline holds the same kinds of
    // widgets in subwindows and not line edits alone.
    std::printf("ratio to the line edits: %.2f; to the same plain widgets: %.2f\n", window / plain,
                window / bare);
    // With 40 rounds, fewer than the 128 boxes and the 100 different texts, each entry goes into a
    // box not typed into before.
    EightWindows(40);
    return 0;
}
