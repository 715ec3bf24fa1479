/*
 * Ties three program number boxes to their spinners, opens program windows from the first pair and
 * copies one program onto another from the other two. A spinner counts from 0 and its box shows
 * the number from 1; typed text moves the spinner only after it passes the check. Opening claims a
 * slot in table_, and the window at the same slot of windows_ is made on first need and used again
 * while it exists. The windows answer through Opened and Closed, which set and lift the lock on
 * two of the main tabs and the copy button.
 */
#include "editor/program_tab.h"

#include "data/document.h"
#include "data/program_checks.h"
#include "platform/prompter.h"
#include "program/frm_prog.h"
#include "program/window_placement.h"
#include "ui_program_tab.h"
#include "widgets/check_line_edit.h"
#include "widgets/cycle_bar.h"

#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>

namespace kr471 {

namespace {

// Indexes into boxes_; the constructor's loop counts on them running from 0 to 2.
enum Which { OpenNo = 0, CopySource = 1, CopyTarget = 2 };

} // namespace

ProgramTab::ProgramTab(Document& doc, Prompter& prompter, QMdiArea* mdi, QTabWidget* mainTab,
                       PrintHost* print, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ProgramTab>()), doc_(doc), prompter_(prompter),
      mdi_(mdi), mainTab_(mainTab), print_(print) {
    ui->setupUi(this);
    for (CheckLineEdit* box : {ui->txtTPrgNo, ui->txtTPrgCpy, ui->txtTprgCpy2})
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("P0000")) + 18);
    for (CycleBar* bar : {ui->scrTPrgNo, ui->scrTprgCpy, ui->scrTPrgCpy2})
        bar->SetCount(ProgramCount);

    // Filled before ConnectNumberBox runs, which takes the widgets to connect from here.
    boxes_[OpenNo] = {ui->txtTPrgNo, ui->scrTPrgNo, QString()};
    boxes_[CopySource] = {ui->txtTPrgCpy, ui->scrTprgCpy, QString()};
    boxes_[CopyTarget] = {ui->txtTprgCpy2, ui->scrTPrgCpy2, QString()};
    for (int which = 0; which < 3; ++which)
        ConnectNumberBox(which);
    // Start values: open P001, copy P001 -> P002.
    SpinnerChanged(OpenNo, 0);
    SpinnerChanged(CopySource, 0);
    SpinnerChanged(CopyTarget, 1);

    connect(ui->cmdTPrgNo, &QPushButton::clicked, this, &ProgramTab::cmdTPrgNo_Click);
    connect(ui->cmdTPrgCpy, &QPushButton::clicked, this, &ProgramTab::cmdTPrgCpy_Click);
}

// Defined here because the unique_ptr needs Ui::ProgramTab as a complete type to delete it.
ProgramTab::~ProgramTab() = default;

void ProgramTab::ConnectNumberBox(int which) {
    NumberBox& b = boxes_[which];
    connect(b.Box, &CheckLineEdit::FocusEntered, this,
            [this, which] { boxes_[which].Remembered = boxes_[which].Box->text(); });
    connect(b.Box, &CheckLineEdit::FocusLeft, this, [this, which] { CheckNumberBox(which); });
    connect(b.Box, &QLineEdit::returnPressed, this, [this, which] { CheckNumberBox(which); });
    connect(b.Spinner, &CycleBar::IndexChanged, this,
            [this, which](int index) { SpinnerChanged(which, index); });
}

void ProgramTab::SpinnerChanged(int which, int index) {
    NumberBox& b = boxes_[which];
    b.Spinner->SetIndex(index);
    b.Box->setText(ProgramNoText(index + 1));
}

void ProgramTab::CheckNumberBox(int which) {
    if (checking_)
        return;
    // The refusal's message moves the focus; that move does not check the box again.
    const QScopedValueRollback<bool> guard(checking_, true);
    NumberBox& b = boxes_[which];
    const std::optional<int> n = CheckProgramNoEntry(b.Box->text());
    if (!n) {
        prompter_.Message(IncorrectValueText());
        // Remembered stays empty until the box first gets the focus; until then the spinner gives
        // the text.
        b.Box->setText(b.Remembered.isEmpty() ? ProgramNoText(b.Spinner->Index() + 1)
                                              : b.Remembered);
    } else {
        // An accepted 12 is shown as P012 and puts the spinner at index 11.
        b.Box->setText(ProgramNoText(*n));
        b.Spinner->SetIndex(*n - 1);
    }
}

int ProgramTab::NumberOf(int which) const {
    return boxes_[which].Spinner->Index() + 1;
}

