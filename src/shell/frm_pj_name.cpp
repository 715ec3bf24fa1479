/*
 * Checks a typed project name in two stages and hands it back through the document. Each edit is
 * tested for form at once; the tests that need the document and the file system wait for OK. The
 * name is stored just before the dialog is accepted, and rejecting the dialog empties it.
 */
#include "shell/frm_pj_name.h"

#include "data/fixed_texts.h"

#include "ui_frm_pj_name.h"

#include "data/document.h"
#include "editor/project_folder.h"
#include "editor/project_name.h"
#include "platform/file_system.h"
#include "platform/prompter.h"
#include "widgets/button_keys.h"
#include "widgets/button_order.h"

#include <QSignalBlocker>

namespace kr471 {

frmPjName::frmPjName(Document& doc, Prompter& prompter, FileSystem& fs, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmPjName>()), doc_(doc), prompter_(prompter),
      fs_(fs) {
    ui->setupUi(this);
    // Room for the title and for fifteen wide characters.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 15 + 80);
    connect(ui->txtPj, &QLineEdit::textChanged, this, &frmPjName::txtPj_Change);
    connect(ui->OKButton, &QPushButton::clicked, this, &frmPjName::OKButton_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmPjName::reject);
    UseButtonKeys(*this, ui->cmdCancel);
    FollowButtonOrder({{ui->OKButton, QDialogButtonBox::AcceptRole},
                       {ui->cmdCancel, QDialogButtonBox::RejectRole}});
}

frmPjName::~frmPjName() = default;

void frmPjName::txtPj_Change() {
    if (IsProjectNameText(ui->txtPj->text()))
        return;
    prompter_.Message(IncorrectValueText());
    // clear() emits textChanged, which would run this slot again from inside itself.
    const QSignalBlocker quiet(ui->txtPj);
    ui->txtPj->clear();
}

void frmPjName::OKButton_Click() {
    const QString name = ui->txtPj->text();
    if (!IsFreeProjectName(doc_, fs_, name)) {
        prompter_.Message(IncorrectValueText());
        ui->txtPj->setFocus();
        return;
    }
    // A folder that exists is accepted without asking. For a new one, any answer but Ok returns
    // with the dialog still open, the text kept and the document unchanged.
    if (!fs_.FolderExists(ProjectFolderPath(doc_, name)) &&
        prompter_.Ask(PromptId::SetFolder, SetFolderQuestionText() + name,
                      PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    doc_.CurrentSetting.Project.Name = name;
    accept();
}

void frmPjName::reject() {
    doc_.CurrentSetting.Project.Name.clear();
    QDialog::reject();
}

} // namespace kr471
