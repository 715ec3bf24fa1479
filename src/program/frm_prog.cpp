/*
 * Edits one program directly in the document's WorkSetting: the handlers pass the record from
 * Record() to the check and set functions, Apply and OK hand the edits over with ApplyEdits, and
 * Cancel takes them back with RevertEdits. Open fills the window through Load, which runs
 * cmbPrgMethod_Click to lay it out for the method. Boxes, unit options and cycle bars show the
 * same record, so the checks of numbers bring the bars into line with SyncSpinners. The flags
 * open_, loading_, closing_ and checking_ decide, through Ready, whether a lost focus may be
 * checked.
 */
#include "program/frm_prog.h"

#include "data/document.h"
#include "data/program_numbers.h"
#include "platform/code_page.h"
#include "platform/prompter.h"
#include "print/print_host.h"
#include "program/frm_prog_sound.h"
#include "program/frm_step.h"
#include "program/window_placement.h"
#include "ui_frm_prog.h"
#include "widgets/button_keys.h"
#include "widgets/button_order.h"
#include "widgets/check_line_edit.h"
#include "widgets/cycle_bar.h"
#include "widgets/screen_fit.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

namespace kr471 {

namespace {

void FitWidth(QLineEdit* box, const QString& widest) {
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(widest) + 18);
}

// A Qt layout gives away the space of a hidden widget unless its policy retains it. sizePolicy()
// returns a copy, so the changed policy has to be set again.
void RetainSpace(QWidget* w) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

} // namespace

