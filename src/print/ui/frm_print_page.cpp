/*
 * Lets the user pick the pages and a printer, then prints or previews them. One QPrinter,
 * printer_, carries the settings throughout: UsePrinter points it at a printer or at PDF output,
 * cmdProp_Click edits it and PrintOut prints with it. A real printer's settings are saved when it
 * is selected and restored before another takes its place or the dialog closes. Print and Preview
 * both take their pages from ChosenPrintout and pass them to PrintOut, which runs the work as a
 * job; when that fails the dialog stays open.
 */
#include "print/ui/frm_print_page.h"

#include "ui_frm_print_page.h"

#include "data/document.h"
#include "platform/prompter.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/job_progress_window.h"
#include "platform/ui/job_runner.h"
#include "print/print_pages.h"
#include "print/ui/preview_window.h"
#include "print/ui/print_job.h"
#include "print/ui/printers.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

namespace kr471 {

frmPrintPage::frmPrintPage(const PrintServices& services, PrintKind kind, int programIndex,
                           QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmPrintPage>()), doc_(services.doc),
      prompter_(services.prompter), dialogs_(services.dialogs), printers_(services.printers),
      fs_(services.fs), kind_(kind), programIndex_(programIndex) {
    ui->setupUi(this);
    optAll_ = new QButtonGroup(this);
    optAll_->addButton(ui->optAll_0, 0);
    optAll_->addButton(ui->optAll_1, 1);
    optAll_->addButton(ui->optAll_2, 2);
    boxes_ = {{{ui->txtPage, ui->vsPage}, {ui->txtStart, ui->vsStart}, {ui->txtEnd, ui->vsEnd}}};

    // Loading: all pages chosen, the page controls empty and disabled.
    ui->optAll_0->setChecked(true);
    // setChecked emits no idClicked, so the page controls are disabled by a direct call.
    optAll_Click(0);

    for (const QString& name : printers_.Names())
        ui->cmbPrinter->addItem(name);
    ui->cmbPrinter->addItem(PdfEntry());
    // The printer the last dialog was left on while the program runs, else the default.
    int current = ui->cmbPrinter->findText(printers_.Kept());
    if (current < 0 || printers_.Kept().isEmpty())
        current = ui->cmbPrinter->findText(printers_.DefaultName());
    // The PDF entry was added above, so index 0 exists even when no printer is installed.
    ui->cmbPrinter->setCurrentIndex(current < 0 ? 0 : current);
    selectedPrinter_ = ui->cmbPrinter->currentText();

    const bool slots512 = doc_.CurrentSetting.SlotCountUsed() == 512;
    const int last = LastPage(kind_, slots512);
    ui->optAll_1->setEnabled(HasPageChoice(kind_));
    ui->optAll_2->setEnabled(HasPageChoice(kind_));
    // The bars start at their maximum (page 1) while the disabled boxes stay empty.
    for (const PageBox& box : boxes_) {
        // The range comes first because setValue clamps to it. Both come before the connect, or
        // vs_Change would write "1" into the box that is to stay empty.
        box.Bar->setRange(1, last);
        box.Bar->setPageStep(1);
        box.Bar->setValue(last);
        box.Text->clear();
        connect(box.Bar, &QScrollBar::valueChanged, this, [this, box] { vs_Change(box); });
        connect(box.Text, &CheckLineEdit::FocusLeft, this, [this, box] { txt_LostFocus(box); });
        box.Text->installEventFilter(this);
    }
    ui->vsPage->installEventFilter(this);
    ui->lblSheet->setText(QStringLiteral("Number of Sheet :") +
                          QString::number(ui->vsPage->maximum()));

    // IsPdf() reads currentPrinter_, so that is set first; the save comes after UsePrinter so that
    // it takes the settings of this printer.
    currentPrinter_ = selectedPrinter_;
    UsePrinter(currentPrinter_);
    if (!IsPdf())
        saved_.Save(printer_);

    connect(optAll_, &QButtonGroup::idClicked, this, &frmPrintPage::optAll_Click);
    connect(ui->cmbPrinter, &QComboBox::activated, this, &frmPrintPage::cmbPrinter_Click);
    connect(ui->cmdProp, &QPushButton::clicked, this, &frmPrintPage::cmdProp_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &frmPrintPage::cmdPrint_Click);
    connect(ui->cmdPreview, &QPushButton::clicked, this, &frmPrintPage::cmdPreview_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui->cmdPrint->setDefault(true);
}

// Defined here, where Ui::frmPrintPage is complete, as the unique_ptr needs to delete it.
frmPrintPage::~frmPrintPage() = default;

// Answers for the printer in use, not for the list's current text: the two differ while
// cmbPrinter_Click changes over.
bool frmPrintPage::IsPdf() const {
    return currentPrinter_ == PdfEntry();
}

// The PDF entry starts on the PDF file's own sheet, which Print Setting may then change like a
// printer's.
void frmPrintPage::UsePrinter(const QString& name) {
    if (name == PdfEntry()) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setPageLayout(PdfPageLayout());
    } else {
        // A PDF choice before this one left PdfFormat set, so the format is switched back.
        printer_.setOutputFormat(QPrinter::NativeFormat);
        printer_.setPrinterName(name);
    }
}

void frmPrintPage::optAll_Click(int index) {
    const std::initializer_list<QWidget*> page = {ui->txtPage, ui->vsPage, ui->lblPage};
    const std::initializer_list<QWidget*> range = {ui->txtStart, ui->vsStart, ui->lblStart,
                                                   ui->txtEnd,   ui->vsEnd,   ui->lblEnd};
    for (QWidget* w : page)
        w->setEnabled(index == 1);
    for (QWidget* w : range)
        w->setEnabled(index == 2);
}

// The bar's top shows page 1: moving it down lowers its value and raises the page.
void frmPrintPage::vs_Change(const PageBox& box) {
    // With 10 pages, value 10 gives page 1 and value 1 gives page 10.
    box.Text->setText(QString::number(box.Bar->maximum() - box.Bar->value() + 1));
}

void frmPrintPage::txt_LostFocus(const PageBox& box) {
    const QString text = box.Text->text();
    const std::optional<int> page = CheckTypedPage(text, box.Bar->maximum());
    if (!page)
        return;
    // A refused entry empties the box and the bar goes to its minimum, which shows the last
    // page; a number above the last page shows the last page too.
    const QSignalBlocker quiet(box.Bar);
    // With 10 pages, page 3 sets the bar to 8, which vs_Change turns back into 3. A value below 1
    // is clamped by the bar. vs_Change is called directly because an unchanged bar would emit
    // nothing and leave the typed text standing.
    box.Bar->setValue(box.Bar->maximum() - *page + 1);
    vs_Change(box);
}

bool frmPrintPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter takes over the typed page as leaving the box does. Returning true keeps the
            // key from the dialog, whose default button would start printing.
            for (const PageBox& box : boxes_)
                if (watched == box.Text || (watched == ui->vsPage && box.Bar == ui->vsPage)) {
                    txt_LostFocus(box);
                    return true;
                }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrintPage::cmbPrinter_Click() {
    const QString name = ui->cmbPrinter->currentText();
    if (name == currentPrinter_)
        return;
    // The old printer's settings go back while currentPrinter_ and printer_ still stand for it;
    // after the two lines below, the restore would hit the new printer.
    if (!IsPdf())
        saved_.Restore(printer_);
    currentPrinter_ = name;
    UsePrinter(name);
    if (!IsPdf())
        saved_.Save(printer_);
}

void frmPrintPage::cmdProp_Click() {
    if (!printers_.ShowSetup(this, currentPrinter_, printer_))
        return;
    // The PDF entry is no installed printer, so it cannot become the user's default.
    if (!IsPdf())
        printers_.MakeUserDefault(currentPrinter_);
}

int frmPrintPage::PageOf(const PageBox& box) const {
    bool number = false;
    const int page = box.Text->text().toInt(&number);
    // An empty box fails toInt. Untouched bars stand at their maximum, so a range with both boxes
    // left alone is page 1 to page 1.
    return number ? page : box.Bar->maximum() - box.Bar->value() + 1;
}

std::optional<Printout> frmPrintPage::ChosenPrintout() {
    int first = 1;
    // The full range stands for "all pages" and for kinds without a page choice; the ids 1 and 2
    // below are those given to the buttons in the constructor.
    int last = LastPage(kind_, doc_.CurrentSetting.SlotCountUsed() == 512);
    if (HasPageChoice(kind_)) {
        if (optAll_->checkedId() == 1) {
            first = last = PageOf(boxes_[0]);
        } else if (optAll_->checkedId() == 2) {
            first = PageOf(boxes_[1]);
            last = PageOf(boxes_[2]);
        }
        // From 5 to 3 is refused, for instance; both callers then return with the dialog still
        // open.
        if (first > last) {
            if (kind_ == PrintKind::AllPrograms)
                prompter_.Message(QStringLiteral("D_PAGESET_ERROR"));
            return std::nullopt;
        }
    }
    return MakePrintout(doc_.CurrentSetting, kind_, first, last, programIndex_);
}

bool frmPrintPage::PrintOut(const Printout& printout) {
    // The layout is built on the one printer_ already has, so changes made through cmdProp_Click
    // go into it.
    printer_.setPageLayout(KindPageLayout(printer_.pageLayout(), kind_));
    QString file;
    if (IsPdf()) {
        const QString name = doc_.CurrentSetting.Project.Name.isEmpty()
                                 ? QStringLiteral("KR471")
                                 : doc_.CurrentSetting.Project.Name;
        const QString path = dialogs_.SaveFileName(
            this, {{QStringLiteral("PDF file"), {AnyCasePattern(QStringLiteral("*.pdf"))}}},
            QDir(doc_.SettingFileFolder).filePath(name + QStringLiteral(".pdf")),
            QStringLiteral("pdf"));
        // A cancelled file dialog counts as not printed, so Print Setting stays open.
        if (path.isEmpty())
            return false;
        // "plan" becomes "plan.pdf", while "plan.v2" already has a suffix and is kept as typed.
        file = QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".pdf") : path;
    }
    // The dialog's printer and the document stay untouched here while the job runs: no input
    // reaches this window until it has ended.
    PrintJob job(printout.Name, [&](Prompter& prompter) {
        // This runs off the window's thread, so messages go through the prompter handed in, not
        // prompter_. The captured locals outlive the job because Run returns after it has ended.
        if (!IsPdf())
            return printers_.Print(currentPrinter_, printer_, doc_, prompter, printout);
        const PdfResult result =
            PrintPagesToPdf(file, fs_, doc_, prompter, printout, printer_.pageLayout());
        if (result.Outcome == PdfOutcome::FileFailed)
            prompter.Message(result.ErrorText, PromptIcon::Information);
        return result.Outcome == PdfOutcome::Written;
    });
    JobRunner runner(this, prompter_);
    runner.Run(job);
    return job.Printed();
}

