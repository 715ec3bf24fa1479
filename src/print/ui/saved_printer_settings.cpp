/*
 * Copies a printer's name, page layout, copy count, duplex and colour mode, and writes all but the
 * name back to the printer of that name. Without a Save, Restore does nothing.
 */
#include "print/ui/saved_printer_settings.h"

namespace kr471 {

void SavedPrinterSettings::Save(const QPrinter& printer) {
    name_ = printer.printerName();
    layout_ = printer.pageLayout();
    copies_ = printer.copyCount();
    duplex_ = printer.duplex();
    color_ = printer.colorMode();
    saved_ = true;
}

void SavedPrinterSettings::Restore(QPrinter& printer) const {
    if (!saved_ || printer.printerName() != name_)
        return;
    printer.setPageLayout(layout_);
    printer.setCopyCount(copies_);
    printer.setDuplex(duplex_);
    printer.setColorMode(color_);
}

} // namespace kr471
