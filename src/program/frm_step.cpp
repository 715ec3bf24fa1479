/*
 * Edits the steps of one program in a grid of boxes backed by WorkSetting.Steps. Load fills the
 * boxes; leaving a box checks its text and stores it, while Delete, Insert and Move forward read
 * boxes and stored codes into a StepList, change that and write it back. EnsureDefault follows the
 * edits that can leave a program without steps. Text changes emit StepsEdited, so that the owner
 * can work out the length again, and closeEvent either refuses the close or drops what was not
 * applied.
 */
#include "program/frm_step.h"

#include "audio/length_reader.h"
#include "audio/program_length.h"
#include "data/document.h"
#include "data/fixed_texts.h"
#include "data/program_numbers.h"
#include "platform/prompter.h"
#include "widgets/box_grid.h"
#include "widgets/button_keys.h"
#include "widgets/button_order.h"
#include "widgets/check_line_edit.h"
#include "widgets/elided_label.h"
#include "widgets/screen_fit.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace kr471 {

namespace {

constexpr int Rows = 8;
// With 128 steps this gives 16 columns. StepCount must be a multiple of Rows, or the last steps
// would fall into a column beyond the scroll range.
constexpr int Columns = StepCount / Rows;
constexpr int VisibleColumns = 8;

// Pads the number, counted from 1, to three digits: index 0 gives "001:" and index 127 "128:".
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
    // Closing only hides the editor; its owner keeps it and opens it again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* content = new QWidget(this);
    fraStep = new QFrame(content);
    fraStep->setObjectName(QStringLiteral("fraStep"));
    fraStep->setFrameShape(QFrame::StyledPanel);

    // Each column is at least an inch wide, and wide enough for its label and a box that shows
    // the widest code.
    BoxGrid::Shape shape;
    shape.BoxName = QStringLiteral("txtStpIdx");
    shape.LabelName = QStringLiteral("lblStpIdx");
    shape.Count = StepCount;
    shape.Rows = Rows;
    shape.VisibleColumns = VisibleColumns;
    shape.MinColumnWidth = logicalDpiX();
    shape.WidestBoxText = QStringLiteral("M0.00");
    shape.WidestLabelText = QStringLiteral("000:");
    shape.LabelText = StepLabelText;
    shape.AccessibleName = [](int i) {
        return QStringLiteral("Step %1").arg(i + 1, 3, 10, QChar(u'0'));
    };
    txtStpIdx = new BoxGrid(shape, fraStep);
    txtStpIdx->setObjectName(QStringLiteral("txtStpIdx"));
    const int fw = fraStep->frameWidth();
    txtStpIdx->move(fw, fw);
    // The grid sits inside the frame line, so the line's width is added on both sides.
    fraStep->setFixedSize(txtStpIdx->width() + 2 * fw, txtStpIdx->height() + 2 * fw);
    connect(txtStpIdx, &BoxGrid::FocusEntered, this, &frmStep::txtStpIdx_GotFocus);
    connect(txtStpIdx, &BoxGrid::FocusLeft, this, &frmStep::txtStpIdx_LostFocus);
    connect(txtStpIdx, &BoxGrid::EnterPressed, this, &frmStep::txtStpIdx_KeyEnter);
    // cmdStpSave is made further down; the lambda runs only when a text changes, after the
    // constructor has set it.
    connect(txtStpIdx, &BoxGrid::TextChanged, this, [this] { cmdStpSave->setEnabled(true); });
    connect(txtStpIdx, &BoxGrid::TextChanged, this, [this](int index) {
        emit StepsEdited();
        if (index == currentStep_)
            ShowStepSound();
    });

    hscStep = new QScrollBar(Qt::Horizontal, content);
    hscStep->setObjectName(QStringLiteral("hscStep"));
    hscStep->setAccessibleName(QStringLiteral("Step columns"));
    // The value is the first visible column: of 16 columns with 8 in view it runs from 0 to 8,
    // where 8 shows columns 8 to 15.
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

    // The sentence and length of the step under the cursor, once the window knows its files.
    lblStepSound = new ElidedLabel(content);
    lblStepSound->setObjectName(QStringLiteral("lblStepSound"));

