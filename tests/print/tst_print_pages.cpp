#include "card/test_card.h"
#include "data/document.h"
#include "helpers/scripted_prompter.h"
#include "own_device.h"
#include "pdf_words.h"
#include "platform/linux_file_system.h"
#include "print/page_printers.h"
#include "print/page_texts.h"
#include "print/print_pages.h"
#include "print/print_toolkit.h"
#include "print_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPdfWriter>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace kr471;
using namespace kr471::test;

namespace {

// Positions on the sheet: the printable area of the PDF begins at its margin.
constexpr double Tolerance = 0.3;
// Words in the PDF are measured from the sheet's edge, the layout numbers from the margin. Compare
// a word with a layout number through this; the distance between two words needs no shift.
double OnSheet(double mm) {
    return PdfMarginMm + mm;
}

} // namespace

// The three pages drawn into PDF files and read back with pdftotext: where each text lands.
class TestPrintPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void programPageGeometry();
    void longestTextsStayInTheirCells();
    void programValues_data();
    void programValues();
    void sentencePage();
    void sentenceCells_data();
    void sentenceCells();
    void sentencePageOf128SlotCard();
    void infoPage();
    void pathShortening_data();
    void pathShortening();
    void explanationWraps();
    void allSettingDataPages_data();
    void allSettingDataPages();
    void noPrinterShowsTheError();
    void failedSheetEndsThePrintout();
    void drawsOnAnImage();
    void gridLineWidths_data();
    void gridLineWidths();
    void footerOverlapsNothing_data();
    void footerOverlapsNothing();
    void existingPdfSurvivesAFullDisk();
    void fullDiskLeavesNoPart();
    void onlyFilesAreTargets_data();
    void onlyFilesAreTargets();

private:
    PdfText Print(const Document& doc, const QList<PageJob>& pages, bool footer = false);
    QTemporaryDir dir_;
    ScriptedPrompter prompter_;
    LinuxFileSystem fs_;
};

void TestPrintPages::initTestCase() {
    QVERIFY(dir_.isValid());
}

// The pages as the layout places them; the footer only where a test asks for it.
PdfText TestPrintPages::Print(const Document& doc, const QList<PageJob>& pages, bool footer) {
    const QString pdf = dir_.filePath(QStringLiteral("pages.pdf"));
    QFile::remove(pdf);
    const Printout printout{PrintKind::AllSettingData, pages, QStringLiteral("Station - Test"),
                            footer};
    if (PrintPagesToPdf(pdf, fs_, doc, prompter_, printout).Outcome != PdfOutcome::Written) {
        QTest::qFail("the pages were not printed", __FILE__, __LINE__);
        return {};
    }
    return ReadPdfText(pdf);
}