// The document and the prompter are held by reference and must outlive the window.
frmProg::frmProg(Document& doc, Prompter& prompter, PrintHost* print, QWidget* parent)
    : QMdiSubWindow(parent), ui(std::make_unique<Ui::frmProg>()), doc_(doc), prompter_(prompter),
      print_(print) {
    setObjectName(QStringLiteral("frmProg"));
    // Closing only hides the window, so that Open can load and show the same object again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* content = new QWidget(this);
    ui->setupUi(content);
    setWidget(content);

    // Items go in by row order, because the index of the list is used as the row number in
    // MethodRowAt and SetMethodBits.
    for (int i = 0; i < MethodRowCount; ++i)
        ui->cmbPrgMethod->addItem(MethodItemText(i));
    ui->vscNo->SetCount(RepeatCountCycleSize);
    ui->vscInt->SetCount(int(IntervalCycle(IntervalUnit::Seconds, false).size()));
    ui->vsAutoVol->SetCount(OutputLevelCycleSize);

    // Id 0 is seconds and id 1 minutes, as SelectUnit and optPrgInt_Click take them.
    optPrgInt_ = new QButtonGroup(this);
    optPrgInt_->addButton(ui->optPrgInt_0, 0);
    optPrgInt_->addButton(ui->optPrgInt_1, 1);
    // Id 0 is busy output on and id 1 off, the reverse of a 0/1 flag; Load and optPrgBusy_Click
    // map them the same way.
    optPrgBusy_ = new QButtonGroup(this);
    optPrgBusy_->addButton(ui->optPrgBusy_0, 0);
    optPrgBusy_->addButton(ui->optPrgBusy_1, 1);
    // The captions stand beside the options; clicking one chooses its option.
    ui->lblPrgBOn->installEventFilter(this);
    ui->lblPrgBOff->installEventFilter(this);
    // Leaving the list writes its method once more, over whatever a revert elsewhere put there.
    ui->cmbPrgMethod->installEventFilter(this);

    // The boxes are as wide as their widest text, and the captions share one width so that the
    // boxes line up.
    FitWidth(ui->txtProgName, QStringLiteral("WWWWWWWW"));
    FitWidth(ui->txtPrgNo, QStringLiteral("Endless0"));
    FitWidth(ui->txtPrgInt, QStringLiteral("OFF00"));
    FitWidth(ui->txtAutoVol, QStringLiteral("00"));
    const QFontMetrics fm(font());
    const int captionWidth = std::max({fm.horizontalAdvance(QStringLiteral("Play Interval(sec):")),
                                       fm.horizontalAdvance(QStringLiteral("Program name:")),
                                       fm.horizontalAdvance(QStringLiteral("Playback method"))}) +
                             12;
    for (QLabel* l :
         {ui->lblPrgNo, ui->lblPrgInt, ui->lblProgName, ui->lblProgMethod, ui->lblAutoVol})
        l->setFixedWidth(captionWidth);
    // The window keeps its size when a method hides a group.
    for (QWidget* w : {static_cast<QWidget*>(ui->fraPrg1), static_cast<QWidget*>(ui->fraPrg2),
                       static_cast<QWidget*>(ui->fraPrg3), static_cast<QWidget*>(ui->optPrgInt_1)})
        RetainSpace(w);

    // activated comes from a choice by the user and not from setCurrentIndex, so Load calls the
    // handler itself.
    connect(ui->cmbPrgMethod, &QComboBox::activated, this, [this] { cmbPrgMethod_Click(); });
    // Only a change of the unit counts: choosing the selected unit again changes nothing.
    connect(optPrgInt_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A change of unit toggles both buttons, one off and one on; the handler must run once,
        // for the one turned on.
        if (checked)
            optPrgInt_Click(id);
    });
    // idClicked also follows click(), which eventFilter uses for the captions, but not the
    // setChecked in Load.
    connect(optPrgBusy_, &QButtonGroup::idClicked, this, &frmProg::optPrgBusy_Click);
    connect(ui->txtPrgInt, &CheckLineEdit::FocusLeft, this, &frmProg::txtPrgInt_LostFocus);
    connect(ui->txtPrgNo, &CheckLineEdit::FocusLeft, this, &frmProg::txtPrgNo_LostFocus);
    // textEdited is not emitted by setText, so the handler can correct the box without being
    // called again.
    connect(ui->txtPrgNo, &QLineEdit::textEdited, this, &frmProg::txtPrgNo_Change);
    connect(ui->txtAutoVol, &CheckLineEdit::FocusLeft, this, &frmProg::txtAutoVol_LostFocus);
    connect(ui->txtProgName, &CheckLineEdit::FocusLeft, this, &frmProg::txtProgName_LostFocus);
    connect(ui->txtProgName, &QLineEdit::textEdited, this, &frmProg::txtProgName_Change);
    // textChanged follows setText as well as typing, so a value put in by a cycle bar enables
    // Apply too.
    for (QLineEdit* box :
         {static_cast<QLineEdit*>(ui->txtPrgInt), static_cast<QLineEdit*>(ui->txtPrgNo),
          static_cast<QLineEdit*>(ui->txtAutoVol), static_cast<QLineEdit*>(ui->txtProgName)})
        connect(box, &QLineEdit::textChanged, this, &frmProg::EnableApply);
    connect(ui->vscInt, &CycleBar::IndexChanged, this, &frmProg::vscInt_Change);
    connect(ui->vscNo, &CycleBar::IndexChanged, this, &frmProg::vscNo_Change);
    connect(ui->vsAutoVol, &CycleBar::IndexChanged, this, &frmProg::vsAutoVol_Change);
    connect(ui->cmdProgStep, &QPushButton::clicked, this, &frmProg::cmdProgStep_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &frmProg::cmdPrint_Click);
    connect(ui->cmdProgSave, &QPushButton::clicked, this, &frmProg::cmdProgSave_Click);
    connect(ui->cmdProgOk, &QPushButton::clicked, this, &frmProg::cmdProgOk_Click);
    connect(ui->cmdProgClose, &QPushButton::clicked, this, &frmProg::cmdProgClose_Click);

    // The length and Listen stand beside the output level, so the window is no taller; they follow
    // the steps as the step editor shows them, else as they are stored.
    sound_ = new ProgramSoundBar(
        doc_, prompter_,
        [this] {
            // Decided anew at each call, so the source changes as the step editor opens and
            // closes, and the index follows programNo_.
            return stepWindow_ && stepWindow_->isVisible()
                       ? stepWindow_->StepsAsShown()
                       : doc_.WorkSetting.Steps[std::size_t(ProgramIndex())];
        },
        content);
    ui->layoutLevel->addWidget(sound_, 1);
    UseButtonKeys(*this, ui->cmdProgClose);
    FollowButtonOrder({{ui->cmdProgSave, QDialogButtonBox::ApplyRole},
                       {ui->cmdProgOk, QDialogButtonBox::AcceptRole},
                       {ui->cmdProgClose, QDialogButtonBox::RejectRole}});
}

// Defined here because unique_ptr needs the complete Ui::frmProg to delete it, and the header only
// declares that class.
frmProg::~frmProg() = default;

