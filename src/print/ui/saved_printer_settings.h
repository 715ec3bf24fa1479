#pragma once

#include <QPageLayout>
#include <QPrinter>
#include <QString>

namespace kr471 {

// A printer's settings as the print dialog found them when it began using the printer, kept in
// memory and put back when it stops using it, so that what the user tried in the dialog does not
// outlast it.
class SavedPrinterSettings {
public:
    void Save(const QPrinter& printer);
    // Puts the settings back when printer is the one they were saved from.
    void Restore(QPrinter& printer) const;

private:
    QString name_;
    QPageLayout layout_;
    int copies_ = 1;
    QPrinter::DuplexMode duplex_ = QPrinter::DuplexNone;
    QPrinter::ColorMode color_ = QPrinter::Color;
    bool saved_ = false;
};

} // namespace kr471