void TestPrintPages::programPageGeometry() {
    auto doc = PrintDocument(dir_.path(), false);
    SettingData& d = doc->CurrentSetting;
    d.Programs[6].Name = QStringLiteral("Morning");
    d.Programs[6].Option = MethodRepeat | BusyOutputBit | 0x0200;
    // A count of 0 prints as Endless, and the interval of 5 as 50Sec, in steps of ten seconds.
    d.Programs[6].RepeatCount = 0;
    d.Programs[6].RepeatInterval = 5;
    d.Steps[6][0] = QStringLiteral("0012");
    d.Steps[6][1] = QStringLiteral("2005");
    // Index 17 is row 17 / 16 = 1 and column 17 % 16 = 1, both counted from 0, so it must land
    // right under index 1.
    d.Steps[6][17] = QStringLiteral("2305");
    const PdfText pdf = Print(*doc, {{PageJob::Page::Program, 6}});
    QCOMPARE(pdf.Pages, 1);

    // The header: the date at x 150 one line down, the title at x 80 three lines down (a 9 point
    // line of DejaVu Sans Condensed rounds to 4 mm).
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The text is searched word by word, so a date format with spaces in it is looked up by its
    // first part.
    const PdfWord day = pdf.Find(0, date.section(u' ', 0, 0));
    QVERIFY(qAbs(day.Left - OnSheet(150)) < Tolerance);
    QVERIFY(qAbs(day.Top - OnSheet(4)) < Tolerance);
    const PdfWord title = pdf.Find(0, QStringLiteral("Program"));
    QVERIFY(qAbs(title.Left - OnSheet(80)) < Tolerance);
    QVERIFY(qAbs(title.Top - OnSheet(12)) < Tolerance);
    QVERIFY(pdf.Has(0, QStringLiteral("setting")));

    // Labels at x 26 from y 36, 5 mm apart; their values 42 mm to the right.
    const PdfWord label = pdf.Find(0, QStringLiteral("Playback"));
    QVERIFY(qAbs(label.Left - OnSheet(26)) < Tolerance);
    QVERIFY(qAbs(label.Top - OnSheet(36 + 2 * 5)) < Tolerance);
    const PdfWord method = pdf.Find(0, QStringLiteral("Repeat"));
    QVERIFY(qAbs(method.Left - label.Left - 42) < Tolerance);
    QVERIFY(qAbs(method.Top - label.Top) < Tolerance);
    const PdfWord number = pdf.Find(0, QStringLiteral("P007"));
    QVERIFY(qAbs(number.Top - OnSheet(36)) < Tolerance);
    // The values stand in the order ProgramValues returns them: number, name, method, count,
    // interval, busy, level. Row n is 5 * n mm below P007, so the level, row 6, is at 30.
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("Morning")).Top - number.Top - 5) < Tolerance);
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("Endless")).Top - number.Top - 15) < Tolerance);
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("50Sec")).Top - number.Top - 20) < Tolerance);
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("ON")).Top - number.Top - 25) < Tolerance);
    // The column headings contain a 3 as well, at y 96; this check holds as long as Find gives the
    // value above them, at y 66.
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("3")).Top - number.Top - 30) < Tolerance);

    // Steps in 10 mm cells from (26, 103); row labels at x 6.
    const PdfWord a = pdf.Find(0, QStringLiteral("A012"));
    // The step texts change on their way to the page: 0012 prints as A012, 2005 as M005 and 2305
    // as M0.5.
    const PdfWord m = pdf.Find(0, QStringLiteral("M005"));
    const PdfWord tenth = pdf.Find(0, QStringLiteral("M0.5"));
    QVERIFY(qAbs(a.Left - OnSheet(26)) < Tolerance);
    QVERIFY(qAbs(a.Top - OnSheet(103)) < Tolerance);
    QVERIFY(qAbs(m.Left - a.Left - 10) < Tolerance);
    QVERIFY(qAbs(m.Top - a.Top) < Tolerance);
    QVERIFY(qAbs(tenth.Left - m.Left) < Tolerance); // step 18: second row, second column
    QVERIFY(qAbs(tenth.Top - a.Top - 10) < Tolerance);
    const PdfWord firstRow = pdf.Find(0, QStringLiteral("001-016"));
    QVERIFY(qAbs(firstRow.Left - OnSheet(6)) < Tolerance);
    QVERIFY(qAbs(firstRow.Top - a.Top) < Tolerance);
    // 128 steps in rows of 16 make 8 rows; the last label is 7 rows of 10 mm down.
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("113-128")).Top - a.Top - 70) < Tolerance);
    // Column headings "1" .. "16" at x 28 + 10 c, y 96.
    const PdfWord sixteen = pdf.Find(0, QStringLiteral("16"));
    QVERIFY(qAbs(sixteen.Left - OnSheet(28 + 150)) < Tolerance);
    QVERIFY(qAbs(sixteen.Top - OnSheet(96)) < Tolerance);
}

void TestPrintPages::longestTextsStayInTheirCells() {
    auto doc = PrintDocument(dir_.path(), false);
    // This option is no known method, so the page prints the long text that ends in Error.
    doc->CurrentSetting.Programs[0].Option = 0xA000;
    doc->CurrentSetting.Programs[0].Name = QStringLiteral("WWWWWWWW");
    for (int s = 0; s < 16; ++s)
        doc->CurrentSetting.Steps[0][s] = QStringLiteral("2005");
    const PdfText pdf = Print(*doc, {{PageJob::Page::Program, 0}});
    QVERIFY(pdf.Find(0, QStringLiteral("Error")).Right < OnSheet(95));
    QVERIFY(pdf.Find(0, QStringLiteral("output")).Right < OnSheet(65));
    for (const PdfWord& w : pdf.OnPage(0))
        if (w.Text == QLatin1String("M005")) {
            // The cell is worked out from the word itself: borders lie at 25 + 10 * c. A word
            // starting at 36 gives int(11 / 10) = 1, so it has to end before 25 + 10 * 2 = 45.
            const double cellRight = OnSheet(25 + 10 * (1 + int((w.Left - OnSheet(25)) / 10)));
            QVERIFY(w.Right < cellRight);
        }
}

