/*
 * Builds the print dialog from the caller's context and the printers held here, and blocks in
 * exec() until it closes.
 */
#include "print/ui/print_windows_here.h"

#include "print/ui/frm_print_page.h"

namespace kr471 {

void PrintWindowsHere::ShowPrintSetting(const PrintContext& context, PrintKind kind,
                                        int programIndex, QWidget* parent) {
    frmPrintPage dialog(
        PrintServices{context.doc, context.prompter, context.dialogs, printers_, context.fs}, kind,
        programIndex, parent);
    dialog.exec();
}

} // namespace kr471
