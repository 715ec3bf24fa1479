#include "print/ui/printers.h"

#include "platform/log_categories.h"
#include "platform/prompter.h"
#include "print/page_printers.h"
#include "print/print_pages.h"

#include <QLoggingCategory>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTimer>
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
    // Started and left to end by itself: the window goes on while CUPS answers. The choice is
    // kept in memory too (Keep), so a dialog opened before lpoptions ends opens on it anyway.
    auto* lpoptions = new QProcess;
    const auto end = [lpoptions, name] {
        if (lpoptions->exitStatus() != QProcess::NormalExit || lpoptions->exitCode() != 0)
            qCWarning(LogPrint) << "lpoptions -d" << name
                                << "failed:" << lpoptions->readAllStandardError().trimmed();
        lpoptions->deleteLater();
    };
    QObject::connect(lpoptions, &QProcess::finished, lpoptions, end);
    QObject::connect(lpoptions, &QProcess::errorOccurred, lpoptions,
                     [lpoptions](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         qCWarning(LogPrint) << "lpoptions cannot be started";
                         lpoptions->deleteLater();
                     });
    // A CUPS that does not answer is not waited for longer than this.
    QTimer::singleShot(5000, lpoptions, [lpoptions] { lpoptions->kill(); });
    lpoptions->start(QStringLiteral("lpoptions"), {QStringLiteral("-d"), name});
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
