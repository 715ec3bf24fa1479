#pragma once

#include "print/print_plan.h"

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

namespace kr471 {

class Document;
class FileSystem;
class Prompter;

// Prints the pages in order onto a printer or PDF writer and ends the document. Stops at the
// first page that fails (its page printer has told the user); false then.
bool PrintPages(QPagedPaintDevice& device, const Document& doc, Prompter& prompter,
                const Printout& printout);

// The margins of a PDF file: its printable area begins this far from each edge of the A4 sheet,
// like a printer's.
constexpr double PdfMarginMm = 5;
// A4 portrait with the margins above: a PDF file's sheet until the user sets another.
QPageLayout PdfPageLayout();
// The sheet a kind prints on: always A4; all programs always portrait (the orientation they
// were always printed in, whatever Print Setting holds), the others as chosen.
QPageLayout KindPageLayout(QPageLayout chosen, PrintKind kind);

// What became of a printout into a PDF file. PageFailed: a page printer has told the user.
// FileFailed: ErrorText holds the system's reason, not yet shown.
enum class PdfOutcome { Written, PageFailed, FileFailed };
struct PdfResult {
    PdfOutcome Outcome = PdfOutcome::Written;
    QString ErrorText;
};

// The pages into a PDF file, at 600 dpi. The file is written whole through the file system's
// atomic write (beside the target under another name, synced, renamed over it), so that a
// failed printout (a full disk) leaves an existing file as it was and no part of a new one; only
// a regular file or a new name is a target.
PdfResult PrintPagesToPdf(const QString& path, FileSystem& fs, const Document& doc,
                          Prompter& prompter, const Printout& printout,
                          const QPageLayout& layout = PdfPageLayout());

} // namespace kr471
