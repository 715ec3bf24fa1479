/*
 * Runs kr471ctl drives as a child process and checks the tab-separated table it prints. Drives
 * starts the command and keeps its exit code, output lines and error text; LineOf then picks out
 * one volume's fields by its mount point, and the tests compare them by column position. Cards and
 * a volume that does not answer are mounted under a temporary folder, so their lines stand apart
 * from those of the machine's own volumes.
 */
#include "card/test_card.h"
#include "helpers/hung_volume.h"

#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An exitCode of -1 stays when the command did not end in time, so a check for 0 or 64 fails
// instead of passing on an empty result.
struct Run {
    int exitCode = -1;
    QStringList lines;
    QString err;
};

Run Drives(const QStringList& extra = {}, int waitMs = 60000) {
    QProcess p;
    p.start(QStringLiteral(KR471_CTL), QStringList{"drives"} + extra);
    Run run;
    // Returning here destroys p, and QProcess kills a child that is still running, so a stuck
    // command does not outlive the call.
    if (!p.waitForFinished(waitMs))
        return run;
    run.exitCode = p.exitCode();
    run.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The fields of the line whose first column is exactly name, or an empty list. The split keeps
// empty columns, so positions hold: a candidate's empty reason is still field 9.
QStringList LineOf(const Run& run, const QString& name) {
    for (const QString& line : run.lines) {
        const QStringList f = line.split('\t');
        if (f.value(0) == name)
            return f;
    }
    return {};
}

} // namespace

class TestDrivesCommand : public QObject {
    Q_OBJECT

private slots:
    void everyLineHasTheColumns();
    void cardsAndTheirReasons();
    void refusesArguments();
    void aHungVolumeDoesNotHoldTheList();
};

void TestDrivesCommand::everyLineHasTheColumns() {
    const Run run = Drives();
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.lines.isEmpty());
    QCOMPARE(run.lines[0], "# name\ttype\tready\tfile system\tlabel\ttotal\tfree\tavailable\t"
                           "candidate\treason");
    for (const QString& line : run.lines.mid(1)) {
        const QStringList f = line.split('\t');
        QCOMPARE(f.size(), 10);
        QVERIFY2(f[0].startsWith('/'), qPrintable(line));
        const int type = f[1].toInt();
        QVERIFY2(type >= 0 && type <= 5, qPrintable(line));
        QVERIFY2(f[2] == "0" || f[2] == "1", qPrintable(line));
        for (int i = 5; i <= 7; ++i) {
            // toLongLong gives 0 for text that is no number, so ok is needed to tell that from a
            // real 0.
            bool ok = false;
            QVERIFY2(f[i].toLongLong(&ok) >= 0 && ok, qPrintable(line));
        }
        // A candidate has no reason and any other volume must have one; a line with both or
        // neither fails.
        QVERIFY2((f[8] == "1") == f[9].isEmpty(), qPrintable(line));
        QVERIFY2(f[8] == "0" || f[8] == "1", qPrintable(line));
        // No volume that was never asked shows sizes.
        if (f[2] == "0")
            QCOMPARE(f[5], "0");
    }
    // The running system's root, where it is a volume of its own (not an overlay).
    const QStringList root = LineOf(run, "/");
    if (!root.isEmpty()) {
        QCOMPARE(root[8], "0");
        QCOMPARE(root[9], "system volume");
    }
}

void TestDrivesCommand::cardsAndTheirReasons() {
    QTemporaryDir dir;
    KR471_MOUNT_CARD(card, dir.path(), "card", 64, 16, "KR471");
    KR471_MOUNT_CARD(fat32, dir.path(), "fat32", 64, 32, "FAT32CARD");
    KR471_MOUNT_CARD(big, dir.path(), "big", 256, 16, "BIGCARD");
    const Run run = Drives();
    QCOMPARE(run.exitCode, 0);

    const QStringList c = LineOf(run, card.MountPoint());
    QCOMPARE(c.size(), 10);
    const QStorageInfo storage(card.MountPoint());
    QCOMPARE(c.mid(1, 4), (QStringList{"2", "1", "FAT", "KR471"}));
    QCOMPARE(c[5], QString::number(storage.bytesTotal()));
    QCOMPARE(c[7], QString::number(storage.bytesAvailable()));
    QCOMPARE(c.mid(8), (QStringList{"1", ""}));

    const QStringList f = LineOf(run, fat32.MountPoint());
    QCOMPARE(f.value(3), "FAT32");
    QCOMPARE(f.mid(8), (QStringList{"0", "not FAT: FAT32"}));
    // FAT16 like the first card, so only its size, 256 against the limit of 128 MiB, rules it out.
    const QStringList b = LineOf(run, big.MountPoint());
    QCOMPARE(b.value(3), "FAT");
    QCOMPARE(b.mid(8), (QStringList{"0", "larger than 128 MiB"}));

    // In the order they were mounted.
    QStringList order;
    for (const QString& line : run.lines)
        if (line.startsWith(dir.path()))
            order << line.section('\t', 0, 0);
    QCOMPARE(order, (QStringList{card.MountPoint(), fat32.MountPoint(), big.MountPoint()}));
}

void TestDrivesCommand::refusesArguments() {
    const Run run = Drives({"extra"});
    QCOMPARE(run.exitCode, 64);
    QVERIFY(run.lines.isEmpty());
    QVERIFY2(run.err.startsWith("kr471ctl drives: too many arguments: extra\n"
                                "usage: kr471ctl drives [options]\n"),
             qPrintable(run.err));
}

// The command ends although a volume never answers, and names that volume as not ready.
void TestDrivesCommand::aHungVolumeDoesNotHoldTheList() {
    QTemporaryDir dir;
    KR471_MOUNT_HUNG_VOLUME(hung, dir.path());
    for (int run = 1; run <= 2; ++run) {
        // Past 20 s the wait gives up and exitCode stays -1, which fails the next check.
        const Run drives = Drives({}, 20000);
        QCOMPARE(drives.exitCode, 0);
        const QStringList h = LineOf(drives, hung.MountPoint());
        QCOMPARE(h.size(), 10);
        QCOMPARE(h.mid(1, 2), (QStringList{"2", "0"}));
        QCOMPARE(h.mid(8), (QStringList{"0", "not ready: does not answer within 1 s"}));
    }
}

QTEST_GUILESS_MAIN(TestDrivesCommand)
#include "tst_drives_command.moc"
