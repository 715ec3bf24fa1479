#include "editor/frm_edit.h"

#include "data/fixed_texts.h"

#include "ui_frm_edit.h"

#include "data/document.h"
#include "data/text_checks.h"
#include "editor/card_tab.h"
#include "editor/code_page_box.h"
#include "editor/editor_host.h"
#include "editor/explanation_limits.h"
#include "editor/file_labels.h"
#include "editor/program_tab.h"
#include "editor/project_folder.h"
#include "editor/project_name.h"
#include "platform/code_page.h"
#include "platform/prompter.h"
#include "platform/ui/window_title.h"
#include "widgets/button_keys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTextDocument>

namespace kr471 {

namespace {

const char* const CaptionPrefix = "KR-471 Setting Software : ";

int TwipsToPixels(int twips, int dpi) {
    return (twips * dpi + 720) / 1440;
}

// The box's limit is for typing. A longer text from a file is shown whole: cutting it would
// change both copies of the document without the user doing anything.
void ShowStoredText(QLineEdit* box, const QString& text) {
    box->setMaxLength(qMax(box->maxLength(), int(text.size())));
    box->setText(text);
}

} // namespace

frmEdit::frmEdit(const EditorServices& services, QMdiArea* mdi, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::frmEdit>()), doc_(services.doc),
      prompter_(services.prompter), fs_(services.fs), host_(services.host) {
    ui->setupUi(this);
    programTab_ = new ProgramTab(doc_, prompter_, mdi, ui->MainTab, services.print, ui->tabProgram);
    programTab_->UseFiles(fs_);
    ui->layoutProgram->addWidget(programTab_);
    cardTab_ = new CardTab(services, this, ui->tabCard);
    ui->layoutCard->addWidget(cardTab_);
    cardTab_->SetWriteButton(ui->cmdCaWrite);

    connect(ui->txtName, &QLineEdit::textChanged, this, &frmEdit::txtName_Change);
    connect(ui->txtName, &CheckLineEdit::FocusLeft, this, &frmEdit::txtName_LostFocus);
    connect(ui->txtNo, &QLineEdit::textChanged, this, &frmEdit::txtNo_Change);
    connect(ui->txtExp, &QPlainTextEdit::textChanged, this, &frmEdit::txtExp_Change);
    connect(ui->txtExp, &ExplanationBox::FocusLeft, this, &frmEdit::txtExp_LostFocus);
    // A click that arrives whole after all needs no second run.
    for (QAbstractButton* b : {ui->cmdSave, ui->cmdClose, ui->cmdEditApp})
        connect(b, &QAbstractButton::clicked, this, [this] { pendingClick_ = nullptr; });
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmEdit::cmdSave_Click);
    connect(ui->cmdClose, &QPushButton::clicked, this, &frmEdit::close);
    // Exit is no Cancel: Escape leaves the project editor alone.
    UseButtonKeys(*this, nullptr);
    connect(ui->cmdEditApp, &QPushButton::clicked, this, &frmEdit::cmdEditApp_Click);
    connect(ui->cmdCaWrite, &QPushButton::clicked, this, &frmEdit::cmdCaWrite_Click);
}

frmEdit::~frmEdit() = default;

QSize frmEdit::DesignSize() const {
    const int dpi = logicalDpiX();
    const int margin = layout()->contentsMargins().left();
    const QSize wanted(TwipsToPixels(7300, dpi) + 2 * margin, TwipsToPixels(5400, dpi));
    // Fonts differ from the ones the sizes were made for; the controls must still fit.
    return wanted.expandedTo(minimumSizeHint());
}

