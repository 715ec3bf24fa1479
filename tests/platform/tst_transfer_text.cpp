/*
 * Checks the text TransferText builds from a job's file and byte counts, and that a
 * JobProgressWindow shown with such counts sets its bar in proportion.
 */
#include "platform/transfer_text.h"
#include "platform/ui/job_progress_window.h"

#include <QApplication>
#include <QProgressBar>
#include <QTest>

using namespace kr471;

// What the progress window of a job says, and how far its bar stands.
class TestTransferText : public QObject {
    Q_OBJECT
private slots:
    void Text_data() {
        QTest::addColumn<int>("fileNo");
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("expected");
        // 5000000 bytes read as 5.0 MB, so a megabyte here is 1000000 bytes; 1234567 then rounds
        // to 1.2.
        QTest::newRow("files and bytes")
            << 3 << 40 << qint64(1234567) << qint64(5000000)
            << QStringLiteral("A.MP2\nFile 3 of 40 - 1.2 MB of 5.0 MB");
        // A total of 0 drops the byte part with its dash.
        QTest::newRow("no byte count")
            << 1 << 2 << qint64(0) << qint64(0) << QStringLiteral("A.MP2\nFile 1 of 2");
    }
    void Text() {
        QFETCH(int, fileNo);
        QFETCH(int, fileCount);
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(QString, expected);
        QCOMPARE(TransferText({fileNo, fileCount, done, total, QStringLiteral("A.MP2")}), expected);
    }

    // A job counts more bytes than an int holds.
    void BarFollowsBytesBeyondAnInt() {
        JobProgressWindow window(nullptr, QStringLiteral("Card write"), false);
        // 3 << 31 is 6442450944, above the int limit of 2147483647, and half of 6 << 31. Cut to 32
        // bits, the total would be 0.
        window.Show({2, 4, qint64(3) << 31, qint64(6) << 31, QStringLiteral("B.MP2")});
        auto* bar = window.findChild<QProgressBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->value() * 2, bar->maximum());
        QCOMPARE(window.windowTitle(), QStringLiteral("Card write"));
    }
};

QTEST_MAIN(TestTransferText)
#include "tst_transfer_text.moc"
