/*
 * Runs kr471ctl with unusable arguments for write-card, verify-card and image, and checks the exit
 * code, the error text and an empty standard output. A table supplies the cases; one test body
 * fetches each row, runs the command through RunCtl and compares. Rows expect 64 for arguments
 * wrong in themselves, 2 for a folder or file to read that is not there, and 3 for a target that
 * cannot be written to.
 */
#include "../print/own_device.h"
#include "helpers/run_ctl.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kr471::test;

// What the card commands answer to wrong use and to folders that are no card, before anything
// is written.
class TestCardCommandsUse : public QObject {
    Q_OBJECT
private:
    QTemporaryDir tmp_;

private slots:
    // Each row is an argument list, the exit code and a piece of the error text. The column names
    // must match the QFETCH names in the test body, which looks them up by name.
    void refusesWhatItCannotDo_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        // write-card
        QTest::newRow("write: one argument")
            << QStringList{"write-card", "x.stf"} << 64 << "usage:";
        QTest::newRow("write: unknown flag")
            << QStringList{"write-card", "--force", "x.stf", "/"} << 64 << "Unknown option 'force'";
        QTest::newRow("write: no such folder")
            << QStringList{"write-card", "x.stf", "/no/such/card"} << 3 << "is not where a card";
        QTest::newRow("write: a plain folder")
            << QStringList{"write-card", "x.stf", KR471_SOURCE_DIR} << 3 << "is not where a card";
        // The two spellings name one folder, and the message repeats the second as typed, with its
        // slash. Code 64 instead of 3 means the repeat is reported ahead of whether the folder is
        // a card.
        QTest::newRow("write: one card twice")
            << QStringList{"write-card", "x.stf", "/tmp", "/tmp/"} << 64 << "/tmp/ is named twice";
        QTest::newRow("write: no project folder")
            << QStringList{"write-card", "--project-folder", "/no/such", "x.stf", "/tmp"} << 2
            << "/no/such is not a folder";
        QTest::newRow("write: project folder flag alone")
            << QStringList{"write-card", "x.stf", "/tmp", "--project-folder"} << 64
            << "Missing value after '--project-folder'";
        // verify-card
        QTest::newRow("verify: one argument")
            << QStringList{"verify-card", "x.stf"} << 64 << "usage:";
        QTest::newRow("verify: three")
            << QStringList{"verify-card", "x.stf", "/tmp", "/tmp"} << 64 << "usage:";
        QTest::newRow("verify: unknown flag")
            << QStringList{"verify-card", "--fix", "x.stf", "/tmp"} << 64 << "Unknown option 'fix'";
        QTest::newRow("verify: flag without folder")
            << QStringList{"verify-card", "x.stf", "/tmp", "--project-folder"} << 64
            << "Missing value after '--project-folder'";
        QTest::newRow("verify: no card folder")
            << QStringList{"verify-card", "x.stf", "/no/such/card"} << 2
            << "/no/such/card is not a folder";
        QTest::newRow("verify: no setting file")
            << QStringList{"verify-card", "/no/such.stf", "/tmp"} << 2 << "/no/such.stf";
        // image
        // Options as users type them: a value after "=", options among the arguments, "--".
        QTest::newRow("write: project folder after =")
            << QStringList{"write-card", "--project-folder=/no/such", "x.stf", "/tmp"} << 2
            << "/no/such is not a folder";
        QTest::newRow("verify: project folder among the arguments")
            << QStringList{"verify-card", "x.stf", "--project-folder", "/no/such", "/tmp"} << 2
            << "/no/such is not a folder";
        // After "--" the word --fix is an argument, so it is taken as the card folder and gives 2;
        // without the "--" the same word is an unknown option and gives 64.
        QTest::newRow("verify: a card folder after --")
            << QStringList{"verify-card", "x.stf", "--", "--fix"} << 2 << "--fix is not a folder";
        QTest::newRow("image: size after =")
            << QStringList{"image", "--size=15", "x.stf", "x.img"} << 64 << "not 15";
        QTest::newRow("image: label after =")
            << QStringList{"image", "x.stf", "--label=A.B", "x.img"} << 64 << "not \".\"";
        QTest::newRow("image: one argument") << QStringList{"image", "x.stf"} << 64 << "usage:";
        QTest::newRow("image: too small") << QStringList{"image", "--size", "15", "x.stf", "x.img"}
                                          << 64 << "the size is whole MiB from 16 to 128, not 15";
        QTest::newRow("image: larger than a card")
            << QStringList{"image", "--size", "129", "x.stf", "x.img"} << 64 << "not 129";
        QTest::newRow("image: no number")
            << QStringList{"image", "x.stf", "x.img", "--size", "64M"} << 64 << "not 64M";
        QTest::newRow("image: size alone") << QStringList{"image", "x.stf", "x.img", "--size"} << 64
                                           << "Missing value after '--size'";
        // STATION HALL is 12 characters with its space, one over the limit.
        QTest::newRow("image: long label")
            << QStringList{"image", "--label", "STATION HALL", "x.stf", "x.img"} << 64
            << "a label has at most 11 characters";
        QTest::newRow("image: label with a dot")
            << QStringList{"image", "--label", "A.B", "x.stf", "x.img"} << 64 << "not \".\"";
        QTest::newRow("image: into a folder")
            << QStringList{"image", "x.stf", "/tmp"} << 3 << "/tmp is not a regular file";
        // DEVICE is a marker that the test body replaces with a real path. The expected text
        // begins at the path's last part, since the temporary folder before it differs from run to
        // run.
        QTest::newRow("image: onto a device")
            << QStringList{"image", "x.stf", "DEVICE"} << 3 << "full is not a regular file";
    }
    void refusesWhatItCannotDo() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        QVERIFY(tmp_.isValid());
        // A device node of the test's own, never one of the machine's.
        if (const qsizetype device = args.indexOf("DEVICE"); device >= 0) {
            // The helper puts its reason in why and returns an empty path when it has no node to
            // give; the skip then drops this row only, and the others still run.
            QString why;
            args[device] = OwnFullDevice(tmp_.path(), why);
            if (args[device].isEmpty())
                QSKIP(qPrintable(why));
        }
        const CtlRun r = RunCtl(args, tmp_.path());
        QCOMPARE(r.Code, code);
        // Rows give only a part of the message, so the text is searched, and a mismatch prints all
        // of it.
        QVERIFY2(r.Err.contains(err), qPrintable(r.Err));
        QCOMPARE(r.Out, QString());
    }
};

QTEST_GUILESS_MAIN(TestCardCommandsUse)
#include "tst_card_commands_use.moc"
