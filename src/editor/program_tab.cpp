#include "editor/program_tab.h"

#include "data/document.h"
#include "platform/ui/prompter.h"
#include "program/check_line_edit.h"
#include "program/cycle_bar.h"
#include "program/frmProg.h"
#include "program/program_checks.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kr471 {

namespace {

enum Which { OpenNo = 0, CopySource = 1, CopyTarget = 2 };

CheckLineEdit* NumberEdit(const char* name, const QString& accessible, QWidget* parent) {
    auto* box = new CheckLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    box->setMaxLength(4);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("P0000")) + 18);
    return box;
}

CycleBar* Spinner(const char* name, const QString& accessible, QWidget* parent) {
    auto* bar = new CycleBar(ProgramCount, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setAccessibleName(accessible);
    return bar;
}

} // namespace

ProgramTab::ProgramTab(Document& doc, Prompter& prompter, QMdiArea* mdi, QTabWidget* mainTab,
                       QWidget* parent)
    : QWidget(parent), doc_(doc), prompter_(prompter), mdi_(mdi), mainTab_(mainTab) {
    setObjectName(QStringLiteral("ProgramTab"));

    frmTPrgNo = new QGroupBox(QStringLiteral("Program edit"), this);
    frmTPrgNo->setObjectName(QStringLiteral("frmTPrgNo"));
    lblTPrgNo = new QLabel(QStringLiteral("Program No:"), frmTPrgNo);
    lblTPrgNo->setObjectName(QStringLiteral("lblTPrgNo"));
    txtTPrgNo = NumberEdit("txtTPrgNo", QStringLiteral("Program No:"), frmTPrgNo);
    lblTPrgNo->setBuddy(txtTPrgNo);
    scrTPrgNo = Spinner("scrTPrgNo", QStringLiteral("Program No: up/down"), frmTPrgNo);
    cmdTPrgNo = new QPushButton(QStringLiteral("Open"), frmTPrgNo);
    cmdTPrgNo->setObjectName(QStringLiteral("cmdTPrgNo"));

    frmTPrgCpy = new QGroupBox(QStringLiteral("Program copying"), this);
    frmTPrgCpy->setObjectName(QStringLiteral("frmTPrgCpy"));
    txtTPrgCpy = NumberEdit("txtTPrgCpy", QStringLiteral("Copy from program"), frmTPrgCpy);
    scrTprgCpy = Spinner("scrTprgCpy", QStringLiteral("Copy from program up/down"), frmTPrgCpy);
    Label1 = new QLabel(QStringLiteral("   ---->"), frmTPrgCpy);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtTprgCpy2 = NumberEdit("txtTprgCpy2", QStringLiteral("Copy to program"), frmTPrgCpy);
    scrTPrgCpy2 = Spinner("scrTPrgCpy2", QStringLiteral("Copy to program up/down"), frmTPrgCpy);
    cmdTPrgCpy = new QPushButton(QStringLiteral("Execute"), frmTPrgCpy);
    cmdTPrgCpy->setObjectName(QStringLiteral("cmdTPrgCpy"));

    auto* openRow = new QHBoxLayout(frmTPrgNo);
    openRow->addWidget(lblTPrgNo);
    openRow->addWidget(txtTPrgNo);
    openRow->addWidget(scrTPrgNo);
    openRow->addSpacing(16);
    openRow->addWidget(cmdTPrgNo);
    openRow->addStretch(1);

    auto* copyRow = new QHBoxLayout(frmTPrgCpy);
    copyRow->addWidget(txtTPrgCpy);
    copyRow->addWidget(scrTprgCpy);
    copyRow->addWidget(Label1);
    copyRow->addSpacing(8);
    copyRow->addWidget(txtTprgCpy2);
    copyRow->addWidget(scrTPrgCpy2);
    copyRow->addSpacing(16);
    copyRow->addWidget(cmdTPrgCpy);
    copyRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frmTPrgNo);
    layout->addWidget(frmTPrgCpy);
    layout->addStretch(1);

    boxes_[OpenNo] = {txtTPrgNo, scrTPrgNo, QString()};
    boxes_[CopySource] = {txtTPrgCpy, scrTprgCpy, QString()};
    boxes_[CopyTarget] = {txtTprgCpy2, scrTPrgCpy2, QString()};
    for (int which = 0; which < 3; ++which)
        ConnectNumberBox(which);
    // Start values: open P001, copy P001 -> P002.
    SpinnerChanged(OpenNo, 0);
    SpinnerChanged(CopySource, 0);
    SpinnerChanged(CopyTarget, 1);

    connect(cmdTPrgNo, &QPushButton::clicked, this, &ProgramTab::cmdTPrgNo_Click);
    connect(cmdTPrgCpy, &QPushButton::clicked, this, &ProgramTab::cmdTPrgCpy_Click);
}

