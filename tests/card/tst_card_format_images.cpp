#include "card/card_drives.h"
#include "card/card_writer.h"
#include "card/format_job.h"
#include "card/format_ways.h"
#include "card/mkfs_format.h"
#include "card/recording_format.h"
#include "card/rewrite_after_format.h"
#include "card/test_card.h"
#include "data/document.h"
#include "data/setting_writer.h"
#include "helpers/file_bytes.h"
#include "helpers/scripted_prompter.h"
#include "platform/fat_boot_sector.h"
#include "platform/linux_file_system.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace kr471;
using namespace kr471::test;

namespace {

// KR471_SOURCE_DIR has to be a string literal, because it is joined to the path at compile time.
QByteArray ShippedTone() {
    return ReadBytes(QStringLiteral(KR471_SOURCE_DIR "/resources/SIN1KHZ.MP2"));
}

QStringList Entries(const QString& folder, const QString& label = {}) {
    // Hidden entries are included so that a leftover dot file makes a comparison fail, and sorting
    // by name gives the callers a fixed order to compare with.
    QStringList names = QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // Drops an entry named like the volume label, so that a root listing compares equal whether or
    // not the mount shows the label as a file.
    names.removeAll(label);
    return names;
}

// The card file of a blank card (it names the test tone when surveillance is on): attribute 0 (128
// slots), no name, no sentences, 64 programs with the option word 2F01, one repeat, no interval and
// no steps.
QByteArray BlankCardFile(const QString& programFolder, bool surveillance) {
    // The surveillance flag and the setting both go into a document of its own, so the expected
    // bytes do not depend on the document under test.
    Document blank(programFolder);
    blank.SetSurveillanceOn(surveillance);
    // A reference, so the assignments below change the document that is handed to
    // WriteCardRecords().
    SettingData& d = blank.CurrentSetting;
    d = SettingData();
    d.Card.Attribute = 0;
    d.Card.SettingFileName = QStringLiteral("KR471.CSV");
    for (int p = 0; p < ProgramCount; ++p) {
        // The number is padded to three digits: p = 0 gives P001 and p = 63 gives P064.
        d.Programs[std::size_t(p)].Name = QStringLiteral("P%1").arg(p + 1, 3, 10, QChar('0'));
        d.Programs[std::size_t(p)].Option = 0x2F01;
    }
    return WriteCardRecords(blank);
}

// A script standing in for one of the format's programs: it logs its name and arguments, runs
// then what it is given, and fails with a message where told to.
QString Recorder(const QString& folder, const QString& name, bool fails,
                 const QByteArray& then = {}) {
    const QString path = folder + '/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\necho \"" + name.toUtf8() + " $*\" >> \"" + folder.toUtf8() + "/log\"\n" +
            then + '\n' +
            (fails ? QByteArray("echo \"" + name.toUtf8() + ": it went wrong\" >&2\nexit 3\n")
                   : QByteArray("exit 0\n")));
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The first word of every line the recorders logged.
QStringList Ran(const QString& folder) {
    QStringList ran;
    for (const QString& l :
         QString::fromUtf8(ReadBytes(folder + "/log")).split('\n', Qt::SkipEmptyParts))
        ran << l.section(' ', 0, 0);
    return ran;
}

// A FUSE card in a made-up reader: its mount table says it is mounted, whoever asks.
FormatTarget FakeFuseCard(const QString& folder) {
    FormatTarget target;
    target.drive.name = folder + QStringLiteral("/card");
    target.drive.source = folder + QStringLiteral("/card.img");
    target.mount.fsType = QStringLiteral("fuse");
    target.mount.options = QStringLiteral("rw");
    WriteBytes(target.drive.source, QByteArray(4096, '\0'));
    WriteBytes(folder + QStringLiteral("/mountinfo"), "48 28 0:43 / " + target.drive.name.toUtf8() +
                                                          " rw - fuse " +
                                                          target.drive.source.toUtf8() + " rw\n");
    return target;
}

} // namespace

