/*
 * Checks the tool tips that SlotLengthTips and SlotSoundMarks put on the same line edits. Both are
 * updated with the same boxes, names and folders, marks first. A length is read in the background,
 * so a box shows a placeholder until the event loop has run and the figure has come.
 */
#include "audio/ui/slot_length_tips.h"
#include "audio/ui/slot_sound_marks.h"
#include "card/card_sounds.h"
#include "helpers/file_bytes.h"
#include "helpers/sound_fixtures.h"
#include "platform/linux_file_system.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace kr471;
using namespace kr471::test;

// The sentence slot boxes' tool tips tell each file's length, beside the marks of files the unit
// does not play.
class TestSlotLengthTips : public QObject {
    Q_OBJECT
private slots:
    void tipsTellTheLength();
};

void TestSlotLengthTips::tipsTellTheLength() {
    QTemporaryDir work, project;
    WriteBytes(work.filePath("ONE.MP2"), ShippedTone());
    WriteBytes(project.filePath("two.mp2"), ShippedTone() + ShippedTone());
    WriteBytes(project.filePath("STEREO.MP2"), AsStereo(ShippedTone()));
    // The expected lengths come from the packet count of the probed file, not from the code under
    // test.
    const double frames = Probe(work.filePath("ONE.MP2")).value("nb_read_packets").toDouble();
    QVERIFY(frames > 0);
    // With 100 packets, once gives 2.612 s and twice 5.224 s. Three decimals are part of the
    // expected text.
    const auto seconds = [&](int times) {
        return QStringLiteral("Length: %1 s").arg(times * frames * 1152 / 44100, 0, 'f', 3);
    };

    // TWO.MP2 is on disk as two.mp2, so it is found whatever its letter case. NOTYET is no whole
    // file name and gets no tip.
    QStringList names{"ONE.MP2", "TWO.MP2", "STEREO.MP2", "GONE.MP2", "", "NOTYET"};
    std::vector<std::unique_ptr<QLineEdit>> boxes;
    for (const QString& n : names)
        boxes.push_back(std::make_unique<QLineEdit>(n));
    const auto box = [&](int i) { return boxes[std::size_t(i)].get(); };
    // Reads names by reference, so the change further down reaches the next Update.
    const auto name = [&](int i) { return names[i]; };
    const QStringList folders{work.path(), project.path()};
    LinuxFileSystem fs;
    SlotSoundMarks marks(fs);
    SlotLengthTips tips(fs);
    marks.Update(int(names.size()), box, name, folders);
    tips.Update(int(names.size()), box, name, folders);
    // Looked at before the event loop has run, so no length can have arrived.
    QCOMPARE(box(0)->toolTip(), QStringLiteral("Length: …"));

    QTRY_COMPARE(box(0)->toolTip(), seconds(1));
    QCOMPARE(box(1)->toolTip(), seconds(2));
    // The mark's reason stays the tip of a file the unit does not play.
    QCOMPARE(box(2)->toolTip(), QStringLiteral("The unit does not play this file:\nstereo; the "
                                               "unit plays single-channel (mono) files only"));
    QCOMPARE(box(3)->toolTip(),
             QStringLiteral("Length: ? GONE.MP2 is missing from the project folder"));
    QCOMPARE(box(4)->toolTip(), QString());
    QCOMPARE(box(5)->toolTip(), QString());

    // Another name: "…" until its length comes.
    names[0] = "TWO.MP2";
    box(0)->setText(names[0]);
    marks.Update(int(names.size()), box, name, folders);
    tips.Update(int(names.size()), box, name, folders);
    QCOMPARE(box(0)->toolTip(), QStringLiteral("Length: …"));
    QTRY_COMPARE(box(0)->toolTip(), seconds(2));
    // Lets the workers finish before the file system and the folders of this function are
    // destroyed.
    QThreadPool::globalInstance()->waitForDone();
}

QTEST_MAIN(TestSlotLengthTips)
#include "tst_slot_length_tips.moc"