void frmPrintPage::cmdPrint_Click() {
    // Set before PrintOut derives the kind's layout from printer_, so the pages are laid out on A4
    // whatever paper size was set before.
    printer_.setPageSize(QPageSize(QPageSize::A4));
    const std::optional<Printout> printout = ChosenPrintout();
    if (printout && PrintOut(*printout))
        accept();
}

// The preview draws on the sheet of the printer chosen here (its paper, orientation and
// margins); its Print prints there as Print does.
void frmPrintPage::cmdPreview_Click() {
    printer_.setPageSize(QPageSize(QPageSize::A4));
    const std::optional<Printout> printout = ChosenPrintout();
    if (!printout)
        return;
    // A separate QPrinter for the preview: it copies the layout, and drawing on it leaves printer_
    // as it is for the real printing. Declared before the preview window, which keeps a reference
    // to it.
    QPrinter sheet(QPrinter::HighResolution);
    sheet.setOutputFormat(QPrinter::PdfFormat);
    sheet.setPageLayout(KindPageLayout(printer_.pageLayout(), kind_));
    PreviewWindow preview(
        sheet, [&](QPrinter* p) { PrintPages(*p, doc_, prompter_, *printout); }, this);
    if (preview.exec() == QDialog::Accepted && PrintOut(*printout))
        accept();
}

// Unloading puts the printer's settings back and forgets the program.
void frmPrintPage::done(int result) {
    // Both accept() and reject() end here, so the restore runs whichever way the dialog closes. It
    // must come before UsePrinter, while printer_ still holds the settings being undone.
    if (!IsPdf())
        saved_.Restore(printer_);
    UsePrinter(ui->cmbPrinter->currentText());
    printers_.Keep(ui->cmbPrinter->currentText());
    programIndex_ = 0;
    QDialog::done(result);
}

} // namespace kr471
