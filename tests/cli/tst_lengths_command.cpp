/*
 * Runs kr471ctl lengths on projects saved into a temporary folder and compares its output and exit
 * code with lengths worked out from frame counts. initTestCase runs first and leaves the saved
 * project stf_ and the frame count toneFrames_ for the later tests; if it fails, none of them run.
 * Seconds and Lines turn frame counts into the expected text. The first project mixes known and
 * unknown lengths, two more with sound folders of their own cover the runs that succeed, and a
 * table of arguments covers the refusals.
 */
#include "card/card_sounds.h"
#include "cli/saved_project.h"
#include "helpers/file_bytes.h"
#include "helpers/run_ctl.h"
#include "helpers/sound_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

// kr471ctl lengths on a project whose programs repeat files, miss them, name files the unit does
// not play and hold M steps; the expected lengths come from ffprobe's frame count.
class TestLengthsCommand : public QObject {
    Q_OBJECT
private:
    QTemporaryDir tmp_;
    QString stf_;
    qint64 toneFrames_ = 0;

    QString ProgramFolder() const { return tmp_.filePath("xdg/kr471"); }
    CtlRun Ctl(const QStringList& args) { return RunCtl(args, tmp_.filePath("xdg")); }
    // A Layer II frame holds 1152 samples, so at 44100 Hz 39 frames are 44928 samples: "1.0 s"
    // with one decimal, "1.019 s" with three. The rate is fixed here.
    QString Seconds(qint64 frames, int decimals) const {
        return QString::number(double(frames * 1152) / 44100, 'f', decimals) + " s";
    }

    // The lines of programs `from` to 64 keeping their default names, all of the same length.
    static QString Lines(int from, const QString& length) {
        QString lines;
        // arg() fills both %1 places and pads to three digits: 7 gives P007 as number and again as
        // name.
        for (int p = from; p <= 64; ++p)
            lines += QStringLiteral("P%1\tP%1\t").arg(p, 3, 10, QChar('0')) + length + '\n';
        return lines;
    }

private slots:
    void initTestCase();
    void programLines();
    void sentenceLines();
    void allKnownExitsZero();
    void converterOutput();
    void wrongUse_data();
    void wrongUse();
};

void TestLengthsCommand::initTestCase() {
    QVERIFY(tmp_.isValid());
    const QString tonePath = tmp_.filePath("tone.mp2");
    WriteBytes(tonePath, ShippedTone());
    toneFrames_ = Probe(tonePath).value("nb_read_packets").toLongLong();
    // With a count of zero the expected lengths would all be 0.0 s and prove nothing.
    QVERIFY(toneFrames_ > 0);
    stf_ = tmp_.filePath("hall.stf");
    // Slots count from 0 here and from A001 in the output, so GONE.MP2 in slot 3 is A004.
    SaveProject(ProgramFolder(), stf_, "Hall",
                {{0, "ONE.MP2", ShippedTone()},
                 {1, "TWO.MP2", ShippedTone() + ShippedTone()},
                 {2, "STEREO.MP2", AsStereo(ShippedTone())},
                 {3, "GONE.MP2", {}}},
                [](SettingData& data) {
                    // Every program keeps a step (one read back without steps gets its default).
                    for (auto& steps : data.Steps)
                        steps = {"2100"};
                    data.Programs[0].Name = "Doors";
                    // The tones add up to 1 + 2 + 1 + 2 = 6, the empty step adds nothing, and 2005
                    // and 2012 are the two M steps.
                    data.Steps[0] = {"0001", "0002", "", "0001", "2005", "0002", "2012"};
                    data.Programs[1].Name = "Gone";
                    // Step 2 has no file and step 3 is stereo; the expected line names only the
                    // first obstacle.
                    data.Steps[1] = {"0001", "0004", "0003"};
                    data.Steps[2] = {"0003"};
                    data.Steps[3] = {"0006"};
                    // Index 4 keeps the lone 2100 from above, so P005 expects one M step and P006
                    // two.
                    data.Steps[5] = {"2127", "2000"};
                });
}

void TestLengthsCommand::programLines() {
    const CtlRun run = Ctl({"lengths", stf_});
    // Unknown lengths belong to the report: they stand on the output after "?", the error stream
    // stays empty, and code 4 tells a script about them.
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.Out,
             "P001\tDoors\t" + Seconds(6 * toneFrames_, 1) +
                 " + 2 M steps\n"
                 "P002\tGone\t? step 2 (A004): GONE.MP2 is missing from the project folder\n"
                 "P003\tP003\t? step 1 (A003): STEREO.MP2: stereo; the unit plays single-channel "
                 "(mono) files only\n"
                 "P004\tP004\t? step 1 (A006): slot 6 holds no sentence file\n"
                 "P005\tP005\t0.0 s + 1 M steps\n"
                 "P006\tP006\t0.0 s + 2 M steps\n" +
                 Lines(7, "0.0 s + 1 M steps"));
    QCOMPARE(run.Code, 4);
}

