#include "data/document.h"
#include "helpers/scripted_prompter.h"
#include "pdf_words.h"
#include "print/page_printers.h"
#include "print/page_texts.h"
#include "print/print_pages.h"
#include "print/print_toolkit.h"
#include "print_fixture.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

namespace {

// Positions on the sheet: the printable area of the PDF begins at its margin.
constexpr double Tolerance = 0.3;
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
    void drawsOnAnImage();

private:
    PdfText Print(const Document& doc, const QList<PageJob>& pages);
    QTemporaryDir dir_;
    ScriptedPrompter prompter_;
};

void TestPrintPages::initTestCase() {
    QVERIFY(dir_.isValid());
}

PdfText TestPrintPages::Print(const Document& doc, const QList<PageJob>& pages) {
    const QString pdf = dir_.filePath(QStringLiteral("pages.pdf"));
    QFile::remove(pdf);
    if (!PrintPagesToPdf(pdf, doc, prompter_, pages)) {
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
    d.Programs[6].RepeatCount = 0;
    d.Programs[6].RepeatInterval = 5;
    d.Steps[6][0] = QStringLiteral("0012");
    d.Steps[6][1] = QStringLiteral("2005");
    d.Steps[6][17] = QStringLiteral("2305");
    const PdfText pdf = Print(*doc, {{PageJob::Page::Program, 6}});
    QCOMPARE(pdf.Pages, 1);

    // The header: the date at x 150 one line down, the title at x 80 three lines down (a 9 point
    // line of DejaVu Sans Condensed rounds to 4 mm).
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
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
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("Morning")).Top - number.Top - 5) < Tolerance);
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("Endless")).Top - number.Top - 15) < Tolerance);
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("50Sec")).Top - number.Top - 20) < Tolerance);
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("ON")).Top - number.Top - 25) < Tolerance);
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("3")).Top - number.Top - 30) < Tolerance);

    // Steps in 10 mm cells from (26, 103); row labels at x 6.
    const PdfWord a = pdf.Find(0, QStringLiteral("A012"));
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
    QVERIFY(qAbs(pdf.Find(0, QStringLiteral("113-128")).Top - a.Top - 70) < Tolerance);
    // Column headings "1" .. "16" at x 28 + 10 c, y 96.
    const PdfWord sixteen = pdf.Find(0, QStringLiteral("16"));
    QVERIFY(qAbs(sixteen.Left - OnSheet(28 + 150)) < Tolerance);
    QVERIFY(qAbs(sixteen.Top - OnSheet(96)) < Tolerance);
}

