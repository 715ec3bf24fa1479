#include "editor/card_tab.h"

#include "card/card_format.h"
#include "editor/dlg_fmt.h"
#include "platform/linux_drive_list.h"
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
    connect(ui->cmdTCaFormat, &QPushButton::clicked, this, &CardTab::cmdTCaFormat_Click);
}

CardTab::~CardTab() {
    delete sentenceDialog_.data();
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

void CardTab::cmdTCaFormat_Click() {
    const FormatServices services{doc_, *drives_, fs_, prompter_, QDBusConnection::systemBus()};
    CardFormat(doc_, *drives_, prompter_, CardTimersAbove(this), [&](const FormatTarget& target) {
        return FormatCard(services, target, this);
    }).cmdTCaFormat_Click();
}

dlgPcCa* CardTab::SentenceDialog() const {
    return sentenceDialog_.data();
}

void CardTab::CloseSentenceDialog() {
    if (sentenceDialog_)
        sentenceDialog_->CloseFromEditor();
}

} // namespace kr471
