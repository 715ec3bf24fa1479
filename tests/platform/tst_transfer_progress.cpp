/*
 * Checks the progress label against a table of cases, then takes one TransferProgress through two
 * files. Text runs once for each row of Text_data and fetches its values by column name. The
 * second test compares the running state and also the dialog, which it finds by object name under
 * the owner.
 */
#include "platform/ui/transfer_progress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QTest>
#include <QThread>

using namespace kr471;

class TestTransferProgress : public QObject {
    Q_OBJECT
private slots:
    void Text_data();
    void Text();
    void CountsFilesAndBytes();
};

void TestTransferProgress::Text_data() {
    QTest::addColumn<int>("fileNo");
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("expected");
    // Megabytes are decimal here: 5000000 bytes read as 5.0 MB, where units of 1048576 would give
    // 4.8.
    QTest::newRow("files and bytes") << 3 << 40 << qint64(1234567) << qint64(5000000)
                                     << QStringLiteral("A.MP2\nFile 3 of 40 - 1.2 MB of 5.0 MB");
    QTest::newRow("no byte count")
        << 1 << 2 << qint64(0) << qint64(0) << QStringLiteral("A.MP2\nFile 1 of 2");
}

void TestTransferProgress::Text() {
    QFETCH(int, fileNo);
    QFETCH(int, fileCount);
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QString, expected);
    QCOMPARE(TransferText({fileNo, fileCount, done, total, QStringLiteral("A.MP2")}), expected);
}

// The bytes of finished files add up, and the bar follows them; a card holds more bytes than
// an int counts.
void TestTransferProgress::CountsFilesAndBytes() {
    QWidget owner;
    owner.show();
    TransferProgress progress(&owner, QStringLiteral("Card write"), false);
    // The conversion comes before the shift, as 3 << 30 is 3221225472 and overflows a 32-bit int.
    const qint64 big = qint64(3) << 30;
    progress.Begin(2, 2 * big);
    progress.StartFile(QStringLiteral("ONE.MP2"));
    progress.Advance(big / 2);
    QCOMPARE(progress.State().Done, big / 2);
    progress.FinishFile(big);
    progress.StartFile(QStringLiteral("TWO.MP2"));
    progress.Advance(big / 2);
    QCOMPARE(progress.State().FileNo, 2);
    // FinishFile(big) replaces the half already reported for the first file; adding to it would
    // give 2 * big here.
    QCOMPARE(progress.State().Done, big + big / 2);
    auto* dialog = owner.findChild<QProgressDialog*>(QStringLiteral("TransferProgress"));
    QVERIFY(dialog);
    // 4831838208 of 6442450944 bytes are three quarters, so 750 means a bar that counts to 1000,
    // not bytes.
    QCOMPARE(dialog->value(), 750);
    QVERIFY(dialog->labelText().startsWith(QStringLiteral("TWO.MP2\nFile 2 of 2")));
    QVERIFY(!progress.Cancelled());
    progress.End();
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestTransferProgress)
#include "tst_transfer_progress.moc"