    auto* layout = new QVBoxLayout(content);
    layout->addWidget(fraStep);
    layout->addWidget(hscStep);
    layout->addWidget(lblStepSound);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The content is held at the size its layout asks for, so the user cannot stretch it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Narrow margins, so that the eight columns fit the document area of the main window.
    layout->setContentsMargins(4, 4, 4, 4);
    setWidget(content);
    UseButtonKeys(*this, cmdStpClose);
    FollowButtonOrder({{cmdStpSave, QDialogButtonBox::ApplyRole},
                       {cmdStepOk, QDialogButtonBox::AcceptRole},
                       {cmdStpClose, QDialogButtonBox::RejectRole}});
}

int frmStep::ProgramIndex() const {
    return std::clamp(programNo_, 1, ProgramCount) - 1;
}

// An index out of range gives the first or last box, so a caller always gets one of the grid's
// own.
QLineEdit* frmStep::Box(int index) const {
    return txtStpIdx->Box(std::clamp(index, 0, StepCount - 1));
}

void frmStep::FocusBox(int index) {
    Box(index)->setFocus(Qt::OtherFocusReason);
}

// Loads before showing, so that the boxes change while a closed editor is still hidden.
void frmStep::Open(int programNo, const QString& methodName) {
    Load(programNo, methodName);
    opener_.Remember(*this);
    // A closed subwindow hides its content too; both must show again.
    widget()->show();
    show();
}

void frmStep::FitIntoArea() {
    // The step boxes scroll; the buttons stay in view.
    kr471::FitIntoArea(*this, fraStep);
}

// Also writes to the document: codes that cannot be shown are cleared in WorkSetting, and a
// program without steps may get its default.
void frmStep::Load(int programNo, const QString& methodName) {
    programNo_ = std::clamp(programNo, 1, ProgramCount);
    setWindowTitle(methodName + QStringLiteral(" - ") + QStringLiteral("Step Input : ") + ' ' +
                   doc_.SettingFilePath + QStringLiteral(" - ") + ProgramNoText(programNo_));

    auto& steps = doc_.WorkSetting.Steps[ProgramIndex()];
    const int slotCount = doc_.WorkSetting.SlotCountUsed();
    bool removed = false;
    {
        // Loading is no edit: the boxes' changes must not enable Apply.
        const QSignalBlocker block(txtStpIdx);
        for (int s = 0; s < StepCount; ++s) {
            // Codes the box cannot show, and slots the card does not have, are dropped here,
            // so that every box can be left without a refusal.
            const QString shown = StepShownOnCard(steps[s], slotCount);
            // An empty text for a code that is not empty marks a step to drop; a step that was
            // empty already is no edit.
            if (shown.isEmpty() && !steps[s].isEmpty()) {
                steps[s].clear();
                removed = true;
            }
            Box(s)->setText(shown);
        }
    }
    currentStep_ = 0;
    {
        // Blocked because hscStep_Change would move the focus to a box; the columns are set
        // directly below.
        const QSignalBlocker block(hscStep);
        hscStep->setValue(0);
    }
    txtStpIdx->ShowColumns(0);
    // A removed code is an edit like any other: it can be applied at once.
    cmdStpSave->setEnabled(removed);
    // Comes after Apply has been set and the boxes' signals work again, so that a default step
    // written here enables Apply as an edit. No message: the user has deleted nothing.
    EnsureDefault(false);
    MarkStep(-1);
    ShowStepSound();
    // Loading blocked the boxes' signals: the owner hears of the steps once.
    emit StepsEdited();
}

void frmStep::CloseWithoutAsking() {
    closeGuard_.CloseWithoutAsking(*this);
}

// Takes the stored codes and the box texts side by side, because they differ while a typed text
// has not been checked.
StepList frmStep::ReadList() const {
    StepList list;
    list.Stored = doc_.WorkSetting.Steps[ProgramIndex()];
    for (int i = 0; i < StepCount; ++i)
        list.Shown[i] = Box(i)->text();
    return list;
}

// The stored codes go in first: setting a box emits StepsEdited and may run ShowStepSound, which
// reads the steps back. Boxes that already show their text are left alone, which keeps their
// cursor in place.
void frmStep::WriteList(const StepList& list) {
    doc_.WorkSetting.Steps[ProgramIndex()] = list.Stored;
    for (int i = 0; i < StepCount; ++i)
        if (Box(i)->text() != list.Shown[i])
            Box(i)->setText(list.Shown[i]);
}