ProgramTab::~ProgramTab() {
    // The windows talk back to this tab, so none may outlive it.
    for (QPointer<frmProg>& w : windows_)
        delete w.data();
}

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
    checking_ = true;
    NumberBox& b = boxes_[which];
    const std::optional<int> n = CheckProgramNoEntry(b.Box->text());
    if (!n) {
        prompter_.Message(IncorrectValueText());
        b.Box->setText(b.Remembered.isEmpty() ? ProgramNoText(b.Spinner->Index() + 1)
                                              : b.Remembered);
    } else {
        b.Box->setText(ProgramNoText(*n));
        b.Spinner->SetIndex(*n - 1);
    }
    checking_ = false;
}

int ProgramTab::NumberOf(int which) const {
    return boxes_[which].Spinner->Index() + 1;
}

int ProgramTab::ChosenProgramNo() const {
    return NumberOf(OpenNo);
}

void ProgramTab::cmdTPrgNo_Click() {
    // The spinner decides, not the box's text.
    const int n = NumberOf(OpenNo);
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
    QPointer<frmProg>& w = windows_[claim.Slot];
    if (!w) {
        w = new frmProg(doc_, prompter_, *this);
        if (mdi_)
            mdi_->addSubWindow(w);
    }
    w->ProgramNo = QString::number(n);
    w->lblProgNo->setText(QStringLiteral("Program No:") + ProgramNoText(n));
    w->Open();
}

void ProgramTab::cmdTPrgCpy_Click() {
    const QString question =
        ProgramCopyQuestion(boxes_[CopySource].Box->text(), boxes_[CopyTarget].Box->text());
    if (prompter_.Ask(question, PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    // After their checks the boxes hold P and three digits; a box left unchecked falls back to
    // its spinner.
    const int a =
        CheckProgramNoEntry(boxes_[CopySource].Box->text()).value_or(NumberOf(CopySource));
    const int b =
        CheckProgramNoEntry(boxes_[CopyTarget].Box->text()).value_or(NumberOf(CopyTarget));
    CopyProgram(doc_.CurrentSetting, a, b);
    CopyProgram(doc_.WorkSetting, a, b);
}

void ProgramTab::SetEditorLocked(bool locked) {
    if (mainTab_) {
        mainTab_->setTabEnabled(0, !locked);
        mainTab_->setTabEnabled(2, !locked);
    }
    cmdTPrgCpy->setEnabled(!locked);
}

void ProgramTab::ProgramWindowOpened() {
    SetEditorLocked(true);
}

void ProgramTab::ProgramWindowClosed(int programNo) {
    table_.Close(programNo);
    if (!table_.AnyInUse())
        SetEditorLocked(false);
}

void ProgramTab::CloseAllProgramWindows() {
    for (int slot = 0; slot < ProgramWindowTable::SlotCount; ++slot)
        if (windows_[slot] && table_.OpenProgramNo(slot) != 0)
            windows_[slot]->CloseWithoutAsking();
}

int ProgramTab::OpenProgramCount() const {
    return table_.OpenProgramCount();
}

frmProg* ProgramTab::ProgramWindow(int slot) const {
    return slot >= 0 && slot < ProgramWindowTable::SlotCount ? windows_[slot].data() : nullptr;
}

} // namespace kr471