// The format on FAT images mounted through FUSE, without a disk service: the card is erased,
// made FAT16 with its label, mounted again and given a blank setting file.
class TestCardFormatImages : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(tmp_.isValid()); }
    void AProjectCardBecomesABlankCard_data();
    void AProjectCardBecomesABlankCard();
    void CommandsGetArgumentLists_data();
    void CommandsGetArgumentLists();
    void AFailingCommandStopsTheFormatWithItsText_data();
    void AFailingCommandStopsTheFormatWithItsText();
    void AReadOnlyCardIsRefusedBeforeAnythingIsErased();
    void MkfsWaitsUntilTheFuseDaemonLetsGoOfTheImage_data();
    void MkfsWaitsUntilTheFuseDaemonLetsGoOfTheImage();
    void AFormatOutOfTimeMountsTheCardAgain();

private:
    // Lives as long as the test object, so the files of one data row are still there when the next
    // row runs.
    QTemporaryDir tmp_;
};

void TestCardFormatImages::AProjectCardBecomesABlankCard_data() {
    QTest::addColumn<bool>("surveillance");
    QTest::newRow("surveillance on") << true;
    QTest::newRow("surveillance off") << false;
}

void TestCardFormatImages::AProjectCardBecomesABlankCard() {
    QFETCH(bool, surveillance);
    KR471_MOUNT_CARD(card, tmp_.path(), "hall", 32, 12, "HALLCARD");
    const QString program = tmp_.filePath(QStringLiteral("program"));
    const QString project = program + QStringLiteral("/Hall");
    QDir().mkpath(project);
    WriteBytes(program + QStringLiteral("/SIN1KHZ.MP2"), ShippedTone());

    LinuxFileSystem fs;
    OwnMountsDriveList drives({card.MountPoint()});
    ScriptedPrompter prompter;
    Document doc(program);
    doc.NewSetting();
    CardDrives cards(doc, drives);
    CardWriter writer(doc, cards, fs, prompter);

    // A 512-slot project written onto the card, and junk beside it.
    doc.WorkSetting.Project.Name = QStringLiteral("Hall");
    doc.WorkSetting.Card.Name = QStringLiteral("HALL");
    doc.WorkSetting.Card.Attribute |= CardAttr512Slots;
    for (int slot : {0, 299, 511}) {
        const QString name = QStringLiteral("S%1.MP2").arg(slot + 1);
        SentenceSlot& s = doc.WorkSetting.Slots[std::size_t(slot)];
        s.FileName = name;
        s.Control = QStringLiteral("A%1").arg(slot + 1, 3, 10, QChar('0'));
        s.SentenceNo = slot + 1;
        WriteBytes(project + '/' + name, ShippedTone() + name.toLatin1());
    }
    doc.ApplyEdits(SecAll);
    doc.TakeSnapshot();
    doc.CardSlot = card.MountPoint();
    QVERIFY(writer.WriteCard(false));
    QCOMPARE(Entries(card.MountPoint() + "/CONTENTS"),
             (QStringList{"S1.MP2", "S300.MP2", "S512.MP2", "SIN1KHZ.MP2"}));
    WriteBytes(card.MountPoint() + QStringLiteral("/JUNK.TXT"), "junk");
    QVERIFY(QDir(card.MountPoint()).mkdir(QStringLiteral("OLD")));
    WriteBytes(card.MountPoint() + QStringLiteral("/OLD/A.BIN"), QByteArray(4096, 'a'));
    doc.SetSurveillanceOn(surveillance);
    const SettingData work = doc.WorkSetting;
    const SettingData current = doc.CurrentSetting;
    const QString folder = doc.SentenceFolder;

    const std::optional<FormatTarget> asked = FindFormatTarget(drives, card.MountPoint());
    QVERIFY(asked);
    QCOMPARE(asked->drive.label, QStringLiteral("HALLCARD"));
    MkfsFormat mkfs;
    ChosenFormatWays ways(nullptr, mkfs);
    QString at;
    int documentCalls = 0;
    bool wholeWhileWritten = false;
    FormatJob job(drives, *asked, ways,
                  [&](const QString& mountPoint, JobProgress& progress, Prompter& asking) {
                      at = mountPoint;
                      return RewriteAfterFormat(doc, writer, mountPoint, progress, asking,
                                                [&](const std::function<void()>& call) {
                                                    ++documentCalls;
                                                    call();
                                                    // Windows that repaint while the card is
                                                    // written show the project, not the blank.
                                                    wholeWhileWritten =
                                                        doc.CurrentSetting == current &&
                                                        doc.SentenceFolder == folder;
                                                });
                  });
    job.SetStagePause(0);
    StageLog log;
    const QStringList& stages = log.Stages;
    job.Run(log, prompter);
    QVERIFY2(job.Succeeded(), qPrintable(job.Detail()));
    QCOMPARE(stages, (QStringList{QStringLiteral(" Format FAT16 file system ") + card.MountPoint(),
                                  " FAT16 format complete", " KR-471 file setting",
                                  " KR-471 format complete"}));
    QCOMPARE(at, card.MountPoint());
    // The document is touched only where it lives: to take the blank, and to hand the card back.
    QCOMPARE(documentCalls, 2);
    QVERIFY(wholeWhileWritten);
    QCOMPARE(doc.CardSlot, card.MountPoint());

    // FAT16 now (it was FAT12), the label kept, and only what a blank card holds.
    const std::optional<FatVolume> volume = ReadFatVolume(card.Image());
    QVERIFY(volume);
    QVERIFY(!volume->fat32);
    QCOMPARE(volume->label, QStringLiteral("HALLCARD"));
    QFile image(card.Image());
    QVERIFY(image.open(QIODevice::ReadOnly));
    const QByteArray boot = image.read(64);
    QCOMPARE(boot.mid(54, 8), QByteArray("FAT16   "));
    QCOMPARE(Entries(card.MountPoint(), "HALLCARD"), (QStringList{"CONTENTS", "KR471.CSV"}));
    QCOMPARE(ReadBytes(card.MountPoint() + "/KR471.CSV"), BlankCardFile(program, surveillance));
    QCOMPARE(Entries(card.MountPoint() + "/CONTENTS"),
             surveillance ? QStringList{"SIN1KHZ.MP2"} : QStringList());

    // The open project is as it was: 512 slots, unchanged, nothing to save.
    QCOMPARE(doc.WorkSetting, work);
    QCOMPARE(doc.CurrentSetting, current);
    QCOMPARE(doc.CurrentSetting.SlotCountUsed(), 512);
    QCOMPARE(doc.SentenceFolder, folder);
    QVERIFY(doc.SnapshotEqual());
    QVERIFY(doc.EditsEqual(SecAll));
    QVERIFY(prompter.Texts().isEmpty());

    QVERIFY(card.Unmount());
    QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the formatted card damaged");
}

