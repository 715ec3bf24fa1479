#include "card/card_drives.h"
#include "card/card_sounds.h"
#include "card/card_writer.h"
#include "card/test_card.h"
#include "data/document.h"
#include "data/setting_writer.h"
#include "helpers/file_bytes.h"
#include "helpers/scripted_prompter.h"
#include "helpers/strace_log.h"
#include "platform/linux_file_system.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace kr471;
using namespace kr471::test;

namespace {

// Everything in a folder of the card, hidden files too. fusefat lists the volume label in the
// root as an entry; it is no file of ours.
QStringList Entries(const QString& folder, const QString& label = {}) {
    QStringList names = QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    names.removeAll(label);
    return names;
}

// The process that serves the card from this image: the one whose arguments name it.
pid_t CardDaemon(const QString& image) {
    const QByteArray name = QFile::encodeName(image);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(name))
            return pid;
    }
    return 0;
}

// Every name on a FAT image, as mtools lists it, read without mounting it.
QString ImageFiles(const QString& image) {
    QProcess mdir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    mdir.setProcessEnvironment(env);
    mdir.start(QStringLiteral("mdir"), {"-/", "-b", "-i", image, "::/"});
    mdir.waitForFinished(10000);
    return QString::fromLocal8Bit(mdir.readAllStandardOutput());
}

// Pulls the card (its file system's daemon goes) as soon as a copy has moved bytes.
struct PullingProgress : NoProgress {
    QString image;
    bool pulled = false;
    void Advance(qint64 done) override {
        if (pulled || done == 0)
            return;
        if (const pid_t daemon = CardDaemon(image))
            pulled = ::kill(daemon, SIGKILL) == 0;
    }
};

// The program folder with its tone and a project, the mounted card, and the writer.
struct CardSetup {
    QString programFolder;
    QString project;
    LinuxFileSystem fs;
    OwnMountsDriveList drives;
    ScriptedPrompter prompter;
    Document doc;
    CardDrives cards;
    CardWriter writer;

    CardSetup(const QString& folder, const QString& mountPoint,
              LinuxFileSystem::SyncCall sync = ::fsync)
        : programFolder(folder + QStringLiteral("/program")),
          project(programFolder + QStringLiteral("/Hall")), fs(std::move(sync)),
          drives({mountPoint}), doc(programFolder), cards(doc, drives),
          writer(doc, cards, fs, prompter) {
        QDir().mkpath(project);
        WriteBytes(programFolder + QStringLiteral("/SIN1KHZ.MP2"), ShippedTone());
        doc.CurrentSetting.Project.Name = QStringLiteral("Hall");
        doc.CurrentSetting.Card.Name = QStringLiteral("HALL");
        doc.CardSlot = mountPoint;
    }
    void Use(int slot, const QString& name, const QByteArray& bytes) {
        SentenceSlot& s = doc.CurrentSetting.Slots[std::size_t(slot)];
        s.FileName = name;
        s.Control = QStringLiteral("A%1").arg(slot + 1, 3, 10, QChar('0'));
        s.SentenceNo = slot + 1;
        doc.WorkSetting.Slots[std::size_t(slot)] = s;
        WriteBytes(project + '/' + name, bytes);
    }
};

} // namespace

