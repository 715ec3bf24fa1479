#include "sentence/dlg_ca_pc.h"

#include "sentence/frm_set_path.h"

#include "ui_dlg_ca_pc.h"
#include "widgets/button_keys.h"

#include <QSignalBlocker>
#include <QTextDocument>

namespace kr471 {

dlgCaPc::dlgCaPc(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives,
                 QWidget* parent)
    : QDialog(parent), doc_(doc), fs_(fs), prompter_(prompter), drives_(drives),
      copy_(doc, fs, prompter), showModal_([](QDialog& d) { d.exec(); }),
      ui(std::make_unique<Ui::dlgCaPc>()), shown_(prompter,
                                                  [this](bool open) {
                                                      boxUp_ = open;
                                                      if (open) {
                                                          ui->txtCaPcAll->clear();
                                                          ui->txtCaPcSel->clear();
                                                      }
                                                  }),
      runner_(this, shown_) {
    ui->setupUi(this);
    copy_.SetRunJob([this](Job& job) { runner_.Run(job); });
    setWindowTitle(QString::fromLatin1(CardToPcTitle));
    ShowPath();
    // Wide enough for the longest path label and both rows without clipping.
    const QFontMetrics fm(font());
    ui->lblCaPcPath->setMinimumWidth(
        fm.horizontalAdvance(QStringLiteral("Path :") + QString(35, u'W') + "..."));
    for (QLineEdit* box :
         {static_cast<QLineEdit*>(ui->txtCaPcAllInp), static_cast<QLineEdit*>(ui->txtCaPcSelInp)})
        box->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("WWWWWWWW.MP2")) + 12);
    ui->txtCaPcAll->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("WWWWWWWW.MP2")) + 12);
    ui->txtCaPcSel->setMinimumWidth(ui->txtCaPcAll->minimumWidth());
    // The two rows' boxes stand one above the other.
    const int labels = qMax(ui->lblCaPcAll->sizeHint().width(), ui->lblCaPcSel->sizeHint().width());
    ui->lblCaPcAll->setMinimumWidth(labels);
    ui->lblCaPcSel->setMinimumWidth(labels);

    connect(ui->cmdCaPcDir, &QPushButton::clicked, this, &dlgCaPc::cmdCaPcDir_Click);
    connect(ui->cmdCaPcAll, &QPushButton::clicked, this, &dlgCaPc::cmdCaPcAll_Click);
    connect(ui->cmdCaPcSel, &QPushButton::clicked, this, &dlgCaPc::cmdCaPcSel_Click);
    connect(ui->cmdCaPcClose, &QPushButton::clicked, this, &dlgCaPc::reject);
    // Exit is no Cancel: Escape closes the dialog as its close box does.
    UseButtonKeys(*this, nullptr);
    connect(ui->txtCaPcAllInp, &CheckLineEdit::FocusLeft, this, &dlgCaPc::txtCaPcAllInp_LostFocus);
    connect(ui->txtCaPcSelInp, &QLineEdit::textChanged, this, &dlgCaPc::txtCaPcSelInp_Change);
}

// Defined here because deleting ui needs the complete Ui::dlgCaPc type.
dlgCaPc::~dlgCaPc() = default;

// Returns at once, unlike exec(); the modal setting has to come before show() to take effect.
void dlgCaPc::Open() {
    setModal(true);
    show();
    raise();
    activateWindow();
}

void dlgCaPc::txtCaPcAllInp_LostFocus() {
    if (!copy_.CheckName(ui->txtCaPcAllInp->text()))
        ui->txtCaPcAllInp->clear();
}

void dlgCaPc::txtCaPcSelInp_Change() {
    if (!copy_.CheckName(ui->txtCaPcSelInp->text())) {
        // Without the blocker, clear() would emit textChanged and call this slot again.
        const QSignalBlocker quiet(ui->txtCaPcSelInp);
        ui->txtCaPcSelInp->clear();
    }
}

void dlgCaPc::cmdCaPcDir_Click() {
    frmSetPath picker(doc_, fs_, prompter_, drives_, this);
    picker.SetFolder(copy_.Destination());
    // The default showModal_ runs exec(), which returns when the picker has closed, so the folder
    // is read after the choice is made.
    showModal_(picker);
    copy_.TakePickedFolder(picker.PickedFolder());
    ShowPath();
}

void dlgCaPc::ShowPath() {
    ui->lblCaPcPath->setText(copy_.PathLabel());
    // The whole folder stays at hand where the label cuts it; as plain text, not markup.
    ui->lblCaPcPath->setToolTip(Qt::convertFromPlainText(copy_.Destination()));
}

void dlgCaPc::RunCopy(QLineEdit* input, QLineEdit* display, CardToPcJob::Command command) {
    if (runner_.Running())
        return;
    const std::unique_ptr<CardToPcJob> job = copy_.MakeJob(command, input->text());
    // The frame's display box names the file being copied, as the progress window does.
    runner_.SetFileShown([this, display](const QString& name) {
        if (!boxUp_)
            display->setText(name);
    });
    runner_.Run(*job);
    display->clear();
    if (job->After() == InputAfter::Emptied) {
        const QSignalBlocker quiet(input);
        input->clear();
    }
    if (closeWanted_)
        QDialog::done(Rejected);
}

void dlgCaPc::cmdCaPcAll_Click() {
    RunCopy(ui->txtCaPcAllInp, ui->txtCaPcAll, CardToPcJob::Command::All);
}

void dlgCaPc::cmdCaPcSel_Click() {
    RunCopy(ui->txtCaPcSelInp, ui->txtCaPcSel, CardToPcJob::Command::Selected);
}

void dlgCaPc::done(int result) {
    if (runner_.Running()) {
        closeWanted_ = true;
        runner_.RequestStop();
        return;
    }
    QDialog::done(result);
}

} // namespace kr471