void TestCardFormatImages::CommandsGetArgumentLists_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("unmount");
    QTest::addColumn<QStringList>("mkfs");
    QTest::addColumn<QStringList>("mount");
    // As the mount table writes them: blanks as \040.
    const QString fuse = "48 28 0:43 / /tmp/x/my\\040card rw,nosuid,nodev,relatime - fuse "
                         "/tmp/x/a\\040b.img rw,user_id=0,group_id=0";
    // The escaped blank \040 has to come back as a real one, with each path staying a single
    // argument. The "--" ends the options, so a path cannot be taken for one.
    QTest::newRow("image behind FUSE")
        << fuse << "KR471" << QStringList{"fusermount3", "-u", "/tmp/x/my card"}
        << QStringList{"mkfs.fat", "-F", "16", "-n", "KR471", "--", "/tmp/x/a b.img"}
        << QStringList{"fusefat", "-o", "rw+,fsname=/tmp/x/a b.img", "/tmp/x/a b.img",
                       "/tmp/x/my card"};
    // The replacement touches just the options of the mount; those after the dash still say rw.
    // The expected "ro" therefore has to come from the first set. Without a label, -n is left out
    // together with its value.
    QTest::newRow("read-only image, no label")
        << QString(fuse).replace(" rw,nosuid", " ro,nosuid") << ""
        << QStringList{"fusermount3", "-u", "/tmp/x/my card"}
        << QStringList{"mkfs.fat", "-F", "16", "--", "/tmp/x/a b.img"}
        << QStringList{"fusefat", "-o", "ro,fsname=/tmp/x/a b.img", "/tmp/x/a b.img",
                       "/tmp/x/my card"};
    // /dev/null stands in for a device node: whole-device cards need -I.
    QTest::newRow("kernel vfat on a device")
        << "36 28 8:17 / /media/alice/KR471 rw,nosuid,nodev,relatime - vfat /dev/null "
           "rw,fmask=0022,dmask=0022,errors=remount-ro"
        << "KR471" << QStringList{"umount", "/media/alice/KR471"}
        << QStringList{"mkfs.fat", "-I", "-F", "16", "-n", "KR471", "--", "/dev/null"}
        << QStringList{"mount",
                       "-t",
                       "vfat",
                       "-o",
                       "rw,nosuid,nodev,relatime,fmask=0022,dmask=0022,errors=remount-ro",
                       "/dev/null",
                       "/media/alice/KR471"};
}

