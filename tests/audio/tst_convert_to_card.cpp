#include "audio/sound_converter.h"
#include "card/card_mp2.h"
#include "card/test_card.h"
#include "helpers/file_bytes.h"
#include "helpers/sound_fixtures.h"
#include "platform/job.h"
#include "platform/linux_file_system.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

// Converted straight onto a FAT card, as FUSE mounts it: a volume that renames only by replacing
// and answers for names whatever their letter case.
class TestConvertToCard : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void namesAreKeptAndAFullCardLeavesNothing() {
        const QString source = dir_.filePath("Gate.wav");
        QVERIFY(MakeSound(source, "sine=f=440:d=1", {"-ar", "44100"}));
        const QString longer = dir_.filePath("Long.wav");
        QVERIFY(MakeSound(longer, "sine=f=440:d=300", {"-ar", "8000"}));
        KR471_MOUNT_CARD(card, dir_.path(), "card", 1, 12, "TINY");
        LinuxFileSystem fs;
        NoProgress progress;
        const ConvertResult first = ConvertSound(fs, source, card.MountPoint(), {}, progress);
        QCOMPARE(first.Error, QString());
        QCOMPARE(first.Name, "GATE.MP2");
        // The name on the card counts, whatever letter case the card answers it in.
        const ConvertResult second = ConvertSound(fs, source, card.MountPoint(), {}, progress);
        QCOMPARE(second.Name, "GATE~1.MP2");
        QCOMPARE(ReadBytes(first.Path), ReadBytes(second.Path));
        QVERIFY(IsCardMp2(ReadBytes(first.Path).left(4)));

        // Five minutes at 64 kbit/s do not fit on what is left of one MiB.
        const ConvertResult full = ConvertSound(fs, longer, card.MountPoint(), {}, progress);
        QVERIFY(!full.Made());
        const QString start = "Long.wav: cannot write into " + card.MountPoint() + ": ";
        QVERIFY2(full.Error.startsWith(start) && full.Error.size() > start.size(),
                 qPrintable(full.Error));
        QCOMPARE(FolderEntries(card.MountPoint()), (QStringList{"GATE.MP2", "GATE~1.MP2", "TINY"}));
        QVERIFY(card.Unmount());
        QVERIFY(ImageIsClean(card.Image()));
    }
};

QTEST_GUILESS_MAIN(TestConvertToCard)
#include "tst_convert_to_card.moc"