void TestPrintPages::programValues_data() {
    QTest::addColumn<uint32_t>("option");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("values"); // method, count, interval, busy, level

    QTest::newRow("continuous") << uint32_t(0x2D01) << 1 << 0
                                << QStringList{"Continuous", "", "", "", "6"};
    // The count of 5 is ignored for this method. An interval up to 5 prints as tens of seconds,
    // and from 6 on as n - 5 minutes: 2 is 20Sec, 6 is 1Minute and 104 is 99Minute.
    QTest::newRow("single prints no count")
        << uint32_t(0x4000) << 5 << 6 << QStringList{"Single", "", "1Minute", "OFF", "1"};
    QTest::newRow("repeat count 0 is endless")
        << uint32_t(0x6701) << 0 << 0 << QStringList{"Repeat", "Endless", "OFF", "ON", "8"};
    QTest::newRow("repeat 128") << uint32_t(0x6000) << 128 << 104
                                << QStringList{"Repeat", "128", "99Minute", "OFF", "1"};
    QTest::newRow("endless play interval")
        << uint32_t(0xC020 | 0x0300) << 1 << 9 << QStringList{"Endless", "", "4", "", "4"};
    // Without a known method the interval still prints, while count and busy stay blank.
    QTest::newRow("unknown method")
        << uint32_t(0x8001) << 3 << 2 << QStringList{"Setting Data Error", "", "20Sec", "", "1"};
}

void TestPrintPages::programValues() {
    QFETCH(uint32_t, option);
    QFETCH(int, count);
    QFETCH(int, interval);
    QFETCH(QStringList, values);
    auto doc = PrintDocument(dir_.path(), false);
    ProgramRecord& p = doc->CurrentSetting.Programs[63];
    p.Option = option;
    p.RepeatCount = count;
    p.RepeatInterval = interval;
    const auto shown = ProgramValues(doc->CurrentSetting, 63);
    QCOMPARE(shown[0], QString("P064"));
    QCOMPARE(shown[1], QString("P064"));
    QCOMPARE((QStringList{shown[2], shown[3], shown[4], shown[5], shown[6]}), values);
}

void TestPrintPages::sentencePage() {
    auto doc = PrintDocument(dir_.path(), true);
    SettingData& d = doc->CurrentSetting;
    d.Slots[256].FileName = QStringLiteral("EIGHTCHR.MP2");
    // 256 + 8 + 7 is the second row, last column: 5 mm below the first cell and 7 * 20 = 140 mm to
    // its right.
    d.Slots[256 + 8 + 7].FileName = QStringLiteral("LAST.MP2");
    d.Slots[511].FileName = QStringLiteral("END.MP2");
    d.Slots[0].FileName = QStringLiteral("FIRST.MP2"); // on the other page
    // The 256 is the page's first slot, not a page number. Slots count from 0 and the labels from
    // 1, so the page begins at A257.
    const PdfText pdf = Print(*doc, {{PageJob::Page::Sentence, 256}});
    QCOMPARE(pdf.Pages, 1);
    QVERIFY(!pdf.Has(0, QStringLiteral("FIRST")));

    // Row labels at x 6 from y 27, 5 mm apart; cells at x 26 + 20 c.
    const PdfWord label = pdf.Find(0, QStringLiteral("A257-A264"));
    QVERIFY(qAbs(label.Left - OnSheet(6)) < Tolerance);
    QVERIFY(qAbs(label.Top - OnSheet(27)) < Tolerance);
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("A505-A512")).Top - label.Top - 31 * 5) < Tolerance);
    const PdfWord first = pdf.Find(0, QStringLiteral("EIGHTCHR"));
    QVERIFY(qAbs(first.Left - OnSheet(26)) < Tolerance);
    QVERIFY(qAbs(first.Top - label.Top) < Tolerance);
    const PdfWord last = pdf.Find(0, QStringLiteral("LAST"));
    QVERIFY(qAbs(last.Left - first.Left - 7 * 20) < Tolerance);
    QVERIFY(qAbs(last.Top - first.Top - 5) < Tolerance);
    QVERIFY(pdf.Has(0, QStringLiteral("END")));
    // Column headings at x 33 + 20 c, y 21.
    const PdfWord eight = pdf.Find(0, QStringLiteral("8"));
    QVERIFY(qAbs(eight.Left - OnSheet(33 + 140)) < Tolerance);
    QVERIFY(qAbs(eight.Top - OnSheet(21)) < Tolerance);
}

