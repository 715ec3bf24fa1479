/*
 * Puts FormatRun, which reports through signals, through formats with made-up ways of formatting,
 * a fake drive list and a mount table in a temporary file. Setup describes one card in three
 * places that must agree: the drive entry, the mount line and the image file. A test takes the
 * card with Asked(), may then spoil one of the three, and calls Run, which starts the format, lets
 * the event loop turn until Finished arrives and keeps the results in Setup. The tests compare
 * those with the expected stages and texts.
 */
#include "card/card_drives.h"
#include "card/format_run.h"
#include "card/recording_format.h"
#include "helpers/fake_drive_list.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

namespace {

const QString Card = QStringLiteral("/media/alice/KR471");

// Writes one mountinfo line with a fixed parent id 28, device 8:17 and mount point Card; only the
// id, the source and the two lists of options vary. mode lands before the dash and belongs to the
// mount, fsMode lands after it and belongs to the file system.
QString MountLine(const QString& id, const QString& source, const QString& mode = "rw",
                  const QString& fsMode = "rw") {
    return id + QStringLiteral(" 28 8:17 / ") + Card + ' ' + mode +
           QStringLiteral(",nosuid,nodev,relatime - vfat ") + source + ' ' + fsMode +
           QStringLiteral(",fmask=0022\n");
}

// Makes an image file with mkfs.fat and its arguments (and a block count where given, to use
// only part of the image); "" on success, else why not.
QString MakeImage(const QString& path, int mib, const QStringList& mkfsArgs,
                  const QString& blocks = {}) {
    QFile::remove(path);
    QFile f(path);
    // resize fills the image with zeros up to its full size. The product is worked out in 64 bits:
    // 64 MiB gives 67108864 bytes.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(mib) * 1024 * 1024))
        return QStringLiteral("cannot make ") + path;
    f.close();
    QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"));
    // A second search, for systems where the sbin directories are missing from the user's PATH.
    if (mkfs.isEmpty())
        mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {"/usr/sbin", "/sbin"});
    if (mkfs.isEmpty())
        return QStringLiteral("mkfs.fat is not installed (Debian: dosfstools)");
    QProcess p;
    QStringList args = mkfsArgs + QStringList{path};
    if (!blocks.isEmpty())
        args << blocks;
    p.start(mkfs, args);
    // Covers a program that did not start, one that took over 30 s and one that reported an error.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

// A 64 MiB FAT16 card in a reader at Card, its image as the device, the mount table in a file.
struct Setup {
    QTemporaryDir dir;
    QString image = dir.filePath(QStringLiteral("card.img"));
    QString mountInfo = dir.filePath(QStringLiteral("mountinfo"));
    FakeDriveList drives;
    // Outcome, new mount point and error text. With NotManaged the run turns to mkfs, which the
    // tests rely on when they pass &udisks.
    RecordingFormat udisks{{FormatOutcome::NotManaged, {}, {}}};
    RecordingFormat mkfs;
    QStringList stages;
    QString detail;
    QString rewrittenAt;
    bool rewriteAnswer = true;
    bool touched = false;

