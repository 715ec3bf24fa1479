/*
 * Puts FormatJob through formats with scripted ways of formatting, a fake drive list and a mount
 * table kept in a temporary file, with an image file as the device. Setup holds these together:
 * the drive entry and the mount line name the same image. A test prepares them, takes the card
 * with Asked() and hands it to Run, which blocks until the job returns and then leaves the stages,
 * detail text, touched flag and place of the rewrite in Setup for comparison. The stop test builds
 * its own job instead, because it must act while the job runs.
 */
#include "card/card_drives.h"
#include "card/format_job.h"
#include "card/format_ways.h"
#include "card/recording_format.h"
#include "helpers/fake_drive_list.h"
#include "helpers/scripted_prompter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace kr471;
using namespace kr471::test;

namespace {

// The expected stage and detail texts spell this path out, so a change here has to be made there
// too.
const QString Card = QStringLiteral("/media/alice/KR471");

// Builds one line in the layout of Linux's mountinfo: mount id, parent id, device, root, mount
// point, mount options, then after the dash the file system type, source and file system options.
// With id 36 and the defaults it starts "36 28 8:17 / /media/alice/KR471 rw,nosuid". mode and
// fsMode are two parameters because a volume can be read-only in either list of options.
QString MountLine(const QString& id, const QString& source, const QString& mode = "rw",
                  const QString& fsMode = "rw", const QString& at = Card,
                  const QString& device = "8:17") {
    // Spaces separate the fields, so a space in the source is written as the four characters \040:
    // "no access/card.img" becomes "no\040access/card.img". The mount point is not escaped, so at
    // must hold no space. replace works in place, hence the copy of source.
    return id + QStringLiteral(" 28 ") + device + QStringLiteral(" / ") + at + ' ' + mode +
           QStringLiteral(",nosuid,nodev,relatime - vfat ") +
           QString(source).replace(' ', QStringLiteral("\\040")) + ' ' + fsMode +
           QStringLiteral(",fmask=0022\n");
}

// Makes an image file with mkfs.fat and its arguments (and a block count where given, to use
// only part of the image); "" on success, else why not.
QString MakeImage(const QString& path, int mib, const QStringList& mkfsArgs,
                  const QString& blocks = {}) {
    QFile::remove(path);
    QFile f(path);
    // The cast comes before the multiplication so that it is done in 64 bits; as int, 2048 MiB
    // would already overflow.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(mib) * 1024 * 1024))
        return QStringLiteral("cannot make ") + path;
    f.close();
    QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"));
    // The sbin directories are often not in an ordinary user's PATH, so they are searched by name
    // as a second try.
    if (mkfs.isEmpty())
        mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {"/usr/sbin", "/sbin"});
    if (mkfs.isEmpty())
        return QStringLiteral("mkfs.fat is not installed (Debian: dosfstools)");
    QProcess p;
    // mkfs.fat expects the block count after the device, so the path has to be added first.
    QStringList args = mkfsArgs + QStringList{path};
    if (!blocks.isEmpty())
        args << blocks;
    p.start(mkfs, args);
    // waitForFinished is also false when the program could not be started, so that case ends here
    // too.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

// A 64 MiB FAT16 card in a reader at Card, its image as the device, the mount table in a file.
struct Setup {
    // Must stay the first member: image and mountInfo are initialised from it. The directory and
    // the files in it are removed when the Setup goes.
    QTemporaryDir dir;
    QString image = dir.filePath(QStringLiteral("card.img"));
    QString mountInfo = dir.filePath(QStringLiteral("mountinfo"));
    FakeDriveList drives;
    // The answer holds the outcome, the mount point where the card came back and the error text.
    // NotManaged is the default, so that a plain Run(asked, &udisks) goes on to mkfs.
    RecordingFormat udisks{{FormatOutcome::NotManaged, {}, {}}};
    RecordingFormat mkfs;
    QStringList stages;
    QString detail;
    QString rewrittenAt;
    // What the rewrite callback returns; set it before Run.
    bool rewriteAnswer = true;
    bool touched = false;