void ProgramTab::cmdTPrgNo_Click() {
    // The spinner decides, not the box's text.
    const int n = NumberOf(OpenNo);
    // The slot is claimed before a window exists for it, so a refusal returns with no window made
    // or moved.
    const ProgramWindowTable::Claim claim = table_.Open(n);
    switch (claim.Refused) {
    case ProgramWindowTable::Refusal::AllInUse:
        prompter_.Message(QStringLiteral("Program setting open 8 pattern"));
        return;
    case ProgramWindowTable::Refusal::AlreadyOpen:
        prompter_.Message(QStringLiteral("This Program number is already open"));
        return;
    case ProgramWindowTable::Refusal::None:
        break;
    }
    // A reference, so that a new window is stored in windows_ itself. The QPointer turns null when
    // its window is deleted, and the next open then makes another.
    QPointer<frmProg>& w = windows_[claim.Slot];
    if (!w) {
        w = new frmProg(doc_, prompter_, print_);
        if (files_)
            w->UseFiles(*files_);
        if (mdi_)
            mdi_->addSubWindow(w);
        // Connected once, when the window is made; connecting at each open would make a reused
        // window report several times.
        connect(w, &frmProg::Opened, this, &ProgramTab::ProgramWindowOpened);
        connect(w, &frmProg::Closed, this, &ProgramTab::ProgramWindowClosed);
        // The windows belong to the project editor and go with it.
        connect(this, &QObject::destroyed, w.data(), &QObject::deleteLater);
    }
    PlaceProgramWindow(w, claim.Slot);
    w->Open(n);
}

void ProgramTab::cmdTPrgCpy_Click() {
    const QString question =
        ProgramCopyQuestion(boxes_[CopySource].Box->text(), boxes_[CopyTarget].Box->text());
    if (prompter_.Ask(PromptId::ProgramCopy, question, PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    // After their checks the boxes hold P and three digits; a box left unchecked falls back to
    // its spinner.
    const int a =
        CheckProgramNoEntry(boxes_[CopySource].Box->text()).value_or(NumberOf(CopySource));
    const int b =
        CheckProgramNoEntry(boxes_[CopyTarget].Box->text()).value_or(NumberOf(CopyTarget));
    // Each setting copies from its own program a, so where the two differ in a they then differ in
    // b as well.
    CopyProgram(doc_.CurrentSetting, a, b);
    CopyProgram(doc_.WorkSetting, a, b);
}

// Tab 1 and the open button are left alone, so further programs can be opened while the lock
// holds.
void ProgramTab::SetEditorLocked(bool locked) {
    if (mainTab_) {
        mainTab_->setTabEnabled(0, !locked);
        mainTab_->setTabEnabled(2, !locked);
    }
    ui->cmdTPrgCpy->setEnabled(!locked);
}

void ProgramTab::ProgramWindowOpened() {
    SetEditorLocked(true);
}

void ProgramTab::ProgramWindowClosed(int programNo) {
    // The slot is freed before the table is asked. With programs 3 and 7 open, closing 3 keeps the
    // lock and closing 7 lifts it.
    table_.Close(programNo);
    if (!table_.AnyInUse())
        SetEditorLocked(false);
}

void ProgramTab::PlaceProgramWindow(frmProg* window, int slot) {
    if (!mdi_)
        return;
    QWidget* area = mdi_->viewport();
    // The controls are mapped through screen coordinates into those of the viewport, to match the
    // area size passed with them.
    const QRect controls(area->mapFromGlobal(ui->frmTPrgNo->mapToGlobal(QPoint(0, 0))),
                         ui->frmTPrgNo->size());
    const int step = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) + 6;
    const QPoint at =
        CascadePosition(slot, ProgramWindowTable::SlotCount, area->size(), controls, step);
    window->move(at);
}

void ProgramTab::CloseAllProgramWindows() {
    // A window can outlive its program's closing, so the table is asked too: 0 means that the slot
    // has no open program.
    for (int slot = 0; slot < ProgramWindowTable::SlotCount; ++slot)
        if (windows_[slot] && table_.OpenProgramNo(slot) != 0)
            windows_[slot]->CloseWithoutAsking();
}

int ProgramTab::OpenProgramCount() const {
    return table_.OpenProgramCount();
}

// Gives nullptr for a slot out of range or without a window; a window kept after its program
// closed is still returned.
frmProg* ProgramTab::ProgramWindow(int slot) const {
    return slot >= 0 && slot < ProgramWindowTable::SlotCount ? windows_[slot].data() : nullptr;
}

} // namespace kr471
