/*
 * Runs the write-card command of kr471ctl against a mounted FAT image and compares the card's
 * files with their sources. SaveProject() builds a project on disk that mixes playable, stereo,
 * missing and out-of-range sentences, and the main test writes it to the card, tries again without
 * and with --overwrite, then checks the image. The steps build on each other: the second write
 * asks its question because the first one left setting data on the card.
 */
#include "card/card_sounds.h"
#include "card/card_writer.h"
#include "card/test_card.h"
#include "data/document.h"
#include "data/setting_writer.h"
#include "helpers/file_bytes.h"
#include "helpers/run_ctl.h"
#include "platform/linux_file_system.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

// kr471ctl write-card onto a FAT image mounted through FUSE.
class TestWriteCardCommand : public QObject {
    Q_OBJECT
private:
    QTemporaryDir tmp_;

    // Has to lie under the xdg folder passed to RunCtl(), because the command looks for the
    // project's sentence files there.
    QString ProgramFolder() const { return tmp_.filePath("xdg/kr471"); }

    CtlRun Ctl(const QStringList& args) { return RunCtl(args, tmp_.filePath("xdg")); }

    // A saved 128-slot project "Hall" with its sentence files in its project folder; slot 129
    // names a file a 128-slot card does not take, slot 3 one that is missing.
    QString SaveProject() {
        Document doc(ProgramFolder());
        doc.NewSetting();
        doc.WorkSetting.Project.Name = "Hall";
        doc.WorkSetting.Card.Name = "HALL";
        // Without this flag the card has 128 slots, which puts index 128 beyond its end.
        doc.WorkSetting.Card.Attribute &= ~CardAttr512Slots;
        // The index counts from 0 and the label from 1, so slot 2 becomes A003. Null bytes enter
        // the name but write no file, which is how GONE.MP2 comes to be missing.
        const auto use = [&](int slot, const QString& name, const QByteArray& bytes) {
            doc.WorkSetting.Slots[std::size_t(slot)] = SentenceSlot{
                name, QStringLiteral("A%1").arg(slot + 1, 3, 10, QChar('0')), slot + 1};
            if (!bytes.isNull())
                WriteBytes(ProgramFolder() + "/Hall/" + name, bytes);
        };
        QDir().mkpath(ProgramFolder() + "/Hall");
        use(0, "WELCOME.MP2", Sentence("welcome"));
        use(1, "STEREO.MP2", AsStereo(Sentence("stereo")));
        use(2, "GONE.MP2", {});
        use(127, "LAST.MP2", Sentence("last"));
        // The file does exist in the project folder, so its absence from the card can only come
        // from the slot number.
        use(128, "BEYOND.MP2", Sentence("beyond"));
        // The edits were made in WorkSetting and have to be applied before the document is saved.
        doc.ApplyEdits(SecAll);
        const QString path = tmp_.filePath("hall.stf");
        LinuxFileSystem fs;
        SaveSettingFile(doc, path, fs);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(tmp_.isValid()); }

    void writesTheProjectAndAsksThroughItsFlags() {
        KR471_MOUNT_CARD(card, tmp_.path(), "hall", 16, 16, "HALL");
        const QString stf = SaveProject();
        const QString contents = card.MountPoint() + "/CONTENTS/";

        CtlRun r = Ctl({"write-card", stf, card.MountPoint()});
        QCOMPARE(r.Err, QString());
        // A missing or unplayable sentence is reported and left out, but the write still completes
        // with code 0.
        QCOMPARE(r.Out, QStringLiteral("Not in the project folder: GONE.MP2\n"
                                       "Filesystem error :STEREO.MP2\n"
                                       "  stereo; the unit plays single-channel (mono) files only\n"
                                       "Card write is complete\n"));
        QCOMPARE(r.Code, 0);
        // The card-file command supplies the expected bytes, so both commands must produce the
        // same setting data.
        QVERIFY(Ctl({"card-file", stf, tmp_.filePath("card.csv")}).Code == 0);
        QCOMPARE(ReadBytes(card.MountPoint() + "/KR471.CSV"), ReadBytes(tmp_.filePath("card.csv")));
        // SIN1KHZ.MP2 is in no slot of the project; the command adds it. STEREO, GONE and BEYOND
        // must not appear.
        QCOMPARE(QDir(contents).entryList(QDir::Files, QDir::Name),
                 (QStringList{"LAST.MP2", "SIN1KHZ.MP2", "WELCOME.MP2"}));
        QCOMPARE(ReadBytes(contents + "SIN1KHZ.MP2"), ShippedTone());
        QCOMPARE(ReadBytes(contents + "WELCOME.MP2"), Sentence("welcome"));
        QCOMPARE(ReadBytes(contents + "LAST.MP2"), Sentence("last"));

        // The second write needs --overwrite; without it nothing changes and the exit says so.
        WriteBytes(ProgramFolder() + "/Hall/WELCOME.MP2", Sentence("second take"));
        r = Ctl({"write-card", stf, card.MountPoint()});
        QCOMPARE(r.Code, 3);
        QCOMPARE(r.Out, QStringLiteral("Write over the setting data\n  answered: Cancel\n"));
        QCOMPARE(ReadBytes(contents + "WELCOME.MP2"), Sentence("welcome"));
        r = Ctl({"write-card", "--overwrite", stf, card.MountPoint()});
        QCOMPARE(r.Code, 0);
        // Just the start and the end are compared here; the reports on skipped files were checked
        // in full above.
        QVERIFY(r.Out.startsWith("Write over the setting data\n  answered: OK\n"));
        QVERIFY(r.Out.endsWith("Card write is complete\n"));
        QCOMPARE(ReadBytes(contents + "WELCOME.MP2"), Sentence("second take"));

        // The image is examined after unmounting, when all writes have reached it.
        QVERIFY(card.Unmount());
        QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the card damaged");
    }

    void refusesWhatIsNoCard_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        QTest::newRow("one argument") << QStringList{"write-card", "x.stf"} << 64 << "usage:";
        QTest::newRow("unknown flag")
            << QStringList{"write-card", "--force", "x.stf", "/"} << 64 << "unknown flag --force";
        // The message is about the card folder, although no x.stf was made for this test either.
        QTest::newRow("no such folder")
            << QStringList{"write-card", "x.stf", "/no/such/card"} << 3 << "is not where a card";
        // This folder exists but is no card, so existence alone must not be enough.
        QTest::newRow("a plain folder")
            << QStringList{"write-card", "x.stf", KR471_SOURCE_DIR} << 3 << "is not where a card";
    }
    void refusesWhatIsNoCard() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        const CtlRun r = Ctl(args);
        QCOMPARE(r.Code, code);
        QVERIFY2(r.Err.contains(err), qPrintable(r.Err));
        QCOMPARE(r.Out, QString());
    }
};

QTEST_GUILESS_MAIN(TestWriteCardCommand)
#include "tst_write_card_command.moc"
