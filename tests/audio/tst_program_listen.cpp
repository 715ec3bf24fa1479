/*
 * Drives ProgramListen with a recording output in place of a sound device, and checks the byte
 * streams it hands over, the step it marks and the way it ends. The sound files are written once;
 * each test then takes a fresh listener and starts it with a list of step codes. Time does not run
 * by itself: a test moves the playing on by setting the record's position or by calling its End.
 * Files are read in the background, so the first stream after a Play is waited for with
 * QTRY_COMPARE.
 */
#include "audio/ui/program_listen.h"
#include "card/card_sounds.h"
#include "helpers/file_bytes.h"
#include "helpers/recording_sound_output.h"
#include "helpers/sound_fixtures.h"
#include "platform/linux_file_system.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace kr471;
using namespace kr471::test;

// Listen plays a program's sentence steps through the sound output, stream by stream.
class TestProgramListen : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    LinuxFileSystem fs_;
    // Declared after fs_, which its initializer uses: members are built in the order they stand.
    // Every listener shares this one object.
    std::shared_ptr<SoundLengths> lengths_ = std::make_shared<SoundLengths>(fs_);
    QByteArray one_, two_, three_;
    qint64 oneMs_ = 0;

    // A code such as "0001" picks the first slot name, shown as A001. Steps left out of the list
    // are empty strings. GONE.MP2 has a slot but no file, so "0004" tests a missing one.
    ProgramSounds Sounds(std::array<QString, StepCount> steps) const {
        ProgramSounds sounds;
        sounds.Steps = std::move(steps);
        sounds.SlotNames = QStringList{"ONE.MP2", "TWO.MP2", "THREE.MP2", "GONE.MP2"};
        sounds.Folders = QStringList{dir_.path()};
        return sounds;
    }
    struct Run {
        std::shared_ptr<RecordedSound> record = std::make_shared<RecordedSound>();
        std::unique_ptr<ProgramListen> listen;
        QStringList marks;
        QList<int> steps;
    };
    // The Run lives on the heap because the connection keeps a plain pointer to it, which must
    // stay good when the owner is returned. The listener belongs to the Run, so the connection
    // ends with it.
    std::unique_ptr<Run> Listener() {
        auto run = std::make_unique<Run>();
        run->listen = std::make_unique<ProgramListen>(lengths_);
        run->listen->SetOutput(RecordingOutputs(run->record), [] { return true; });
        Run* r = run.get();
        connect(r->listen.get(), &ProgramListen::Marked, this, [r](int step, const QString& text) {
            r->marks << text;
            r->steps << step;
        });
        return run;
    }

private slots:
    void initTestCase();
    // Nothing of a worker outlives the files it reads.
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }
    void playsTheSentenceStepsInOrder();
    void stopAndANewListenStop();
    void noSoundDevice();
};

void TestProgramListen::initTestCase() {
    one_ = ShippedTone();
    two_ = one_ + one_;
    const QString three = dir_.filePath("three.mp2");
    // 32 kHz, unlike the 44.1 kHz of the other two, so this file cannot share a stream with them.
    QVERIFY(MakeSound(three, "sine=f=700:d=0.5",
                      {"-ac", "1", "-ar", "32000", "-c:a", "mp2", "-b:a", "64k"}));
    // Read before the rename below, which takes the old path away.
    three_ = ReadBytes(three);
    WriteBytes(dir_.filePath("ONE.MP2"), one_);
    WriteBytes(dir_.filePath("TWO.MP2"), two_);
    QFile::rename(three, dir_.filePath("THREE.MP2"));
    const QString probed = Probe(dir_.filePath("ONE.MP2")).value("nb_read_packets");
    // A frame holds 1152 samples: 100 packets at 44100 Hz give 2612 ms, rounded down.
    oneMs_ = probed.toLongLong() * 1152 * 1000 / 44100;
    QVERIFY(oneMs_ > 0);
}

