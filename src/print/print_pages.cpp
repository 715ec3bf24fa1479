/*
 * Runs the jobs of a printout through the page printers onto a paged device, and builds PDF files
 * on top of that. PrintPages ties one toolkit, the page printers and an optional footer together
 * for one document. PrintPagesToPdf lets it draw into memory and hands the bytes to the file
 * system only when all pages succeeded.
 */
#include "print/print_pages.h"

#include "data/document.h"
#include "print/page_footer.h"
#include "print/page_printers.h"
#include "print/print_toolkit.h"

#include "platform/file_system.h"
#include "platform/log_categories.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <optional>

namespace kr471 {

bool PrintPages(QPagedPaintDevice& device, const Document& doc, Prompter& prompter,
                const Printout& printout) {
    // The toolkit calls this before the second and later sheets; the first one is there once
    // painting begins.
    PrintToolkit kit(device, [&device] { return device.newPage(); });
    PagePrinters printers(kit, doc, prompter);
    // The printers keep only a pointer to the footer, so it has to live here until the last page
    // is drawn.
    std::optional<PageFooter> footer;
    if (printout.Footer) {
        // Counts sheets rather than jobs, or "Page N of M" would promise a sheet that a 128-slot
        // card does not print.
        footer.emplace(printout.Name, SheetCount(doc.CurrentSetting, printout.Pages));
        printers.SetFooter(&*footer);
    }
    bool done = true;
    for (const PageJob& page : printout.Pages) {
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
    // EndDocument stands first so that it also runs after a failed page.
    return kit.EndDocument() && done;
}

QPageLayout PdfPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(PdfMarginMm, PdfMarginMm, PdfMarginMm, PdfMarginMm),
                       QPageLayout::Millimeter);
}

QPageLayout KindPageLayout(QPageLayout chosen, PrintKind kind) {
    chosen.setPageSize(QPageSize(QPageSize::A4), chosen.margins());
    if (kind == PrintKind::AllPrograms)
        chosen.setOrientation(QPageLayout::Portrait);
    return chosen;
}

PdfResult PrintPagesToPdf(const QString& path, FileSystem& fs, const Document& doc,
                          Prompter& prompter, const Printout& printout, const QPageLayout& layout) {
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        // The writer lives in a scope of its own, so that it is finished with the buffer before
        // the bytes are taken from it.
        QPdfWriter writer(&bytes);
        writer.setResolution(600);
        writer.setTitle(printout.Name);
        writer.setCreator(QStringLiteral("KR471pcsoft"));
        writer.setPageLayout(KindPageLayout(layout, printout.Kind));
        qCInfo(LogPrint) << "printing" << printout.Pages.size() << "pages into" << path;
        if (!PrintPages(writer, doc, prompter, printout)) {
            qCInfo(LogPrint) << "a page failed: nothing is written";
            return {PdfOutcome::PageFailed, {}};
        }
    }
    // Reached only with a complete document; an error here is returned for the caller to show.
    if (const FsResult written = fs.WriteFileAtomic(path, bytes.data()); !written)
        return {PdfOutcome::FileFailed, written.ErrorText};
    return {};
}

} // namespace kr471
