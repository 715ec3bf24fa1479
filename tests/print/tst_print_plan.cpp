/*
 * Runs two tables of inputs through PagesToPrint and CheckTypedPage and compares what comes back,
 * without an application object. Expected page lists are built from PageJob values, where a
 * program page carries an index counted from 0 while page ranges count from 1. The rows fix one
 * page numbering for kind 0: 1 to 64 are programs, 65 is the information, 66 and 67 are the two
 * sentence pages.
 */
#include "print/print_plan.h"

#include <QTest>

using namespace kr471;

namespace {

using Page = PageJob::Page;

// Both ends count from 1 and are included: Programs(3, 5) gives indexes 2, 3 and 4.
QList<PageJob> Programs(int first, int last) {
    QList<PageJob> out;
    for (int p = first; p <= last; ++p)
        out.append({Page::Program, p - 1});
    return out;
}

} // namespace

// Which pages a kind and a page range print, and how a typed page box is read.
class TestPrintPlan : public QObject {
    Q_OBJECT
private slots:
    void pages_data();
    void pages();
    void typedPage_data();
    void typedPage();
};

void TestPrintPlan::pages_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<PageJob>>("pages");
    const PageJob info{Page::Info, 0};
    const PageJob low{Page::Sentence, 0};
    const PageJob high{Page::Sentence, 256};

    QTest::newRow("all setting data whole")
        << 0 << 1 << 67 << (Programs(1, 64) << info << low << high);
    QTest::newRow("65 only the information") << 0 << 65 << 65 << QList<PageJob>{info};
    QTest::newRow("66 to 67 both sentence pages") << 0 << 66 << 67 << QList<PageJob>{low, high};
    QTest::newRow("67 only the second") << 0 << 67 << 67 << QList<PageJob>{high};
    // Seven jobs: program indexes 59 to 63, then page 65 and page 66.
    QTest::newRow("ending at 66") << 0 << 60 << 66 << (Programs(60, 64) << info << low);
    QTest::newRow("start after end prints nothing") << 0 << 10 << 3 << QList<PageJob>{};
    QTest::newRow("all programs range") << 2 << 3 << 5 << Programs(3, 5);
    QTest::newRow("all programs no pages past 64") << 2 << 64 << 67 << Programs(64, 64);
    QTest::newRow("file information ignores the range")
        << 1 << 2 << 2 << QList<PageJob>{info, low, high};
    // The index 41 comes from the last argument in pages(), not from the range 1 to 1.
    QTest::newRow("one program") << 4 << 1 << 1 << QList<PageJob>{{Page::Program, 41}};
}

void TestPrintPlan::pages() {
    QFETCH(int, kind);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<PageJob>, pages);
    QCOMPARE(PagesToPrint(PrintKind(kind), first, last, 41), pages);
}

void TestPrintPlan::typedPage_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shown"); // -1: the box is left as it is

    QTest::newRow("empty") << "" << -1;
    QTest::newRow("in range") << "12" << 12;
    QTest::newRow("leading zero") << "007" << 7;
    QTest::newRow("the last page") << "64" << 64;
    QTest::newRow("above becomes the last") << "99" << 64;
    // Twenty nines do not fit a 64-bit integer, so a number too big to convert must still end at
    // 64.
    QTest::newRow("far above") << "99999999999999999999" << 64;
    // Zero is not raised to 1; like letters and a minus sign it gives the last page.
    QTest::newRow("zero shows the last") << "0" << 64;
    QTest::newRow("letters show the last") << "1a" << 64;
    QTest::newRow("minus shows the last") << "-3" << 64;
    QTest::newRow("blank shows the last") << " " << 64;
}

void TestPrintPlan::typedPage() {
    QFETCH(QString, typed);
    QFETCH(int, shown);
    QCOMPARE(CheckTypedPage(typed, 64).value_or(-1), shown);
}

QTEST_APPLESS_MAIN(TestPrintPlan)
#include "tst_print_plan.moc"