void TestProgramListen::playsTheSentenceStepsInOrder() {
    auto run = Listener();
    QSignalSpy ended(run->listen.get(), &ProgramListen::Ended);
    QCOMPARE(run->listen->Play(Sounds({"0001", "2005", "0002", "", "0003", "0001", "0004"})),
             QString());
    // The first stream holds the files of one sampling frequency, one after the other.
    QTRY_COMPARE(run->record->Played.size(), 1);
    QCOMPARE(run->record->Played[0], one_ + two_);
    QTRY_COMPARE(run->marks.last(), QStringLiteral("Playing step 1: A001 ONE.MP2"));
    QCOMPARE(run->steps.last(), 0);

    // 20 ms past the end of ONE.MP2 lies inside TWO.MP2, though the output still plays the same
    // stream.
    run->record->PositionMs = oneMs_ + 20;
    QTRY_COMPARE(run->marks.last(), QStringLiteral("Playing step 3: A002 TWO.MP2; passed over "
                                                   "step 2: M5.0 (an M step)"));
    QCOMPARE(run->steps.last(), 2);

    run->record->End();
    // Compared without waiting: the next stream must start within End itself.
    QCOMPARE(run->record->Played.size(), 2);
    QCOMPARE(run->record->Played[1], three_);
    QTRY_COMPARE(run->marks.last(), QStringLiteral("Playing step 5: A003 THREE.MP2"));
    run->record->End();
    QCOMPARE(run->record->Played.size(), 3);
    // Step 6 repeats the first file but needs a stream of its own, since the 32 kHz file stands
    // between. Its index is 5, counted from zero.
    QCOMPARE(run->record->Played[2], one_);
    QTRY_COMPARE(run->steps.last(), 5);
    QVERIFY(ended.isEmpty());

    run->record->End();
    // Ended comes once, after the last stream, with an empty text; the missing step is told in the
    // mark instead.
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].toString(), QString());
    QCOMPARE(run->marks.last(), QStringLiteral("Played to the end; passed over step 7: A004 "
                                               "(GONE.MP2 is missing from the project folder)"));
    QCOMPARE(run->steps.last(), -1);
    QVERIFY(!run->listen->Active());
}

void TestProgramListen::stopAndANewListenStop() {
    auto run = Listener();
    QSignalSpy ended(run->listen.get(), &ProgramListen::Ended);
    QCOMPARE(run->listen->Play(Sounds({"0002", "0001"})), QString());
    QTRY_COMPARE(run->record->Played.size(), 1);
    // TWO.MP2 is twice as long as ONE.MP2, so this position is just inside the second step.
    run->record->PositionMs = 2 * oneMs_ + 20;
    QTRY_COMPARE(run->steps.last(), 1);

    // A new Listen starts from the first step again.
    QCOMPARE(run->listen->Play(Sounds({"0002", "0001"})), QString());
    QVERIFY(run->record->Stops > 0);
    QTRY_COMPARE(run->record->Played.size(), 2);
    QCOMPARE(run->record->Played[1], run->record->Played[0]);
    QTRY_COMPARE(run->steps.last(), 0);

    // Counted first, because the second Play has already stopped the output.
    const int stops = run->record->Stops;
    run->listen->Stop();
    QCOMPARE(run->record->Stops, stops + 1);
    QVERIFY(!run->record->Playing);
    QVERIFY(!run->listen->Active());
    QCOMPARE(run->marks.last(), QString());
    // The device's late end of the stopped file plays nothing more.
    run->record->End();
    QCOMPARE(run->record->Played.size(), 2);
    QVERIFY(ended.isEmpty());

    // A Stop while the files are still being read: they are not played when they come, and
    // the next Listen plays only its own.
    QCOMPARE(run->listen->Play(Sounds({"0001"})), QString());
    // Called before the event loop runs again, so the files asked for cannot have been played yet.
    run->listen->Stop();
    QVERIFY(!run->listen->Active());
    QCOMPARE(run->listen->Play(Sounds({"0002", "0002"})), QString());
    QTRY_COMPARE(run->record->Played.size(), 3);
    // The third stream, not a fourth: the files of the stopped Listen added none.
    QCOMPARE(run->record->Played[2], two_ + two_);
    run->record->End();
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(run->record->Played.size(), 3);
}

void TestProgramListen::noSoundDevice() {
    auto run = Listener();
    // Replaces the output Listener has set; the second function now answers that there is no
    // device.
    run->listen->SetOutput(RecordingOutputs(run->record), [] { return false; });
    QCOMPARE(run->listen->Play(Sounds({"0001"})),
             QStringLiteral("This computer has no sound device: the sound cannot be played."));
    QVERIFY(!run->listen->Active());
    QVERIFY(run->record->Played.isEmpty());
}

QTEST_GUILESS_MAIN(TestProgramListen)
#include "tst_program_listen.moc"
