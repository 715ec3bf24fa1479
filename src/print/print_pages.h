#pragma once

#include "print/print_plan.h"

#include <QList>
#include <QString>

class QPagedPaintDevice;
class QPdfWriter;

namespace kr471 {

class Document;
class Prompter;

// Prints the pages in order onto a printer or PDF writer and ends the document. Stops at the
// first page that fails (its page printer has told the user); false then.
bool PrintPages(QPagedPaintDevice& device, const Document& doc, Prompter& prompter,
                const QList<PageJob>& pages);

// The margins of a PDF file: its printable area begins this far from each edge of the A4 sheet,
// like a printer's.
constexpr double PdfMarginMm = 5;
// A4 at 600 dpi with the margins above.
void SetUpPdfWriter(QPdfWriter& writer, const QString& title);

// The pages into a PDF file. False when the file cannot be written or a page fails.
bool PrintPagesToPdf(const QString& path, const Document& doc, Prompter& prompter,
                     const QList<PageJob>& pages);

} // namespace kr471