bool frmEdit::Load(const QString& handedPath) {
    host_.EnableProjectButtons(true);
    ui->MainTab->setCurrentIndex(0);
    RefreshFileLabels();

    // A name read from a file becomes a folder name: one that would leave the program folder, or
    // that names the work folder or a file there, is asked for again like a missing one.
    if (!IsFreeProjectName(doc_, fs_, doc_.CurrentSetting.Project.Name))
        host_.AskProjectName();
    if (!IsFreeProjectName(doc_, fs_, doc_.CurrentSetting.Project.Name)) {
        DiscardProject();
        return false;
    }
    ShowStoredText(ui->txtName, doc_.CurrentSetting.Project.Name);

    EnsureProjectFolder(doc_, fs_, prompter_, doc_.CurrentSetting.Project.Name);

    ShowStoredText(ui->txtNo, doc_.CurrentSetting.Project.Creator);
    ShowExplanation(doc_.CurrentSetting.Project.Explanation);
    cardTab_->Load();

    host_.ShowProjectMenus(true);
    if (handedPath.isEmpty() || handedPath == NewFileMarker())
        SetFileCaption(NewFileMarker());
    else
        SetFileCaption(doc_.SettingFilePath);
    DisableCardButtons();
    doc_.EditorOpen = true;
    return true;
}

void frmEdit::RefreshFileLabels() {
    ui->lblFname->setText(doc_.SettingFileName);
    ui->lblFlo->setText(FolderLabelText(doc_.SettingFileName, doc_.SettingFileFolder));
    // The whole folder stays at hand when the label shows it shortened; a tool tip would take
    // "<u>" in it for markup.
    ui->lblFlo->setToolTip(ui->lblFlo->text() == doc_.SettingFileFolder
                               ? QString()
                               : Qt::convertFromPlainText(doc_.SettingFileFolder));
}

void frmEdit::SetFileCaption(const QString& path) {
    setWindowTitle(QString::fromLatin1(CaptionPrefix) + TitleShowingAsWritten(path));
}

void frmEdit::DisableCardButtons() {
    cardTab_->EnableCardButtons(false);
}

void frmEdit::ShowExplanation(const QString& stored) {
    // What the file holds is kept even where it breaks a limit the box enforces on typing.
    const QString text = ExplanationToBox(stored);
    {
        const QSignalBlocker quiet(ui->txtExp);
        ui->txtExp->setPlainText(text);
    }
    lastExplanation_ = text;
    lastExplanationCursor_ = 0;
}

void frmEdit::ClearName() {
    const QSignalBlocker quiet(ui->txtName);
    ui->txtName->clear();
    doc_.WorkSetting.Project.Name.clear();
}

void frmEdit::txtName_Change() {
    const QString text = ui->txtName->text();
    doc_.WorkSetting.Project.Name = text;
    if (!IsProjectNameText(text)) {
        prompter_.Message(IncorrectValueText());
        ClearName();
    }
}

QAbstractButton* frmEdit::ButtonBeingClicked() const {
    // The focus moves to a clicked button before the button sees the click.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return nullptr;
    QWidget* next = QApplication::focusWidget();
    for (QAbstractButton* b : {ui->cmdSave, ui->cmdClose, ui->cmdEditApp})
        if (next == b)
            return b;
    return nullptr;
}

void frmEdit::RunPendingClick(QAbstractButton* button) {
    if (!button || pendingClick_ != button)
        return;
    pendingClick_ = nullptr;
    // The question took the button's release: it would otherwise stay pressed.
    button->setDown(false);
    button->click();
}

