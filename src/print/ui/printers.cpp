#include "print/ui/printers.h"

#include "platform/prompter.h"
#include "print/page_printers.h"
#include "print/print_pages.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <unistd.h>

namespace kr471 {

QStringList CupsPrinters::Names() const {
    return QPrinterInfo::availablePrinterNames();
}

QString CupsPrinters::DefaultName() const {
    return QPrinterInfo::defaultPrinterName();
}

bool CupsPrinters::ShowSetup(QWidget* owner, const QString& name, QPrinter& printer) {
    printer.setPrinterName(name);
    QPageSetupDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Print Setting"));
    return dialog.exec() == QDialog::Accepted;
}

void CupsPrinters::MakeUserDefault(const QString& name) {
    if (name.isEmpty() || geteuid() == 0)
        return;
    QProcess lpoptions;
    lpoptions.start(QStringLiteral("lpoptions"), {QStringLiteral("-d"), name});
    lpoptions.waitForFinished(5000);
}

bool CupsPrinters::Print(const QString& name, QPrinter& printer, const Document& doc,
                         Prompter& prompter, const Printout& printout) {
    // QPrinter falls back to another printer for a name it does not know: a printer that has
    // gone since the dialog listed it must not print elsewhere.
    if (!Names().contains(name)) {
        prompter.Message(PrintErrorText());
        return false;
    }
    printer.setPrinterName(name);
    printer.setDocName(printout.Name);
    return PrintPages(printer, doc, prompter, printout);
}

} // namespace kr471
