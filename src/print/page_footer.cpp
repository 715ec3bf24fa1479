#include "print/page_footer.h"

#include "print/print_toolkit.h"

namespace kr471 {

namespace {

constexpr double FooterPoints = 7;
// From the edges of the printable area: the layout's lowest line (the sentence grid of a
// 512-slot card) ends at 185 mm, far above the foot of a portrait or landscape A4 sheet.
constexpr double SideMm = 5;
constexpr double BottomMm = 3;

} // namespace

QString PageOfText(int sheet, int sheets) {
    return QStringLiteral("Page %1 of %2").arg(sheet).arg(sheets);
}

void PageFooter::Draw(PrintToolkit& kit) {
    ++sheet_;
    const double size = kit.FontSize();
    kit.SetFontSize(FooterPoints);
    const QString page = PageOfText(sheet_, sheets_);
    const double top = kit.AreaHeightMm() - BottomMm - kit.TextHeightMm();
    kit.PrintTextAt(SideMm, top, name_);
    kit.PrintTextAt(kit.AreaWidthMm() - SideMm - kit.TextWidthMm(page), top, page);
    kit.SetFontSize(size);
}

} // namespace kr471
