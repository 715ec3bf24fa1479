#include "editor/dlg_fmt.h"

#include "card/card_drives.h"
#include "card/card_writer.h"
#include "card/format_job.h"
#include "card/rewrite_after_format.h"
#include "data/document.h"
#include "ui_dlg_fmt.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

namespace kr471 {

dlgFMT::dlgFMT(FormatJob& job, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgFMT>()), job_(job), runner_(this, prompter) {
    ui->setupUi(this);
    ui->lblFMTDetail->hide();
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    connect(ui->cmdOK, &QPushButton::clicked, this, &dlgFMT::cmdOK_Click);
    runner_.SetFileShown([this](const QString& stage) { ShowStage(stage); });
}

dlgFMT::~dlgFMT() = default;

void dlgFMT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_)
        return;
    started_ = true;
    // Once the window is on the screen, so that the first stage is seen while it runs.
    QTimer::singleShot(0, this, &dlgFMT::RunJob);
}

void dlgFMT::ShowStage(const QString& stage) {
    // The runner tells "" once the job has ended: the last stage stays.
    if (!stage.isEmpty())
        ui->lblFMT->setText(stage);
    // The job's progress window (with its Cancel) stands below this window, not over its stage.
    if (JobProgressWindow* progress = runner_.ProgressWindow(); progress && !progress->isVisible())
        progress->move(frameGeometry().left(), frameGeometry().bottom() + 8);
}

void dlgFMT::RunJob() {
    runner_.Run(job_);
    ended_ = true;
    if (!job_.Detail().isEmpty()) {
        ui->lblFMTDetail->setText(job_.Detail());
        ui->lblFMTDetail->show();
        adjustSize();
    }
    ui->cmdOK->setEnabled(true);
    ui->cmdOK->setFocus();
}

void dlgFMT::cmdOK_Click() {
    accept();
}

void dlgFMT::reject() {
    if (ended_)
        QDialog::reject();
}

void dlgFMT::closeEvent(QCloseEvent* event) {
    if (!ended_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

bool FormatCard(const FormatServices& services, const FormatTarget& target, QWidget* parent) {
    Document& doc = services.doc;
    CardWriter writer(doc, services.cards, services.fs, services.prompter);
    dlgFMT* window = nullptr;
    FormatJob job(
        services.cards.Drives(), target, services.ways,
        [&](const QString& mountPoint, JobProgress& progress, Prompter& prompter) {
            // The document is the window's: the write takes from it there.
            return RewriteAfterFormat(
                doc, writer, mountPoint, progress, prompter,
                [&](const std::function<void()>& call) { window->Runner().OnWindowThread(call); });
        },
        FormatTimeLimitMs, services.mountInfo);
    dlgFMT dialog(job, services.prompter, parent);
    window = &dialog;
    dialog.exec();
    return true;
}

} // namespace kr471