void frmProg::UseFiles(const FileSystem& fs) {
    sound_->UseFiles(fs);
}

frmStep* frmProg::StepWindow() const {
    return stepWindow_.data();
}

// Turns the program number into an array index: 1 gives 0 and 64 gives 63. A number out of range
// gives the nearest end, so the arrays are not overrun.
int frmProg::ProgramIndex() const {
    return std::clamp(programNo_, 1, ProgramCount) - 1;
}

// The record lies in WorkSetting, so a write through this reference is at once an edit not yet
// applied.
ProgramRecord& frmProg::Record() {
    return doc_.WorkSetting.Programs[ProgramIndex()];
}

IntervalUnit frmProg::Unit() const {
    return ui->optPrgInt_1->isChecked() ? IntervalUnit::Minutes : IntervalUnit::Seconds;
}

// Reads methodName_, not the list: the answer changes when cmbPrgMethod_Click has stored the new
// name, and code that runs before that still gets the old method.
bool frmProg::Endless() const {
    return methodName_ == MethodRowAt(3).Name;
}

// A lost focus counts only when this is true. Otherwise a half-loaded or closing window would
// write its boxes into the record, and the message box of a check would start the next check.
bool frmProg::Ready() const {
    return open_ && !loading_ && !closing_ && !checking_;
}

void frmProg::EnableApply() {
    ui->cmdProgSave->setEnabled(true);
}

// Shows a unit without changing the record: with the group's signals blocked, idToggled does not
// reach optPrgInt_Click, which would call ChangeIntervalUnit.
void frmProg::SelectUnit(IntervalUnit unit) {
    const QSignalBlocker block(optPrgInt_);
    optPrgInt_->button(unit == IntervalUnit::Seconds ? 0 : 1)->setChecked(true);
}

// Sets the bars from the record. The interval bar gets its count first, because the index is a
// place in the cycle of that unit and method, and the cycles may differ in length.
void frmProg::SyncSpinners() {
    const ProgramRecord& r = Record();
    ui->vscInt->SetCount(int(IntervalCycle(Unit(), Endless()).size()));
    ui->vscInt->SetIndex(IntervalCycleIndex(r, Unit(), Endless()));
    ui->vscNo->SetIndex(RepeatCountCycleIndex(r));
    // Levels count from 1 and the bar from 0: level 1 stands at index 0, and vsAutoVol_Change adds
    // the 1 again.
    ui->vsAutoVol->SetIndex(OutputLevel(r) - 1);
}

void frmProg::Open(int programNo) {
    programNo_ = std::clamp(programNo, 1, ProgramCount);
    Load();
    // The counterpart is GiveBack in closeEvent, called once a close is accepted.
    opener_.Remember(*this);
    // A closed subwindow hides its content too; both must show again.
    widget()->show();
    show();
    FitIntoArea(*this, ui->frmProgProg);
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
}

// loading_ stays up until the return, message boxes included, so that no lost focus checks a box
// meanwhile. The boxes are filled before cmbPrgMethod_Click, because that reads the interval text
// back from its box.
void frmProg::Load() {
    const QScopedValueRollback<bool> loading(loading_, true);
    open_ = true;
    emit Opened(programNo_);
    const int programNo = programNo_;

    setWindowTitle(QStringLiteral("Program : ") + doc_.SettingFilePath);
    ui->lblProgNo->setText(QStringLiteral("Program No:") + ProgramNoText(programNo));
    // Reset asks for the length of the steps at ProgramIndex(), so programNo_ must be the new
    // number by now; Open sets it before Load.
    sound_->Reset();
    // Row 0 stands in until the method is known; else Endless() would still answer for the program
    // shown before when CheckRepeatCountNow sets the bars.
    methodName_ = MethodRowAt(0).Name;
    // Every opening starts in seconds with the interval off, so nothing from an earlier
    // program of this window is read as this program's interval.
    SelectUnit(IntervalUnit::Seconds);
    ui->optPrgInt_1->setVisible(true);
    ui->txtPrgInt->setText(QStringLiteral("OFF"));

    ProgramRecord& r = Record();
    // The box limits typing to eight characters; a longer name from a file is shown whole, and
    // the name check keeps it unless the user shortens it.
    ui->txtProgName->setMaxLength(std::max(8, int(r.Name.size())));
    ui->txtProgName->setText(r.Name);
    acceptedName_ = r.Name;
    // The stored count passes through the same check as a typed one, and the box then shows the
    // text the check returns.
    ui->txtPrgNo->setText(QString::number(r.RepeatCount));
    CheckRepeatCountNow();

    const int method = MethodIndexOf(r.Option);
    if (method == 3) {
        // Taken from Option before cmbPrgMethod_Click calls SetMethodBits on the record;
        // ShowIntervalNow later picks this text up from the box.
        const BoxCheck shown = EndlessIntervalText(r.Option);
        ui->txtPrgInt->setText(shown.Text);
        if (shown.Error)
            prompter_.Message(IncorrectValueText());
    }
    {
        const QSignalBlocker block(ui->cmbPrgMethod);
        ui->cmbPrgMethod->setCurrentIndex(method);
    }
    cmbPrgMethod_Click();

    optPrgBusy_->button(BusyOutput(r) ? 0 : 1)->setChecked(true);
    ui->txtAutoVol->setText(QString::number(OutputLevel(r)));
    SyncSpinners();
    // Must come last: the setText calls and cmbPrgMethod_Click above have enabled Apply, though
    // loading is no edit.
    ui->cmdProgSave->setEnabled(false);
}