    Setup() {
        DriveInfo d = CardDrive(Card);
        d.source = image;
        d.label = QStringLiteral("KR471");
        drives.drives = {d};
        SetMount(QStringLiteral("36"));
    }
    // Replaces the whole table with one line for image, or with nothing when id is empty, which is
    // how a test takes the card out. It reads image at the time of the call, so a test that
    // changes image has to call it again.
    void SetMount(const QString& id, const QString& mode = "rw", const QString& fsMode = "rw") {
        QFile f(mountInfo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(id.isEmpty() ? QByteArray() : MountLine(id, image, mode, fsMode).toUtf8());
    }
    // One more line of the mount table: source mounted at at (on top of what is there).
    void AddMount(const QString& id, const QString& source, const QString& at = Card,
                  const QString& device = "8:17") {
        QFile f(mountInfo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(MountLine(id, source, "rw", "rw", at, device).toUtf8());
    }
    // Dereferences the result unchecked, so the card must be in the drive list and in the mount
    // table at this moment. Tests that spoil the card therefore call it first.
    FormatTarget Asked() { return *FindFormatTarget(drives, Card, mountInfo); }
    // Runs the format on this thread to its end; false when it did not end within the wait.
    bool Run(const FormatTarget& asked, VolumeFormat* first, int limitMs = 10000) {
        // first may be null, which stands for a system without a disk service.
        ChosenFormatWays ways(first, mkfs);
        FormatJob job(
            drives, asked, ways,
            [this](const QString& at, JobProgress&, Prompter&) {
                // rewrittenAt stays empty when the job does not call this, and the tests use that
                // to see that nothing was written.
                rewrittenAt = at;
                return rewriteAnswer;
            },
            limitMs, mountInfo);
        job.SetStagePause(0);
        StageLog log;
        ScriptedPrompter prompter;
        QElapsedTimer clock;
        clock.start();
        job.Run(log, prompter);
        // Taken after the job has returned, with 5 s of grace: a limit of 300 ms must be over
        // within 5300 ms.
        const bool ended = clock.elapsed() < limitMs + 5000;
        detail = job.Detail();
        // A wrong count below adds an entry to this copy, so the test's comparison of stages fails
        // and shows the counts.
        stages = log.Stages;
        // One pass, each stage finished before the next, the last one too.
        if (log.Begins != 1 || log.Finished != log.Stages.size())
            stages << QStringLiteral("begun %1 times, %2 stages finished")
                          .arg(log.Begins)
                          .arg(log.Finished);
        touched = job.Touched();
        return ended;
    }
};

const QStringList SucceededStages{" Format FAT16 file system /media/alice/KR471",
                                  " FAT16 format complete", " KR-471 file setting",
                                  " KR-471 format complete"};
// Only two entries, because "FAT16 format complete" is reported after the check of the result. The
// list thus fits a card refused before the erase as well as one that came back wrong.
const QStringList FailedStages{" Format FAT16 file system /media/alice/KR471",
                               " KR-471 format error"};

} // namespace

// One format job from the last look at the volume to the rewrite, with made-up ways of
// formatting.
class TestFormatJob : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot once for each row of its _data partner, so every row gets a fresh Setup
    // with its own directory and image.
    void ChangedCardsAreNeverFormatted_data();
    void ChangedCardsAreNeverFormatted();
    void TheDiskServiceGoesFirstAndMkfsWhereItCannot();
    void AFailedFormatEndsWithItsErrorText();
    void AFormatThatDoesNotEndRunsOutOfTime();
    void TheBootSectorDecidesWhetherItWorked_data();
    void TheBootSectorDecidesWhetherItWorked();
    void AFailedRewriteIsAFormatError();
    void OnlyTheCardFormattedIsWritten_data();
    void OnlyTheCardFormattedIsWritten();
    void AStopEndsTheFormatAtOnce_data();
    void AStopEndsTheFormatAtOnce();
};

// change is a key for the chain of ifs in the test. A key without a branch there would leave the
// card as it was, and the row would fail because the format went through.
void TestFormatJob::ChangedCardsAreNeverFormatted_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("formatted");
    QTest::newRow("unchanged") << "" << true;
    QTest::newRow("card taken out") << "unmounted" << false;
    QTest::newRow("gone from the drive list") << "gone" << false;
    QTest::newRow("another card in the reader") << "remounted" << false;
    QTest::newRow("another image, the same mount and device") << "other source" << false;
    QTest::newRow("mounted over another volume") << "stacked" << false;
    QTest::newRow("now 256 MiB") << "256MiB" << false;
    QTest::newRow("one byte over 128 MiB") << "128MiB+1" << false;
    QTest::newRow("now FAT32") << "FAT32" << false;
    QTest::newRow("a volume of the running system") << "system" << false;
    QTest::newRow("an internal disk") << "internal" << false;
    QTest::newRow("a network drive") << "network" << false;
    QTest::newRow("not ready") << "not ready" << false;
    QTest::newRow("mounted read-only") << "read-only" << false;
    QTest::newRow("file system read-only") << "fs read-only" << false;
}

