/*
 * Checks how the player turns down a sound it cannot start: Toggle returns the message to show,
 * and the player is left not playing. One MP2 file is made beforehand, and the device check is
 * scripted except in the last test.
 */
#include "audio/ui/sound_player.h"
#include "helpers/sound_fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

class TestSoundPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase();
    void refusals_data();
    void refusals();
    void noSoundDeviceOnThisMachine();
};

void TestSoundPlayer::initTestCase() {
    QVERIFY(MakeSound(dir_.filePath("BELL.MP2"), "sine=f=880:d=1", {"-ac", "1", "-c:a", "mp2"}));
}

void TestSoundPlayer::refusals_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("device");
    QTest::addColumn<QString>("message");
    // A device is said to be present, so the missing file is the one possible reason.
    QTest::newRow("missing file") << "GONE.MP2" << true << "GONE.MP2: the file is not found.";
    QTest::newRow("no device") << "BELL.MP2" << false << NoSoundDeviceText();
}

void TestSoundPlayer::refusals() {
    QFETCH(QString, file);
    QFETCH(bool, device);
    QFETCH(QString, message);
    SoundPlayer player;
    // Replaces the machine's own answer, so both rows give the same result with or without a sound
    // card.
    player.SetHasDevice([device] { return device; });
    QCOMPARE(player.Toggle(dir_.filePath(file)), message);
    QVERIFY(!player.Playing());
    // Asked again it says the same: nothing was left half started.
    QCOMPARE(player.Toggle(dir_.filePath(file)), message);
}

void TestSoundPlayer::noSoundDeviceOnThisMachine() {
    // Uses the real device check, so it means something just where no device exists.
    if (HasSoundDevice())
        QSKIP("this machine has a sound device");
    SoundPlayer player;
    QCOMPARE(player.Toggle(dir_.filePath("BELL.MP2")), NoSoundDeviceText());
    QVERIFY(!player.Playing());
    QCOMPARE(NoSoundDeviceText(),
             QString("This computer has no sound device: the sound cannot be played."));
}

QTEST_MAIN(TestSoundPlayer)
#include "tst_sound_player.moc"