void TestLengthsCommand::sentenceLines() {
    const CtlRun run = Ctl({"lengths", "--sentences", stf_});
    QCOMPARE(run.Out, "A001\tONE.MP2\t" + Seconds(toneFrames_, 3) + "\nA002\tTWO.MP2\t" +
                          Seconds(2 * toneFrames_, 3) +
                          "\nA003\tSTEREO.MP2\t? stereo; the unit plays single-channel (mono) "
                          "files only\nA004\tGONE.MP2\t? GONE.MP2 is missing from the project "
                          "folder\n");
    QCOMPARE(run.Code, 4);
}

// Another folder of files, where every file is there and plays.
void TestLengthsCommand::allKnownExitsZero() {
    const QString folder = tmp_.filePath("fixed");
    QDir().mkpath(folder);
    // Letter case is ignored as the card write ignores it.
    for (const char* name : {"one.mp2", "TWO.MP2", "STEREO.MP2", "GONE.MP2"})
        WriteBytes(folder + '/' + name, ShippedTone());
    const QString stf = tmp_.filePath("fixed.stf");
    // No bytes are given here, so the sounds have to come from --project-folder, where TWO.MP2
    // holds one tone and not two.
    SaveProject(ProgramFolder(), stf, "Fixed", {{0, "ONE.MP2", {}}, {1, "TWO.MP2", {}}},
                [](SettingData& data) {
                    for (auto& steps : data.Steps)
                        steps = {"0001"};
                    // A repeated file counts each time it is played: three steps of one tone each.
                    data.Steps[0] = {"0002", "0001", "0001"};
                });
    const CtlRun run = Ctl({"lengths", "--project-folder", folder, stf});
    QCOMPARE(run.Out, "P001\tP001\t" + Seconds(3 * toneFrames_, 1) + '\n' +
                          Lines(2, Seconds(toneFrames_, 1)));
    QCOMPARE(run.Code, 0);
}

// What the converter makes is timed by its frames too.
void TestLengthsCommand::converterOutput() {
    const QString folder = tmp_.filePath("converted");
    QDir().mkpath(folder);
    const QString wav = tmp_.filePath("say.wav");
    QVERIFY(MakeSound(wav, "sine=f=500:d=2.35", {"-ac", "1"}));
    const CtlRun converted =
        Ctl({"convert", "--bitrate", "96", "--rate", "32000", "-o", folder, wav});
    QCOMPARE(converted.Code, 0);
    const QStringList made = QDir(folder).entryList(QDir::Files);
    // made[0] below relies on this check; a failed QCOMPARE leaves the test at once.
    QCOMPARE(made.size(), 1);
    // Counted in the file, not derived from 2.35 s: at 32000 Hz a frame lasts 0.036 s, and 2.35 /
    // 0.036 is about 65.3, not a whole number of frames.
    const qint64 frames = Probe(folder + '/' + made[0]).value("nb_read_packets").toLongLong();
    QVERIFY(frames > 0);
    const QString stf = tmp_.filePath("converted.stf");
    SaveProject(ProgramFolder(), stf, "Converted", {{0, made[0].toUpper(), {}}}, {}, folder);
    const CtlRun run = Ctl({"lengths", "--sentences", "--project-folder", folder, stf});
    // Seconds() would divide by 44100 and come out too short, so the sum is written out with the
    // rate of this file.
    QCOMPARE(run.Out, "A001\t" + made[0].toUpper() + '\t' +
                          QString::number(double(frames * 1152) / 32000, 'f', 3) + " s\n");
    QCOMPARE(run.Code, 0);
}

// 64 stands for a wrong command line, 2 for a path that is not there. No test here creates a.stf,
// so the rows with 64 that name it also expect the arguments to be judged before the file is
// looked for.
void TestLengthsCommand::wrongUse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("no file") << QStringList{"lengths"} << 64;
    QTest::newRow("two files") << QStringList{"lengths", "a.stf", "b.stf"} << 64;
    QTest::newRow("unknown flag") << QStringList{"lengths", "--seconds", "a.stf"} << 64;
    QTest::newRow("folder missing") << QStringList{"lengths", "a.stf", "--project-folder"} << 64;
    QTest::newRow("file not there") << QStringList{"lengths", "/nonexistent/a.stf"} << 2;
    QTest::newRow("folder not there")
        << QStringList{"lengths", "--project-folder", "/nonexistent", "a.stf"} << 2;
}

void TestLengthsCommand::wrongUse() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const CtlRun run = Ctl(args);
    QCOMPARE(run.Code, code);
    QCOMPARE(run.Out, QString());
    if (code == 64)
        QVERIFY2(run.Err.contains("usage: kr471ctl lengths [options] FILE"), qPrintable(run.Err));
}

QTEST_GUILESS_MAIN(TestLengthsCommand)
#include "tst_lengths_command.moc"