void TestFormatJob::ChangedCardsAreNeverFormatted() {
    QFETCH(QString, change);
    QFETCH(bool, formatted);
    Setup s;
    QVERIFY(s.dir.isValid());
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16", "-n", "KR471"}), QString());
    // Taken while everything is still in order; the changes that follow happen between the
    // question to the user and the job's last look.
    const FormatTarget asked = s.Asked();
    // A reference into the list, so the branches change the very entry the job will look up. It
    // must not be used once Remove has taken that entry out.
    DriveInfo& now = s.drives.drives[0];
    if (change == "unmounted")
        s.SetMount({});
    else if (change == "gone")
        s.drives.Remove(Card);
    else if (change == "remounted")
        s.SetMount(QStringLiteral("37"));
    else if (change == "other source") {
        // SetMount can only write image, so the table is emptied and the line appended. Id 36 and
        // device 8:17 stay the same, and the source alone gives the change away.
        s.SetMount({});
        s.AddMount(QStringLiteral("36"), s.image + QStringLiteral("2"));
    } else if (change == "stacked") {
        // The later line lies on top. Mount 36 is still there with its source and device, but 30
        // lies beneath it at the same place, and that alone must stop the format.
        s.SetMount(QStringLiteral("30"));
        s.AddMount(QStringLiteral("36"), s.image);
    } else if (change == "256MiB")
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
    // For the unchanged card both ways start, 1 + 1, since udisks answers NotManaged. In the other
    // rows neither may start.
    QCOMPARE(s.udisks.Starts + s.mkfs.Starts > 0, formatted);
    QCOMPARE(s.touched, formatted);
    QCOMPARE(s.stages, formatted ? SucceededStages : FailedStages);
    QCOMPARE(s.detail.isEmpty(), formatted);
    if (change == "stacked")
        QCOMPARE(s.detail, QStringLiteral("the card is mounted over another volume at "
                                          "/media/alice/KR471; nothing was erased"));
    if (change.contains("read-only"))
        QCOMPARE(s.detail, QStringLiteral("the card is mounted read-only at /media/alice/KR471 "
                                          "(Read-only file system); nothing was erased"));
}

