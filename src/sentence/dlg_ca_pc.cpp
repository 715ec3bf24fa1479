/*
 * Connects the card-to-PC dialog's buttons and boxes to CardToPcCopy, which holds the copy rules
 * and the destination. Both copy buttons go through RunCopy, which builds a WindowWatcher for the
 * progress display and afterwards empties the input box if the result asks for it. copying_ and
 * closeWanted_ tie a running copy to closing: done() during a copy only sets closeWanted_, the
 * watcher passes that on as a stop, and RunCopy closes the dialog once the copy has returned.
 */
#include "sentence/dlg_ca_pc.h"

#include "platform/ui/transfer_progress.h"
#include "sentence/frm_set_path.h"

#include "ui_dlg_ca_pc.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTextDocument>

namespace kr471 {

namespace {

// The progress window over a copy, and the frame's display box showing the file being copied.
class WindowWatcher : public CopyWatcher {
public:
    // closeWanted is held by reference, so a close asked for after the watcher was built is still
    // seen by StopWanted.
    WindowWatcher(QWidget* parent, QLineEdit* display, const bool& closeWanted)
        : progress_(parent, QStringLiteral("Card -> PC"), true), display_(display),
          closeWanted_(closeWanted) {}

    void Begin(int fileCount, qint64 totalBytes) override {
        progress_.Begin(fileCount, totalBytes);
    }
    void StartFile(const QString& name) override {
        display_->setText(name);
        progress_.StartFile(name);
    }
    void Advance(qint64 fileDone) override { progress_.Advance(fileDone); }
    void FinishFile(qint64 fileSize) override {
        display_->clear();
        progress_.FinishFile(fileSize);
    }
    void End() override {
        display_->clear();
        progress_.End();
    }
    bool StopWanted() const override { return closeWanted_ || progress_.Cancelled(); }

private:
    TransferProgress progress_;
    QLineEdit* display_;
    const bool& closeWanted_;
};

} // namespace

dlgCaPc::dlgCaPc(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives,
                 QWidget* parent)
    : QDialog(parent), doc_(doc), fs_(fs), prompter_(prompter), drives_(drives),
      copy_(doc, fs, prompter), showModal_([](QDialog& d) { d.exec(); }),
      ui(std::make_unique<Ui::dlgCaPc>()) {
    ui->setupUi(this);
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
    // reject() ends in the done() override below, so this button, like the Esc key, waits for a
    // running copy.
    connect(ui->cmdCaPcClose, &QPushButton::clicked, this, &dlgCaPc::reject);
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

void dlgCaPc::RunCopy(QLineEdit* input, QLineEdit* display,
                      const std::function<InputAfter(CopyWatcher&)>& copy) {
    // A click that arrives while a copy runs is dropped, so two copies cannot overlap.
    if (copying_)
        return;
    InputAfter after = InputAfter::Kept;
    {
        // At the end of this block the watcher is destroyed first, then copying_ falls back to
        // false, both before the dialog may close below.
        const QScopedValueRollback<bool> busy(copying_, true);
        WindowWatcher watcher(this, display, closeWanted_);
        after = copy(watcher);
    }
    display->clear();
    if (after == InputAfter::Emptied) {
        const QSignalBlocker quiet(input);
        input->clear();
    }
    if (closeWanted_)
        QDialog::done(Rejected);
}

void dlgCaPc::cmdCaPcAll_Click() {
    RunCopy(ui->txtCaPcAllInp, ui->txtCaPcAll, [this](CopyWatcher& watcher) {
        return copy_.CopyAll(ui->txtCaPcAllInp->text(), watcher);
    });
}

void dlgCaPc::cmdCaPcSel_Click() {
    RunCopy(ui->txtCaPcSelInp, ui->txtCaPcSel, [this](CopyWatcher& watcher) {
        return copy_.CopySelected(ui->txtCaPcSelInp->text(), watcher);
    });
}

// The running copy still writes to the display box, and its progress display was given this dialog
// as parent, so closing is put off until RunCopy has the result.
void dlgCaPc::done(int result) {
    if (copying_) {
        closeWanted_ = true;
        return;
    }
    QDialog::done(result);
}

} // namespace kr471
