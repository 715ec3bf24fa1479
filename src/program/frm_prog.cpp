#include "program/frm_prog.h"

#include "data/document.h"
#include "platform/ui/prompter.h"
#include "widgets/check_line_edit.h"
#include "widgets/cycle_bar.h"
#include "program/frm_step.h"
#include "program/program_editor_host.h"
#include "data/program_numbers.h"
#include "ui_frm_prog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

namespace kr471 {

namespace {

void FitWidth(QLineEdit* box, const QString& widest) {
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(widest) + 18);
}

void RetainSpace(QWidget* w) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

} // namespace

frmProg::frmProg(Document& doc, Prompter& prompter, ProgramEditorHost& host, QWidget* parent)
    : QMdiSubWindow(parent), ui(std::make_unique<Ui::frmProg>()), doc_(doc), prompter_(prompter),
      host_(host) {
    setObjectName(QStringLiteral("frmProg"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* content = new QWidget(this);
    ui->setupUi(content);
    setWidget(content);

    lblProgNo = ui->lblProgNo;
    lblProgName = ui->lblProgName;
    txtProgName = ui->txtProgName;
    lblProgMethod = ui->lblProgMethod;
    cmbPrgMethod = ui->cmbPrgMethod;
    frmProgProg = ui->frmProgProg;
    fraPrg1 = ui->fraPrg1;
    lblPrgNo = ui->lblPrgNo;
    txtPrgNo = ui->txtPrgNo;
    vscNo = ui->vscNo;
    fraPrg2 = ui->fraPrg2;
    lblPrgInt = ui->lblPrgInt;
    txtPrgInt = ui->txtPrgInt;
    vscInt = ui->vscInt;
    optPrgInt = {ui->optPrgInt_0, ui->optPrgInt_1};
    fraPrg3 = ui->fraPrg3;
    lblPrgBOn = ui->lblPrgBOn;
    lblPrgBOff = ui->lblPrgBOff;
    optPrgBusy = {ui->optPrgBusy_0, ui->optPrgBusy_1};
    lblAutoVol = ui->lblAutoVol;
    txtAutoVol = ui->txtAutoVol;
    vsAutoVol = ui->vsAutoVol;
    cmdProgStep = ui->cmdProgStep;
    cmdProgSave = ui->cmdProgSave;
    cmdProgOk = ui->cmdProgOk;
    cmdProgClose = ui->cmdProgClose;
    cmdPrint = ui->cmdPrint; // stays disabled until the print dialog can be shown from here

    for (int i = 0; i < MethodRowCount; ++i)
        cmbPrgMethod->addItem(MethodItemText(i));
    vscNo->SetCount(RepeatCountCycleSize);
    vscInt->SetCount(int(IntervalCycle(IntervalUnit::Seconds, false).size()));
    vsAutoVol->SetCount(OutputLevelCycleSize);

    optPrgIntGroup = new QButtonGroup(this);
    optPrgIntGroup->addButton(optPrgInt[0], 0);
    optPrgIntGroup->addButton(optPrgInt[1], 1);
    optPrgBusyGroup = new QButtonGroup(this);
    optPrgBusyGroup->addButton(optPrgBusy[0], 0);
    optPrgBusyGroup->addButton(optPrgBusy[1], 1);
    // The captions stand beside the options; clicking one chooses its option.
    lblPrgBOn->installEventFilter(this);
    lblPrgBOff->installEventFilter(this);
    // Leaving the list writes its method once more, over whatever a revert elsewhere put there.
    cmbPrgMethod->installEventFilter(this);

    // The boxes are as wide as their widest text, and the captions share one width so that the
    // boxes line up.
    FitWidth(txtProgName, QStringLiteral("WWWWWWWW"));
    FitWidth(txtPrgNo, QStringLiteral("Endless0"));
    FitWidth(txtPrgInt, QStringLiteral("OFF00"));
    FitWidth(txtAutoVol, QStringLiteral("00"));
    const QFontMetrics fm(font());
    const int captionWidth = std::max({fm.horizontalAdvance(QStringLiteral("Play Interval(sec):")),
                                       fm.horizontalAdvance(QStringLiteral("Program name:")),
                                       fm.horizontalAdvance(QStringLiteral("Playback method"))}) +
                             12;
    for (QLabel* l : {lblPrgNo, lblPrgInt, lblProgName, lblProgMethod, lblAutoVol})
        l->setFixedWidth(captionWidth);
    // The window keeps its size when a method hides a group.
    for (QWidget* w : {static_cast<QWidget*>(fraPrg1), static_cast<QWidget*>(fraPrg2),
                       static_cast<QWidget*>(fraPrg3), static_cast<QWidget*>(optPrgInt[1])})
        RetainSpace(w);

    connect(cmbPrgMethod, &QComboBox::activated, this, [this] { cmbPrgMethod_Click(); });
    connect(optPrgIntGroup, &QButtonGroup::idClicked, this, &frmProg::optPrgInt_Click);
    connect(optPrgBusyGroup, &QButtonGroup::idClicked, this, &frmProg::optPrgBusy_Click);
    connect(txtPrgInt, &CheckLineEdit::FocusLeft, this, &frmProg::txtPrgInt_LostFocus);
    connect(txtPrgNo, &CheckLineEdit::FocusLeft, this, &frmProg::txtPrgNo_LostFocus);
    connect(txtPrgNo, &QLineEdit::textEdited, this, &frmProg::txtPrgNo_Change);
    connect(txtAutoVol, &CheckLineEdit::FocusLeft, this, &frmProg::txtAutoVol_LostFocus);
    connect(txtProgName, &CheckLineEdit::FocusLeft, this, &frmProg::txtProgName_LostFocus);
    for (QLineEdit* box :
         {static_cast<QLineEdit*>(txtPrgInt), static_cast<QLineEdit*>(txtPrgNo),
          static_cast<QLineEdit*>(txtAutoVol), static_cast<QLineEdit*>(txtProgName)})
        connect(box, &QLineEdit::textChanged, this, &frmProg::EnableApply);
    connect(vscInt, &CycleBar::IndexChanged, this, &frmProg::vscInt_Change);
    connect(vscNo, &CycleBar::IndexChanged, this, &frmProg::vscNo_Change);
    connect(vsAutoVol, &CycleBar::IndexChanged, this, &frmProg::vsAutoVol_Change);
    connect(cmdProgStep, &QPushButton::clicked, this, &frmProg::cmdProgStep_Click);
    connect(cmdProgSave, &QPushButton::clicked, this, &frmProg::cmdProgSave_Click);
    connect(cmdProgOk, &QPushButton::clicked, this, &frmProg::cmdProgOk_Click);
    connect(cmdProgClose, &QPushButton::clicked, this, &frmProg::cmdProgClose_Click);
}

frmProg::~frmProg() {
    delete StepWindow.data();
}

int frmProg::ProgramIndex() const {
    return std::clamp(ProgramNo.toInt(), 1, ProgramCount) - 1;
}

ProgramRecord& frmProg::Record() {
    return doc_.WorkSetting.Programs[ProgramIndex()];
}

IntervalUnit frmProg::Unit() const {
    return optPrgInt[1]->isChecked() ? IntervalUnit::Minutes : IntervalUnit::Seconds;
}

bool frmProg::Endless() const {
    return MethodName == MethodRowAt(3).Name;
}

bool frmProg::Ready() const {
    return open_ && !loading_ && !closing_ && !checking_;
}

void frmProg::EnableApply() {
    cmdProgSave->setEnabled(true);
}

void frmProg::SelectUnit(IntervalUnit unit) {
    optPrgInt[unit == IntervalUnit::Seconds ? 0 : 1]->setChecked(true);
}

void frmProg::SyncSpinners() {
    const ProgramRecord& r = Record();
    vscInt->SetCount(int(IntervalCycle(Unit(), Endless()).size()));
    vscInt->SetIndex(IntervalCycleIndex(r, Unit(), Endless()));
    vscNo->SetIndex(RepeatCountCycleIndex(r));
    vsAutoVol->SetIndex(OutputLevel(r) - 1);
}

void frmProg::Open() {
    Load();
    show();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
}

void frmProg::Load() {
    loading_ = true;
    open_ = true;
    host_.ProgramWindowOpened();
    if (ProgramNo.isEmpty())
        ProgramNo = QString::number(host_.ChosenProgramNo());
    const int programNo = ProgramIndex() + 1;

    setWindowTitle(QStringLiteral("Program : ") + doc_.SettingFilePath);
    lblProgNo->setText(QStringLiteral("Program No:") + ProgramNoText(programNo));
    MethodName = MethodRowAt(0).Name;
    // Every opening starts in seconds with the interval off, so nothing from an earlier
    // program of this window is read as this program's interval.
    SelectUnit(IntervalUnit::Seconds);
    optPrgInt[1]->setVisible(true);
    txtPrgInt->setText(QStringLiteral("OFF"));

    ProgramRecord& r = Record();
    txtProgName->setText(r.Name);
    txtPrgNo->setText(QString::number(r.RepeatCount));
    CheckRepeatCountNow();

    const int method = MethodIndexOf(r.Option);
    if (method == 3) {
        const BoxCheck shown = EndlessIntervalText(r.Option);
        txtPrgInt->setText(shown.Text);
        if (shown.Error)
            prompter_.Message(IncorrectValueText());
    }
    {
        const QSignalBlocker block(cmbPrgMethod);
        cmbPrgMethod->setCurrentIndex(method);
    }
    cmbPrgMethod_Click();

    optPrgBusy[BusyOutput(r) ? 0 : 1]->setChecked(true);
    txtAutoVol->setText(QString::number(OutputLevel(r)));
    SyncSpinners();
    cmdProgSave->setEnabled(false);
    loading_ = false;
}

void frmProg::cmbPrgMethod_Click() {
    const int index = std::max(cmbPrgMethod->currentIndex(), 0);
    const MethodRow& row = MethodRowAt(index);
    ProgramRecord& r = Record();

    optPrgInt[1]->setVisible(true);
    SetMethodBits(r, index);
    MethodName = row.Name;
    fraPrg1->setVisible(row.RepeatGroup);
    fraPrg2->setVisible(row.IntervalGroup);
    fraPrg3->setVisible(row.BusyGroup);
    if (!row.IntervalCaption.isEmpty())
        lblPrgInt->setText(row.IntervalCaption);
    cmdProgStep->setEnabled(row.StepInput);

    switch (index) {
    case 1:
        ShowIntervalNow();
        break;
    case 2:
        lblPrgNo->setText(QStringLiteral("Repeat No:"));
        txtPrgNo->setText(QString::number(r.RepeatCount));
        CheckRepeatCountNow();
        ShowIntervalNow();
        break;
    case 3:
        if (Unit() == IntervalUnit::Minutes)
            txtPrgInt->setText(ChangeIntervalUnit(r, IntervalUnit::Seconds, true));
        SelectUnit(IntervalUnit::Seconds);
        optPrgInt[1]->setVisible(false);
        ShowIntervalNow();
        break;
    default:
        break;
    }
    SyncSpinners();
    EnableApply();
}

void frmProg::ShowIntervalNow() {
    const IntervalShown shown = ShowInterval(Record(), txtPrgInt->text(), Endless());
    SelectUnit(shown.Unit);
    txtPrgInt->setText(shown.Text);
    SyncSpinners();
    if (shown.Error)
        prompter_.Message(IncorrectValueText());
}

void frmProg::CheckRepeatCountNow() {
    const BoxCheck c = CheckRepeatCount(Record(), txtPrgNo->text());
    txtPrgNo->setText(c.Text);
    SyncSpinners();
    if (c.Error)
        prompter_.Message(IncorrectValueText());
}

void frmProg::optPrgInt_Click(int index) {
    const IntervalUnit unit = index == 1 ? IntervalUnit::Minutes : IntervalUnit::Seconds;
    txtPrgInt->setText(ChangeIntervalUnit(Record(), unit, Endless()));
    SyncSpinners();
    EnableApply();
}

void frmProg::optPrgBusy_Click(int index) {
    SetBusyOutput(Record(), index == 0);
    EnableApply();
}

void frmProg::txtPrgInt_LostFocus() {
    if (!Ready())
        return;
    checking_ = true;
    const BoxCheck c = CheckInterval(Record(), txtPrgInt->text(), Unit(), Endless());
    txtPrgInt->setText(c.Text);
    SyncSpinners();
    if (c.Error)
        prompter_.Message(IncorrectValueText());
    checking_ = false;
}

void frmProg::txtPrgNo_Change() {
    const QString text = txtPrgNo->text();
    const QString kept = FilterRepeatCountTyping(text);
    if (kept != text)
        txtPrgNo->setText(kept);
}

void frmProg::txtPrgNo_LostFocus() {
    if (!Ready())
        return;
    checking_ = true;
    CheckRepeatCountNow();
    checking_ = false;
}

void frmProg::txtAutoVol_LostFocus() {
    if (!Ready())
        return;
    checking_ = true;
    const BoxCheck c = CheckOutputLevel(Record(), txtAutoVol->text());
    txtAutoVol->setText(c.Text);
    SyncSpinners();
    if (c.Error)
        prompter_.Message(IncorrectValueText());
    checking_ = false;
}

void frmProg::txtProgName_LostFocus() {
    if (!Ready())
        return;
    txtProgName->setText(CheckProgramName(Record(), txtProgName->text()));
}

void frmProg::vscInt_Change(int index) {
    txtPrgInt->setText(SetIntervalCycleIndex(Record(), Unit(), Endless(), index));
    EnableApply();
}

void frmProg::vscNo_Change(int index) {
    txtPrgNo->setText(SetRepeatCountCycleIndex(Record(), index));
    EnableApply();
}

void frmProg::vsAutoVol_Change(int index) {
    txtAutoVol->setText(SetOutputLevel(Record(), index + 1));
    EnableApply();
}

void frmProg::cmdProgStep_Click() {
    if (!StepWindow) {
        StepWindow = new frmStep(doc_, prompter_);
        if (QMdiArea* area = mdiArea())
            area->addSubWindow(StepWindow);
    }
    if (!StepWindow->isVisible()) {
        StepWindow->Load(ProgramIndex() + 1, MethodName);
        StepWindow->show();
    }
    StepWindow->raise();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(StepWindow);
}

void frmProg::cmdProgSave_Click() {
    NormalisePrograms(doc_.WorkSetting.Programs);
    doc_.ApplyEdits(SecTables);
    cmdProgSave->setEnabled(false);
}

void frmProg::cmdProgOk_Click() {
    NormalisePrograms(doc_.WorkSetting.Programs);
    doc_.ApplyEdits(SecTables);
    close();
}

void frmProg::cmdProgClose_Click() {
    if (!doc_.EditsEqual(SecTables)) {
        const PromptAnswer answer =
            prompter_.Ask(QString::fromLatin1(EditsNotAppliedQuestion), PromptButtons::OkCancel);
        if (answer != PromptAnswer::Ok)
            return;
        doc_.RevertEdits(SecAll);
    }
    close();
}

void frmProg::CloseWithoutAsking() {
    force_ = true;
    close();
    force_ = false;
}

void frmProg::closeEvent(QCloseEvent* event) {
    if (!open_) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    if (!force_ && (!doc_.EditsEqual(SecTables) || !doc_.EditsEqual(SecSteps))) {
        const PromptAnswer answer =
            prompter_.Ask(QString::fromLatin1(EditsNotAppliedQuestion), PromptButtons::OkCancel);
        if (answer != PromptAnswer::Ok) {
            event->ignore();
            return;
        }
        doc_.RevertEdits(SecAll);
    }
    closing_ = true;
    if (StepWindow && StepWindow->isVisible()) {
        if (force_)
            StepWindow->CloseWithoutAsking();
        else
            StepWindow->close();
    }
    open_ = false;
    host_.ProgramWindowClosed(ProgramIndex() + 1);
    closing_ = false;
    QMdiSubWindow::closeEvent(event);
}

bool frmProg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmbPrgMethod && event->type() == QEvent::FocusOut && Ready()) {
        SetMethodBits(Record(), std::max(cmbPrgMethod->currentIndex(), 0));
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblPrgBOn) {
            optPrgBusy[0]->click();
            return true;
        }
        if (watched == lblPrgBOff) {
            optPrgBusy[1]->click();
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace kr471