// Puts the method into the record, shows the groups its row asks for and refreshes their values:
// rows 1 and 2 an interval, row 2 also the repeat count, row 3 an endless interval in seconds
// only. Load uses it as well as the user's choice.
void frmProg::cmbPrgMethod_Click() {
    // A list with nothing chosen has index -1, which is taken as row 0.
    const int index = std::max(ui->cmbPrgMethod->currentIndex(), 0);
    const MethodRow& row = MethodRowAt(index);
    ProgramRecord& r = Record();

    // Row 3 hides the minutes option below, so a change to another row has to bring it back first.
    ui->optPrgInt_1->setVisible(true);
    SetMethodBits(r, index);
    // Must be set before ShowIntervalNow and SyncSpinners, which both ask Endless().
    methodName_ = row.Name;
    ui->fraPrg1->setVisible(row.RepeatGroup);
    ui->fraPrg2->setVisible(row.IntervalGroup);
    ui->fraPrg3->setVisible(row.BusyGroup);
    // A row without a caption leaves the last one standing.
    if (!row.IntervalCaption.isEmpty())
        ui->lblPrgInt->setText(row.IntervalCaption);
    ui->cmdProgStep->setEnabled(row.StepInput);

    switch (index) {
    case 1:
        ShowIntervalNow();
        break;
    case 2:
        ui->lblPrgNo->setText(QStringLiteral("Repeat No:"));
        ui->txtPrgNo->setText(QString::number(r.RepeatCount));
        CheckRepeatCountNow();
        ShowIntervalNow();
        break;
    case 3:
        // Unit() reads the option button, so it is asked before SelectUnit moves it. With seconds
        // already chosen, the text in the box is kept for ShowIntervalNow.
        if (Unit() == IntervalUnit::Minutes)
            ui->txtPrgInt->setText(ChangeIntervalUnit(r, IntervalUnit::Seconds, true));
        SelectUnit(IntervalUnit::Seconds);
        ui->optPrgInt_1->setVisible(false);
        ShowIntervalNow();
        break;
    default:
        break;
    }
    SyncSpinners();
    EnableApply();
}

// The unit is selected before SyncSpinners, which reads it back through Unit() to choose the
// cycle. The message waits until option, box and bars agree.
void frmProg::ShowIntervalNow() {
    const IntervalShown shown = ShowInterval(Record(), ui->txtPrgInt->text(), Endless());
    SelectUnit(shown.Unit);
    ui->txtPrgInt->setText(shown.Text);
    SyncSpinners();
    if (shown.Error)
        prompter_.Message(IncorrectValueText());
}

// Sets no flag itself: txtPrgNo_LostFocus holds checking_ and Load holds loading_ around it, so
// that the message box starts no second check there.
void frmProg::CheckRepeatCountNow() {
    const BoxCheck c = CheckRepeatCount(Record(), ui->txtPrgNo->text());
    ui->txtPrgNo->setText(c.Text);
    SyncSpinners();
    if (c.Error)
        prompter_.Message(IncorrectValueText());
}

