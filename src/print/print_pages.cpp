/*
 * Runs a list of page jobs onto one paint device, with a single toolkit, and so a single painter,
 * for the whole document. PrintPagesToPdf sets up a PDF writer and passes it through the same path
 * as a printer.
 */
#include "print/print_pages.h"

#include "data/document.h"
#include "print/page_printers.h"
#include "print/print_toolkit.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>

namespace kr471 {

bool PrintPages(QPagedPaintDevice& device, const Document& doc, Prompter& prompter,
                const QList<PageJob>& pages) {
    // The toolkit asks for a new page only from the second one on, since the device starts with
    // its first.
    PrintToolkit kit(device, [&device] { return device.newPage(); });
    PagePrinters printers(kit, doc, prompter);
    bool done = true;
    for (const PageJob& page : pages) {
        switch (page.Type) {
        case PageJob::Page::Program:
            done = printers.PrintProgramPage(page.Arg);
            break;
        case PageJob::Page::Info:
            done = printers.PrintInfoPage();
            break;
        case PageJob::Page::Sentence:
            done = printers.PrintSentencePage(page.Arg);
            break;
        }
        if (!done)
            break;
    }
    // EndDocument stands first so that it runs even after a failed page; with done in front, &&
    // would skip it.
    return kit.EndDocument() && done;
}

void SetUpPdfWriter(QPdfWriter& writer, const QString& title) {
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("KR471pcsoft"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(PdfMarginMm, PdfMarginMm, PdfMarginMm, PdfMarginMm),
                                     QPageLayout::Millimeter));
}

bool PrintPagesToPdf(const QString& path, const Document& doc, Prompter& prompter,
                     const QList<PageJob>& pages) {
    QPdfWriter writer(path);
    // Resolution and layout must be set before the painter begins on the writer, which happens in
    // the first page's set-up.
    SetUpPdfWriter(writer, doc.CurrentSetting.Project.Name);
    return PrintPages(writer, doc, prompter, pages);
}

} // namespace kr471
