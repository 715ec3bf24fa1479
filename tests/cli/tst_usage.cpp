// kr471ctl's answers about itself: the version, and the usage of a command asked with --help
// wherever it stands among the command's arguments.
#include <QProcess>
#include <QTest>

// Qt Test calls answers() once for each row that answers_data() adds, so a new case is a new row,
// and each row starts its own process.
class TestUsage : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
};

void TestUsage::answers_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("first"); // the first line of standard output, or of the errors
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "kr471ctl 1.01";
    // No x.stf is made here: the version is told without the command getting to its file.
    QTest::newRow("--version after a command")
        << QStringList{"show", "x.stf", "--version"} << 0 << "kr471ctl 1.01";
    QTest::newRow("--help alone") << QStringList{"--help"} << 0
                                  << "usage: kr471ctl COMMAND ARGUMENTS";
    QTest::newRow("--help after show")
        << QStringList{"show", "--help"} << 0 << "usage: kr471ctl show [options] FILE";
    // answers() knows this row by its name and looks further into its text; rename it in both
    // places, or that check no longer runs.
    QTest::newRow("-h after the arguments of write-card")
        << QStringList{"write-card", "x.stf", "/media/card", "-h"} << 0
        << "usage: kr471ctl write-card [options] FILE CARD_FOLDER...";
    QTest::newRow("--help of the last command")
        << QStringList{"mp2-check", "--help"} << 0 << "usage: kr471ctl mp2-check [options] FILE...";
    QTest::newRow("--help before --verbose")
        << QStringList{"--verbose", "drives", "--help"} << 0 << "usage: kr471ctl drives [options]";
    QTest::newRow("an argument too many") << QStringList{"check", "a.stf", "b.stf"} << 64
                                          << "kr471ctl check: too many arguments: b.stf";
    QTest::newRow("an option of another command") << QStringList{"check", "--size=32", "a.stf"}
                                                  << 64 << "kr471ctl check: Unknown option 'size'.";
    // Asking for help does not turn an unknown command into a success.
    QTest::newRow("--help of an unknown command")
        << QStringList{"nonsense", "--help"} << 64 << "kr471ctl: unknown command nonsense";
    // The same first line as with --help alone, but expected among the errors and with status 64.
    QTest::newRow("no command") << QStringList{} << 64 << "usage: kr471ctl COMMAND ARGUMENTS";
}

void TestUsage::answers() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, first);
    QProcess p;
    p.start(KR471_CTL, args);
    // Also false when the program could not be started at all.
    QVERIFY(p.waitForFinished(60000));
    // An exit code means something after a normal exit only, so this is compared first.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    // The expected status picks the stream, so an answer written to the wrong one fails the
    // comparison of the first line.
    const QString text =
        QString::fromLocal8Bit(status == 0 ? p.readAllStandardOutput() : p.readAllStandardError());
    QCOMPARE(text.section('\n', 0, 0), first);
    if (QTest::currentDataTag() == QLatin1String("-h after the arguments of write-card")) {
        // Every option of the command, each told, and nothing of another command.
        for (const char* option : {"--overwrite", "--replace-read-only", "--project-folder <DIR>",
                                   "--verbose", "-h, --help"})
            QVERIFY2(text.contains(option), option);
        QVERIFY(text.contains("Replace a read-only file on the card."));
        QVERIFY(!text.contains("--pdf"));
    }
}

QTEST_GUILESS_MAIN(TestUsage)
#include "tst_usage.moc"