// The new option is already checked when this runs, so SyncSpinners picks the cycle of the new
// unit.
void frmProg::optPrgInt_Click(int index) {
    const IntervalUnit unit = index == 1 ? IntervalUnit::Minutes : IntervalUnit::Seconds;
    ui->txtPrgInt->setText(ChangeIntervalUnit(Record(), unit, Endless()));
    SyncSpinners();
    EnableApply();
}

void frmProg::optPrgBusy_Click(int index) {
    SetBusyOutput(Record(), index == 0);
    EnableApply();
}

// checking_ is up while the message box takes the focus, so that Ready turns the next FocusLeft
// away. The box already shows the checked text by then.
void frmProg::txtPrgInt_LostFocus() {
    if (!Ready())
        return;
    const QScopedValueRollback<bool> guard(checking_, true);
    const BoxCheck c = CheckInterval(Record(), ui->txtPrgInt->text(), Unit(), Endless());
    ui->txtPrgInt->setText(c.Text);
    SyncSpinners();
    if (c.Error)
        prompter_.Message(IncorrectValueText());
}

// The box is set only when something was filtered out, since setText moves the cursor to the end
// and would disturb typing in the middle.
void frmProg::txtPrgNo_Change() {
    const QString text = ui->txtPrgNo->text();
    const QString kept = FilterRepeatCountTyping(text);
    if (kept != text)
        ui->txtPrgNo->setText(kept);
}

void frmProg::txtPrgNo_LostFocus() {
    if (!Ready())
        return;
    const QScopedValueRollback<bool> guard(checking_, true);
    CheckRepeatCountNow();
}

void frmProg::txtAutoVol_LostFocus() {
    if (!Ready())
        return;
    const QScopedValueRollback<bool> guard(checking_, true);
    const BoxCheck c = CheckOutputLevel(Record(), ui->txtAutoVol->text());
    ui->txtAutoVol->setText(c.Text);
    SyncSpinners();
    if (c.Error)
        prompter_.Message(IncorrectValueText());
}

void frmProg::txtProgName_Change() {
    // The setting file cannot hold characters outside its code page: they are refused as typed.
    const QString text = ui->txtProgName->text();
    if (IsCodePageText(text)) {
        acceptedName_ = text;
        return;
    }
    // The whole text goes back, not just the refused character: one such character in a pasted
    // name undoes the paste.
    ui->txtProgName->setText(acceptedName_);
    prompter_.Message(IncorrectValueText());
}

// Typing changes only the box; the record is handed to CheckProgramName when the focus leaves.
void frmProg::txtProgName_LostFocus() {
    if (!Ready())
        return;
    ui->txtProgName->setText(CheckProgramName(Record(), ui->txtProgName->text()));
    // Follows the checked text, or the next refused character would bring back the name from
    // before the check.
    acceptedName_ = ui->txtProgName->text();
}

void frmProg::vscInt_Change(int index) {
    ui->txtPrgInt->setText(SetIntervalCycleIndex(Record(), Unit(), Endless(), index));
    EnableApply();
}

void frmProg::vscNo_Change(int index) {
    ui->txtPrgNo->setText(SetRepeatCountCycleIndex(Record(), index));
    EnableApply();
}

void frmProg::vsAutoVol_Change(int index) {
    ui->txtAutoVol->setText(SetOutputLevel(Record(), index + 1));
    EnableApply();
}

// The printout is made from CurrentSetting: edits not applied yet are not printed.
void frmProg::cmdPrint_Click() {
    if (print_)
        print_->ShowPrintDialog(PrintKind::OneProgram, ProgramIndex());
}

void frmProg::cmdProgStep_Click() {
    // Made on first use and kept for later clicks. The QPointer turns null if the editor is
    // destroyed elsewhere, and the next click then makes a new one.
    if (!stepWindow_) {
        stepWindow_ = new frmStep(doc_, prompter_);
        if (QMdiArea* area = mdiArea())
            area->addSubWindow(stepWindow_);
        // The step editor belongs to this window and goes with it.
        connect(this, &QObject::destroyed, stepWindow_.data(), &QObject::deleteLater);
        // Queued: a closing step editor tells it while it still shows its boxes.
        connect(stepWindow_.data(), &frmStep::StepsEdited, sound_, &ProgramSoundBar::Refresh,
                Qt::QueuedConnection);
        connect(sound_, &ProgramSoundBar::StepMarked, stepWindow_.data(), &frmStep::MarkStep);
        // Lengths() is null until UseFiles has run, so an editor made before that shows no
        // sentence or length.
        if (sound_->Lengths())
            stepWindow_->UseLengths(sound_->Lengths(), [this] { return sound_->Sounds(); });
    }
    // Opening loads the boxes anew, so an editor already in view is only raised and keeps what is
    // being typed.
    if (!stepWindow_->isVisible()) {
        stepWindow_->Open(ProgramIndex() + 1, methodName_);
        // Below this window's title bar, and wholly inside the document area.
        if (QMdiArea* area = mdiArea()) {
            // With this window at y 40 and a title bar of 30 pixels, the editor is wanted at (0,
            // 70); FitInside then fits that to the viewport.
            const QPoint wanted(0, y() + style()->pixelMetric(QStyle::PM_TitleBarHeight));
            stepWindow_->move(FitInside(wanted, stepWindow_->size(), area->viewport()->size()));
            stepWindow_->FitIntoArea();
        }
    }
    stepWindow_->raise();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(stepWindow_);
}

