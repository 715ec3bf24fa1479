#pragma once

#include "print/print_plan.h"
#include "print/ui/saved_printer_settings.h"

#include <QDialog>
#include <QPrinter>
#include <array>
#include <memory>
#include <optional>

class QButtonGroup;
class QScrollBar;

namespace Ui {
class frmPrintPage;
}

namespace kr471 {

class CheckLineEdit;
class Document;
class FileDialogs;
class FileSystem;
class Printers;
class Prompter;

struct PrintServices {
    const Document& doc;
    Prompter& prompter;
    FileDialogs& dialogs;
    Printers& printers;
    FileSystem& fs;
};

// "Print Setting": what to print is chosen by the caller (PrintKind, ProgramIndex); the user
// chooses the pages and the printer, and prints.
class frmPrintPage : public QDialog {
    Q_OBJECT
public:
    frmPrintPage(const PrintServices& services, PrintKind kind, int programIndex,
                 QWidget* parent = nullptr);
    ~frmPrintPage() override;

    PrintKind Kind() const { return kind_; }
    int ProgramIndex() const { return programIndex_; }
    const QString& SelectedPrinter() const { return selectedPrinter_; }
    // The entry at the end of the printer list that writes a PDF file.
    static QString PdfEntry() { return QStringLiteral("PDF file"); }

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PageBox {
        CheckLineEdit* Text;
        QScrollBar* Bar;
    };
    void optAll_Click(int index);
    void vs_Change(const PageBox& box);
    void txt_LostFocus(const PageBox& box);
    void cmbPrinter_Click();
    void cmdProp_Click();
    void cmdPrint_Click();
    void cmdPreview_Click();

    // The page a box stands for: its number, or the scroll bar's page when it is empty.
    int PageOf(const PageBox& box) const;
    // The pages Print or Preview prints; nothing when the range is refused.
    std::optional<Printout> ChosenPrintout();
    // Prints on the printer and with the settings chosen here; true when it printed.
    bool PrintOut(const Printout& printout);
    bool IsPdf() const;
    void UsePrinter(const QString& name);

    std::unique_ptr<Ui::frmPrintPage> ui;
    const Document& doc_;
    Prompter& prompter_;
    FileDialogs& dialogs_;
    Printers& printers_;
    FileSystem& fs_;
    PrintKind kind_;
    int programIndex_;
    QString selectedPrinter_;
    QString currentPrinter_;
    QButtonGroup* optAll_;
    std::array<PageBox, 3> boxes_{}; // txtPage, txtStart, txtEnd
    QPrinter printer_{QPrinter::HighResolution};
    SavedPrinterSettings saved_;
};

} // namespace kr471
