/*
 * Checks the program window's length label, the step editor's sound line and the Listen button
 * against MP2 files and a recording sound output. Fixture writes the files, fills slots and steps
 * and opens program 1; the tests then type into step boxes and read labels or the recorded
 * playback. Expected lengths are multiples of one tone's frame count, measured once before the
 * tests. QTRY_COMPARE waits for results that workers may deliver later, while plain QCOMPARE and
 * QVERIFY demand them at once.
 */
#include "audio/ui/program_listen.h"
#include "card/card_sounds.h"
#include "data/document.h"
#include "helpers/file_bytes.h"
#include "helpers/find_child.h"
#include "helpers/recording_sound_output.h"
#include "helpers/scripted_prompter.h"
#include "helpers/sound_fixtures.h"
#include "platform/linux_file_system.h"
#include "program/frm_prog.h"
#include "program/frm_prog_sound.h"
#include "program/frm_step.h"
#include "widgets/check_line_edit.h"

#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace kr471;
using namespace kr471::test;

namespace {

// A program window over a project whose applied files are ONE.MP2 (the tone), TWO.MP2 (the
// tone twice) and STEREO.MP2, with program 1 stored as A001, M5.0.
struct Fixture {
    // Order matters: doc is built from dir's path, and members are destroyed in reverse, so area
    // takes the window with it before prompter, fs, doc and dir go.
    QTemporaryDir dir;
    Document doc{dir.path()};
    LinuxFileSystem fs;
    ScriptedPrompter prompter;
    QMdiArea area;
    frmProg* win;
    std::shared_ptr<RecordedSound> record = std::make_shared<RecordedSound>();

    Fixture() {
        const QString folder = dir.filePath("NewProject");
        QDir().mkpath(folder);
        WriteBytes(folder + "/ONE.MP2", ShippedTone());
        WriteBytes(folder + "/TWO.MP2", ShippedTone() + ShippedTone());
        WriteBytes(folder + "/STEREO.MP2", AsStereo(ShippedTone()));
        const QStringList names{"ONE.MP2", "TWO.MP2", "STEREO.MP2"};
        // Both copies get the same data, so a difference between them later comes from the window.
        // Index 0 becomes A001 with number 1, index 2 becomes A003 with number 3.
        for (SettingData* d : {&doc.WorkSetting, &doc.CurrentSetting}) {
            for (int i = 0; i < names.size(); ++i)
                d->Slots[std::size_t(i)] = SentenceSlot{
                    names[i], QStringLiteral("A%1").arg(i + 1, 3, 10, QChar('0')), i + 1};
            d->Steps[0] = {"0001", "2005"};
        }
        area.resize(1200, 900);
        area.show();
        win = new frmProg(doc, prompter);
        area.addSubWindow(win);
        // The file system and the recording output are set before Open, so the window already has
        // them when it loads program 1.
        win->UseFiles(fs);
        win->SoundBar()->Listen()->SetOutput(RecordingOutputs(record), [] { return true; });
        win->Open(1);
    }
    // Nothing of a worker outlives the files and the file system it reads.
    ~Fixture() { QThreadPool::globalInstance()->waitForDone(); }
    QString Length() const { return Child<QLabel>(win, "lblProgLength")->text(); }
    // Opens the step editor through its button. Box and StepLine look inside StepWindow(), so a
    // test has to call this first.
    frmStep* Steps() {
        Child<QPushButton>(win, "cmdProgStep")->click();
        return win->StepWindow();
    }
    CheckLineEdit* Box(int i) const {
        return Child<CheckLineEdit>(win->StepWindow(), QStringLiteral("txtStpIdx_%1").arg(i));
    }
    QString StepLine() const { return Child<QLabel>(win->StepWindow(), "lblStepSound")->text(); }
};

// A Layer II frame carries 1152 samples, here at 44100 a second: 100 frames give "2.6 s" with one
// decimal and "2.612 s" with three.
QString Seconds(double frames, int decimals) {
    return QString::number(frames * 1152 / 44100, 'f', decimals) + " s";
}

} // namespace

class TestProgramSound : public QObject {
    Q_OBJECT
private:
    double toneFrames_ = 0;

private slots:
    void initTestCase();
    void lengthFollowsTheStepsAsTyped();
    void stepLineTellsTheStepUnderTheCursor();
    void listenMarksTheStepAndStopsWithTheWindow();
    void listenWithoutSoundDevice();
};

// Runs once before the tests, and a failure here keeps Qt Test from running them. A missing or
// unreadable count converts to 0, which the last check catches.
void TestProgramSound::initTestCase() {
    QTemporaryDir dir;
    WriteBytes(dir.filePath("tone.mp2"), ShippedTone());
    toneFrames_ = Probe(dir.filePath("tone.mp2")).value("nb_read_packets").toDouble();
    QVERIFY(toneFrames_ > 0);
}

