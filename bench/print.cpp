// Prints all 67 pages of a full 512-slot project, footer included, into a PDF file and sets the
// time beside a QPdfWriter that draws as many lines and texts, in the same face and sizes,
// without the page layout, in the same run. The goal is at most 1.3 times the plain drawing.
#include "data/document.h"
#include "platform/linux_file_system.h"
#include "platform/ui/qt_prompter.h"
#include "print/print_pages.h"
#include "print/print_plan.h"
#include "print/print_toolkit.h"
#include "walk_through.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <vector>

using namespace kr471;

namespace {

void FillFull(Document& doc) {
    SettingData& d = doc.CurrentSetting;
    d.Project.Name = QStringLiteral("Full");
    d.Project.Creator = QStringLiteral("Bench");
    d.Project.Explanation = QStringLiteral("Every slot and every step used,\r\nto print the most.");
    d.Card.Attribute |= CardAttr512Slots;
    for (int i = 0; i < SlotCount; ++i)
        d.Slots[i].FileName = QStringLiteral("S%1.MP2").arg(i + 1, 7, 10, QChar('0'));
    for (int p = 0; p < ProgramCount; ++p) {
        d.Programs[p].Option = MethodRepeat | 0x0701;
        d.Programs[p].RepeatCount = 128;
        d.Programs[p].RepeatInterval = 104;
        for (int s = 0; s < StepCount; ++s)
            d.Steps[p][s] = s % 2 ? QStringLiteral("2215") : QStringLiteral("0%1").arg(s + 1, 3);
    }
    doc.SettingFilePath = QStringLiteral("/home/bench/kr471/Full/full.stf");
}

// What the 67 pages draw: per program page 52 ruled lines and 170 texts (header 2, labels 7,
// values 7, row labels 8, headings 16, steps 128, footer 2); the information page 14 texts; a
// sentence page 44 lines and 300 texts (header 2, row labels 32, headings 8, cells 256, footer 2).
struct PageDrawing {
    int Lines;
    int Texts;
};

void PlainDrawing(const QString& path, const std::vector<PageDrawing>& pages) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(QStringLiteral("Full - All setting data"));
    writer.setPageLayout(PdfPageLayout());
    QPainter painter(&writer);
    const double dots = writer.logicalDpiX() / 25.4;
    QFont font(PrintFontFamily());
    font.setPointSizeF(9);
    painter.setFont(font);
    bool first = true;
    for (const PageDrawing& page : pages) {
        if (!first)
            writer.newPage();
        first = false;
        for (int i = 0; i < page.Lines; ++i)
            painter.drawLine(QPointF(25 * dots, (30 + i) * dots),
                             QPointF(185 * dots, (30 + i) * dots));
        for (int i = 0; i < page.Texts; ++i)
            painter.drawText(QPointF((25 + (i % 16) * 10) * dots, (40 + (i / 16) * 5) * dots),
                             QStringLiteral("A%1").arg(i % 1000, 3, 10, QChar('0')));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Document doc(dir.path());
    doc.NewSetting();
    FillFull(doc);
    QtPrompter prompter;
    LinuxFileSystem fs;
    const Printout printout = MakePrintout(doc.CurrentSetting, PrintKind::AllSettingData, 1, 67, 0);
    std::vector<PageDrawing> plain(ProgramCount, PageDrawing{52, 170});
    plain.push_back({0, 14});
    plain.push_back({44, 300});
    plain.push_back({44, 300});

    constexpr int Runs = 7;
    std::vector<double> pages, baseline;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
        if (PrintPagesToPdf(pdf, fs, doc, prompter, printout).Outcome != PdfOutcome::Written)
            return 1;
        pages.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        PlainDrawing(dir.filePath(QStringLiteral("plain.pdf")), plain);
        baseline.push_back(t.nsecsElapsed() / 1e6);
    }
    QTextStream out(stdout);
    const double a = bench::Median(pages);
    const double b = bench::Median(baseline);
    out << "67 pages through the layout: " << a << " ms (median of " << Runs << ")\n"
        << "the same lines and texts drawn plainly: " << b << " ms\n"
        << "ratio: " << a / b << " (goal <= 1.3)\n";
    return 0;
}