    Setup() {
        DriveInfo d = CardDrive(Card);
        // Has to equal the source in the mount line that SetMount writes from the same member.
        d.source = image;
        d.label = QStringLiteral("KR471");
        drives.drives = {d};
        SetMount(QStringLiteral("36"));
    }
    // An empty id leaves an empty table, as if the card had been taken out. Otherwise the table is
    // exactly one line long, so a new id replaces the old mount.
    void SetMount(const QString& id, const QString& mode = "rw", const QString& fsMode = "rw") {
        QFile f(mountInfo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(id.isEmpty() ? QByteArray() : MountLine(id, image, mode, fsMode).toUtf8());
    }
    // There must be a card to find, as the result is dereferenced without a check; call it before
    // the card is changed.
    FormatTarget Asked() { return *FindFormatTarget(drives, Card, mountInfo); }
    // Runs the format to its end; false when it did not end within the wait.
    bool Run(const FormatTarget& asked, VolumeFormat* first, int limitMs = 10000) {
        // A null first means that no disk service is there. The callback gets the mount point the
        // card ended up at and leaves it in rewrittenAt, which stays empty without a rewrite.
        FormatRun run(
            drives, asked, first, mkfs,
            [this](const QString& at) {
                rewrittenAt = at;
                return rewriteAnswer;
            },
            limitMs, mountInfo);
        StageLog log;
        run.SetProgress(&log);
        // Connected before Start, since a refusal may be reported while Start is still running.
        // The last text received is the one kept.
        QObject::connect(&run, &FormatRun::DetailChanged, [this](const QString& t) { detail = t; });
        QSignalSpy finished(&run, &FormatRun::Finished);
        run.Start();
        // Finished may have come during Start already. wait would then look for a second signal
        // and run into its time limit, so the spy is checked first.
        const bool ended = !finished.isEmpty() || finished.wait(limitMs + 5000);
        // If the counts below are wrong, a sentence is added to this copy and no expected list can
        // match it.
        stages = log.Stages;
        // One pass, each stage finished before the next, the last one too.
        if (log.Begins != 1 || log.Finished != log.Stages.size())
            stages << QStringLiteral("begun %1 times, %2 stages finished")
                          .arg(log.Begins)
                          .arg(log.Finished);
        touched = run.Touched();
        return ended;
    }
};

const QStringList SucceededStages{" Format FAT16 file system /media/alice/KR471",
                                  " FAT16 format complete", " KR-471 file setting",
                                  " KR-471 format complete"};
// Also fits a card that was formatted but failed the check, as the stage " FAT16 format complete"
// comes only after that check.
const QStringList FailedStages{" Format FAT16 file system /media/alice/KR471",
                               " KR-471 format error"};

} // namespace

// One format from the last look at the volume to the rewrite, with made-up ways of formatting.
class TestFormatRun : public QObject {
    Q_OBJECT
private slots:
    // Each slot with a _data partner is called once per row and builds its own Setup, so rows
    // cannot affect one another.
    void ChangedCardsAreNeverFormatted_data();
    void ChangedCardsAreNeverFormatted();
    void TheDiskServiceGoesFirstAndMkfsWhereItCannot();
    void AFailedFormatEndsWithItsErrorText();
    void AFormatThatDoesNotEndRunsOutOfTime();
    void TheBootSectorDecidesWhetherItWorked_data();
    void TheBootSectorDecidesWhetherItWorked();
    void AFailedRewriteIsAFormatError();
};

void TestFormatRun::ChangedCardsAreNeverFormatted_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("formatted");
    QTest::newRow("unchanged") << "" << true;
    QTest::newRow("card taken out") << "unmounted" << false;
    QTest::newRow("gone from the drive list") << "gone" << false;
    QTest::newRow("another card in the reader") << "remounted" << false;
    QTest::newRow("now 256 MiB") << "256MiB" << false;
    // The smallest size that must be refused; the row above is far over the limit, this one tests
    // its edge.
    QTest::newRow("one byte over 128 MiB") << "128MiB+1" << false;
    QTest::newRow("now FAT32") << "FAT32" << false;
    QTest::newRow("a volume of the running system") << "system" << false;
    QTest::newRow("an internal disk") << "internal" << false;
    QTest::newRow("a network drive") << "network" << false;
    QTest::newRow("not ready") << "not ready" << false;
    QTest::newRow("mounted read-only") << "read-only" << false;
    QTest::newRow("file system read-only") << "fs read-only" << false;
}