void TestPrintPages::sentenceCells_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("printed");
    // The extension is dropped and the rest has to fit 8 characters. A longer name gives an empty
    // cell, not a shortened name.
    QTest::newRow("eight characters") << "ABCDEFGH.MP2"
                                      << "ABCDEFGH";
    QTest::newRow("one character") << "A.MP2"
                                   << "A";
    QTest::newRow("nine characters") << "ABCDEFGHI.MP2"
                                     << "";
    QTest::newRow("ten characters") << "ABCDEFGHIJ.MP2"
                                    << "";
}

void TestPrintPages::sentenceCells() {
    QFETCH(QString, fileName);
    QFETCH(QString, printed);
    QCOMPARE(SentenceCellText(fileName), printed);
}

void TestPrintPages::sentencePageOf128SlotCard() {
    auto doc = PrintDocument(dir_.path(), false);
    doc->CurrentSetting.Slots[127].FileName = QStringLiteral("LASTSLOT.MP2");
    // Index 128 would be A129, past the end of this card. The data hold a file name there all the
    // same, so the test shows that the page stops at the card's size and not at the last name.
    doc->CurrentSetting.Slots[128].FileName = QStringLiteral("BEYOND.MP2");
    const PdfText pdf = Print(*doc, {{PageJob::Page::Sentence, 0}, {PageJob::Page::Sentence, 256}});
    QCOMPARE(pdf.Pages, 1); // the page from slot 256 starts no sheet
    QVERIFY(pdf.Has(0, QStringLiteral("A121-A128")));
    QVERIFY(!pdf.Has(0, QStringLiteral("A129-A136")));
    QVERIFY(pdf.Has(0, QStringLiteral("LASTSLOT")));
    QVERIFY(!pdf.Has(0, QStringLiteral("BEYOND")));
    // Leaving out the second page is no error, so the user gets no message.
    QVERIFY(prompter_.Texts().isEmpty());
}

void TestPrintPages::infoPage() {
    auto doc = PrintDocument(dir_.path(), false);
    doc->CurrentSetting.Project.Explanation = QStringLiteral("upper\r\nlower");
    const PdfText pdf = Print(*doc, {{PageJob::Page::Info, 0}});
    QCOMPARE(pdf.Pages, 1);
    QVERIFY(pdf.Has(0, QStringLiteral("infomation")));
    // Labels at x 26, rows 10 mm apart from y 35; values at x 66, the explanation at x 65.
    const PdfWord label = pdf.Find(0, QStringLiteral("Setting"));
    QVERIFY(qAbs(label.Left - OnSheet(26)) < Tolerance);
    QVERIFY(qAbs(label.Top - OnSheet(35)) < Tolerance);
    const PdfWord name = pdf.Find(0, QStringLiteral("station.stf"));
    QVERIFY(qAbs(name.Left - OnSheet(66)) < Tolerance);
    QVERIFY(qAbs(name.Top - label.Top) < Tolerance);
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("/home/alice/kr471/Station/")).Top - name.Top - 10) <
            Tolerance);
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("Alice")).Top - name.Top - 30) < Tolerance);
    const PdfWord first = pdf.Find(0, QStringLiteral("upper"));
    QVERIFY(qAbs(first.Left - OnSheet(65)) < Tolerance);
    QVERIFY(qAbs(first.Top - name.Top - 40) < Tolerance);
    const PdfWord second = pdf.Find(0, QStringLiteral("lower"));
    QVERIFY(qAbs(second.Left - first.Left) < Tolerance);
    QVERIFY(second.Top > first.Bottom - Tolerance);
}