// Runs no program: a line is parsed into a target, and the static builders are compared with the
// expected lists. The default Programs supply the plain names, such as mkfs.fat, that begin each
// list.
void TestCardFormatImages::CommandsGetArgumentLists() {
    QFETCH(QString, line);
    QFETCH(QString, label);
    QFETCH(QStringList, unmount);
    QFETCH(QStringList, mkfs);
    QFETCH(QStringList, mount);
    const QList<MountEntry> parsed = ParseMountInfo(line.toUtf8());
    QCOMPARE(parsed.size(), 1);
    FormatTarget target;
    target.mount = parsed[0];
    target.drive.name = parsed[0].mountPoint;
    target.drive.source = parsed[0].source;
    const MkfsFormat::Programs programs;
    QCOMPARE(MkfsFormat::UnmountCommand(programs, target), unmount);
    QCOMPARE(MkfsFormat::MkfsCommand(programs, target, label), mkfs);
    QCOMPARE(MkfsFormat::MountCommand(programs, target), mount);
}

void TestCardFormatImages::AFailingCommandStopsTheFormatWithItsText_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("ran");
    // A busy volume is asked again a few times before the format gives up.
    QStringList unmounts;
    // The bound is inclusive: one first attempt plus the retries, so 3 retries would give 4
    // entries.
    for (int i = 0; i <= MkfsFormat::UnmountRetries; ++i)
        unmounts << "fusermount3";
    QTest::newRow("unmount") << "fusermount3" << unmounts;
    // The card is mounted again after a format that did not happen.
    QTest::newRow("mkfs") << "mkfs.fat" << QStringList{"fusermount3", "mkfs.fat", "fusefat"};
    // The same programs run as in the mkfs row; the error text tells the two failures apart.
    QTest::newRow("mount") << "fusefat" << QStringList{"fusermount3", "mkfs.fat", "fusefat"};
}

