#include "editor/dlg_export_image.h"

#include "card/card_image.h"
#include "data/document.h"
#include "platform/prompter.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/job_progress_window.h"
#include "platform/ui/job_runner.h"
#include "ui_dlg_export_image.h"
#include "widgets/button_keys.h"
#include "widgets/button_order.h"

#include <QDir>
#include <QPushButton>

namespace kr471 {

namespace {

// What the image lacks of the table, one file a line, for the done message's detail.
QString LeftOffText(const CardContents& contents) {
    QStringList lines;
    for (const QString& name : contents.Missing)
        lines << name + QStringLiteral(": not in the project folder");
    for (const RefusedFile& refused : contents.Refused)
        lines << refused.Name + QStringLiteral(": ") + refused.Reason;
    if (lines.isEmpty())
        return {};
    return QStringLiteral("Not on the image:\n") + lines.join('\n');
}

} // namespace

dlgExportImage::dlgExportImage(const Document& doc, FileSystem& fs, Prompter& prompter,
                               FileDialogs& dialogs, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgExportImage>()), doc_(doc), fs_(fs),
      prompter_(prompter), dialogs_(dialogs) {
    ui->setupUi(this);
    ui->spnSize->setRange(CardImageSmallestMib, CardImageLargestMib);
    ui->spnSize->setValue(CardImageDefaultMib);
    ui->txtLabel->setText(QString::fromLatin1(CardImageDefaultLabel));
    ui->cmdOK->setEnabled(false);
    // The file comes from the file dialog, or is typed.
    ui->cmdBrowse->setFocus();
    connect(ui->txtFile, &QLineEdit::textChanged, this, &dlgExportImage::txtFile_Changed);
    connect(ui->cmdBrowse, &QPushButton::clicked, this, &dlgExportImage::cmdBrowse_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &dlgExportImage::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    UseButtonKeys(*this, ui->cmdCancel);
    FollowButtonOrder(
        {{ui->cmdOK, QDialogButtonBox::AcceptRole}, {ui->cmdCancel, QDialogButtonBox::RejectRole}});
    connect(ui->txtLabel, &QLineEdit::textEdited, this, &dlgExportImage::txtLabel_Edited);
}

dlgExportImage::~dlgExportImage() = default;

void dlgExportImage::cmdBrowse_Click() {
    // The file dialog asks before an existing file is replaced.
    const QString chosen = dialogs_.SaveFileName(
        this,
        {{QStringLiteral("Card images"), {AnyCasePattern(QStringLiteral("*.img"))}},
         {QStringLiteral("All files"), {QStringLiteral("*")}}},
        doc_.SettingFileFolder, QStringLiteral("img"));
    if (chosen.isEmpty())
        return;
    chosen_ = WithDefaultSuffix(chosen, QStringLiteral("img"));
    ui->txtFile->setText(chosen_);
    ui->cmdOK->setFocus();
}

void dlgExportImage::txtFile_Changed(const QString& text) {
    ui->cmdOK->setEnabled(!text.trimmed().isEmpty());
}

void dlgExportImage::txtLabel_Edited(const QString& text) {
    // FAT keeps labels in upper case; the box shows what the card will show.
    const int at = ui->txtLabel->cursorPosition();
    ui->txtLabel->setText(text.toUpper());
    ui->txtLabel->setCursorPosition(at);
}

void dlgExportImage::cmdOK_Click() {
    const QString label = ui->txtLabel->text();
    if (const QString why = CardLabelProblem(label); !why.isEmpty()) {
        prompter_.MessageWithDetail(QStringLiteral("The volume label cannot be used."), why);
        ui->txtLabel->setFocus();
        return;
    }
    QString path = ui->txtFile->text();
    const bool typed = path != chosen_;
    if (typed) {
        // A typed name is taken from the folder the file dialog starts in, with its suffix.
        const QString base =
            doc_.SettingFileFolder.isEmpty() ? QDir::currentPath() : doc_.SettingFileFolder;
        path =
            WithDefaultSuffix(QDir(base).absoluteFilePath(path.trimmed()), QStringLiteral("img"));
    }
    CardImageJob job(SourceOfCardWrite(doc_), fs_, path, ui->spnSize->value(), label);
    // The file dialog has asked before its file is replaced; for a typed one the job asks.
    job.AskBeforeReplacing(typed);
    JobRunner runner(this, prompter_);
    runner.Run(job);
    if (!job.Made())
        return; // stopped, or the job has said why
    prompter_.MessageWithDetail(QString::fromLatin1(CardImageDoneText),
                                LeftOffText(job.Contents()));
    accept();
}

} // namespace kr471