void TestPrintPages::pathShortening_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    // Both slashes count in the length: 1 + 58 + 1 = 60 and 1 + 29 + 30 + 1 = 61. The longer
    // folder keeps its first 28 and last 28 characters around three dots, 59 in all; the two
    // different letters show that the cut is in the middle.
    const QString folder60 = QStringLiteral("/") + QString(58, u'a') + QStringLiteral("/");
    const QString folder61 = QStringLiteral("/") + QString(29, u'a') + QString(30, u'b') + "/";
    QTest::newRow("60 printed whole") << folder60 + "x.stf"
                                      << "x.stf" << folder60;
    QTest::newRow("61 shortened") << folder61 + "x.stf"
                                  << "x.stf"
                                  << "/" + QString(27, u'a') + "..." + QString(27, u'b') + "/";
    // A text with no slash is all name and has no folder.
    QTest::newRow("new file") << "New File"
                              << "New File"
                              << "";
    // The length limit is on the folder: names of 29 and of 40 characters both come out whole.
    QTest::newRow("name of 29") << "/p/" + QString(25, u'n') + ".stf" << QString(25, u'n') + ".stf"
                                << "/p/";
    QTest::newRow("name of 40 printed whole")
        << "/p/" + QString(36, u'n') + ".stf" << QString(36, u'n') + ".stf"
        << "/p/";
}

void TestPrintPages::pathShortening() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QCOMPARE(SettingFileNameText(path), name);
    QCOMPARE(SettingFolderText(path), folder);
}

void TestPrintPages::explanationWraps() {
    auto doc = PrintDocument(dir_.path(), false);
    // Nearly 300 characters with no line break of their own, so each new line comes from wrapping.
    doc->CurrentSetting.Project.Explanation = QStringLiteral("word ").repeated(60).trimmed();
    const PdfText pdf = Print(*doc, {{PageJob::Page::Info, 0}});
    QList<double> lines;
    double right = 0;
    for (const PdfWord& w : pdf.OnPage(0))
        if (w.Text == QLatin1String("word")) {
            // A Top that differs by more than the tolerance counts as a new line, which relies on
            // the words arriving line by line.
            if (lines.isEmpty() || qAbs(lines.last() - w.Top) > Tolerance)
                lines.append(w.Top);
            right = qMax(right, w.Right);
        }
    QVERIFY2(lines.size() >= 2, "the long explanation was not broken into lines");
    // Every line stays 10 mm inside the printable width less 10 mm.
    QVERIFY(right <= OnSheet(210 - 2 * PdfMarginMm - 20) + Tolerance);
}

void TestPrintPages::allSettingDataPages_data() {
    QTest::addColumn<bool>("slots512");
    QTest::addColumn<int>("pages");
    QTest::newRow("128 slots") << false << 66;
    QTest::newRow("512 slots") << true << 67;
}

void TestPrintPages::allSettingDataPages() {
    QFETCH(bool, slots512);
    QFETCH(int, pages);
    auto doc = PrintDocument(dir_.path(), slots512);
    QCOMPARE(LastPage(PrintKind::AllSettingData, slots512), pages);
    // The range is numbered from 1, while Has counts pages from 0: P064 is page 64 at index 63.
    const PdfText pdf = Print(*doc, PagesToPrint(PrintKind::AllSettingData, 1, pages, 0));
    QCOMPARE(pdf.Pages, pages);
    QVERIFY(pdf.Has(0, QStringLiteral("P001")));
    QVERIFY(pdf.Has(63, QStringLiteral("P064")));
    QVERIFY(pdf.Has(64, QStringLiteral("infomation")));
    QVERIFY(pdf.Has(65, QStringLiteral("A001-A008")));
    // With 128 slots index 66 lies past the last page, where Has must answer false.
    QCOMPARE(pdf.Has(66, QStringLiteral("A257-A264")), slots512);
}

// A device that cannot be painted on (here an image of no size) is a printer error: the page
// printer tells the user once, and the next one does not start.
void TestPrintPages::noPrinterShowsTheError() {
    auto doc = PrintDocument(dir_.path(), false);
    prompter_.Clear();
    QImage nothing;
    PrintToolkit kit(nothing);
    PagePrinters printers(kit, *doc, prompter_);
    QVERIFY(!printers.PrintInfoPage());
    QCOMPARE(prompter_.Texts(), QStringList{"Print error! Can not print out."});
    QVERIFY(!kit.EndDocument());
    prompter_.Clear();
}