void frmEdit::txtName_LostFocus() {
    // Once the project is closed the box loses the focus as the window goes away; what it holds
    // belonged to that project, not to the empty document that follows it.
    if (discarded_ || inNameCheck_)
        return;
    const QString name = ui->txtName->text();
    if (name == doc_.CurrentSetting.Project.Name)
        return;
    const QScopedValueRollback<bool> checking(inNameCheck_, true);
    QAbstractButton* clicked = ButtonBeingClicked();

    // A name that cannot be a project folder is refused before the folder question, which would
    // otherwise name a folder that is never made.
    if (!IsFreeProjectName(doc_, fs_, name)) {
        ClearName();
        ui->txtName->setFocus();
        prompter_.Message(IncorrectValueText());
        return;
    }
    if (prompter_.Ask(PromptId::SetFolder, SetFolderQuestionText() + name,
                      PromptButtons::OkCancel) != PromptAnswer::Ok) {
        ui->txtName->setText(doc_.CurrentSetting.Project.Name);
        ui->txtName->setFocus();
        return;
    }
    MoveProjectFolder(doc_, fs_, prompter_, doc_.CurrentSetting.Project.Name, name);
    doc_.CurrentSetting.Project.Name = name;
    if (clicked) {
        pendingClick_ = clicked;
        QMetaObject::invokeMethod(
            this, [this, button = QPointer<QAbstractButton>(clicked)] { RunPendingClick(button); },
            Qt::QueuedConnection);
    }
}

void frmEdit::txtNo_Change() {
    if (RefuseOutsideCodePage(*ui->txtNo, doc_.WorkSetting.Project.Creator, prompter_))
        return;
    const QString text = ui->txtNo->text();
    doc_.WorkSetting.Project.Creator = text;
    doc_.CurrentSetting.Project.Creator = text;
}

void frmEdit::UndoExplanationEdit() {
    const QSignalBlocker quiet(ui->txtExp);
    ui->txtExp->setPlainText(lastExplanation_);
    QTextCursor cursor = ui->txtExp->textCursor();
    cursor.setPosition(qMin(lastExplanationCursor_, int(lastExplanation_.size())));
    ui->txtExp->setTextCursor(cursor);
}

void frmEdit::txtExp_Change() {
    const QString text = ui->txtExp->toPlainText();
    if (!IsCodePageText(text)) {
        UndoExplanationEdit();
        prompter_.Message(IncorrectValueText());
        return;
    }
    if (!ExplanationEditAllowed(lastExplanation_, text)) {
        UndoExplanationEdit(); // silently, as the limits are
        return;
    }
    lastExplanation_ = text;
    lastExplanationCursor_ = ui->txtExp->textCursor().position();
}

void frmEdit::CommitExplanation() {
    txtExp_LostFocus();
}

QString frmEdit::ExplanationInBox() const {
    return discarded_ ? QString() : ExplanationFromBox(ui->txtExp->toPlainText());
}

void frmEdit::txtExp_LostFocus() {
    if (discarded_)
        return;
    const QString stored = ExplanationFromBox(ui->txtExp->toPlainText());
    doc_.WorkSetting.Project.Explanation = stored;
    doc_.CurrentSetting.Project.Explanation = stored;
}

void frmEdit::cmdSave_Click() {
    if (!doc_.EditsEqual(SecProject) &&
        prompter_.Ask(PromptId::SaveChanges,
                      QStringLiteral("Save changes to KR-471 Setting Software ") +
                          doc_.SettingFilePath,
                      PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    host_.SaveCommand();
}

void frmEdit::cmdEditApp_Click() {
    doc_.ApplyEdits(SecAll);
}

void frmEdit::cmdCaWrite_Click() {
    host_.CardWriteCommand();
}

void frmEdit::DiscardProject() {
    if (discarded_)
        return;
    discarded_ = true;
    doc_.NewSetting();
    programTab_->CloseAllProgramWindows();
    cardTab_->CloseSentenceDialog();
    cardTab_->StopCardTimer();
    host_.ShowProjectMenus(false);
    doc_.SettingFilePath.clear();
    doc_.SentenceFolder = doc_.ProgramFolderSlash();
    host_.EnableProjectButtons(false);
    emit Closed();
}

void frmEdit::closeEvent(QCloseEvent* event) {
    if (!discarded_) {
        // The box being left may hold what was typed last.
        CommitExplanation();
        if (!closeGuard_.Confirm(prompter_, doc_.CloseQuestion())) {
            event->ignore();
            return;
        }
        DiscardProject();
    }
    event->accept();
}

QWidget* frmEdit::ScrollingPart() const {
    return ui->MainTab;
}

} // namespace kr471
