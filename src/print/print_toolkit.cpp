/*
 * Draws texts, lines and grids, placed in millimetres, on a paint device through one painter.
 * PrintSetup begins the painter and checks the font, then each drawing call goes through OpenPage,
 * which starts a sheet when none is open; EndPage only marks the sheet as finished, and
 * EndDocument ends the painter. A failure sets failed_, which stays set and makes later set-ups
 * fail. Font, line width and Grid keep their values between calls.
 */
#include "print/print_toolkit.h"

#include <QDate>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintDevice>
#include <QPen>

namespace kr471 {

namespace {

constexpr double MmPerInch = 25.4;
// Line widths count in 1/600 inch: 3 is about 0.13 mm, drawn as 3 dots at 600 dpi and 6 at 1200.
constexpr double DotsPerInchOfLines = 600;
constexpr double SetupPoints = 9;
constexpr double TitlePoints = 16;
constexpr double HeaderLineWidth = 3;

} // namespace

PrintToolkit::PrintToolkit(QPaintDevice& device, std::function<bool()> newPage)
    : device_(device), newPage_(std::move(newPage)) {
    font_.setFamily(PrintFontFamily());
    font_.setStyleHint(QFont::SansSerif);
}

// Ends a painter that EndDocument did not reach. The device is held by reference and must outlive
// the toolkit.
PrintToolkit::~PrintToolkit() {
    if (painter_.isActive())
        painter_.end();
}

double PrintToolkit::Dots(double mm) const {
    return mm * device_.logicalDpiX() / MmPerInch;
}

// Kept apart from Dots because a device may have different resolutions across and down.
double PrintToolkit::DotsY(double mm) const {
    return mm * device_.logicalDpiY() / MmPerInch;
}

// May run many times in a document, as each page calls it and some call it again after the header.
// The painter begins only once; style, size and the two measures are set anew each time.
bool PrintToolkit::PrintSetup() {
    if (failed_)
        return false;
    if (!painter_.isActive() && !painter_.begin(&device_)) {
        failed_ = true;
        return false;
    }
    font_.setBold(false);
    font_.setItalic(false);
    SetFontSize(SetupPoints);
    // Every position and cell width was measured in this face; a stand-in the system picks
    // instead (DejaVu Sans where the condensed face is missing) runs texts past their lines.
    if (!faceChecked_) {
        // QFontInfo tells the family the system really uses, not the one asked for. One match is
        // enough for the document.
        const QString got = QFontInfo(font_).family();
        if (got != PrintFontFamily()) {
            detail_ = QStringLiteral("The font \"%1\" is not installed (the system offers \"%2\" "
                                     "in its place).")
                          .arg(PrintFontFamily(), got);
            failed_ = true;
            return false;
        }
        faceChecked_ = true;
    }
    // The line width is the page header's; set-up leaves it as it is.
    const QFontMetricsF metrics(font_, &device_);
    // Rounded to whole millimetres: a height of 3.7 mm counts as 4, which puts the header's date
    // at 4 mm and its title at 12 mm. Must follow SetFontSize, as it measures the set-up size.
    LineHeight = qRound(metrics.height() * MmPerInch / device_.logicalDpiY());
    // 10 mm less than the area: 190 for a sheet with 200 mm of printable width.
    PrintableWidth = qRound(AreaWidthMm() - 10);
    return true;
}

void PrintToolkit::SetFontSize(double points) {
    font_.setPointSizeF(points);
}

// Sheets open with the first thing drawn, so a page that is ended with nothing after it leaves no
// blank sheet behind.
bool PrintToolkit::OpenPage() {
    if (!Ready())
        return false;
    if (pageOpen_)
        return true;
    // The first page needs no call, since beginning the painter already gave a sheet.
    if (pages_ > 0 && newPage_ && !newPage_()) {
        failed_ = true;
        return false;
    }
    pageOpen_ = true;
    ++pages_;
    return true;
}

void PrintToolkit::EndPage() {
    pageOpen_ = false;
}

bool PrintToolkit::EndDocument() {
    if (painter_.isActive())
        painter_.end();
    return !failed_;
}

// The device's width is in dots: 4724 at 600 dpi are about 200 mm.
double PrintToolkit::AreaWidthMm() const {
    return device_.width() * MmPerInch / device_.logicalDpiX();
}

double PrintToolkit::AreaHeightMm() const {
    return device_.height() * MmPerInch / device_.logicalDpiY();
}

// Measured with the current font on this device, so the size must be set before asking.
double PrintToolkit::TextWidthMm(const QString& text) const {
    return QFontMetricsF(font_, &device_).horizontalAdvance(text) * MmPerInch /
           device_.logicalDpiX();
}

double PrintToolkit::TextHeightMm() const {
    return QFontMetricsF(font_, &device_).height() * MmPerInch / device_.logicalDpiY();
}

// The print position is the top of the text, as a printer's current position always was.
void PrintToolkit::TextAt(double xMm, double yMm, const QString& text) {
    // An empty text returns before OpenPage and so cannot start a sheet.
    if (text.isEmpty() || !OpenPage())
        return;
    // SetFontSize and the bold and italic changes touch only font_; the painter learns of them
    // here.
    painter_.setFont(font_);
    const QFontMetricsF metrics(font_, &device_);
    // drawText takes the baseline, so the ascent is added to the wanted top.
    painter_.drawText(QPointF(Dots(xMm), DotsY(yMm) + metrics.ascent()), text);
}

void PrintToolkit::Line(double x1, double y1, double x2, double y2) {
    if (!OpenPage())
        return;
    QPen pen(Qt::black);
    pen.setWidthF(lineWidth_ * device_.logicalDpiX() / DotsPerInchOfLines);
    pen.setCapStyle(Qt::SquareCap);
    painter_.setPen(pen);
    painter_.drawLine(QPointF(Dots(x1), DotsY(y1)), QPointF(Dots(x2), DotsY(y2)));
}

bool PrintToolkit::PrintPageHeader(const QString& title) {
    if (!OpenPage())
        return false;
    font_.setBold(true);
    font_.setItalic(true);
    // The grids of the page use this width as well.
    lineWidth_ = HeaderLineWidth;
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    painter_.setPen(Qt::black);
    TextAt(150, LineHeight, date);
    // The date above was drawn in the set-up's 9 points. The title's size stays in force after the
    // header, while bold and italic are taken back.
    SetFontSize(TitlePoints);
    TextAt(80, 3 * LineHeight, title);
    font_.setBold(false);
    font_.setItalic(false);
    return Ready();
}

void PrintToolkit::PrintGridLines() {
    const PrintGrid& g = Grid;
    const double right = g.GridLeft + g.GridColumns * g.ColumnWidth;
    const double bottom = g.GridTop + g.GridRows * g.RowHeight;
    // The frame is drawn at twice the width, then the width is halved again, 3 to 6 and back to 3,
    // so that the inner lines and the next grid start from the same value.
    lineWidth_ *= 2;
    Line(g.GridLeft, g.GridTop, right, g.GridTop);
    Line(right, g.GridTop, right, bottom);
    Line(right, bottom, g.GridLeft, bottom);
    Line(g.GridLeft, bottom, g.GridLeft, g.GridTop);
    lineWidth_ /= 2;
    // The last turn of each loop falls on the frame, where the thinner line disappears in the
    // thicker one.
    for (int r = 1; r <= g.GridRows; ++r)
        Line(g.GridLeft, g.GridTop + r * g.RowHeight, right, g.GridTop + r * g.RowHeight);
    for (int c = 1; c <= g.GridColumns; ++c)
        Line(g.GridLeft + c * g.ColumnWidth, g.GridTop, g.GridLeft + c * g.ColumnWidth, bottom);
    painter_.setPen(Qt::black);
}

void PrintToolkit::PrintCellText(int column, int row, const QString& text) {
    painter_.setPen(Qt::black);
    // Texts stand 1 mm to the right of their cell's left line but get no room at the top; callers
    // lower GridTop for that. Column 3 of a grid at 25 mm with 20 mm columns starts at 86 mm.
    TextAt(column * Grid.ColumnWidth + Grid.GridLeft + 1, row * Grid.RowHeight + Grid.GridTop,
           text);
}

// A line ends before a CR LF pair, or before the character that would carry it within 10 mm of
// the printable width. The room is counted from the cell's own x, so that a long explanation
// stays on the sheet rather than running past its right edge.
void PrintToolkit::PrintCellTextWrapped(int column, int row, const QString& text) {
    const double x = column * Grid.ColumnWidth + Grid.GridLeft;
    double y = row * Grid.RowHeight + Grid.GridTop;
    // Taken from the font now set, so the caller chooses the size first.
    const double lineStep = TextHeightMm();
    painter_.setPen(Qt::black);
    QString rest = text;
    while (true) {
        // cut is where this line ends and next where the following one begins; they differ only at
        // a CR LF pair, whose two characters are dropped.
        qsizetype cut = -1;
        qsizetype next = -1;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == u'\r' && i + 1 < rest.size() && rest[i + 1] == u'\n') {
                cut = i;
                next = i + 2;
                break;
            }
            // At least one character goes on each line, otherwise one too wide for the room would
            // be carried over for ever. With x at 65 and a width of 190, a line holds up to 115
            // mm.
            if (i > 0 && x + TextWidthMm(rest.left(i + 1)) + 10 > PrintableWidth) {
                cut = i;
                next = i;
                break;
            }
        }
        // No break found: what is left fits on this line, or is empty after a closing CR LF.
        if (cut < 0) {
            TextAt(x, y, rest);
            return;
        }
        TextAt(x, y, rest.left(cut));
        rest = rest.mid(next);
        y += lineStep;
    }
}

} // namespace kr471
