/*
 * Writes a small mount table to a temporary file, passes it to FindFormatTarget with a fake drive
 * list, and checks which mount comes back. Each data row gives the table's lines and the expected
 * mount id and source. The drive list is the same for all rows, so only the table decides the
 * answer.
 */
#include "card/format_target.h"
#include "helpers/fake_drive_list.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;

// The volume the format works on is the one the user sees at the card's place: of two mounted
// one over the other there, the one on top, never the covered one below it.
class TestFormatTarget : public QObject {
    Q_OBJECT
private slots:
    void theTopOfTwoStackedMounts_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("source");
        const QString below = "40 1 0:50 / /media/card rw - fuse /tmp/below.img rw";
        // The second field is the parent mount: 41 names 40, so it lies over it at the same place.
        const QString top = "41 40 0:51 / /media/card rw - fuse /tmp/top.img rw";
        const QString elsewhere = "42 1 0:52 / /media/other rw - fuse /tmp/other.img rw";
        QTest::newRow("card alone") << QStringList{below, elsewhere} << "40"
                                    << "/tmp/below.img";
        QTest::newRow("mounted over") << QStringList{below, top} << "41"
                                      << "/tmp/top.img";
        // The unrelated mount in between shows that the two stacked lines need not be neighbours.
        QTest::newRow("mounted over, more after") << QStringList{below, elsewhere, top} << "41"
                                                  << "/tmp/top.img";
    }
    void theTopOfTwoStackedMounts() {
        QFETCH(QStringList, lines);
        QFETCH(QString, id);
        QFETCH(QString, source);
        QTemporaryDir dir;
        const QString mountInfo = dir.filePath("mountinfo");
        QFile f(mountInfo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((lines.join('\n') + '\n').toUtf8());
        // Closing flushes the lines, as the search gets only the path.
        f.close();
        test::FakeDriveList drives;
        drives.drives = {test::CardDrive("/media/card")};

        const std::optional<FormatTarget> target =
            FindFormatTarget(drives, "/media/card", mountInfo);
        QVERIFY(target);
        QCOMPARE(target->drive.name, QString("/media/card"));
        QCOMPARE(target->mount.id, id);
        QCOMPARE(target->mount.source, source);
        QVERIFY(!FindFormatTarget(drives, "/media/gone", mountInfo));
    }
};

QTEST_GUILESS_MAIN(TestFormatTarget)
#include "tst_format_target.moc"
