#include "program/frm_step.h"

#include "data/document.h"
#include "platform/ui/prompter.h"
#include "widgets/check_line_edit.h"
#include "data/program_checks.h"
#include "data/program_numbers.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace kr471 {

namespace {

constexpr int Rows = 8;
constexpr int Columns = StepCount / Rows;
constexpr int VisibleColumns = 8;

QString StepLabelText(int index) {
    return QStringLiteral("%1:").arg(index + 1, 3, 10, QChar(u'0'));
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

frmStep::frmStep(Document& doc, Prompter& prompter, QWidget* parent)
    : QMdiSubWindow(parent), doc_(doc), prompter_(prompter) {
    setObjectName(QStringLiteral("frmStep"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* content = new QWidget(this);
    fraStep = new QFrame(content);
    fraStep->setObjectName(QStringLiteral("fraStep"));
    fraStep->setFrameShape(QFrame::StyledPanel);
    // The view clips the grid at whole columns; the grid slides inside it.
    auto* view = new QWidget(fraStep);
    grid_ = new QWidget(view);

    // Each column is at least an inch wide, and wide enough for its label and a box that shows
    // the widest code.
    const QFontMetrics fm(font());
    const int labelWidth = fm.horizontalAdvance(QStringLiteral("000:")) + 4;
    const int boxWidth = fm.horizontalAdvance(QStringLiteral("M0.00")) + 18;
    columnWidth_ = std::max(logicalDpiX(), labelWidth + boxWidth + 14);
    int rowHeight = 0;

    for (int i = 0; i < StepCount; ++i) {
        auto* label = new QLabel(StepLabelText(i), grid_);
        label->setObjectName(QStringLiteral("lblStpIdx_%1").arg(i));
        auto* box = new CheckLineEdit(grid_);
        box->setObjectName(QStringLiteral("txtStpIdx_%1").arg(i));
        box->setAccessibleName(QStringLiteral("Step %1").arg(i + 1, 3, 10, QChar(u'0')));
        label->setBuddy(box);
        rowHeight = std::max(rowHeight, box->sizeHint().height() + 6);
        lblStpIdx[i] = label;
        txtStpIdx[i] = box;
        connect(box, &CheckLineEdit::FocusEntered, this, [this, i] { txtStpIdx_GotFocus(i); });
        connect(box, &CheckLineEdit::FocusLeft, this, [this, i] { txtStpIdx_LostFocus(i); });
        connect(box, &QLineEdit::returnPressed, this, [this, i] { txtStpIdx_KeyEnter(i); });
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!loading_)
                cmdStpSave->setEnabled(true);
        });
    }
    for (int i = 0; i < StepCount; ++i) {
        // Each column keeps a margin on both sides, so no part of a hidden column shows.
        const int x = (i / Rows) * columnWidth_ + 7;
        const int y = (i % Rows) * rowHeight + 5;
        const int boxHeight = txtStpIdx[i]->sizeHint().height();
        lblStpIdx[i]->setGeometry(x, y, labelWidth, boxHeight);
        txtStpIdx[i]->setGeometry(x + labelWidth, y, boxWidth, boxHeight);
    }
    for (int i = 1; i < StepCount; ++i)
        setTabOrder(txtStpIdx[i - 1], txtStpIdx[i]);
    grid_->setFixedSize(Columns * columnWidth_, Rows * rowHeight + 8);
    const int fw = fraStep->frameWidth();
    view->setGeometry(fw, fw, VisibleColumns * columnWidth_, grid_->height());
    fraStep->setFixedSize(view->width() + 2 * fw, view->height() + 2 * fw);

    hscStep = new QScrollBar(Qt::Horizontal, content);
    hscStep->setObjectName(QStringLiteral("hscStep"));
    hscStep->setAccessibleName(QStringLiteral("Step columns"));
    hscStep->setRange(0, Columns - VisibleColumns);
    hscStep->setSingleStep(1);
    hscStep->setPageStep(VisibleColumns);
    hscStep->installEventFilter(this);
    connect(hscStep, &QScrollBar::valueChanged, this, &frmStep::hscStep_Change);

    cmdStpDelte = Button("cmdStpDelte", QStringLiteral("Delete"), content);
    cmdStpIns = Button("cmdStpIns", QStringLiteral("Insert"), content);
    cmdStpMov = Button("cmdStpMov", QStringLiteral("Move forward"), content);
    cmdStpSave = Button("cmdStpSave", QStringLiteral("Apply"), content);
    cmdStepOk = Button("cmdStepOk", QStringLiteral("OK"), content);
    cmdStpClose = Button("cmdStpClose", QStringLiteral("Cancel"), content);
    connect(cmdStpDelte, &QPushButton::clicked, this, &frmStep::cmdStpDelte_Click);
    connect(cmdStpIns, &QPushButton::clicked, this, &frmStep::cmdStpIns_Click);
    connect(cmdStpMov, &QPushButton::clicked, this, &frmStep::cmdStpMov_Click);
    connect(cmdStpSave, &QPushButton::clicked, this, &frmStep::cmdStpSave_Click);
    connect(cmdStepOk, &QPushButton::clicked, this, &frmStep::cmdStepOk_Click);
    connect(cmdStpClose, &QPushButton::clicked, this, &frmStep::cmdStpClose_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdStpDelte);
    buttons->addWidget(cmdStpIns);
    buttons->addWidget(cmdStpMov);
    buttons->addStretch(1);
    buttons->addWidget(cmdStpSave);
    buttons->addWidget(cmdStepOk);
    buttons->addWidget(cmdStpClose);

    auto* layout = new QVBoxLayout(content);
    layout->addWidget(fraStep);
    layout->addWidget(hscStep);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(content);
    PlaceGrid(0);
}

int frmStep::ProgramIndex() const {
    return std::clamp(ProgramNo.toInt(), 1, ProgramCount) - 1;
}

void frmStep::Load(int programNo, const QString& methodName) {
    loading_ = true;
    ProgramNo = QString::number(programNo);
    setWindowTitle(methodName + QStringLiteral(" - ") + QStringLiteral("Step Input : ") + ' ' +
                   doc_.SettingFilePath + QStringLiteral(" - ") + ProgramNoText(programNo));

    auto& steps = doc_.WorkSetting.Steps[ProgramIndex()];
    bool removed = false;
    for (int s = 0; s < StepCount; ++s) {
        const QString shown = StepDisplayText(steps[s]);
        if (shown.isEmpty() && !steps[s].isEmpty()) {
            steps[s].clear();
            removed = true;
        }
        txtStpIdx[s]->setText(shown);
        lblStpIdx[s]->setText(StepLabelText(s));
    }
    CurrentStep = 0;
    {
        const QSignalBlocker block(hscStep);
        hscStep->setValue(0);
    }
    PlaceGrid(0);
    // A removed code is an edit like any other: it can be applied at once.
    cmdStpSave->setEnabled(removed);
    loading_ = false;
    EnsureDefault(false);
}

void frmStep::CloseWithoutAsking() {
    force_ = true;
    close();
    force_ = false;
}

StepList frmStep::ReadList() const {
    StepList list;
    list.Stored = doc_.WorkSetting.Steps[ProgramIndex()];
    for (int i = 0; i < StepCount; ++i)
        list.Shown[i] = txtStpIdx[i]->text();
    return list;
}

void frmStep::WriteList(const StepList& list) {
    doc_.WorkSetting.Steps[ProgramIndex()] = list.Stored;
    for (int i = 0; i < StepCount; ++i)
        if (txtStpIdx[i]->text() != list.Shown[i])
            txtStpIdx[i]->setText(list.Shown[i]);
}

void frmStep::EnsureDefault(bool withMessage) {
    StepList list = ReadList();
    if (!EnsureDefaultStep(list, ProgramIndex() + 1))
        return;
    WriteList(list);
    if (withMessage)
        prompter_.Message(QStringLiteral("All steps deleted. Will set default steps."));
}

void frmStep::txtStpIdx_GotFocus(int index) {
    CurrentStep = index;
    ShowColumnOf(index);
}

void frmStep::txtStpIdx_LostFocus(int index) {
    if (checking_ || loading_ || !isVisible())
        return;
    checking_ = true;
    CheckLineEdit* box = txtStpIdx[index];
    const StepEntry entry = CheckStepEntry(box->text(), doc_.WorkSetting.SlotCountUsed());
    auto& steps = doc_.WorkSetting.Steps[ProgramIndex()];
    switch (entry.Result) {
    case StepEntry::Kind::Empty:
        steps[index].clear();
        break;
    case StepEntry::Kind::Step:
        box->setText(entry.Shown);
        steps[index] = entry.Stored;
        break;
    case StepEntry::Kind::Error:
        // The stored step stays until the emptied box is left again.
        box->clear();
        box->setFocus(Qt::OtherFocusReason);
        prompter_.Message(IncorrectValueText());
        break;
    }
    EnsureDefault(true);
    checking_ = false;
}

void frmStep::txtStpIdx_KeyEnter(int index) {
    if (index < StepCount - 1) {
        txtStpIdx[index + 1]->setFocus(Qt::TabFocusReason);
        return;
    }
    // The last box has nowhere to go: check it where it is.
    txtStpIdx_LostFocus(index);
    txtStpIdx[index]->setFocus(Qt::OtherFocusReason);
}

void frmStep::hscStep_Change(int value) {
    PlaceGrid(value);
    txtStpIdx[std::clamp(value * Rows, 0, StepCount - 1)]->setFocus(Qt::OtherFocusReason);
}

void frmStep::PlaceGrid(int firstColumn) {
    grid_->move(-firstColumn * columnWidth_, 0);
}

void frmStep::ShowColumnOf(int index) {
    // Keeps the box that has the focus in view when Enter or Tab leads out of the visible columns.
    const int column = index / Rows;
    const int first = hscStep->value();
    if (column >= first && column < first + VisibleColumns)
        return;
    const int wanted = column < first ? column : column - VisibleColumns + 1;
    const QSignalBlocker block(hscStep);
    hscStep->setValue(wanted);
    PlaceGrid(hscStep->value());
}

void frmStep::cmdStpDelte_Click() {
    const int c = CurrentStep;
    StepList list = ReadList();
    DeleteStep(list, c);
    WriteList(list);
    txtStpIdx[c]->setFocus(Qt::OtherFocusReason);
    EnsureDefault(true);
}

void frmStep::cmdStpIns_Click() {
    const int c = CurrentStep;
    StepList list = ReadList();
    if (!InsertStep(list, c)) {
        prompter_.Message(QStringLiteral("128 step is programmed. Can not insert"));
        return;
    }
    WriteList(list);
    txtStpIdx[c]->setFocus(Qt::OtherFocusReason);
}

void frmStep::cmdStpMov_Click() {
    StepList list = ReadList();
    const int last = MoveStepsForward(list);
    WriteList(list);
    if (last >= 0)
        txtStpIdx[last]->setFocus(Qt::OtherFocusReason);
}

void frmStep::cmdStpSave_Click() {
    doc_.ApplyEdits(SecSteps);
    cmdStpSave->setEnabled(false);
}

void frmStep::cmdStepOk_Click() {
    doc_.ApplyEdits(SecSteps);
    close();
}

void frmStep::cmdStpClose_Click() {
    close();
}

void frmStep::closeEvent(QCloseEvent* event) {
    if (!force_ && !doc_.EditsEqual(SecSteps)) {
        const PromptAnswer answer =
            prompter_.Ask(QString::fromLatin1(EditsNotAppliedQuestion), PromptButtons::OkCancel);
        if (answer != PromptAnswer::Ok) {
            event->ignore();
            return;
        }
        doc_.RevertEdits(SecSteps);
    }
    QMdiSubWindow::closeEvent(event);
}

bool frmStep::eventFilter(QObject* watched, QEvent* event) {
    if (watched == hscStep && event->type() == QEvent::FocusIn) {
        txtStpIdx[std::clamp(hscStep->value() * Rows, 0, StepCount - 1)]->setFocus(
            Qt::OtherFocusReason);
        return false;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace kr471
