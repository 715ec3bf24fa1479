/*
 * Runs the check, resave, card-file and show commands of kr471ctl on setting files derived from
 * one fixture. initTestCase() writes a good file and several damaged ones, and the rows of
 * commands_data() pair each command with its exit code, error text and expected output file.
 * showSummarises() takes another path: it fills a Document in memory, saves it and compares the
 * printed summary line by line. The shared station_ bytes are the reference for what resave and
 * card-file must write.
 */
#include "data/document.h"
#include "data/setting_writer.h"
#include "helpers/run_ctl.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using kr471::test::CtlRun;
using kr471::test::RunCtl;

namespace {

// The marker text makes a missing file fail the comparison visibly; empty bytes would look like an
// empty file.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSettingCommands : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QByteArray station_;

    // The xdg folder given here is also the base of the sentence folder that commands() expects in
    // a resaved file, so the two have to stay the same.
    CtlRun Ctl(const QStringList& args) { return RunCtl(args, dir_.filePath("xdg"), 30000); }

    QString Path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QFile f(KR471_FIXTURES "/setting/station.stf");
        QVERIFY(f.open(QIODevice::ReadOnly));
        station_ = f.readAll();
        WriteAll(Path("good.stf"), station_);
        QByteArray bad = station_;
        // A damaged keyword makes the file a format error, exit code 1.
        bad.replace("CREATOR,,", "CRATOR,,");
        WriteAll(Path("format.stf"), bad);
        QByteArray failing = station_;
        // Here the keyword stays intact and the value is no number, which ends with 2 instead of
        // 1.
        failing.replace("RPTCNT,001,", "RPTCNT,x01,");
        WriteAll(Path("failing.stf"), failing);
        // A folder with a setting file's name gives a path that exists but cannot be read as a
        // file.
        QDir().mkpath(Path("folder.stf"));
        QByteArray longName = station_;
        // The name is 4002 characters long and contains a slash. It is refused with code 1, and
        // its length tests that the message shortens what it quotes.
        longName.replace("PJNAME,Station,", "PJNAME,a/" + QByteArray(4000, 'n') + ",");
        WriteAll(Path("long.stf"), longName);
    }

    // FILE and OUT stand for files in the test folder.
    void commands_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err"); // a text stderr holds, "" for none at all
        QTest::addColumn<QString>("out"); // the file OUT must be, "" for no file
        QTest::newRow("check read") << QStringList{"check", "good.stf"} << 0 << ""
                                    << "";
        QTest::newRow("check format error")
            << QStringList{"check", "format.stf"} << 1 << "Setting file error!\n"
            << "";
        QTest::newRow("check failing value")
            << QStringList{"check", "failing.stf"} << 2 << "is not a whole number"
            << "";
        // The reason line quotes a value only as far as it stays readable.
        QTest::newRow("check a long value")
            << QStringList{"check", "long.stf"} << 1 << "project name \"a/nnnn"
            << "";
        QTest::newRow("check missing file")
            << QStringList{"check", "none.stf"} << 2 << "No such file"
            << "";
        QTest::newRow("check folder") << QStringList{"check", "folder.stf"} << 2 << "Is a directory"
                                      << "";
        // The word "whole" stands for the complete fixture with its sentence folder replaced, and
        // "card" for its part from CARDNAME on; commands() turns both into bytes.
        QTest::newRow("resave") << QStringList{"resave", "good.stf", "out.stf"} << 0 << ""
                                << "whole";
        QTest::newRow("resave of a format error")
            << QStringList{"resave", "format.stf", "out.stf"} << 1 << "Setting file error!"
            << "";
        QTest::newRow("resave of a failing file")
            << QStringList{"resave", "failing.stf", "out.stf"} << 2 << "x01"
            << "";
        QTest::newRow("resave to a missing folder")
            << QStringList{"resave", "good.stf", "gone/out.stf"} << 3 << "gone/out.stf"
            << "";
        QTest::newRow("card-file") << QStringList{"card-file", "good.stf", "KR471.CSV"} << 0 << ""
                                   << "card";
        QTest::newRow("card-file of a format error")
            << QStringList{"card-file", "format.stf", "KR471.CSV"} << 1 << "Setting file error!"
            << "";
        QTest::newRow("card-file to a missing folder")
            << QStringList{"card-file", "good.stf", "gone/KR471.CSV"} << 3 << "gone"
            << "";
        QTest::newRow("show format error")
            << QStringList{"show", "format.stf"} << 1 << "Setting file error!"
            << "";
        QTest::newRow("show missing file") << QStringList{"show", "none.stf"} << 2 << "none.stf"
                                           << "";
        QTest::newRow("no arguments") << QStringList{} << 64 << "usage:"
                                      << "";
        // This call has neither --kind nor --pdf, so it ends with the usage text.
        QTest::newRow("unknown command") << QStringList{"print", "good.stf"} << 64 << "usage:"
                                         << "";
        QTest::newRow("check without file") << QStringList{"check"} << 64 << "usage:"
                                            << "";
        QTest::newRow("check with two files")
            << QStringList{"check", "good.stf", "x"} << 64 << "usage:"
            << "";
        QTest::newRow("resave without OUT") << QStringList{"resave", "good.stf"} << 64 << "usage:"
                                            << "";
        QTest::newRow("card-file without OUT")
            << QStringList{"card-file", "good.stf"} << 64 << "usage:"
            << "";
        QTest::newRow("show without file") << QStringList{"show"} << 64 << "usage:"
                                           << "";
    }
    void commands() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        QFETCH(QString, out);
        // Both outputs are removed before the run, so a file from an earlier row cannot pass as
        // this row's result or break a row that expects none.
        QFile::remove(Path("out.stf"));
        QFile::remove(Path("KR471.CSV"));
        QStringList full;
        // Only names ending in .stf or .CSV get the folder put in front. So gone/out.stf points
        // into a subfolder that does not exist, while commands, and the plain x, stay as they are.
        for (const QString& a : args)
            full << (a.endsWith(".stf") || a.endsWith(".CSV") ? Path(a) : a);
        const CtlRun r = Ctl(full);
        QCOMPARE(r.Code, code);
        if (err.isEmpty())
            QCOMPARE(r.Err, QString());
        else
            QVERIFY2(r.Err.contains(err), qPrintable(r.Err));
        // Code 1 always starts with this fixed sentence; the line with the reason comes after it.
        if (code == 1)
            QVERIFY(r.Err.startsWith("Setting file error!\n"));
        // Codes 2 and 3 must explain themselves in one line, and trimmed() removes the final
        // newline before the check. Code 1 is exempt for its reason line, and 64 for the usage
        // text.
        if (code != 0 && code != 64)
            QVERIFY2(!r.Err.trimmed().contains('\n') || code == 1, qPrintable(r.Err));
        // A message may carry the file's path, so its length is added to the limit of 200. Quoting
        // the 4002-character name in full would exceed it.
        for (const QString& line : r.Err.split('\n'))
            QVERIFY2(line.size() <= 200 + Path(args.value(1)).size(), qPrintable(line.left(300)));

        // What the program folder of the test makes the sentence folder of a resaved file.
        QByteArray resaved = station_;
        // This is the one difference allowed between the fixture and a resaved file. encodeName()
        // gives the path the bytes the file system uses.
        resaved.replace("SNTPATH,C:\\App\\,",
                        "SNTPATH," + QFile::encodeName(dir_.filePath("xdg/kr471/")) + ",");
        const QString outPath = args.value(0) == "card-file" ? Path("KR471.CSV") : Path("out.stf");
        // The card file equals the tail of the resaved setting file, starting at the CARDNAME
        // line; the project lines before it are left out.
        if (out.isEmpty())
            QVERIFY(!QFile::exists(outPath));
        else if (out == "whole")
            QCOMPARE(ReadAll(outPath), resaved);
        else
            QCOMPARE(ReadAll(outPath), resaved.mid(resaved.indexOf("CARDNAME,")));
    }

    // Help that was asked for goes to stdout with code 0, whereas a wrong call prints its usage on
    // stderr with 64.
    void helpExitsWithZero() {
        const CtlRun r = Ctl({"--help"});
        QCOMPARE(r.Code, 0);
        QVERIFY(r.Out.contains("check FILE"));
        QVERIFY(r.Err.isEmpty());
    }

    void showSummarises() {
        Document doc("/prog");
        SettingData& d = doc.CurrentSetting;
        d.Project.Name = "Station";
        d.Project.Creator = "Alice";
        // The second line of the explanation must come out indented under the first, without a
        // label.
        d.Project.Explanation = "first\r\nsecond";
        d.Card.Name = "NORTH";
        // The summary shows F6, so write protection adds the bit 0x10 to E6.
        d.Card.Attribute = 0xE6 | CardAttrWriteProtect;
        // Indexes start at 0 and sentence numbers at 1, so index 299 holds A300. These two are the
        // used slots the summary counts.
        d.Slots[0] = {"CHIME.MP2", "A001", 1};
        d.Slots[299] = {"GONG.MP2", "A300", 300};
        // Clears the preset steps first; P002, left alone, still shows its preset A002.
        d.Steps[0] = {};
        // A leading 0 is shown as a sentence and a leading 2 as an M step: 0012 gives A012, 2005
        // gives M5.0, 2012 gives M012, 2215 gives M1.5 and 2100 gives M100. The entry at index 9
        // follows straight after, since the empty ones between are skipped.
        d.Steps[0][0] = "0012";
        d.Steps[0][1] = "2005";
        d.Steps[0][2] = "2012";
        d.Steps[0][3] = "2215";
        d.Steps[0][4] = "2100";
        d.Steps[0][9] = "0300";
        d.Programs[0].Name = "Morning";
        // The level is one more than the value in these bits: 0x0700 shows as level 8, and 0x0200
        // below as level 3. Repeat count 0 reads as endless, and interval 7 is an index that
        // stands for 2 min.
        d.Programs[0].Option = MethodRepeat | 0x0700 | BusyOutputBit;
        d.Programs[0].RepeatCount = 0;
        d.Programs[0].RepeatInterval = 7;
        // The value 3 shifted left by three bits gives the play interval of 3 s, while
        // RepeatInterval 3 is the index for 30 s. No name is set, so the summary repeats P002 in
        // its place.
        d.Programs[1].Option = MethodEndless | (3 << 3) | 0x0200;
        d.Programs[1].RepeatInterval = 3;
        doc.SetSurveillanceOn(false);
        WriteAll(Path("show.stf"), WriteSettingLines(doc));

        const CtlRun r = Ctl({"show", Path("show.stf")});
        QCOMPARE(r.Code, 0);
        QCOMPARE(r.Err, QString());
        const QStringList lines = r.Out.split('\n');
        // Whole lines are compared, so the column spacing is part of the expected output.
        for (const QString& expected : {
                 QString("Project:         Station"),
                 QString("Creator:         Alice"),
                 QString("Explanation:     first"),
                 QString("                 second"),
                 QString("Surveillance:    off"),
                 QString("Card name:       NORTH"),
                 QString("Card size:       512 slots"),
                 QString("Card attribute:  F6 (write protection on)"),
                 QString("Used slots:      2 of 512"),
                 QString("  A001  CHIME.MP2"),
                 QString("  A300  GONG.MP2"),
                 QString("  P001  Morning   Repeat, count endless, interval 2 min, busy output "
                         "on, level 8"),
                 QString("        steps: A012 M5.0 M012 M1.5 M100 A300"),
                 QString("  P002  P002      Endless, count 1, interval 30 s, busy output off, "
                         "level 3, play interval 3 s"),
                 QString("        steps: A002"),
             })
            QVERIFY2(lines.contains(expected), qPrintable(expected + "\n---\n" + r.Out));
        // Each of the 64 programs has a line, also those never edited, unlike the slots, where
        // just the used ones appear.
        QCOMPARE(lines.filter(QRegularExpression("^  P0\\d\\d  ")).size(), 64);
    }
};

QTEST_GUILESS_MAIN(TestSettingCommands)
#include "tst_setting_commands.moc"