void TestFormatJob::TheDiskServiceGoesFirstAndMkfsWhereItCannot() {
    Setup s;
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16", "-n", "KR471"}), QString());
    QVERIFY(s.Run(s.Asked(), &s.udisks));
    QCOMPARE(s.udisks.Starts, 1);
    QCOMPARE(s.mkfs.Starts, 1);
    // The label comes from the drive entry, so the card keeps its name through the format.
    QCOMPARE(s.mkfs.Label, QStringLiteral("KR471"));
    QCOMPARE(s.rewrittenAt, Card);

    // The service formats it and mounts it elsewhere: the rewrite follows the card there.
    Setup t;
    QCOMPARE(MakeImage(t.image, 64, {"-F", "16", "-n", "KR471"}), QString());
    RecordingFormat service({FormatOutcome::Formatted, QStringLiteral("/media/alice/KR4711"), {}});
    // The job looks up what is mounted at the place the service reports, so the table needs a line
    // there before the run.
    t.AddMount(QStringLiteral("37"), t.image, QStringLiteral("/media/alice/KR4711"));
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

void TestFormatJob::AFailedFormatEndsWithItsErrorText() {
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

void TestFormatJob::AFormatThatDoesNotEndRunsOutOfTime() {
    Setup s;
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16", "-n", "KR471"}), QString());
    RecordingFormat silent;
    silent.Answers = false;
    QElapsedTimer clock;
    clock.start();
    // 300 ms is the job's own limit, and the detail text gives it as 0.3 s. The silent way must be
    // given up exactly once, and mkfs must not follow it.
    QVERIFY(s.Run(s.Asked(), &silent, 300));
    QVERIFY(clock.elapsed() >= 250); // a coarse timer may fire a little early
    QCOMPARE(silent.GaveUps.load(), 1);
    QCOMPARE(s.mkfs.Starts, 0);
    QCOMPARE(s.stages, FailedStages);
    QCOMPARE(s.detail, QStringLiteral("the format did not end within 0.3 s"));
}

void TestFormatJob::TheBootSectorDecidesWhetherItWorked_data() {
    // How the card is left: mkfs.fat options, "part" (FAT16 on half the card), "junk" (no file
    // system), or "unreadable" (the source cannot be read: the drive list decides, from the
    // volume that came back at another mount point as backAs).
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("backAs");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("FAT16") << QStringList{"-F", "16"} << "" << true;
    // FAT12 passes like FAT16, although the stage texts speak of FAT16 only.
    QTest::newRow("FAT12") << QStringList{"-F", "12"} << "" << true;
    QTest::newRow("FAT32") << QStringList{"-F", "32"} << "" << false;
    QTest::newRow("FAT16 on part of the card") << QStringList{"part"} << "" << false;
    QTest::newRow("no file system") << QStringList{"junk"} << "" << false;
    QTest::newRow("unreadable, back as FAT") << QStringList{"unreadable"} << "FAT" << true;
    QTest::newRow("unreadable, back as FAT32") << QStringList{"unreadable"} << "FAT32" << false;
    QTest::newRow("unreadable, back as 256 MiB") << QStringList{"unreadable"} << "256MiB" << false;
    QTest::newRow("unreadable, not back") << QStringList{"unreadable"} << "" << false;
}

void TestFormatJob::TheBootSectorDecidesWhetherItWorked() {
    QFETCH(QStringList, made);
    QFETCH(QString, backAs);
    QFETCH(bool, accepted);
    Setup s;
    // The card as the way of formatting left it, before it says it is done.
    if (made == QStringList{"unreadable"}) {
        // The directory "no access" is never made, so opening the source fails. The drive entry
        // and the mount line must both get the new path, or Asked() would not describe one and the
        // same card.
        s.image = s.dir.filePath(QStringLiteral("no access/card.img"));
        s.drives.drives[0].source = s.image;
        s.SetMount(QStringLiteral("36"));
    } else if (made == QStringList{"junk"}) {
        QCOMPARE(MakeImage(s.image, 64, {"-F", "16"}), QString());
        QFile f(s.image);
        // ReadWrite keeps the rest of the image; WriteOnly would cut the file to nothing.
        QVERIFY(f.open(QIODevice::ReadWrite));
        // 512 bytes cover the whole boot sector, so neither its signature nor its size fields
        // survive.
        f.write(QByteArray(512, 'x'));
    } else if (made == QStringList{"part"}) {
        // mkfs.fat counts blocks of 1024 bytes: 32768 of them make 32 MiB, half of the 64 MiB
        // image.
        QCOMPARE(MakeImage(s.image, 64, {"-F", "16"}, QStringLiteral("32768")), QString());
    } else {
        QCOMPARE(MakeImage(s.image, 64, made), QString());
    }
    const QString elsewhere = QStringLiteral("/media/alice/KR4711");
    if (!backAs.isEmpty()) {
        // The new entry stands beside the old one at Card. Only this one is at the mount point the
        // service reports, so it decides when the boot sector cannot be read.
        DriveInfo back = CardDrive(elsewhere);
        if (backAs == "256MiB")
            back.totalBytes = 256LL * 1024 * 1024;
        else
            back.fileSystem = backAs;
        s.drives.drives << back;
    }
    s.AddMount(QStringLiteral("37"), s.image, elsewhere);
    RecordingFormat service({FormatOutcome::Formatted, elsewhere, {}});
    QVERIFY(s.Run(s.Asked(), &service));
    QCOMPARE(s.stages, accepted ? SucceededStages : FailedStages);
    QCOMPARE(s.rewrittenAt, accepted ? elsewhere : QString());
    if (backAs == "256MiB")
        QCOMPARE(s.detail, QStringLiteral("the card came back as no card: larger than 128 MiB"));
}

void TestFormatJob::OnlyTheCardFormattedIsWritten_data() {
    // What stands at the card's place once the way says it formatted the card there.
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("detail");
    QTest::newRow("the card") << "card"
                              << "";
    QTest::newRow("nothing") << "nothing"
                             << "the card did not come back at /media/alice/KR471";
    QTest::newRow("the volume beneath")
        << "beneath"
        << "another volume than the card formatted is mounted at /media/alice/KR471 "
           "(/media/alice/beneath.img); nothing was written to it";
    // Source and device must both match. This row changes only the device, from 8:17 to 8:33,
    // while the row above changes only the source.
    QTest::newRow("the card's source on another device")
        << "other device"
        << "another volume than the card formatted is mounted at /media/alice/KR471 (IMAGE); "
           "nothing was written to it";
}

void TestFormatJob::OnlyTheCardFormattedIsWritten() {
    QFETCH(QString, back);
    QFETCH(QString, detail);
    Setup s;
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16"}), QString());
    const FormatTarget asked = s.Asked();
    // The way takes the card off, formats it and leaves at its place what the row says.
    RecordingFormat service({FormatOutcome::Formatted, Card, {}});
    // Runs while the service is formatting, after the job's last look, so the table changes
    // between that look and the check of the result. The card returns with mount id 40 instead of
    // 36, which is accepted, as a new mount gets a new id.
    service.During = [&] {
        s.SetMount({});
        if (back == "card")
            s.AddMount(QStringLiteral("40"), s.image);
        else if (back == "beneath")
            s.AddMount(QStringLiteral("30"), QStringLiteral("/media/alice/beneath.img"));
        else if (back == "other device")
            s.AddMount(QStringLiteral("40"), s.image, Card, QStringLiteral("8:33"));
    };
    QVERIFY(s.Run(asked, &service));
    // The image's path is known only at run time, so the row carries the word IMAGE in its place.
    QCOMPARE(s.detail, QString(detail).replace("IMAGE", s.image));
    QCOMPARE(s.stages, detail.isEmpty() ? SucceededStages : FailedStages);
    QCOMPARE(s.rewrittenAt, detail.isEmpty() ? Card : QString());
}

// A stop from the job's window ends every stage at once; one before the last look erases nothing.
void TestFormatJob::AStopEndsTheFormatAtOnce_data() {
    QTest::addColumn<bool>("beforeErase");
    QTest::newRow("while the way runs") << false;
    QTest::newRow("before the last look") << true;
}

void TestFormatJob::AStopEndsTheFormatAtOnce() {
    QFETCH(bool, beforeErase);
    Setup s;
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16"}), QString());
    RecordingFormat silent;
    silent.Answers = false;
    // Built by hand, since Setup::Run would block this thread until the end. The limit of 60000 ms
    // is far beyond the waits below, so an early end can only come from the stop.
    ChosenFormatWays ways(&silent, s.mkfs);
    bool rewritten = false;
    FormatJob job(
        s.drives, s.Asked(), ways,
        [&](const QString&, JobProgress&, Prompter&) { return rewritten = true; }, 60000,
        s.mountInfo);
    StageLog log;
    log.StopNow = beforeErase;
    ScriptedPrompter prompter;
    std::atomic<bool> ended{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        job.Run(log, prompter);
        ended = true;
    }));
    worker->start();
    if (!beforeErase) {
        // The stop must hit a way that is already running, so the test waits for its start before
        // it sets StopNow.
        QTRY_COMPARE(silent.Starts.load(), 1);
        QElapsedTimer clock;
        clock.start();
        log.StopNow = true;
        QTRY_VERIFY_WITH_TIMEOUT(ended.load(), 5000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }
    // The job, its log and rewritten are plain data written by the worker, so they are read only
    // after it has ended.
    QVERIFY(worker->wait(5000));
    QCOMPARE(silent.Starts.load(), beforeErase ? 0 : 1);
    QCOMPARE(job.Touched(), !beforeErase);
    QCOMPARE(job.Detail(), QStringLiteral("the format was stopped before its end"));
    QCOMPARE(log.Stages, FailedStages);
    QVERIFY(!rewritten);
}

void TestFormatJob::AFailedRewriteIsAFormatError() {
    Setup s;
    QCOMPARE(MakeImage(s.image, 64, {"-F", "16"}), QString());
    s.rewriteAnswer = false;
    QVERIFY(s.Run(s.Asked(), nullptr));
    // The format itself succeeded, so the error comes as the fourth stage. The extra parentheses
    // keep the macro from splitting the list at its commas.
    QCOMPARE(s.stages,
             (QStringList{" Format FAT16 file system /media/alice/KR471", " FAT16 format complete",
                          " KR-471 file setting", " KR-471 format error"}));
}

// Needs no display. The moc file is included because the class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestFormatJob)
#include "tst_format_job.moc"