void TestFormatRun::ChangedCardsAreNeverFormatted() {
    QFETCH(QString, change);
    QFETCH(bool, formatted);
    Setup s;
    QVERIFY(s.dir.isValid());
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16", "-n", "KR471"}), QString());
    // Holds the card as the user agreed to it. The run has to compare it with what it finds at the
    // start and refuse on a difference.
    const FormatTarget asked = s.Asked();
    // Refers to the entry in the fake list itself, so changes reach the run. After Remove the
    // reference is no longer valid and is not used again.
    DriveInfo& now = s.drives.drives[0];
    if (change == "unmounted")
        s.SetMount({});
    else if (change == "gone")
        s.drives.Remove(Card);
    else if (change == "remounted")
        s.SetMount(QStringLiteral("37"));
    else if (change == "256MiB")
        now.totalBytes = 256LL * 1024 * 1024;
    else if (change == "128MiB+1")
        now.totalBytes = CardSizeLimit + 1;
    else if (change == "FAT32")
        now.fileSystem = QStringLiteral("FAT32");
    else if (change == "system")
        now.systemVolume = true;
    else if (change == "internal")
        now.device = DeviceKind::InternalDisk;
    else if (change == "network")
        now.type = DriveType::Network;
    else if (change == "not ready")
        now.ready = false;
    else if (change == "read-only")
        s.SetMount(QStringLiteral("36"), QStringLiteral("ro"));
    else if (change == "fs read-only")
        s.SetMount(QStringLiteral("36"), QStringLiteral("rw"), QStringLiteral("ro"));

    QVERIFY(s.Run(asked, &s.udisks));
    // Counts both ways together, because a card that has changed must reach neither of them.
    QCOMPARE(s.udisks.Starts + s.mkfs.Starts > 0, formatted);
    QCOMPARE(s.touched, formatted);
    QCOMPARE(s.stages, formatted ? SucceededStages : FailedStages);
    QCOMPARE(s.detail.isEmpty(), formatted);
    // Both read-only rows expect the same text, whichever of the two lists of options holds "ro".
    if (change.contains("read-only"))
        QCOMPARE(s.detail, QStringLiteral("the card is mounted read-only at /media/alice/KR471 "
                                          "(Read-only file system); nothing was erased"));
}

void TestFormatRun::TheDiskServiceGoesFirstAndMkfsWhereItCannot() {
    Setup s;
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16", "-n", "KR471"}), QString());
    QVERIFY(s.Run(s.Asked(), &s.udisks));
    QCOMPARE(s.udisks.Starts, 1);
    QCOMPARE(s.mkfs.Starts, 1);
    QCOMPARE(s.mkfs.Label, QStringLiteral("KR471"));
    QCOMPARE(s.rewrittenAt, Card);

    // The service formats it and mounts it elsewhere: the rewrite follows the card there.
    Setup t;
    QCOMPARE(MakeImage(t.image, 64, {"-F", "16", "-n", "KR471"}), QString());
    // The service names a new mount point, and mkfs must stay unused since the card is already
    // formatted.
    RecordingFormat service({FormatOutcome::Formatted, QStringLiteral("/media/alice/KR4711"), {}});
    QVERIFY(t.Run(t.Asked(), &service));
    QCOMPARE(t.mkfs.Starts, 0);
    QCOMPARE(t.rewrittenAt, QStringLiteral("/media/alice/KR4711"));
    QCOMPARE(t.stages, SucceededStages);

    // Without a disk service mkfs formats at once.
    Setup u;
    QCOMPARE(MakeImage(u.image, 64, {"-F", "16", "-n", "KR471"}), QString());
    QVERIFY(u.Run(u.Asked(), nullptr));
    QCOMPARE(u.mkfs.Starts, 1);
    QCOMPARE(u.stages, SucceededStages);
}

void TestFormatRun::AFailedFormatEndsWithItsErrorText() {
    Setup s;
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16", "-n", "KR471"}), QString());
    RecordingFormat refused(
        {FormatOutcome::Failed, {}, QStringLiteral("UDisks2 Format: Not authorized")});
    QVERIFY(s.Run(s.Asked(), &refused));
    QCOMPARE(s.mkfs.Starts, 0); // a refusal is no reason to try behind the service's back
    QCOMPARE(s.stages, FailedStages);
    QCOMPARE(s.detail, QStringLiteral("UDisks2 Format: Not authorized"));
    QVERIFY(s.rewrittenAt.isEmpty());
}

void TestFormatRun::AFormatThatDoesNotEndRunsOutOfTime() {
    Setup s;
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16", "-n", "KR471"}), QString());
    RecordingFormat silent;
    silent.Answers = false;
    QElapsedTimer clock;
    clock.start();
    // The run's own limit of 300 ms ends this, well before the 5300 ms that Setup waits for
    // Finished. The way is then abandoned once, and mkfs is not tried after it.
    QVERIFY(s.Run(s.Asked(), &silent, 300));
    QVERIFY(clock.elapsed() >= 250); // a coarse timer may fire a little early
    QCOMPARE(silent.Abandons, 1);
    QCOMPARE(s.mkfs.Starts, 0);
    QCOMPARE(s.stages, FailedStages);
    QCOMPARE(s.detail, QStringLiteral("the format did not end within 0.3 s"));
}

