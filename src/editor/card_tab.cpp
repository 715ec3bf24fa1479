#include "editor/card_tab.h"

#include "platform/linux_drive_list.h"
#include "sentence/dlg_ca_pc.h"
#include "sentence/dlg_pc_ca.h"
#include "ui_card_tab.h"

#include <QPushButton>

namespace kr471 {

CardTab::CardTab(Document& doc, Prompter& prompter, FileSystem& fs, QWidget* editor,
                 QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::CardTab>()), doc_(doc), prompter_(prompter), fs_(fs),
      editor_(editor), ownDrives_(std::make_unique<LinuxDriveList>()), drives_(ownDrives_.get()) {
    ui->setupUi(this);
    connect(ui->cmdTPcCa, &QPushButton::clicked, this, &CardTab::cmdTPcCa_Click);
    connect(ui->cmdTCaPc, &QPushButton::clicked, this, &CardTab::cmdTCaPc_Click);
}

CardTab::~CardTab() {
    delete sentenceDialog_.data();
    if (cardToPcDialog_ && cardToPcDialog_->Copying())
        cardToPcDialog_->reject(); // it closes itself once the copy has stopped
    else
        delete cardToPcDialog_.data();
}

void CardTab::cmdTPcCa_Click() {
    if (sentenceDialog_)
        return;
    // A window of its own, so that disabling the editor leaves it enabled.
    auto* dialog = new dlgPcCa(doc_, fs_, prompter_, *drives_, editor_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    sentenceDialog_ = dialog;
    dialog->Open();
}

void CardTab::cmdTCaPc_Click() {
    if (cardToPcDialog_)
        return;
    // Over the main window, so that the message boxes it shows there do not hide it.
    auto* dialog =
        new dlgCaPc(doc_, fs_, prompter_, *drives_, editor_ ? editor_->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    cardToPcDialog_ = dialog;
    dialog->Open();
}

dlgCaPc* CardTab::CardToPcDialog() const {
    return cardToPcDialog_.data();
}

dlgPcCa* CardTab::SentenceDialog() const {
    return sentenceDialog_.data();
}

void CardTab::CloseSentenceDialog() {
    if (sentenceDialog_)
        sentenceDialog_->CloseFromEditor();
    if (cardToPcDialog_)
        cardToPcDialog_->reject();
}

} // namespace kr471
