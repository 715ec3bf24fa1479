#include "editor/card_tab.h"

#include "card/card_drives.h"
#include "card/card_format.h"
#include "card/card_timers.h"
#include "data/document.h"
#include "editor/card_size.h"
#include "editor/code_page_box.h"
#include "editor/dlg_fmt.h"
#include "editor/editor_host.h"
#include "platform/prompter.h"
#include "sentence/dlg_ca_pc.h"
#include "sentence/dlg_pc_ca.h"
#include "ui_card_tab.h"

#include <QButtonGroup>
#include <QEvent>
#include <QPushButton>
#include <QSignalBlocker>

namespace kr471 {

namespace {

constexpr int Size512 = 0;
constexpr int Size128 = 1;
constexpr int CardNameLength = 8;

} // namespace

CardTab::CardTab(const EditorServices& services, QWidget* editor, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::CardTab>()), doc_(services.doc),
      prompter_(services.prompter), fs_(services.fs), cards_(services.cards),
      timers_(services.timers), formatWays_(services.formatWays), editor_(editor) {
    ui->setupUi(this);
    optSize = new QButtonGroup(this);
    optSize->addButton(ui->optSize_0, Size512);
    optSize->addButton(ui->optSize_1, Size128);
    // The captions stand beside the options; clicking one chooses its option.
    ui->lblTCaFormat_0->installEventFilter(this);
    ui->lblTCaFormat_1->installEventFilter(this);
    // Never used: the software write protection is not set from here.
    ui->frmTcaProtect->hide();

    timCardC.setObjectName(QStringLiteral("timCardC"));
    timCardC.setInterval(3000);
    timers_.Add(timCardC);

    connect(optSize, &QButtonGroup::idClicked, this, &CardTab::optSize_Click);
    connect(ui->txtTCaName, &QLineEdit::textChanged, this, &CardTab::txtTCaName_Change);
    connect(&timCardC, &QTimer::timeout, this, &CardTab::timCardC_Timer);
    connect(ui->cmdTPcCa, &QPushButton::clicked, this, &CardTab::cmdTPcCa_Click);
    connect(ui->cmdTCaPc, &QPushButton::clicked, this, &CardTab::cmdTCaPc_Click);
    connect(ui->cmdTCaFormat, &QPushButton::clicked, this, &CardTab::cmdTCaFormat_Click);
}

CardTab::~CardTab() {
    delete sentenceDialog_.data();
    if (cardToPcDialog_ && cardToPcDialog_->Copying())
        cardToPcDialog_->reject(); // it closes itself once the copy has stopped
    else
        delete cardToPcDialog_.data();
}

void CardTab::Load() {
    SelectSize((doc_.CurrentSetting.Card.Attribute & CardAttr512Slots) ? Size512 : Size128);
    SelectSize((doc_.WorkSetting.Card.Attribute & CardAttr512Slots) ? Size512 : Size128);
    {
        // Showing the name stores nothing: the two copies hold it already.
        const QSignalBlocker quiet(ui->txtTCaName);
        const QString& name = doc_.WorkSetting.Card.Name;
        // A longer name from a file is shown whole; the limit is for typing.
        ui->txtTCaName->setMaxLength(qMax(CardNameLength, int(name.size())));
        ui->txtTCaName->setText(name);
    }
    // The write-protect controls stay hidden and disabled, and the attribute stays as loaded:
    // cutting it down to the protection bit would also drop the 512-slot bit.
    ui->cmdTCaProtOn->setEnabled(false);
    ui->cmdTCaProtOff->setEnabled(false);
    EnableCardButtons(false);
    StartCardTimer();
}

void CardTab::SelectSize(int index) {
    optSize->button(index)->setChecked(true);
    optSize_Click(index);
}

void CardTab::optSize_Click(int index) {
    if (index == Size512) {
        SetCardSize512(doc_);
        return;
    }
    if (UsesSlotsBeyond128(doc_) && prompter_.Ask(PromptId::DeleteSlotsBeyond128,
                                                  QStringLiteral("Delete message file 129 - 512"),
                                                  PromptButtons::OkCancel) != PromptAnswer::Ok) {
        SelectSize(Size512);
        return;
    }
    SetCardSize128(doc_);
}

void CardTab::txtTCaName_Change() {
    if (RefuseOutsideCodePage(*ui->txtTCaName, doc_.WorkSetting.Card.Name, prompter_))
        return;
    const QString text = ui->txtTCaName->text();
    doc_.WorkSetting.Card.Name = text;
    doc_.CurrentSetting.Card.Name = text;
}

void CardTab::timCardC_Timer() {
    EnableCardButtons(doc_.CardSlotReady);
}

void CardTab::EnableCardButtons(bool enabled) {
    ui->cmdTCaPc->setEnabled(enabled);
    ui->cmdTCaFormat->setEnabled(enabled);
    if (writeButton_)
        writeButton_->setEnabled(enabled);
    ui->lblTCaSlot->setText(enabled ? doc_.CardSlot : QString());
}

void CardTab::StopCardTimer() {
    timCardC.stop();
}

void CardTab::StartCardTimer() {
    timCardC.start();
}

bool CardTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui->lblTCaFormat_0) {
            ui->optSize_0->click();
            return true;
        }
        if (watched == ui->lblTCaFormat_1) {
            ui->optSize_1->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CardTab::cmdTPcCa_Click() {
    if (sentenceDialog_)
        return;
    // Over the main window, not the editor: disabling the editor leaves it enabled.
    auto* dialog =
        new dlgPcCa(doc_, fs_, prompter_, cards_.Listed(), editor_,
                    editor_ && editor_->window() != editor_ ? editor_->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    sentenceDialog_ = dialog;
    dialog->Open();
}

void CardTab::cmdTCaPc_Click() {
    if (cardToPcDialog_)
        return;
    // Over the main window, so that the message boxes it shows there do not hide it.
    auto* dialog =
        new dlgCaPc(doc_, fs_, prompter_, cards_.Listed(), editor_ ? editor_->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    cardToPcDialog_ = dialog;
    dialog->Open();
}

dlgCaPc* CardTab::CardToPcDialog() const {
    return cardToPcDialog_.data();
}

void CardTab::cmdTCaFormat_Click() {
    // The checks before the question read the last list taken: no volume is asked here.
    CardFormat(doc_, cards_.Listed(), prompter_, timers_.ForFormat(),
               [this](const FormatTarget& target) {
                   return FormatCard(FormatServices{doc_, cards_, fs_, prompter_, formatWays_},
                                     target, this);
               })
        .cmdTCaFormat_Click();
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