// EnsureDefaultStep returns false when the list needs no default, and then nothing is written or
// said.
void frmStep::EnsureDefault(bool withMessage) {
    StepList list = ReadList();
    if (!EnsureDefaultStep(list, ProgramIndex() + 1))
        return;
    WriteList(list);
    if (withMessage)
        prompter_.Message(QStringLiteral("All steps deleted. Will set default steps."));
}

// Gives the steps as they would be if the boxes were left now, without storing anything. A text
// that is no valid step, such as one half typed, keeps the stored code.
std::array<QString, StepCount> frmStep::StepsAsShown() const {
    std::array<QString, StepCount> steps = doc_.WorkSetting.Steps[std::size_t(ProgramIndex())];
    const int slotCount = doc_.WorkSetting.SlotCountUsed();
    for (int i = 0; i < StepCount; ++i) {
        const StepEntry entry = CheckStepEntry(Box(i)->text(), slotCount);
        if (entry.Result == StepEntry::Kind::Step)
            steps[std::size_t(i)] = entry.Stored;
        else if (entry.Result == StepEntry::Kind::Empty)
            steps[std::size_t(i)].clear();
    }
    return steps;
}

void frmStep::UseLengths(std::shared_ptr<const SoundLengths> lengths,
                         std::function<ProgramSounds()> sounds) {
    // Deleting null does nothing, so the first call needs no test. sounds_ must be set before
    // ShowStepSound, which calls it as soon as there is a reader.
    delete reader_;
    reader_ = new LengthReader(std::move(lengths), this);
    sounds_ = std::move(sounds);
    ShowStepSound();
}

// Shows the sentence and length of the current step, or "no step" for an empty one. For index 4
// the text begins with "Step 005: ".
void frmStep::ShowStepSound() {
    if (!reader_)
        return;
    const int index = currentStep_;
    const QString prefix = QStringLiteral("Step %1: ").arg(index + 1, 3, 10, QChar(u'0'));
    ProgramSounds one = sounds_();
    const QString code = one.Steps[std::size_t(index)];
    if (code.isEmpty()) {
        lblStepSound->setText(prefix + QStringLiteral("no step"));
        return;
    }
    // Makes a program of this step alone: with the code in place 0 and the rest empty, the first
    // entry of the answer belongs to it.
    one.Steps.fill({});
    one.Steps[0] = code;
    lblStepSound->setText(prefix + QStringLiteral("…"));
    reader_->Ask<ProgramLength>(
        0,
        [one](const SoundLengths& lengths) {
            return LengthOfProgram(one, SentenceFileFinder(lengths.Files(), one.Folders), lengths);
        },
        [this, prefix](const ProgramLength& length) {
            // The prefix was captured with the question, so the text names the step that was asked
            // about even if the cursor has moved on.
            if (!length.Steps.isEmpty())
                lblStepSound->setText(prefix + StepSoundText(length.Steps.first()));
        });
}

// Moves the mark to another box: the old one loses its style sheet first. An index out of range,
// such as -1, only clears the mark.
void frmStep::MarkStep(int index) {
    if (marked_ >= 0 && marked_ < StepCount)
        Box(marked_)->setStyleSheet({});
    marked_ = index;
    // The box that plays stands out as selected text does, in the desktop's own colours.
    if (index >= 0 && index < StepCount) {
        Box(index)->setStyleSheet(
            QStringLiteral("QLineEdit { background: palette(highlight); color: "
                           "palette(highlighted-text); }"));
    }
    // The grid is not scrolled to it: the user may be typing in another column.
}

void frmStep::txtStpIdx_GotFocus(int index) {
    currentStep_ = index;
    ShowStepSound();
    // Keeps the box that has the focus in view when Enter or Tab leads out of the visible columns.
    if (txtStpIdx->ShowColumnOf(index)) {
        // Without the block, hscStep_Change would pull the focus to the top box of the first
        // visible column.
        const QSignalBlocker block(hscStep);
        hscStep->setValue(txtStpIdx->FirstColumn());
    }
}