// The card write onto FAT images mounted through FUSE, checked byte for byte and by fsck.fat.
class TestCardWriteImages : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(tmp_.isValid()); }

    // Before "Card write is complete" every file written, CONTENTS with its entries and the root
    // have been synced: the card is pulled as soon as the message shows.
    void everythingWrittenIsSyncedBeforeTheDoneMessage() {
        KR471_MOUNT_CARD(card, tmp_.path(), "synced", 16, 16, "HALL");
        std::mutex lock;
        QSet<QPair<dev_t, ino_t>> synced;
        CardSetup s(tmp_.path(), card.MountPoint(), [&](int fd) {
            struct stat st {};
            if (::fstat(fd, &st) == 0) {
                const std::lock_guard<std::mutex> hold(lock);
                synced.insert({st.st_dev, st.st_ino});
            }
            return ::fsync(fd);
        });
        s.Use(0, "WELCOME.MP2", Sentence("welcome"));
        s.Use(1, "LAST.MP2", Sentence("last"));
        QVERIFY(s.writer.WriteCard(true));
        // The done message is the write's last step: nothing is synced after it.
        QCOMPARE(s.prompter.Texts(), QStringList{CardWriteCompleteText});
        QStringList unsynced;
        for (const QString name : {"", "/CONTENTS", "/KR471.CSV", "/CONTENTS/SIN1KHZ.MP2",
                                   "/CONTENTS/WELCOME.MP2", "/CONTENTS/LAST.MP2"}) {
            struct stat st {};
            if (::stat(QFile::encodeName(card.MountPoint() + name).constData(), &st) != 0 ||
                !synced.contains({st.st_dev, st.st_ino}))
                unsynced << (name.isEmpty() ? QStringLiteral("/") : name);
        }
        QCOMPARE(unsynced, QStringList{});
        QVERIFY(card.Unmount());
    }

    void writeRewriteAndSurveillanceOff() {
        KR471_MOUNT_CARD(card, tmp_.path(), "hall", 16, 16, "HALL");
        CardSetup s(tmp_.path(), card.MountPoint());
        const QString contents = card.MountPoint() + QStringLiteral("/CONTENTS/");
        s.Use(0, "WELCOME.MP2", Sentence("welcome"));
        s.Use(1, "STEREO.MP2", AsStereo(Sentence("stereo")));
        s.Use(127, "LAST.MP2", Sentence("last"));
        s.Use(128, "BEYOND.MP2", Sentence("beyond")); // a 128-slot card has no slot 129

        QVERIFY(s.writer.WriteCard(true));
        QCOMPARE(s.prompter.Texts(),
                 (QStringList{"Filesystem error :STEREO.MP2", CardWriteCompleteText}));
        QCOMPARE(Entries(card.MountPoint(), "HALL"), (QStringList{"CONTENTS", "KR471.CSV"}));
        QCOMPARE(Entries(contents), (QStringList{"LAST.MP2", "SIN1KHZ.MP2", "WELCOME.MP2"}));
        QCOMPARE(ReadBytes(card.MountPoint() + "/KR471.CSV"), WriteCardRecords(s.doc));
        QCOMPARE(ReadBytes(contents + "SIN1KHZ.MP2"), ShippedTone());
        QCOMPARE(ReadBytes(contents + "WELCOME.MP2"), Sentence("welcome"));
        QCOMPARE(ReadBytes(contents + "LAST.MP2"), Sentence("last"));

        // Written again with changed files: one question, every file replaced.
        s.prompter.Clear();
        s.Use(0, "WELCOME.MP2", Sentence("welcome, second take"));
        s.Use(127, "LAST.MP2", Sentence("l"));
        s.doc.CurrentSetting.Card.Name = QStringLiteral("HALL2");
        s.doc.SetSurveillanceOn(false);
        s.prompter.Answer(PromptAnswer::Ok);
        QVERIFY(s.writer.WriteCard(true));
        QCOMPARE(s.prompter.Texts(),
                 (QStringList{OverwriteSettingQuestion, "Filesystem error :STEREO.MP2",
                              CardWriteCompleteText}));
        QCOMPARE(Entries(card.MountPoint(), "HALL"), (QStringList{"CONTENTS", "KR471.CSV"}));
        QCOMPARE(Entries(contents), (QStringList{"LAST.MP2", "WELCOME.MP2"}));
        QCOMPARE(ReadBytes(card.MountPoint() + "/KR471.CSV"), WriteCardRecords(s.doc));
        QCOMPARE(ReadBytes(contents + "WELCOME.MP2"), Sentence("welcome, second take"));
        QCOMPARE(ReadBytes(contents + "LAST.MP2"), Sentence("l"));

        QVERIFY(card.Unmount());
        QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the card damaged");
    }

    // A card file whose name differs from the table's in letter case only ("f05.mp2" for
    // "F05.MP2", as another computer may leave it) is replaced, not deleted and lost: the card
    // answers for either name, and a name it was asked by stays in the system's cache after the
    // delete, so that creating the file under that name fails.
    void aFileNamedInLowerCaseIsReplaced() {
        KR471_MOUNT_CARD(card, tmp_.path(), "cased", 16, 16, "CASED");
        CardSetup s(tmp_.path(), card.MountPoint());
        const QString contents = card.MountPoint() + QStringLiteral("/CONTENTS/");
        QVERIFY(QDir().mkpath(contents));
        // Made under that name, not renamed: fusefat loses a file's clusters on a rename that
        // changes only the letter case.
        WriteBytes(contents + "f05.mp2", Sentence("five, old"));
        QVERIFY(card.Unmount());
        QVERIFY(card.Mount());
        s.Use(4, "F05.MP2", Sentence("five"));
        QVERIFY(s.writer.WriteCard(true));
        QCOMPARE(s.prompter.Texts(), QStringList{CardWriteCompleteText});
        QCOMPARE(Entries(contents), (QStringList{"SIN1KHZ.MP2", "f05.mp2"}));
        QCOMPARE(ReadBytes(contents + "f05.mp2"), Sentence("five"));
        QVERIFY(card.Unmount());
        QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the card damaged");
    }

    // fusefat keeps no FAT attribute and no permission bits: a project with write protection is
    // written every time, and the done message says that the card is not protected.
    void writeProtectionOnACardThatKeepsNoAttributes() {
        KR471_MOUNT_CARD(card, tmp_.path(), "plain", 16, 16, "PLAIN");
        CardSetup s(tmp_.path(), card.MountPoint());
        for (SettingData* copy : {&s.doc.WorkSetting, &s.doc.CurrentSetting})
            copy->Card.Attribute |= CardAttrWriteProtect;
        s.Use(0, "ONE.MP2", Sentence("one"));
        QVERIFY(s.writer.WriteCard(true));
        for (int again = 0; again < 2; ++again) {
            s.prompter.Clear();
            s.prompter.Answer(PromptAnswer::Ok);
            QVERIFY(s.writer.WriteCard(true));
            QCOMPARE(s.prompter.Texts(),
                     (QStringList{OverwriteSettingQuestion, CardWriteCompleteText}));
            QCOMPARE(s.prompter.All()[1].Detail, QString::fromLatin1(NotProtectedDetail));
        }
        const FsResult onCard = s.fs.SetReadOnly(card.MountPoint() + "/KR471.CSV", true);
        QVERIFY(!onCard);
        QVERIFY(onCard.Unsupported);
        QCOMPARE(onCard.ErrorText, QString::fromLocal8Bit(strerror(ENOSYS)));
        QVERIFY(card.Unmount());
        QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the card damaged");
    }

    void freeSpaceEqualToTheNeedIsRefused() {
        KR471_MOUNT_CARD(card, tmp_.path(), "small", 1, 12, "SMALL");
        CardSetup s(tmp_.path(), card.MountPoint());
        QVERIFY(s.cards.RefreshCardSlot(card.MountPoint()));
        const qint64 free = s.cards.CardFreeSpace;
        QVERIFY(free > ShippedTone().size());
        s.Use(0, "FILL.MP2", Sentence(QByteArray(free - 2 * ShippedTone().size(), 'f')));
        QVERIFY(!s.writer.WriteCard(true));
        QCOMPARE(s.prompter.Texts(), QStringList{TooLargeText});
        const QString contents = card.MountPoint() + QStringLiteral("/CONTENTS/");
        QCOMPARE(Entries(contents), QStringList{"SIN1KHZ.MP2"}); // the tone written before stays
        QCOMPARE(ReadBytes(contents + "SIN1KHZ.MP2"), ShippedTone());
        QVERIFY(card.Unmount());
        QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the card damaged");
    }

    // The user pulls the card while the missing-file list is up: the write finds that the card
    // it checked is gone before it copies anything more. The write holds the card's folder open,
    // so the card goes as a pulled card does: out of the mount table at once, its volume kept
    // until the write lets go of it.
    void cardUnmountedDuringTheMissingFileList() {
        KR471_MOUNT_CARD(card, tmp_.path(), "pulled", 16, 16, "PULLED");
        CardSetup s(tmp_.path(), card.MountPoint());
        s.Use(0, "ONE.MP2", Sentence("one"));
        s.doc.CurrentSetting.Slots[1].FileName = QStringLiteral("GONE.MP2");
        bool pulled = false;
        s.writer.SetMissingFilesView([&](const QStringList&) {
            pulled = QProcess::execute(QStringLiteral("fusermount3"),
                                       {"-u", "-z", card.MountPoint()}) == 0;
        });
        QVERIFY(!s.writer.WriteCard(true));
        QVERIFY2(pulled, qPrintable(card.Error()));
        QCOMPARE(s.prompter.Texts(), QStringList{SlotNotReadyText});
        QCOMPARE(s.prompter.All()[0].Detail,
                 "The card at " + card.MountPoint() +
                     " is not the one the write checked: it was taken out or replaced.");
        QVERIFY(!s.doc.CardSlotReady);
        // Let go of by the write, the volume ends: nothing more was written to it.
        QTRY_VERIFY(CardDaemon(card.Image()) == 0);
        QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the card damaged");
        const QString files = ImageFiles(card.Image());
        QVERIFY2(files.contains("KR471.CSV"), qPrintable(files));
        QVERIFY(!files.contains("ONE.MP2", Qt::CaseInsensitive));
    }

    // Another volume is mounted over the card's place after the card was checked and before
    // the write's first change (a fresh card: nothing is asked). The write keeps to the card it
    // checked, never touches the volume that came, and does not call itself complete.
    void aVolumeMountedOverTheCardAfterItsCheckIsNeverWritten() {
        KR471_MOUNT_CARD(card, tmp_.path(), "checked", 16, 16, "CHECKED");
        KR471_MOUNT_CARD(other, tmp_.path(), "other", 16, 16, "OTHER");
        CardSetup s(tmp_.path(), card.MountPoint());
        s.Use(0, "ONE.MP2", Sentence("one"));
        struct SwappingProgress : NoProgress {
            QString from;
            QString over;
            bool swapped = false;
            void Begin(int, qint64) override {
                // The first pass begins once the card was checked, before anything is written.
                if (!std::exchange(swapped, true))
                    swapped =
                        QProcess::execute(QStringLiteral("mount"), {"--bind", from, over}) == 0;
            }
        } progress;
        progress.from = other.MountPoint();
        progress.over = card.MountPoint();
        QVERIFY(!s.writer.WriteCard(true, progress));
        QVERIFY(progress.swapped);
        const QStringList onOther = Entries(card.MountPoint(), "OTHER");
        QCOMPARE(QProcess::execute(QStringLiteral("umount"), {card.MountPoint()}), 0);
        QCOMPARE(onOther, QStringList{});
        QCOMPARE(Entries(other.MountPoint(), "OTHER"), QStringList{});
        QCOMPARE(s.prompter.Texts(), QStringList{SlotNotReadyText});
        QCOMPARE(s.prompter.All()[0].Detail,
                 "The card at " + card.MountPoint() +
                     " is not the one the write checked: it was taken out or replaced.");
        QVERIFY(!s.doc.CardSlotReady);
        // Everything went onto the card that was checked.
        QCOMPARE(Entries(card.MountPoint(), "CHECKED"), (QStringList{"CONTENTS", "KR471.CSV"}));
        QCOMPARE(ReadBytes(card.MountPoint() + "/CONTENTS/ONE.MP2"), Sentence("one"));
        QVERIFY(card.Unmount());
        QVERIFY(other.Unmount());
    }

    // The card goes while a big file is being copied onto it: the system's text, false, and the
    // window goes on.
    void cardPulledWhileAFileIsCopied() {
        KR471_MOUNT_CARD(card, tmp_.path(), "yanked", 16, 16, "YANKED");
        CardSetup s(tmp_.path(), card.MountPoint());
        s.Use(0, "BIG.MP2", Sentence(QByteArray(8 * 1024 * 1024, 'b')));
        s.Use(1, "NEXT.MP2", Sentence("next"));
        PullingProgress pull;
        pull.image = card.Image();
        QVERIFY(!s.writer.WriteCard(true, pull));
        QVERIFY2(pull.pulled, "the card's daemon was not found");
        // The system's text, and under it what to do. The call under way when the daemon went
        // answers ECONNABORTED, any later one ENOTCONN.
        QCOMPARE(s.prompter.Texts().size(), 1);
        QVERIFY2((QStringList{QString::fromLocal8Bit(strerror(ECONNABORTED)),
                              QString::fromLocal8Bit(strerror(ENOTCONN))})
                     .contains(s.prompter.Texts()[0]),
                 qPrintable(s.prompter.Texts()[0]));
        QCOMPARE(s.prompter.All()[0].Icon, PromptIcon::Information);
        QCOMPARE(s.prompter.All()[0].Detail,
                 QStringLiteral("The card write stopped before its end. Write the card again."));
    }

    // The card may be pulled as soon as "Card write is complete" shows, and the check reads what
    // the card holds, not what the memory keeps: seen in the system calls of kr471ctl
    // write-card. Every file written and both folders are synced, then the whole volume, and only
    // then is each file's cache dropped before it is read back.
    void theWriteIsDurableInItsSystemCalls() {
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            QSKIP("strace is not installed");
        KR471_MOUNT_CARD(card, tmp_.path(), "traced", 16, 16, "TRACED");
        const QString root = card.MountPoint();
        const QString program = tmp_.filePath("xdg/kr471");
        QDir().mkpath(program + "/Hall");
        Document doc(program);
        doc.NewSetting();
        doc.WorkSetting.Project.Name = QStringLiteral("Hall");
        for (int slot : {0, 1}) {
            const QString name = QStringLiteral("S%1.MP2").arg(slot + 1);
            doc.WorkSetting.Slots[std::size_t(slot)] =
                SentenceSlot{name, QStringLiteral("A00%1").arg(slot + 1), slot + 1};
            WriteBytes(program + "/Hall/" + name, Sentence(name.toLatin1()));
        }
        doc.ApplyEdits(SecAll);
        LinuxFileSystem fs;
        const QString stf = tmp_.filePath("hall.stf");
        QVERIFY(SaveSettingFile(doc, stf, fs).Ok);

        const QString log = tmp_.filePath("strace.log");
        QProcess ctl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp_.filePath("xdg"));
        ctl.setProcessEnvironment(env);
        ctl.start(QStringLiteral("strace"),
                  {"-f", "-y", "-e", "trace=fsync,fdatasync,syncfs,fadvise64", "-o", log,
                   QStringLiteral(KR471_CTL), "write-card", stf, root});
        QVERIFY(ctl.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(ctl.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(ctl.readAllStandardError());
        if (err.contains(QLatin1String("PTRACE")) || err.contains(QLatin1String("ptrace")))
            QSKIP(qPrintable("strace cannot trace here: " + err));
        QCOMPARE(out, QStringLiteral("Card write is complete\n"));
        QCOMPARE(ctl.exitCode(), 0);

        // "1234 fsync(5</media/card/CONTENTS/S1.MP2>) = 0": the call and the path of its file.
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRegularExpression line(QStringLiteral(
            R"(^(?:\d+ +)?(fsync|fdatasync|syncfs|fadvise64)\(\d+<([^>]*)>(.*)\) = 0)"));
        QStringList calls; // "fsync /CONTENTS/S1.MP2", in order, for the card's paths
        for (const QString& call : StraceCalls(file.readAll())) {
            const QRegularExpressionMatch m = line.match(call);
            if (!m.hasMatch() || !(m.captured(2) + '/').startsWith(root + '/'))
                continue;
            QString path = m.captured(2).mid(root.size());
            if (path.isEmpty())
                path = QStringLiteral("/");
            // The setting file is written as a hidden temporary file, renamed when synced.
            if (path.startsWith("/" + TemporaryFilePrefix()))
                path = QStringLiteral("/(KR471.CSV)");
            if (m.captured(1) == QLatin1String("fadvise64") &&
                !m.captured(3).contains(QLatin1String("POSIX_FADV_DONTNEED")))
                continue;
            calls << m.captured(1) + ' ' + path;
        }
        const qsizetype volumeSync = calls.indexOf(QStringLiteral("syncfs /"));
        QVERIFY2(volumeSync >= 0, qPrintable(calls.join(", ")));
        const QStringList before = calls.mid(0, volumeSync);
        const QStringList after = calls.mid(volumeSync + 1);
        for (const QString& synced :
             {"fsync /(KR471.CSV)", "fsync /CONTENTS/SIN1KHZ.MP2", "fsync /CONTENTS/S1.MP2",
              "fsync /CONTENTS/S2.MP2", "fsync /CONTENTS", "fsync /"})
            QVERIFY2(before.contains(synced),
                     qPrintable(synced + " is missing before the syncfs: " + calls.join(", ")));
        for (const QString& dropped : {"fadvise64 /KR471.CSV", "fadvise64 /CONTENTS/SIN1KHZ.MP2",
                                       "fadvise64 /CONTENTS/S1.MP2", "fadvise64 /CONTENTS/S2.MP2"})
            QVERIFY2(after.contains(dropped),
                     qPrintable(dropped + " is missing after the syncfs: " + calls.join(", ")));
    }

private:
    QTemporaryDir tmp_;
};

QTEST_GUILESS_MAIN(TestCardWriteImages)
#include "tst_card_write_images.moc"
