#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <functional>

class QPaintDevice;

namespace kr471 {

// The grid the cell texts are placed in; the page printers move it between calls to shift the
// origin. Millimetres from the top-left corner of the printable area.
struct PrintGrid {
    int GridColumns = 1;
    int GridRows = 1;
    double ColumnWidth = 10;
    double RowHeight = 10;
    double GridTop = 0;
    double GridLeft = 0;
};

// The face the pages are printed in: DejaVu Sans Condensed (Debian's fonts-dejavu-extra), a
// sans-serif narrow enough for the longest texts to stay inside their cells ("Setting Data
// Error" in the 30 mm value column, "M0.5" in a 10 mm step cell).
inline QString PrintFontFamily() {
    return QStringLiteral("DejaVu Sans Condensed");
}

// Draws pages on any paint device whose painting origin is the top-left corner of the printable
// area (QPrinter, QPdfWriter with margins, QImage). Positions are millimetres; line widths are
// dots of a 600 dpi printer, so that a line looks the same whatever the resolution.
class PrintToolkit {
public:
    // newPage starts the next sheet on the device (QPagedPaintDevice::newPage); it runs only
    // once something is drawn after a page end, so that ending the last page leaves no blank
    // sheet behind. False from it is a printer error.
    explicit PrintToolkit(QPaintDevice& device, std::function<bool()> newPage = {});
    ~PrintToolkit();

    // The 9 point face, the metrics. False when the device cannot be painted on, or when the
    // system gives another face for the one the layout was measured with (its texts would cross
    // their cells): FailureDetail() then says so.
    bool PrintSetup();
    // The date (the system locale's short form) at (150, LineHeight), the title at 16 points at
    // (80, 3 x LineHeight), bold italic.
    bool PrintPageHeader(const QString& title);
    void PrintGridLines();
    void PrintCellText(int column, int row, const QString& text);
    void PrintCellTextWrapped(int column, int row, const QString& text);
    void SetFontSize(double points);
    // Ends the page; the next drawing begins a new one.
    void EndPage();
    // Ends the document (sends it to the printer). False after a printer error.
    bool EndDocument();

    PrintGrid Grid;
    int LineHeight = 0;     // height of "A" in the current face, mm, rounded
    int PrintableWidth = 0; // printable width less 10 mm, rounded

    bool Failed() const { return failed_; }
    // Why the set-up failed when the reason is not the printer's own; "" otherwise.
    const QString& FailureDetail() const { return detail_; }
    // Text with its top at (x, y) mm in the current face, outside any grid.
    void PrintTextAt(double xMm, double yMm, const QString& text) { TextAt(xMm, yMm, text); }
    double FontSize() const { return font_.pointSizeF(); }
    // The printable area, mm.
    double AreaWidthMm() const;
    double AreaHeightMm() const;
    // The printed width of text in the current face, and the height of its line.
    double TextWidthMm(const QString& text) const;
    double TextHeightMm() const;

private:
    bool Ready() const { return painter_.isActive() && !failed_; }
    bool OpenPage();
    void TextAt(double xMm, double yMm, const QString& text);
    void Line(double x1, double y1, double x2, double y2);
    double Dots(double mm) const;
    double DotsY(double mm) const;

    QPaintDevice& device_;
    std::function<bool()> newPage_;
    QPainter painter_;
    QFont font_;
    double lineWidth_ = 1; // 600 dpi dots
    bool pageOpen_ = false;
    bool failed_ = false;
    bool faceChecked_ = false;
    QString detail_;
    int pages_ = 0;
};

} // namespace kr471