void TestProgramSound::lengthFollowsTheStepsAsTyped() {
    Fixture f;
    QTRY_COMPARE(f.Length(), "Length: " + Seconds(toneFrames_, 1) + " + 1 M steps");
    QVERIFY(f.Steps());
    // Typed, not yet left, not applied: the length is of what the window shows.
    f.Box(2)->setText("a2");
    // Lower case and without zeros, a2 still means A002: its two tones on top of step 1's one make
    // three, and M5.0 stays counted apart.
    QTRY_COMPARE(f.Length(), "Length: " + Seconds(3 * toneFrames_, 1) + " + 1 M steps");
    QCOMPARE(f.doc.WorkSetting.Steps[0][2], QString());
    // Step 2 turns from M5.0 into A001, so the sum is 1 + 1 + 2 = 4 tones and the M part of the
    // text goes.
    f.Box(1)->setText("1");
    QTRY_COMPARE(f.Length(), "Length: " + Seconds(4 * toneFrames_, 1));
    f.Box(3)->setText("A3");
    QTRY_COMPARE(f.Length(), QStringLiteral("Length: ? step 4 (A003): STEREO.MP2: stereo; the "
                                            "unit plays single-channel (mono) files only"));
    // An entry the check would refuse counts as the stored step.
    f.Box(3)->setText("A0");
    // Stored step 4 is empty, so the refused A0 adds nothing and the four tones of steps 1 to 3
    // remain.
    QTRY_COMPARE(f.Length(), "Length: " + Seconds(4 * toneFrames_, 1));
    f.Box(3)->setText("9");
    QTRY_COMPARE(f.Length(),
                 QStringLiteral("Length: ? step 4 (A009): slot 9 holds no sentence file"));
    // Cancel drops what was typed: the stored steps count again.
    Child<QPushButton>(f.win->StepWindow(), "cmdStpClose")->click();
    QTRY_COMPARE(f.Length(), "Length: " + Seconds(toneFrames_, 1) + " + 1 M steps");
}

void TestProgramSound::stepLineTellsTheStepUnderTheCursor() {
    Fixture f;
    QVERIFY(f.Steps());
    QTRY_COMPARE(f.StepLine(), "Step 001: A001 ONE.MP2 " + Seconds(toneFrames_, 3));
    // Emitting the signal replaces moving the cursor, so the test needs neither an active window
    // nor real keyboard focus.
    emit f.Box(1)->FocusEntered();
    QTRY_COMPARE(f.StepLine(), QStringLiteral("Step 002: M5.0: an M step, not a sentence"));
    emit f.Box(5)->FocusEntered();
    // The text for an empty step has to be there at once, with no wait.
    QCOMPARE(f.StepLine(), QStringLiteral("Step 006: no step"));
    f.Box(5)->setText("A2");
    QTRY_COMPARE(f.StepLine(), "Step 006: A002 TWO.MP2 " + Seconds(2 * toneFrames_, 3));
    f.Box(5)->setText("A12");
    QTRY_COMPARE(f.StepLine(), QStringLiteral("Step 006: A012: ? slot 12 holds no sentence file"));
}

void TestProgramSound::listenMarksTheStepAndStopsWithTheWindow() {
    Fixture f;
    QVERIFY(f.Steps());
    f.Box(2)->setText("2"); // unapplied, and heard
    Child<QPushButton>(f.win, "cmdListen")->click();
    QTRY_COMPARE(f.record->Played.size(), 1);
    // One tone for step 1 and two for step 3; the M step between them adds no sound.
    QCOMPARE(f.record->Played[0], ShippedTone() + ShippedTone() + ShippedTone());
    auto* mark = Child<QLabel>(f.win, "lblListen");
    QTRY_COMPARE(mark->text(), QStringLiteral("Playing step 1: A001 ONE.MP2"));
    QVERIFY(!f.Box(0)->styleSheet().isEmpty());
    // Moves playback 20 ms past the end of the first tone. With 100 frames that would be 2612 + 20
    // = 2632 ms, just inside step 3, so the mark must jump from box 0 to box 2.
    f.record->PositionMs = qint64(toneFrames_ * 1152 * 1000 / 44100) + 20;
    QTRY_COMPARE(mark->text(), QStringLiteral("Playing step 3: A002 TWO.MP2; passed over step "
                                              "2: M5.0 (an M step)"));
    QVERIFY(f.Box(0)->styleSheet().isEmpty());
    QVERIFY(!f.Box(2)->styleSheet().isEmpty());

    Child<QPushButton>(f.win, "cmdListenStop")->click();
    // Stop has to take effect within the click: the output halts and the mark is cleared without
    // waiting.
    QVERIFY(!f.record->Playing);
    QVERIFY(f.Box(2)->styleSheet().isEmpty());

    Child<QPushButton>(f.win, "cmdListen")->click();
    QTRY_COMPARE(f.record->Played.size(), 2);
    QVERIFY(f.record->Playing);
    // Closing the window (its unapplied step dropped) stops it.
    f.prompter.Answer(PromptAnswer::Ok);
    // The answer is queued beforehand because close() asks about the unapplied step before it
    // returns.
    f.win->close();
    QVERIFY(!f.win->IsOpen());
    QVERIFY(!f.record->Playing);
    QVERIFY(!f.win->SoundBar()->Listen()->Active());
}

void TestProgramSound::listenWithoutSoundDevice() {
    Fixture f;
    // Replaces the fixture's output setting by one whose device check says no; the message must
    // come within the click and nothing may reach the recorder.
    f.win->SoundBar()->Listen()->SetOutput(RecordingOutputs(f.record), [] { return false; });
    Child<QPushButton>(f.win, "cmdListen")->click();
    QCOMPARE(f.prompter.All().size(), 1);
    QCOMPARE(f.prompter.All()[0].Text,
             QStringLiteral("This computer has no sound device: the sound cannot be played."));
    QVERIFY(f.record->Played.isEmpty());
}

QTEST_MAIN(TestProgramSound)
#include "tst_program_sound.moc"
