#include "card/card_sounds.h"
#include "card/card_writer.h"
#include "card/test_card.h"
#include "cli/saved_project.h"
#include "data/document.h"
#include "data/fixed_texts.h"
#include "data/setting_writer.h"
#include "helpers/file_bytes.h"
#include "helpers/hung_volume.h"
#include "helpers/run_ctl.h"
#include "platform/linux_file_system.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <vector>

namespace {

// The process that serves a card from its image: the one whose arguments name it.
pid_t CardDaemon(const QString& image) {
    const QByteArray name = QFile::encodeName(image);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (number && cmdline.open(QIODevice::ReadOnly) &&
            cmdline.readAll().split('\0').contains(name))
            return pid;
    }
    return 0;
}

} // namespace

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
        const QString path = tmp_.filePath("hall.stf");
        test::SaveProject(ProgramFolder(), path, "Hall",
                          {{0, "WELCOME.MP2", Sentence("welcome")},
                           {1, "STEREO.MP2", AsStereo(Sentence("stereo"))},
                           {2, "GONE.MP2", {}},
                           {127, "LAST.MP2", Sentence("last")},
                           {128, "BEYOND.MP2", Sentence("beyond")}},
                          [](SettingData& setting) {
                              setting.Card.Name = "HALL";
                              setting.Card.Attribute &= ~CardAttr512Slots;
                          });
        return path;
    }

    // A saved project of count playable sentence files S01.MP2 ... of about bytes each, kept in
    // filesFolder (the project folder when empty).
    QString SaveWholeProject(const QString& name, int count, int bytes,
                             const QString& filesFolder = {}) {
        QList<ProjectFile> files;
        for (int slot = 0; slot < count; ++slot)
            files.append({slot, QStringLiteral("S%1.MP2").arg(slot + 1, 2, 10, QChar('0')),
                          Sentence(QByteArray(bytes, char('a' + slot % 26)))});
        const QString path = tmp_.filePath(name + ".stf");
        test::SaveProject(ProgramFolder(), path, name, files, {}, filesFolder);
        return path;
    }

    // The files a card holds in CONTENTS, with their bytes.
    static QMap<QString, QByteArray> Contents(const QString& card) {
        QMap<QString, QByteArray> files;
        const QDir contents(card + "/CONTENTS");
        for (const QString& name : contents.entryList(QDir::Files))
            files[name] = ReadBytes(contents.filePath(name));
        return files;
    }