// Checks the box being left and stores its step. A hidden editor stores nothing, so a focus lost
// by closing does not write over reverted steps.
void frmStep::txtStpIdx_LostFocus(int index) {
    // The message box below moves the focus again; that move is not checked a second time.
    if (checking_ || !isVisible())
        return;
    const QScopedValueRollback<bool> guard(checking_, true);
    QLineEdit* box = Box(index);
    const StepEntry entry = CheckStepEntry(box->text(), doc_.WorkSetting.SlotCountUsed());
    auto& steps = doc_.WorkSetting.Steps[ProgramIndex()];
    switch (entry.Result) {
    case StepEntry::Kind::Empty:
        steps[index].clear();
        break;
    case StepEntry::Kind::Step:
        // An entry has two forms: Shown for the box and Stored for the document.
        box->setText(entry.Shown);
        steps[index] = entry.Stored;
        break;
    case StepEntry::Kind::Error:
        // The stored step stays until the emptied box is left again.
        box->clear();
        // The focus returns before the message opens, and checking_ keeps the moves of focus
        // around it from being checked.
        box->setFocus(Qt::OtherFocusReason);
        prompter_.Message(IncorrectValueText());
        break;
    }
    // Clearing the only step by hand leaves the program empty just as Delete does, so the default
    // is looked after here too.
    EnsureDefault(true);
}

// Moving on makes this box lose the focus, which runs its check; a refused text brings the focus
// back. The Tab reason makes the line edit select its text, ready to be typed over.
void frmStep::txtStpIdx_KeyEnter(int index) {
    if (index < StepCount - 1) {
        Box(index + 1)->setFocus(Qt::TabFocusReason);
        return;
    }
    // The last box has nowhere to go: check it where it is.
    txtStpIdx_LostFocus(index);
    FocusBox(index);
}

// The value is a column, and the boxes run down the columns: 3 leads to box 3 * 8 = 24, the top of
// that column. The columns move first, so that the box is in view when it gets the focus.
void frmStep::hscStep_Change(int value) {
    txtStpIdx->ShowColumns(value);
    FocusBox(value * Rows);
}

// The focus may be on the button by now, so currentStep_ names the box meant: the last one
// entered.
void frmStep::cmdStpDelte_Click() {
    const int c = currentStep_;
    StepList list = ReadList();
    DeleteStep(list, c);
    WriteList(list);
    FocusBox(c);
    EnsureDefault(true);
}

void frmStep::cmdStpIns_Click() {
    const int c = currentStep_;
    StepList list = ReadList();
    // On a refusal the list is only a discarded copy, so neither the boxes nor the document
    // change.
    if (!InsertStep(list, c)) {
        prompter_.Message(QStringLiteral("128 step is programmed. Can not insert"));
        return;
    }
    WriteList(list);
    FocusBox(c);
}

void frmStep::cmdStpMov_Click() {
    StepList list = ReadList();
    // A negative result means there is no box to go to, and the focus stays where it is.
    const int last = MoveStepsForward(list);
    WriteList(list);
    if (last >= 0)
        FocusBox(last);
}

// Applies the steps alone; the method and the other values of the program are applied by its own
// window.
void frmStep::cmdStpSave_Click() {
    doc_.ApplyEdits(SecSteps);
    cmdStpSave->setEnabled(false);
}

void frmStep::cmdStepOk_Click() {
    doc_.ApplyEdits(SecSteps);
    close();
}

// Leaves the question and the revert to closeEvent, which handles a close from the title bar as
// well.
void frmStep::cmdStpClose_Click() {
    close();
}

// Confirm is called even with nothing to apply, then with an empty question. After OK the edits
// are equal, so reverting them changes nothing; after Cancel it drops them.
void frmStep::closeEvent(QCloseEvent* event) {
    if (!closeGuard_.Confirm(prompter_, doc_.EditsEqual(SecSteps)
                                            ? QString()
                                            : QString::fromLatin1(EditsNotAppliedQuestion))) {
        event->ignore();
        return;
    }
    // A forced close leaves the edits in WorkSetting.
    if (!closeGuard_.Forced())
        doc_.RevertEdits(SecSteps);
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) {
        opener_.GiveBack(*this);
        // The stored steps count again, reverted or applied.
        emit StepsEdited();
    }
}

bool frmStep::eventFilter(QObject* watched, QEvent* event) {
    if (watched == hscStep && event->type() == QEvent::FocusIn) {
        // The scroll bar passes the focus on to the top box of the first visible column, so that
        // typing goes into a step.
        FocusBox(hscStep->value() * Rows);
        return false;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace kr471
