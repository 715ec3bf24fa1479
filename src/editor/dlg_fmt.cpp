#include "editor/dlg_fmt.h"

#include "card/card_drives.h"
#include "card/card_writer.h"
#include "card/format_run.h"
#include "card/mkfs_format.h"
#include "card/rewrite_after_format.h"
#include "card/udisks_format.h"
#include "data/document.h"
#include "platform/ui/job_runner.h"
#include "ui_dlg_fmt.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

namespace kr471 {

dlgFMT::dlgFMT(FormatRun& run, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgFMT>()), run_(run) {
    ui->setupUi(this);
    ui->lblFMTDetail->hide();
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    connect(ui->cmdOK, &QPushButton::clicked, this, &dlgFMT::cmdOK_Click);
    run_.SetProgress(this);
    connect(&run_, &FormatRun::DetailChanged, this, [this](const QString& text) {
        ui->lblFMTDetail->setText(text);
        ui->lblFMTDetail->show();
        adjustSize();
    });
    connect(&run_, &FormatRun::Finished, this, &dlgFMT::Ended);
}

dlgFMT::~dlgFMT() {
    if (run_.Progress() == this)
        run_.SetProgress(nullptr);
}

void dlgFMT::StartFile(const QString& stage) {
    ui->lblFMT->setText(stage);
}

void dlgFMT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_)
        return;
    started_ = true;
    // Once the window is on the screen, so that the first stage is seen while it runs.
    QTimer::singleShot(0, &run_, &FormatRun::Start);
}

void dlgFMT::Ended() {
    ui->cmdOK->setEnabled(true);
    ui->cmdOK->setFocus();
}

void dlgFMT::cmdOK_Click() {
    accept();
}

void dlgFMT::reject() {
    if (run_.Ended())
        QDialog::reject();
}

void dlgFMT::closeEvent(QCloseEvent* event) {
    if (!run_.Ended())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

bool FormatCard(const FormatServices& services, const FormatTarget& target, QWidget* parent) {
    Document& doc = services.doc;
    CardDrives& cards = services.cards;
    CardWriter writer(doc, cards, services.fs, services.prompter);
    // The blank setting file is written off the window's thread, as every card write is.
    JobRunner runner(parent, services.prompter);
    MkfsFormat mkfs;
    UdisksFormat udisks(services.bus);
    FormatRun run(cards.Drives(), target, services.bus.isConnected() ? &udisks : nullptr, mkfs,
                  [&](const QString& mountPoint) {
                      // The card may come back elsewhere: it stays the selected card.
                      doc.CardSlot = mountPoint;
                      cards.RefreshCardSlot(mountPoint);
                      return RewriteAfterFormat(doc, writer,
                                                [&runner](Job& job) { runner.Run(job); });
                  });
    dlgFMT dialog(run, parent);
    dialog.exec();
    return true;
}

} // namespace kr471