namespace {

// A PDF whose sheets after the first few cannot be begun, as a printer that stops would.
class SheetsThatStop : public QPdfWriter {
public:
    SheetsThatStop(QIODevice* out, int sheets) : QPdfWriter(out), sheets_(sheets) {}
    bool newPage() override { return ++begun_ < sheets_ && QPdfWriter::newPage(); }

private:
    int sheets_;
    int begun_ = 0;
};

} // namespace

// A sheet that fails halfway through is a failed printout, told once, and nothing after it
// is drawn: the file must not be taken for the whole printout.
void TestPrintPages::failedSheetEndsThePrintout() {
    auto doc = PrintDocument(dir_.path(), false);
    prompter_.Clear();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    SheetsThatStop device(&out, 2);
    const Printout printout = MakePrintout(doc->CurrentSetting, PrintKind::AllPrograms, 1, 5, 0);
    QVERIFY(!PrintPages(device, *doc, prompter_, printout));
    QCOMPARE(prompter_.Texts(), QStringList{"Print error! Can not print out."});
    prompter_.Clear();
}

// Any paint device will do: the same program page on an image at 100 dots per millimetre
// draws its grid's left edge at 25 mm.
void TestPrintPages::drawsOnAnImage() {
    auto doc = PrintDocument(dir_.path(), false);
    // 10000 dots per metre are 10 per millimetre, so 2100 by 2970 pixels are 210 by 297 mm, A4,
    // and pixel 250 is 25 mm. PdfMarginMm plays no part here: the layout starts at the image's
    // corner.
    QImage image(2100, 2970, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    // A new QImage holds arbitrary pixels, and the checks for light spots need a white ground.
    image.fill(Qt::white);
    {
        // The block ends the toolkit's life before the pixels are read below.
        PrintToolkit kit(image);
        PagePrinters printers(kit, *doc, prompter_);
        QVERIFY(printers.PrintProgramPage(0));
        QVERIFY(kit.EndDocument());
    }
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    QVERIFY(dark(250, 1500)); // the step grid's left side at 25 mm
    // One millimetre outside the line has to be light, so a grid shifted to the left would fail
    // here.
    QVERIFY(!dark(240, 1500));
    QVERIFY(dark(1000, 1000)); // its top at 100 mm
    QVERIFY(!dark(1000, 990));
}

namespace {

// The dark dots of a line of pixels of the first page, rendered at 600 dpi without smoothing:
// from (x, y) mm on the sheet, w mm to the right (h 0) or h mm down (w 0).
int DarkDots(const QString& pdf, double x, double y, double w, double h) {
    const auto dots = [](double mm) { return QString::number(qRound(mm * 600 / 25.4)); };
    const QString out = QFileInfo(pdf).path() + QStringLiteral("/dots");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {"-r",
                                         "600",
                                         "-aa",
                                         "no",
                                         "-aaVector",
                                         "no",
                                         "-gray",
                                         "-f",
                                         "1",
                                         "-l",
                                         "1",
                                         "-x",
                                         dots(x),
                                         "-y",
                                         dots(y),
                                         "-W",
                                         w > 0 ? dots(w) : "1",
                                         "-H",
                                         h > 0 ? dots(h) : "1",
                                         "-singlefile",
                                         pdf,
                                         out});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    const QImage image(out + QStringLiteral(".pgm"));
    int dark = 0;
    for (int j = 0; j < image.height(); ++j)
        for (int i = 0; i < image.width(); ++i)
            dark += qGray(image.pixel(i, j)) < 128;
    return dark;
}

} // namespace