void TestCardFormatImages::AFailingCommandStopsTheFormatWithItsText() {
    QFETCH(QString, failing);
    QFETCH(QStringList, ran);
    QTemporaryDir own;
    const QString bin = own.path();
    MkfsFormat::Programs programs;
    programs.fusermount = Recorder(bin, "fusermount3", failing == "fusermount3");
    programs.mkfs = Recorder(bin, "mkfs.fat", failing == "mkfs.fat");
    programs.fusefat = Recorder(bin, "fusefat", failing == "fusefat");
    FormatTarget target;
    target.drive.name = QStringLiteral("/tmp/nowhere/card");
    target.drive.source = QStringLiteral("/tmp/nowhere/card.img");
    target.mount.fsType = QStringLiteral("fuse");
    target.mount.options = QStringLiteral("rw");
    MkfsFormat mkfs(programs, tmp_.filePath(QStringLiteral("no-mountinfo")));
    const FormatOutcome outcome =
        mkfs.Format(target, QStringLiteral("KR471"), FormatWaits({}, QDeadlineTimer(20000)));
    QCOMPARE(outcome.result, FormatOutcome::Failed);
    QCOMPARE(outcome.error,
             failing + QStringLiteral(": ") + failing + QStringLiteral(": it went wrong"));
    QCOMPARE(Ran(bin), ran);
}

// A card whose lock is on, or that the system mounted read-only, would be erased and then fail
// at the blank setting file: it is refused before anything is touched.
void TestCardFormatImages::AReadOnlyCardIsRefusedBeforeAnythingIsErased() {
    KR471_MOUNT_CARD(card, tmp_.path(), "locked", 16, 16, "LOCKED");
    WriteBytes(card.MountPoint() + QStringLiteral("/KR471.CSV"), "kept");
    QVERIFY(card.Unmount());
    QVERIFY(card.Mount(true));
    const QByteArray before = ReadBytes(card.Image());
    OwnMountsDriveList drives({card.MountPoint()});
    const std::optional<FormatTarget> asked = FindFormatTarget(drives, card.MountPoint());
    QVERIFY(asked);
    MkfsFormat mkfs;
    ChosenFormatWays ways(nullptr, mkfs);
    bool rewritten = false;
    FormatJob job(drives, *asked, ways,
                  [&](const QString&, JobProgress&, Prompter&) { return rewritten = true; });
    StageLog log;
    const QStringList& stages = log.Stages;
    ScriptedPrompter prompter;
    job.Run(log, prompter);
    const QString detail = job.Detail();
    QCOMPARE(stages, (QStringList{" Format FAT16 file system " + card.MountPoint(),
                                  " KR-471 format error"}));
    QCOMPARE(detail, "the card is mounted read-only at " + card.MountPoint() +
                         " (Read-only file system); nothing was erased");
    QVERIFY(!rewritten);
    QVERIFY(FindFormatTarget(drives, card.MountPoint())); // still mounted
    QCOMPARE(ReadBytes(card.Image()), before);
    QCOMPARE(ReadBytes(card.MountPoint() + QStringLiteral("/KR471.CSV")), QByteArray("kept"));
}

// The FUSE daemon may still hold the image after the unmount has returned, writing what it kept:
// mkfs.fat waits until it has let go, and gives up with the card mounted again if it never does.
void TestCardFormatImages::MkfsWaitsUntilTheFuseDaemonLetsGoOfTheImage_data() {
    QTest::addColumn<bool>("letsGo");
    QTest::addColumn<QStringList>("ran");
    QTest::newRow("lets go") << true << QStringList{"fusermount3", "mkfs.fat", "fusefat"};
    QTest::newRow("never lets go") << false << QStringList{"fusermount3", "fusefat"};
}

