#include "audio/ui/slot_sound_marks.h"
#include "helpers/file_bytes.h"
#include "helpers/sound_fixtures.h"
#include "platform/linux_file_system.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace kr471;
using namespace kr471::test;

class TestSlotSoundMarks : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Work(const QString& name) const { return dir_.filePath("SoundTmp/" + name); }
    QString Project(const QString& name) const { return dir_.filePath("Station/" + name); }
    QStringList Folders() const { return {dir_.filePath("SoundTmp"), dir_.filePath("Station")}; }

private slots:
    void initTestCase();
    void marksWhatTheUnitWillNotPlay();
    void judgedAgainOnlyWhenTheNameChangesOrIsForgotten();
};

void TestSlotSoundMarks::initTestCase() {
    QVERIFY(QDir().mkpath(dir_.filePath("SoundTmp")));
    QVERIFY(QDir().mkpath(dir_.filePath("Station")));
    const QString tone = QStringLiteral("sine=f=440:d=0.5");
    const QStringList good{"-ac", "1", "-ar", "44100", "-c:a", "mp2", "-b:a", "64k", "-f", "mp2"};
    const QStringList stereo{"-ac", "2",    "-ar",  "48000", "-c:a",
                             "mp2", "-b:a", "128k", "-f",    "mp2"};
    QVERIFY(MakeSound(Work("GOOD.MP2"), tone, good));
    QVERIFY(MakeSound(Work("stereo48.mp2"), tone, stereo));
    QVERIFY(MakeSound(Work("WAVE.MP2"), tone, {"-f", "wav"}));
    QVERIFY(MakeSound(Project("OLD.MP2"), tone, stereo));
    // The copy on its way to the project counts before the project's own.
    QVERIFY(MakeSound(Work("SAME.MP2"), tone, good));
    QVERIFY(MakeSound(Project("SAME.MP2"), tone, stereo));
}

void TestSlotSoundMarks::marksWhatTheUnitWillNotPlay() {
    const QStringList names{"GOOD.MP2", "STEREO48.MP2", "WAVE.MP2", "OLD.MP2",
                            "SAME.MP2", "GONE.MP2",     "",         "stereo48"};
    const QString plays = "The unit does not play this file: ";
    const QStringList marks{
        "",
        plays + "48 kHz; the unit plays 44.1 or 32 kHz. stereo; the unit plays single-channel "
                "(mono) files only",
        plays + "not MPEG audio",
        plays + "48 kHz; the unit plays 44.1 or 32 kHz. stereo; the unit plays single-channel "
                "(mono) files only",
        "",
        "", // missing: the missing-file list tells it at closing
        "",
        "", // not a whole sentence file name yet
    };
    std::vector<std::unique_ptr<QLineEdit>> boxes;
    for (const QString& name : names)
        boxes.push_back(std::make_unique<QLineEdit>(name));
    LinuxFileSystem fs;
    SlotSoundMarks sounds(fs);
    sounds.Update(
        int(names.size()), [&](int i) { return boxes[std::size_t(i)].get(); },
        [&](int i) { return names[i]; }, Folders());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QLineEdit* box = boxes[std::size_t(i)].get();
        QCOMPARE(SlotSoundMarks::MarkText(box), marks[i]);
        QCOMPARE(box->accessibleDescription(), marks[i]);
        // The tool tip holds a reason a line.
        QCOMPARE(box->toolTip(), QString(marks[i]).replace(": ", ":\n").replace(". ", "\n"));
        // The mark is an icon in the box, beside the name.
        const QList<QAction*> actions = box->actions();
        QCOMPARE(actions.size(), marks[i].isEmpty() ? 0 : 1);
        if (!actions.isEmpty())
            QVERIFY(!actions.front()->icon().isNull());
    }
}

void TestSlotSoundMarks::judgedAgainOnlyWhenTheNameChangesOrIsForgotten() {
    QStringList names{"WAVE2.MP2", "GOOD.MP2"};
    QVERIFY(MakeSound(Work("WAVE2.MP2"), "sine=f=440:d=0.5", {"-f", "wav"}));
    QLineEdit first;
    QLineEdit second;
    QLineEdit* boxes[] = {&first, &second};
    LinuxFileSystem fs;
    SlotSoundMarks sounds(fs);
    const auto update = [&] {
        sounds.Update(
            2, [&](int i) { return boxes[i]; }, [&](int i) { return names[i]; }, Folders());
    };
    update();
    QVERIFY(!SlotSoundMarks::MarkText(&first).isEmpty());
    // The file is replaced by one the unit plays: the mark stays until the slot is forgotten.
    QFile::remove(Work("WAVE2.MP2"));
    QVERIFY(QFile::copy(Work("GOOD.MP2"), Work("WAVE2.MP2")));
    update();
    QVERIFY(!SlotSoundMarks::MarkText(&first).isEmpty());
    sounds.Forget(0);
    update();
    QCOMPARE(SlotSoundMarks::MarkText(&first), QString());
    QCOMPARE(first.toolTip(), QString());
    QVERIFY(first.actions().isEmpty());
    // Another name in the box is judged at once; the mark follows the name, never doubles.
    names[1] = "STEREO48.MP2";
    update();
    update();
    QVERIFY(SlotSoundMarks::MarkText(&second).startsWith("The unit does not play this file: "));
    QCOMPARE(second.actions().size(), 1);
    names[1] = "";
    update();
    QVERIFY(second.actions().isEmpty());
    // A name whose file is not there yet is marked once the file arrives under it.
    names[1] = "LATE.MP2";
    update();
    QVERIFY(second.actions().isEmpty());
    QVERIFY(MakeSound(Work("LATE.MP2"), "sine=f=440:d=0.5", {"-f", "wav"}));
    update();
    QCOMPARE(SlotSoundMarks::MarkText(&second),
             QString("The unit does not play this file: not MPEG audio"));
}

QTEST_MAIN(TestSlotSoundMarks)
#include "tst_slot_sound_marks.moc"
