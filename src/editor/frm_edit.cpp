#include "editor/frm_edit.h"

#include "data/fixed_texts.h"

#include "ui_frm_edit.h"

#include "data/document.h"
#include "data/text_checks.h"
#include "editor/editor_host.h"
#include "editor/explanation_limits.h"
#include "editor/file_labels.h"
#include "editor/program_tab.h"
#include "editor/project_folder.h"
#include "platform/ui/prompter.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QScopeGuard>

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

frmEdit::frmEdit(Document& doc, Prompter& prompter, FileSystem& fs, EditorHost& host, QMdiArea* mdi,
                 QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::frmEdit>()), doc_(doc), prompter_(prompter), fs_(fs),
      host_(host) {
    ui->setupUi(this);
    programTab_ = new ProgramTab(doc_, prompter_, mdi, ui->MainTab, ui->tabProgram);
    ui->layoutProgram->addWidget(programTab_);

    connect(ui->txtName, &QLineEdit::textChanged, this, &frmEdit::txtName_Change);
    connect(ui->txtNo, &QLineEdit::textChanged, this, &frmEdit::txtNo_Change);
    connect(ui->txtExp, &QPlainTextEdit::textChanged, this, &frmEdit::txtExp_Change);
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmEdit::cmdSave_Click);
    connect(ui->cmdClose, &QPushButton::clicked, this, &frmEdit::close);
    connect(ui->cmdEditApp, &QPushButton::clicked, this, &frmEdit::cmdEditApp_Click);
    ui->txtName->installEventFilter(this);
    ui->txtExp->installEventFilter(this);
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

    // A name read from a file becomes a folder name: one that would leave the program folder is
    // asked for again like a missing one.
    if (!IsProjectName(doc_.CurrentSetting.Project.Name))
        host_.AskProjectName();
    if (doc_.CurrentSetting.Project.Name.isEmpty() ||
        !IsProjectName(doc_.CurrentSetting.Project.Name)) {
        DiscardProject();
        return false;
    }
    ShowStoredText(ui->txtName, doc_.CurrentSetting.Project.Name);

    EnsureProjectFolder(doc_, fs_, prompter_, doc_.CurrentSetting.Project.Name);

    ShowStoredText(ui->txtNo, doc_.CurrentSetting.Project.Creator);
    ShowExplanation(doc_.CurrentSetting.Project.Explanation);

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
    // The whole folder stays at hand when the label shows it shortened.
    ui->lblFlo->setToolTip(ui->lblFlo->text() == doc_.SettingFileFolder ? QString()
                                                                        : doc_.SettingFileFolder);
}

void frmEdit::SetFileCaption(const QString& path) {
    setWindowTitle(QString::fromLatin1(CaptionPrefix) + path);
}

void frmEdit::DisableCardButtons() {
    ui->cmdCaWrite->setEnabled(false);
}

void frmEdit::ShowExplanation(const QString& stored) {
    // What the file holds is kept even where it breaks a limit the box enforces on typing.
    const QString text = ExplanationToBox(stored);
    undoingExplanation_ = true;
    ui->txtExp->setPlainText(text);
    undoingExplanation_ = false;
    lastExplanation_ = text;
    lastExplanationCursor_ = 0;
}

void frmEdit::txtName_Change() {
    if (clearingName_)
        return;
    const QString text = ui->txtName->text();
    doc_.WorkSetting.Project.Name = text;
    if (!IsFileNameText(text)) {
        prompter_.Message(IncorrectValueText());
        clearingName_ = true;
        ui->txtName->clear();
        clearingName_ = false;
        doc_.WorkSetting.Project.Name.clear();
    }
}

void frmEdit::txtName_LostFocus() {
    const QString name = ui->txtName->text();
    if (name == doc_.CurrentSetting.Project.Name || inNameCheck_)
        return;
    inNameCheck_ = true;
    const auto done = qScopeGuard([this] { inNameCheck_ = false; });

    if (prompter_.Ask(SetFolderQuestionText() + name, PromptButtons::OkCancel) !=
        PromptAnswer::Ok) {
        ui->txtName->setText(doc_.CurrentSetting.Project.Name);
        ui->txtName->setFocus();
        return;
    }
    if (!IsProjectName(name)) {
        clearingName_ = true;
        ui->txtName->clear();
        clearingName_ = false;
        ui->txtName->setFocus();
        doc_.WorkSetting.Project.Name.clear();
        prompter_.Message(IncorrectValueText());
        return;
    }
    MoveProjectFolder(doc_, fs_, prompter_, doc_.CurrentSetting.Project.Name, name);
    doc_.CurrentSetting.Project.Name = name;
}

void frmEdit::txtNo_Change() {
    const QString text = ui->txtNo->text();
    doc_.WorkSetting.Project.Creator = text;
    doc_.CurrentSetting.Project.Creator = text;
}

void frmEdit::txtExp_Change() {
    if (undoingExplanation_)
        return;
    const QString text = ui->txtExp->toPlainText();
    if (!ExplanationFits(text)) {
        undoingExplanation_ = true;
        ui->txtExp->setPlainText(lastExplanation_);
        QTextCursor cursor = ui->txtExp->textCursor();
        cursor.setPosition(qMin(lastExplanationCursor_, int(lastExplanation_.size())));
        ui->txtExp->setTextCursor(cursor);
        undoingExplanation_ = false;
        return;
    }
    lastExplanation_ = text;
    lastExplanationCursor_ = ui->txtExp->textCursor().position();
}

void frmEdit::CommitExplanation() {
    txtExp_LostFocus();
}

void frmEdit::txtExp_LostFocus() {
    const QString stored = ExplanationFromBox(ui->txtExp->toPlainText());
    doc_.WorkSetting.Project.Explanation = stored;
    doc_.CurrentSetting.Project.Explanation = stored;
}

bool frmEdit::eventFilter(QObject* watched, QEvent* event) {
    // Once the project is closed the boxes lose the focus as the window goes away; what they
    // hold belonged to that project, not to the empty document that follows it.
    if (event->type() == QEvent::FocusOut && !discarded_) {
        // Opening a menu or leaving the application is no leaving of the name box: its question
        // waits until the user goes on in this window. Storing the explanation is harmless
        // whenever it happens.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == ui->txtExp)
            txtExp_LostFocus();
        else if (watched == ui->txtName && reason != Qt::ActiveWindowFocusReason &&
                 reason != Qt::PopupFocusReason)
            txtName_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void frmEdit::cmdSave_Click() {
    if (!doc_.EditsEqual(SecProject) &&
        prompter_.Ask(QStringLiteral("Save changes to KR-471 Setting Software ") +
                          doc_.SettingFilePath,
                      PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    host_.SaveCommand();
}

void frmEdit::cmdEditApp_Click() {
    doc_.ApplyEdits(SecAll);
}

bool frmEdit::MayClose() {
    const QString question = doc_.CloseQuestion();
    return question.isEmpty() ||
           prompter_.Ask(question, PromptButtons::OkCancel) == PromptAnswer::Ok;
}

void frmEdit::DiscardProject() {
    if (discarded_)
        return;
    discarded_ = true;
    doc_.NewSetting();
    programTab_->CloseAllProgramWindows();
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
        if (!MayClose()) {
            event->ignore();
            return;
        }
        DiscardProject();
    }
    event->accept();
}

} // namespace kr471