void TestFormatRun::TheBootSectorDecidesWhetherItWorked_data() {
    // How the card is left: mkfs.fat options, "part" (FAT16 on half the card), "junk" (no file
    // system), or "unreadable" (the source cannot be read: the drive list decides, from the
    // volume that came back at another mount point as backAs).
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("backAs");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("FAT16") << QStringList{"-F", "16"} << "" << true;
    QTest::newRow("FAT12") << QStringList{"-F", "12"} << "" << true;
    QTest::newRow("FAT32") << QStringList{"-F", "32"} << "" << false;
    QTest::newRow("FAT16 on part of the card") << QStringList{"part"} << "" << false;
    QTest::newRow("no file system") << QStringList{"junk"} << "" << false;
    QTest::newRow("unreadable, back as FAT") << QStringList{"unreadable"} << "FAT" << true;
    QTest::newRow("unreadable, back as FAT32") << QStringList{"unreadable"} << "FAT32" << false;
    QTest::newRow("unreadable, not back") << QStringList{"unreadable"} << "" << false;
}

void TestFormatRun::TheBootSectorDecidesWhetherItWorked() {
    QFETCH(QStringList, made);
    QFETCH(QString, backAs);
    QFETCH(bool, accepted);
    Setup s;
    // The card as the way of formatting left it, before it says it is done.
    if (made == QStringList{"unreadable"}) {
        // Points into a directory that does not exist, so the boot sector cannot be read. image is
        // changed first because SetMount takes the source from it.
        s.image = s.dir.filePath(QStringLiteral("no access/card.img"));
        s.drives.drives[0].source = s.image;
        s.SetMount(QStringLiteral("36"));
    } else if (made == QStringList{"junk"}) {
        QCOMPARE(MakeImage(s.image, 64, {"-F", "16"}), QString());
        QFile f(s.image);
        // Opened for reading too, because WriteOnly alone would empty the image before the sector
        // is overwritten.
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(512, 'x'));
    } else if (made == QStringList{"part"}) {
        // The count is in blocks of 1024 bytes, so the file system covers 32 MiB of the 64 MiB
        // image and its size does not fit the card.
        QCOMPARE(MakeImage(s.image, 64, {"-F", "16"}, QStringLiteral("32768")), QString());
    } else {
        QCOMPARE(MakeImage(s.image, 64, made), QString());
    }
    const QString elsewhere = QStringLiteral("/media/alice/KR4711");
    if (!backAs.isEmpty()) {
        // Added beside the entry at Card, which still says what it did before the format. Without
        // an entry at elsewhere an unreadable card counts as failed.
        DriveInfo back = CardDrive(elsewhere);
        back.fileSystem = backAs;
        s.drives.drives << back;
    }
    RecordingFormat service({FormatOutcome::Formatted, elsewhere, {}});
    QVERIFY(s.Run(s.Asked(), &service));
    QCOMPARE(s.stages, accepted ? SucceededStages : FailedStages);
    // A card that failed the check must not be written to, so the place stays empty.
    QCOMPARE(s.rewrittenAt, accepted ? elsewhere : QString());
}

void TestFormatRun::AFailedRewriteIsAFormatError() {
    Setup s;
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16"}), QString());
    // Makes the callback report failure after a format that worked, so the error has to come from
    // the rewrite alone.
    s.rewriteAnswer = false;
    QVERIFY(s.Run(s.Asked(), nullptr));
    // Four stages, not the two of FailedStages, since the format and its check were already
    // through. The parentheses keep the commas in the list from being read as macro arguments.
    QCOMPARE(s.stages,
             (QStringList{" Format FAT16 file system /media/alice/KR471", " FAT16 format complete",
                          " KR-471 file setting", " KR-471 format error"}));
}

// Sets up a core application without a display, which supplies the event loop that the wait for
// Finished needs.
QTEST_GUILESS_MAIN(TestFormatRun)
#include "tst_format_run.moc"