void TestPrintPages::longestTextsStayInTheirCells() {
    auto doc = PrintDocument(dir_.path(), false);
    doc->CurrentSetting.Programs[0].Option = 0xA000;
    doc->CurrentSetting.Programs[0].Name = QStringLiteral("WWWWWWWW");
    for (int s = 0; s < 16; ++s)
        doc->CurrentSetting.Steps[0][s] = QStringLiteral("2005");
    const PdfText pdf = Print(*doc, {{PageJob::Page::Program, 0}});
    QVERIFY(pdf.Find(0, QStringLiteral("Error")).Right < OnSheet(95));
    QVERIFY(pdf.Find(0, QStringLiteral("output")).Right < OnSheet(65));
    for (const PdfWord& w : pdf.OnPage(0))
        if (w.Text == QLatin1String("M005")) {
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
    QTest::newRow("single prints no count")
        << uint32_t(0x4000) << 5 << 6 << QStringList{"Single", "", "1Minute", "OFF", "1"};
    QTest::newRow("repeat count 0 is endless")
        << uint32_t(0x6701) << 0 << 0 << QStringList{"Repeat", "Endless", "OFF", "ON", "8"};
    QTest::newRow("repeat 128") << uint32_t(0x6000) << 128 << 104
                                << QStringList{"Repeat", "128", "99Minute", "OFF", "1"};
    QTest::newRow("endless play interval")
        << uint32_t(0xC020 | 0x0300) << 1 << 9 << QStringList{"Endless", "", "4", "", "4"};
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
    d.Slots[256 + 8 + 7].FileName = QStringLiteral("LAST.MP2");
    d.Slots[511].FileName = QStringLiteral("END.MP2");
    d.Slots[0].FileName = QStringLiteral("FIRST.MP2"); // on the other page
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
    doc->CurrentSetting.Slots[128].FileName = QStringLiteral("BEYOND.MP2");
    const PdfText pdf = Print(*doc, {{PageJob::Page::Sentence, 0}, {PageJob::Page::Sentence, 256}});
    QCOMPARE(pdf.Pages, 1); // the page from slot 256 starts no sheet
    QVERIFY(pdf.Has(0, QStringLiteral("A121-A128")));
    QVERIFY(!pdf.Has(0, QStringLiteral("A129-A136")));
    QVERIFY(pdf.Has(0, QStringLiteral("LASTSLOT")));
    QVERIFY(!pdf.Has(0, QStringLiteral("BEYOND")));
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
    const QString folder60 = QStringLiteral("/") + QString(58, u'a') + QStringLiteral("/");
    const QString folder61 = QStringLiteral("/") + QString(29, u'a') + QString(30, u'b') + "/";
    QTest::newRow("60 printed whole") << folder60 + "x.stf"
                                      << "x.stf" << folder60;
    QTest::newRow("61 shortened") << folder61 + "x.stf"
                                  << "x.stf"
                                  << "/" + QString(27, u'a') + "..." + QString(27, u'b') + "/";
    QTest::newRow("new file") << "New File"
                              << "New File"
                              << "";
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
    doc->CurrentSetting.Project.Explanation = QStringLiteral("word ").repeated(60).trimmed();
    const PdfText pdf = Print(*doc, {{PageJob::Page::Info, 0}});
    QList<double> lines;
    double right = 0;
    for (const PdfWord& w : pdf.OnPage(0))
        if (w.Text == QLatin1String("word")) {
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
    const PdfText pdf = Print(*doc, PagesToPrint(PrintKind::AllSettingData, 1, pages, 0));
    QCOMPARE(pdf.Pages, pages);
    QVERIFY(pdf.Has(0, QStringLiteral("P001")));
    QVERIFY(pdf.Has(63, QStringLiteral("P064")));
    QVERIFY(pdf.Has(64, QStringLiteral("infomation")));
    QVERIFY(pdf.Has(65, QStringLiteral("A001-A008")));
    QCOMPARE(pdf.Has(66, QStringLiteral("A257-A264")), slots512);
}

void TestPrintPages::noPrinterShowsTheError() {
    auto doc = PrintDocument(dir_.path(), false);
    prompter_.Clear();
    QVERIFY(!PrintPagesToPdf(dir_.filePath(QStringLiteral("no/such/folder/x.pdf")), *doc, prompter_,
                             {{PageJob::Page::Info, 0}, {PageJob::Page::Program, 0}}));
    // The first page printer tells the user once; the printout stops there.
    QCOMPARE(prompter_.Texts(), QStringList{"Print error! Can not print out."});
    prompter_.Clear();
}

// Any paint device will do: the same program page on an image at 100 dots per millimetre
// draws its grid's left edge at 25 mm.
void TestPrintPages::drawsOnAnImage() {
    auto doc = PrintDocument(dir_.path(), false);
    QImage image(2100, 2970, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    {
        PrintToolkit kit(image);
        PagePrinters printers(kit, *doc, prompter_);
        QVERIFY(printers.PrintProgramPage(0));
        QVERIFY(kit.EndDocument());
    }
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    QVERIFY(dark(250, 1500)); // the step grid's left side at 25 mm
    QVERIFY(!dark(240, 1500));
    QVERIFY(dark(1000, 1000)); // its top at 100 mm
    QVERIFY(!dark(1000, 990));
}

QTEST_MAIN(TestPrintPages)
#include "tst_print_pages.moc"