// The header sets the line width to 3 dots of 600 dpi and nothing sets it back: the grid's
// border is drawn 6 dots wide (0.254 mm), its inner lines 3 (0.127 mm), on every page.
void TestPrintPages::gridLineWidths_data() {
    QTest::addColumn<int>("page");          // 0 program, 1 sentence
    QTest::addColumn<QList<double>>("cut"); // x, y, w, h on the sheet, mm
    QTest::addColumn<int>("dots");
    // The label grid's left side at 25 mm, across its second row.
    QTest::newRow("program border")
        << 0 << QList<double>{OnSheet(23.5), OnSheet(35.5), 2.5, 0} << 6;
    // The step grid's first inner column line at 35 mm, across its first row.
    QTest::newRow("program inner line")
        << 0 << QList<double>{OnSheet(33.5), OnSheet(101), 2.5, 0} << 3;
    // The value grid's first inner row line at 40 mm, down its right end.
    QTest::newRow("program inner row line")
        << 0 << QList<double>{OnSheet(93), OnSheet(38), 0, 4} << 3;
    QTest::newRow("sentence border") << 1 << QList<double>{OnSheet(23), OnSheet(40), 4, 0} << 6;
    QTest::newRow("sentence inner line") << 1 << QList<double>{OnSheet(43), OnSheet(40), 4, 0} << 3;
}

void TestPrintPages::gridLineWidths() {
    QFETCH(int, page);
    QFETCH(QList<double>, cut);
    QFETCH(int, dots);
    auto doc = PrintDocument(dir_.path(), true);
    Print(*doc,
          {page == 0 ? PageJob{PageJob::Page::Program, 0} : PageJob{PageJob::Page::Sentence, 0}});
    const int dark =
        DarkDots(dir_.filePath(QStringLiteral("pages.pdf")), cut[0], cut[1], cut[2], cut[3]);
    // One dot either way for where the line falls on the dot grid.
    QVERIFY2(qAbs(dark - dots) <= 1, qPrintable(QStringLiteral("%1 dots").arg(dark)));
}

// The footer sits in the bottom margin under everything the layout places, on every sheet, and
// moves nothing: every other word is where it is without the footer.
void TestPrintPages::footerOverlapsNothing_data() {
    QTest::addColumn<bool>("slots512");
    QTest::addColumn<int>("sheets");
    QTest::newRow("128 slots") << false << 66;
    QTest::newRow("512 slots") << true << 67;
}

void TestPrintPages::footerOverlapsNothing() {
    QFETCH(bool, slots512);
    QFETCH(int, sheets);
    auto doc = PrintDocument(dir_.path(), slots512);
    SettingData& d = doc->CurrentSetting;
    d.Project.Explanation = QStringLiteral("word ").repeated(60).trimmed();
    for (int i = 0; i < SlotCount; ++i)
        d.Slots[i].FileName = QStringLiteral("S%1.MP2").arg(i + 1, 7, 10, QChar('0'));
    for (int p = 0; p < ProgramCount; ++p)
        for (int s = 0; s < StepCount; ++s)
            d.Steps[p][s] = QStringLiteral("2215");
    // A kind-0 print of the whole document: 67 pages ask for 66 sheets on a 128-slot card.
    const QList<PageJob> pages = PagesToPrint(PrintKind::AllSettingData, 1, 67, 0);
    const PdfText plain = Print(*doc, pages, false);
    const PdfText footed = Print(*doc, pages, true);
    QCOMPARE(footed.Pages, sheets);
    QCOMPARE(plain.Pages, sheets);

    const double sheetBottom = 297;
    for (int page = 0; page < sheets; ++page) {
        const QList<PdfWord> before = plain.OnPage(page);
        QList<PdfWord> rest = footed.OnPage(page);
        // Every word of the page is where it is without the footer.
        double lowest = 0;
        for (const PdfWord& w : before) {
            const auto same = std::find_if(rest.begin(), rest.end(), [&](const PdfWord& f) {
                return f.Text == w.Text && f.Left == w.Left && f.Top == w.Top;
            });
            QVERIFY2(same != rest.end(), qPrintable(w.Text + " moved"));
            rest.erase(same);
            lowest = qMax(lowest, w.Bottom);
        }
        // What is left is the footer: below every text and the lowest grid line (185 mm on the
        // sentence page), on the sheet.
        lowest = qMax(lowest, OnSheet(185));
        std::sort(rest.begin(), rest.end(), [](auto& a, auto& b) { return a.Left < b.Left; });
        QStringList footer;
        for (const PdfWord& w : rest) {
            QVERIFY(w.Top > lowest);
            QVERIFY(w.Bottom < sheetBottom - PdfMarginMm + Tolerance);
            QVERIFY(w.Right < 210 - PdfMarginMm);
            footer << w.Text;
        }
        QCOMPARE(footer.join(u' '),
                 QStringLiteral("Station - Test Page %1 of %2").arg(page + 1).arg(sheets));
    }
}