private slots:
    void initTestCase() { QVERIFY(tmp_.isValid()); }

    // The sentence files may lie elsewhere than in the project folder.
    void takesTheSentenceFilesFromTheFolderNamed() {
        KR471_MOUNT_CARD(card, tmp_.path(), "elsewhere", 16, 16, "ELSE");
        const QString files = tmp_.filePath("recordings");
        const QString stf = SaveWholeProject("Elsewhere", 3, 100, files);

        CtlRun r = Ctl({"write-card", stf, card.MountPoint()});
        QCOMPARE(r.Code, 4);
        QCOMPARE(r.Out, QStringLiteral("Not in the project folder: S01.MP2\n"
                                       "Not in the project folder: S02.MP2\n"
                                       "Not in the project folder: S03.MP2\n"
                                       "Card write is incomplete: the card does not hold every "
                                       "sentence file of the project\n"));

        r = Ctl({"write-card", "--overwrite", "--project-folder", files, stf, card.MountPoint()});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Out, QStringLiteral("Write over the setting data\n  answered: OK\n"
                                       "Card write is complete\n"));
        QCOMPARE(r.Code, 0);
        const QMap<QString, QByteArray> onCard = Contents(card.MountPoint());
        QCOMPARE(onCard.keys(), (QStringList{"S01.MP2", "S02.MP2", "S03.MP2", "SIN1KHZ.MP2"}));
        for (const QString name : {"S01.MP2", "S02.MP2", "S03.MP2"})
            QCOMPARE(onCard[name], ReadBytes(files + '/' + name));
    }

    // Several cards are written at once; one that cannot be written fails alone.
    void writesSeveralCardsAndTellsEachOne() {
        KR471_MOUNT_CARD(a, tmp_.path(), "farm_a", 16, 16, "FARMA");
        KR471_MOUNT_CARD(b, tmp_.path(), "farm_b", 16, 16, "FARMB");
        KR471_MOUNT_CARD(c, tmp_.path(), "farm_c", 16, 16, "FARMC");
        QVERIFY(b.Unmount() && b.Mount(true));
        const QString stf = SaveWholeProject("Farm", 5, 20000);

        const CtlRun r = Ctl({"write-card", stf, a.MountPoint(), b.MountPoint(), c.MountPoint()});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Code, 3);
        // One line per card as it ends, in any order, its messages under it; then the summary.
        QStringList lines = r.Out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.takeLast(),
                 QStringLiteral("3 cards: 2 written whole, 0 without every sentence file, 1 not "
                                "written to its end"));
        const qsizetype atB = lines.indexOf(b.MountPoint() + ": not written to its end");
        QVERIFY2(atB >= 0, qPrintable(r.Out));
        QCOMPARE(lines.value(atB + 1), QStringLiteral("  Read-only file system"));
        QCOMPARE(
            lines.value(atB + 2),
            QStringLiteral("    The card write stopped before its end. Write the card again."));
        lines.remove(atB, 3);
        QVERIFY2(lines.size() == 4, qPrintable(r.Out));
        QCOMPARE((QSet<QString>{lines[0], lines[2]}),
                 (QSet<QString>{a.MountPoint() + ": written whole",
                                c.MountPoint() + ": written whole"}));
        QCOMPARE(lines[1], QStringLiteral("  Card write is complete"));
        QCOMPARE(lines[3], QStringLiteral("  Card write is complete"));
        const QMap<QString, QByteArray> written = Contents(a.MountPoint());
        QCOMPARE(written.size(), 6);
        QCOMPARE(Contents(c.MountPoint()), written);
        QVERIFY(QDir(b.MountPoint())
                    .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
                    .filter("CONTENTS")
                    .isEmpty());
    }

    // A card pulled while it is written fails; the others are written whole.
    void aCardPulledMidWayFailsAlone() {
        KR471_MOUNT_CARD(a, tmp_.path(), "pull_a", 32, 16, "PULLA");
        KR471_MOUNT_CARD(b, tmp_.path(), "pull_b", 32, 16, "PULLB");
        const QString stf = SaveWholeProject("Pull", 40, 200000);
        QProcess ctl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", tmp_.filePath("xdg"));
        ctl.setProcessEnvironment(env);
        ctl.start(KR471_CTL, {"write-card", stf, a.MountPoint(), b.MountPoint()});
        // Pulled once its first sentence file is on it, with 39 still to come.
        pid_t daemon = 0;
        for (QDeadlineTimer wait(60000); !wait.hasExpired() && !daemon; QThread::msleep(5))
            if (QFile::exists(b.MountPoint() + "/CONTENTS/S01.MP2"))
                daemon = CardDaemon(b.Image());
        QVERIFY2(daemon > 0, "the second card was never written");
        QCOMPARE(::kill(daemon, SIGKILL), 0);
        QVERIFY(ctl.waitForFinished(120000));
        const QString out = QString::fromUtf8(ctl.readAllStandardOutput());
        QCOMPARE(ctl.exitCode(), 3);
        QVERIFY2(out.contains(a.MountPoint() + ": written whole\n"), qPrintable(out));
        // The system says one or the other, as the request in flight or a later one meets the
        // card gone.
        const QStringList lines = out.split('\n');
        const qsizetype atB = lines.indexOf(b.MountPoint() + ": not written to its end");
        QVERIFY2(atB >= 0, qPrintable(out));
        QVERIFY2((QStringList{"  Transport endpoint is not connected",
                              "  Software caused connection abort"})
                     .contains(lines.value(atB + 1)),
                 qPrintable(out));
        QVERIFY2(out.endsWith("2 cards: 1 written whole, 0 without every sentence file, 1 not "
                              "written to its end\n"),
                 qPrintable(out));
        QCOMPARE(
            lines.value(atB + 2),
            QStringLiteral("    The card write stopped before its end. Write the card again."));
        QCOMPARE(Contents(a.MountPoint()).size(), 41);
        // A card whose daemon is gone is no mount point any more, only an entry to detach.
        QCOMPARE(QProcess::execute("fusermount3", {"-u", "-z", b.MountPoint()}), 0);
    }

    // A read-only sentence file the card keeps is a card without every file of the project: exit
    // 4 and no "complete", alone or among several cards.
    void aReadOnlyFileKeptIsNoWholeCard() {
        // A FAT card served through FUSE shows no read-only attribute: this volume keeps
        // permission bits, and passes for a card by the FAT image it names.
        QDir().mkpath(tmp_.filePath("kept"));
        const QString image = tmp_.filePath("kept.img");
        QString error;
        QVERIFY2(RunTestCard({"make", image, "16", "16", "KEPT"}, &error), qPrintable(error));
        KR471_MOUNT_HUNG_VOLUME(card, tmp_.filePath("kept"), HungVolume::Hangs::Never, image);
        KR471_MOUNT_CARD(other, tmp_.path(), "beside", 16, 16, "BESIDE");
        const QString stf = SaveWholeProject("Kept", 2, 100);
        CtlRun r = Ctl({"write-card", stf, card.MountPoint()});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Out, QStringLiteral("Card write is complete\n"));
        QCOMPARE(r.Code, 0);
        const QString kept = card.Served() + "/CONTENTS/S01.MP2";
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::ReadGroup));

        const QString question = ReplaceReadOnlyQuestion("S01.MP2");
        r = Ctl({"write-card", "--overwrite", stf, card.MountPoint()});
        QCOMPARE(r.Out, QStringLiteral("Write over the setting data\n  answered: OK\n") + question +
                            "\n  answered: No\n"
                            "Card write is incomplete: the card does not hold every sentence "
                            "file of the project\n");
        QCOMPARE(r.Code, 4);

        r = Ctl({"write-card", "--overwrite", stf, card.MountPoint(), other.MountPoint()});
        QCOMPARE(r.Code, 4);
        QVERIFY2(r.Out.contains(card.MountPoint() +
                                ": written, but without every sentence file of the project\n"),
                 qPrintable(r.Out));
        QVERIFY2(r.Out.endsWith("2 cards: 1 written whole, 1 without every sentence file, 0 not "
                                "written to its end\n"),
                 qPrintable(r.Out));

        r = Ctl({"write-card", "--overwrite", "--replace-read-only", stf, card.MountPoint()});
        QCOMPARE(r.Code, 0);
        QVERIFY(r.Out.endsWith("Card write is complete\n"));
        QVERIFY(other.Unmount());
    }

    void writesTheProjectAndAsksThroughItsFlags() {
        KR471_MOUNT_CARD(card, tmp_.path(), "hall", 16, 16, "HALL");
        const QString stf = SaveProject();
        const QString contents = card.MountPoint() + "/CONTENTS/";

        CtlRun r = Ctl({"write-card", stf, card.MountPoint()});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Out, QStringLiteral("Not in the project folder: GONE.MP2\n"
                                       "Filesystem error :STEREO.MP2\n"
                                       "  stereo; the unit plays single-channel (mono) files only\n"
                                       "Card write is incomplete: the card does not hold every "
                                       "sentence file of the project\n"));
        // The write ran to its end, but the card lacks two files the table names.
        QCOMPARE(r.Code, 4);
        QVERIFY(Ctl({"card-file", stf, tmp_.filePath("card.csv")}).Code == 0);
        QCOMPARE(ReadBytes(card.MountPoint() + "/KR471.CSV"), ReadBytes(tmp_.filePath("card.csv")));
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
        QCOMPARE(r.Code, 4);
        QVERIFY(r.Out.startsWith("Write over the setting data\n  answered: OK\n"));
        QVERIFY(r.Out.endsWith("Card write is incomplete: the card does not hold every sentence "
                               "file of the project\n"));
        QCOMPARE(ReadBytes(contents + "WELCOME.MP2"), Sentence("second take"));

        QVERIFY(card.Unmount());
        QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the card damaged");
    }
};

QTEST_GUILESS_MAIN(TestWriteCardCommand)
#include "tst_write_card_command.moc"