// Applies SecTables only; the steps are applied by the step editor under SecSteps. The whole
// program table is normalised first, not just the open program.
void frmProg::cmdProgSave_Click() {
    NormalisePrograms(doc_.WorkSetting.Programs);
    doc_.ApplyEdits(SecTables);
    ui->cmdProgSave->setEnabled(false);
}

// Once the table is applied, closeEvent asks its question only if there are steps still to apply.
void frmProg::cmdProgOk_Click() {
    NormalisePrograms(doc_.WorkSetting.Programs);
    doc_.ApplyEdits(SecTables);
    close();
}

// With the table unchanged, closeEvent is left to ask about unapplied steps. Otherwise the
// question comes here, and reverting before close() keeps closeEvent from asking again.
void frmProg::cmdProgClose_Click() {
    if (doc_.EditsEqual(SecTables)) {
        close();
        return;
    }
    if (!closeGuard_.Confirm(prompter_, QString::fromLatin1(EditsNotAppliedQuestion)))
        return;
    doc_.RevertEdits(SecAll);
    close();
}

void frmProg::CloseWithoutAsking() {
    closeGuard_.CloseWithoutAsking(*this);
}

// Asks first, while the close can still be refused, and only then stops the sound, closes the step
// editor and emits Closed. A refusal leaves the window and its edits as they were.
void frmProg::closeEvent(QCloseEvent* event) {
    // open_ is false before the first Open and after a close, so a further close event asks
    // nothing and emits no second Closed.
    if (!open_) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    const bool unapplied = !doc_.EditsEqual(SecTables) || !doc_.EditsEqual(SecSteps);
    if (unapplied) {
        if (!closeGuard_.Confirm(prompter_, QString::fromLatin1(EditsNotAppliedQuestion))) {
            event->ignore();
            return;
        }
        // A forced close leaves the edits alone. Reverting before the step editor closes also
        // spares the question in its own closeEvent, which compares SecSteps.
        if (!closeGuard_.Forced())
            doc_.RevertEdits(SecAll);
    }
    {
        // Closing moves the focus; with closing_ up, a box that loses it does not write into the
        // record just reverted.
        const QScopedValueRollback<bool> closing(closing_, true);
        sound_->StopListening();
        if (stepWindow_ && stepWindow_->isVisible()) {
            // The forced state belongs to this window's guard, so the editor has to be told
            // through its own CloseWithoutAsking.
            if (closeGuard_.Forced())
                stepWindow_->CloseWithoutAsking();
            else
                stepWindow_->close();
        }
        // Cleared before the signal, so that whoever receives Closed finds IsOpen() false;
        // ProgramNo() still gives the number.
        open_ = false;
        emit Closed(programNo_);
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        opener_.GiveBack(*this);
}

bool frmProg::eventFilter(QObject* watched, QEvent* event) {
    // Ready keeps a focus lost during loading or closing from writing the method. Returning false
    // lets the list handle the event as usual.
    if (watched == ui->cmbPrgMethod && event->type() == QEvent::FocusOut && Ready()) {
        SetMethodBits(Record(), std::max(ui->cmbPrgMethod->currentIndex(), 0));
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui->lblPrgBOn) {
            // click() rather than setChecked, so that idClicked is emitted and optPrgBusy_Click
            // writes the record.
            ui->optPrgBusy_0->click();
            return true;
        }
        if (watched == ui->lblPrgBOff) {
            ui->optPrgBusy_1->click();
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace kr471