namespace {

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of a card but its volume label, which fusefat shows as a file in the root folder.
QStringList FilesOn(const QString& mountPoint) {
    QStringList files = QDir(mountPoint).entryList(QDir::Files | QDir::Hidden);
    files.removeIf([](const QString& name) { return name == name.toUpper(); });
    return files;
}

// Fills the volume at folder but for about room bytes.
bool Fill(const QString& folder, qint64 room) {
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    qint64 free = QStorageInfo(folder).bytesAvailable();
    while (free > room && filler.write(block.left(int(qMin<qint64>(4096, free - room)))) > 0)
        free -= 4096;
    filler.close();
    return true;
}

} // namespace

// A printout that does not fit leaves the PDF that was there as it was, and nothing beside it.
void TestPrintPages::existingPdfSurvivesAFullDisk() {
    KR471_MOUNT_CARD(card, dir_.path(), QStringLiteral("full"), 2, 12, QStringLiteral("FULL"));
    auto doc = PrintDocument(dir_.path(), true);
    const QString target = card.MountPoint() + QStringLiteral("/station.pdf");
    const Printout one{PrintKind::OneProgram, {{PageJob::Page::Program, 0}}, "Station - P001"};
    QCOMPARE(PrintPagesToPdf(target, fs_, *doc, prompter_, one).Outcome, PdfOutcome::Written);
    const QByteArray before = Contents(target);
    QVERIFY(before.startsWith("%PDF"));
    QVERIFY(Fill(card.MountPoint(), 16 * 1024));

    const Printout all = MakePrintout(doc->CurrentSetting, PrintKind::AllSettingData, 1, 67, 0);
    const PdfResult result = PrintPagesToPdf(target, fs_, *doc, prompter_, all);
    QCOMPARE(result.Outcome, PdfOutcome::FileFailed);
    QVERIFY(!result.ErrorText.isEmpty()); // the system's text (fusefat answers EPERM)
    QCOMPARE(Contents(target), before);
    QCOMPARE(FilesOn(card.MountPoint()), (QStringList{"filler", "station.pdf"}));
    QVERIFY(prompter_.Texts().isEmpty());
}

void TestPrintPages::fullDiskLeavesNoPart() {
    KR471_MOUNT_CARD(card, dir_.path(), QStringLiteral("empty"), 2, 12, QStringLiteral("EMPTY"));
    auto doc = PrintDocument(dir_.path(), true);
    QVERIFY(Fill(card.MountPoint(), 16 * 1024));
    const Printout all = MakePrintout(doc->CurrentSetting, PrintKind::AllSettingData, 1, 67, 0);
    const QString target = card.MountPoint() + QStringLiteral("/new.pdf");
    QCOMPARE(PrintPagesToPdf(target, fs_, *doc, prompter_, all).Outcome, PdfOutcome::FileFailed);
    QCOMPARE(FilesOn(card.MountPoint()), QStringList{"filler"});
}

// A device takes part of a file and a pipe with no reader never returns: neither is a target.
void TestPrintPages::onlyFilesAreTargets_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("device") << "device";
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("folder") << ".";
}

void TestPrintPages::onlyFilesAreTargets() {
    QFETCH(QString, target);
    const QString fifo = dir_.filePath(QStringLiteral("fifo"));
    if (!QFile::exists(fifo))
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A device node of the test's own: a fault that writes or renames over it harms nothing.
    QString path = dir_.filePath(target);
    if (target == "device") {
        QString why;
        path = OwnFullDevice(dir_.path(), why);
        if (path.isEmpty())
            QSKIP(qPrintable(why));
    }
    auto doc = PrintDocument(dir_.path(), false);
    const PdfResult result = PrintPagesToPdf(
        path, fs_, *doc, prompter_, {PrintKind::OneProgram, {{PageJob::Page::Program, 0}}, "x"});
    QCOMPARE(result.Outcome, PdfOutcome::FileFailed);
    QVERIFY(!result.ErrorText.isEmpty());
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISDIR(st.st_mode), true);
}

QTEST_MAIN(TestPrintPages)
#include "tst_print_pages.moc"