void TestCardFormatImages::MkfsWaitsUntilTheFuseDaemonLetsGoOfTheImage() {
    QFETCH(bool, letsGo);
    QFETCH(QStringList, ran);
    QTemporaryDir own;
    const QString bin = own.path();
    const FormatTarget target = FakeFuseCard(bin);
    const QByteArray image = target.drive.source.toUtf8();
    const QByteArray release = (bin + QStringLiteral("/release")).toUtf8();
    MkfsFormat::Programs programs;
    // The unmount returns while a daemon still has the image open, until the test lets it go;
    // it has opened the image once it has written its pid.
    programs.fusermount =
        Recorder(bin, "fusermount3", false,
                 "sh -c 'echo $$ > \"$1\".pid; while [ ! -e \"$1\" ] && [ -d "
                 "\"${1%/*}\" ]; do sleep 0.05; done' holder \"" +
                     release + "\" 3<\"" + image + "\" >/dev/null 2>&1 &\n" + "while [ ! -e \"" +
                     release + ".pid\" ]; do sleep 0.01; done");
    // mkfs.fat says whether anyone still had the image open when it ran.
    programs.mkfs = Recorder(bin, "mkfs.fat", false,
                             "for fd in /proc/[0-9]*/fd/*; do [ \"$(readlink \"$fd\")\" = \"" +
                                 image + "\" ] && echo held >> \"" + bin.toUtf8() + "/log\"; done");
    programs.fusefat = Recorder(bin, "fusefat", false);
    MkfsFormat mkfs(programs, bin + QStringLiteral("/mountinfo"));
    mkfs.SetWaitLimit(letsGo ? 60000 : 500);
    std::optional<FormatOutcome> done;
    std::atomic<bool> ended{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        done = mkfs.Format(target, QStringLiteral("KR471"), FormatWaits({}, QDeadlineTimer(90000)));
        ended = true;
    }));
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromUtf8(release) + ".pid"), 10000);
    if (letsGo)
        WriteBytes(QString::fromUtf8(release), "go");
    QTRY_VERIFY_WITH_TIMEOUT(ended.load(), 70000);
    QVERIFY(worker->wait(5000));
    WriteBytes(QString::fromUtf8(release), "go");
    QCOMPARE(Ran(bin), ran);
    if (letsGo) {
        QCOMPARE(done->result, FormatOutcome::Formatted);
    } else {
        QCOMPARE(done->result, FormatOutcome::Failed);
        QCOMPARE(done->error, "unmount: " + target.drive.source + " is still open");
    }
}

// A stop (or the time limit) ends a format half-way at once: the command is killed, and the card
// it took off comes back once the command has ended.
void TestCardFormatImages::AFormatOutOfTimeMountsTheCardAgain() {
    QTemporaryDir own;
    const QString bin = own.path();
    const FormatTarget target = FakeFuseCard(bin);
    MkfsFormat::Programs programs;
    programs.fusermount = Recorder(bin, "fusermount3", false);
    programs.mkfs = Recorder(bin, "mkfs.fat", false, "exec sleep 600");
    programs.fusefat = Recorder(bin, "fusefat", false);
    MkfsFormat mkfs(programs, bin + QStringLiteral("/mountinfo"));
    std::atomic<bool> stop{false};
    std::optional<FormatOutcome> done;
    std::atomic<bool> ended{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        done = mkfs.Format(target, QStringLiteral("KR471"),
                           FormatWaits([&] { return stop.load(); }, QDeadlineTimer(60000)));
        ended = true;
    }));
    worker->start();
    QTRY_COMPARE_WITH_TIMEOUT(Ran(bin), (QStringList{"fusermount3", "mkfs.fat"}), 10000);
    QElapsedTimer clock;
    clock.start();
    stop = true;
    QTRY_VERIFY_WITH_TIMEOUT(ended.load(), 5000);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(worker->wait(5000));
    QCOMPARE(done->result, FormatOutcome::GaveUp);
    QTRY_COMPARE_WITH_TIMEOUT(Ran(bin), (QStringList{"fusermount3", "mkfs.fat", "fusefat"}), 10000);
    QVERIFY(QString::fromUtf8(ReadBytes(bin + "/log")).contains("fusefat -o rw+,fsname="));
}

QTEST_GUILESS_MAIN(TestCardFormatImages)
#include "tst_card_format_images.moc"
