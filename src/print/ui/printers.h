#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace kr471 {

class Document;
class Prompter;
struct Printout;

// The installed printers, behind a seam tests replace.
class Printers {
public:
    virtual ~Printers() = default;
    // The installed printers in CUPS's order.
    virtual QStringList Names() const = 0;
    virtual QString DefaultName() const = 0;
    // The named printer's own settings dialog (paper, orientation, and the rest) on printer;
    // true when the user confirms it.
    virtual bool ShowSetup(QWidget* owner, const QString& name, QPrinter& printer) = 0;
    // Makes the printer the user's own default, never the system-wide one.
    virtual void MakeUserDefault(const QString& name) = 0;
    // Prints the pages on the named printer with the settings held by printer, as a job named
    // after the printout.
    virtual bool Print(const QString& name, QPrinter& printer, const Document& doc,
                       Prompter& prompter, const Printout& printout) = 0;

    // The printer (or the PDF entry) the print dialog was left on: the next dialog opens on it
    // while the program runs. "" before the first dialog.
    const QString& Kept() const { return kept_; }
    void Keep(const QString& name) { kept_ = name; }

private:
    QString kept_;
};

// The printers CUPS knows, through Qt.
class CupsPrinters : public Printers {
public:
    QStringList Names() const override;
    QString DefaultName() const override;
    bool ShowSetup(QWidget* owner, const QString& name, QPrinter& printer) override;
    // lpoptions -d: the user's ~/.cups/lpoptions. For root lpoptions would change the system's
    // /etc/cups/lpoptions, so then nothing is changed.
    void MakeUserDefault(const QString& name) override;
    bool Print(const QString& name, QPrinter& printer, const Document& doc, Prompter& prompter,
               const Printout& printout) override;
};

} // namespace kr471
