#include "card/card_drives.h"
#include "card/card_format.h"
#include "card/card_timers.h"
#include "card/format_job.h"
#include "card/format_ways.h"
#include "card/mkfs_format.h"
#include "card/recording_format.h"
#include "card/test_card.h"
#include "data/document.h"
#include "editor/card_tab.h"
#include "editor/dlg_fmt.h"
#include "editor/editor_host.h"
#include "helpers/fake_drive_list.h"
#include "helpers/file_bytes.h"
#include "helpers/find_child.h"
#include "helpers/hung_volume.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "helpers/window_thread.h"
#include "platform/linux_drive_list.h"
#include "platform/linux_file_system.h"
#include "platform/mount_table.h"
#include "platform/ui/job_progress_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

using namespace kr471;
using namespace kr471::test;

namespace {

// The Card Edit tab in a window of its own, shown, as the project editor holds it; nullptr when
// the window never showed.
CardTab* ShownCardTab(QWidget& editor, const EditorServices& services) {
    auto* tab = new CardTab(services, &editor, &editor);
    (new QVBoxLayout(&editor))->addWidget(tab);
    editor.show();
    return QTest::qWaitForWindowExposed(&editor) ? tab : nullptr;
}

// The mount table lines and the expected messages below spell this path out again, so a change
// here must be made there too.
const QString Card = QStringLiteral("/media/alice/KR471");

// The project editor's side that the Card Edit tab does not use here.
class QuietHost : public EditorHost {
public:
    void ShowProjectMenus(bool) override {}
    void EnableProjectButtons(bool) override {}
    void AskProjectName() override {}
    void SaveCommand() override {}
    void CardWriteCommand() override {}
};

// The card in a reader at Card, in the drive list and in a mount table of the test's own.
struct CardSlotSetup {
    // Comes first because the mount table's path and the document are built from it; being
    // destroyed last, it also outlives them.
    QTemporaryDir dir;
    QString mountInfo = dir.filePath(QStringLiteral("mountinfo"));
    FakeDriveList drives;
    ScriptedPrompter prompter;
    Document doc{dir.path()};
    QStringList log;

    CardSlotSetup() {
        DriveInfo d = CardDrive(Card);
        // The same device as in the mount table line below, so that drive and mount entry belong
        // together.
        d.source = QStringLiteral("/dev/sdz1");
        drives.drives = {d};
        QFile f(mountInfo);
        if (f.open(QIODevice::WriteOnly))
            f.write("36 28 8:17 / /media/alice/KR471 rw,relatime - vfat /dev/sdz1 rw\n");
        doc.CardSlot = Card;
    }
    // The callbacks hold a pointer to this setup, so it must stay in place and outlive whatever
    // uses them.
    FormatTimers Timers() {
        return {[this] { log << "stop"; }, [this] { log << "start"; }};
    }
};

// The machine's file system, noting on which threads the setting file is written.
class ThreadNotingFileSystem : public LinuxFileSystem {
public:
    int OnWindowThread = 0;
    int Elsewhere = 0;
    FsResult WriteFileAtomic(const QString& path, const QByteArray& bytes) override {
        ++(QThread::currentThread() == qApp->thread() ? OnWindowThread : Elsewhere);
        return LinuxFileSystem::WriteFileAtomic(path, bytes);
    }
};

// From a thread of the test's own, standing for the user: waits until the window's thread finds
// cond true; false when it has not within ms.
bool WaitFor(const std::function<bool()>& cond, int ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    for (bool met = false; !met; QThread::msleep(5)) {
        if (clock.elapsed() > ms)
            return false;
        OnWindowThread([&] { met = cond(); });
    }
    return true;
}

// How late the window's thread runs a call queued to it, at the worst, while the prober runs.
class Prober {
public:
    Prober()
        : thread_([this] {
              while (!stop_) {
                  QElapsedTimer posted;
                  posted.start();
                  auto ran = std::make_shared<std::atomic<bool>>(false);
                  QMetaObject::invokeMethod(
                      qApp, [ran] { *ran = true; }, Qt::QueuedConnection);
                  while (!*ran)
                      QThread::msleep(1);
                  worst_ = std::max<qint64>(worst_, posted.elapsed());
                  QThread::msleep(20);
              }
              ended_ = true;
          }) {}
    ~Prober() { Stop(); }
    // The worst delay seen.
    qint64 Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            // Its last call runs on the window's thread, which therefore goes on meanwhile.
            (void)QTest::qWaitFor([this] { return ended_.load(); }, 10000);
            thread_.join();
        }
        return worst_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<qint64> worst_{0};
    std::thread thread_;
};

// A script standing in for one of the format's programs: it logs its name to log, then runs
// what it is given.
QString Recorder(const QString& folder, const QString& name, const QByteArray& then = {}) {
    const QString path = folder + '/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\necho \"" + name.toUtf8() + "\" >> \"" + folder.toUtf8() + "/log\"\n" +
            then + "\nexit 0\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// The format's Start button, its question and the format window.
class TestCardFormatWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    void StartAsksWithTimersStopped_data();
    void StartAsksWithTimersStopped();
    void TheWindowShowsEachStageAndClosesOnlyAtTheEnd_data();
    void TheWindowShowsEachStageAndClosesOnlyAtTheEnd();
    void AStageThatHangsKeepsTheWindowAnsweringAndCancelEndsIt_data();
    void AStageThatHangsKeepsTheWindowAnsweringAndCancelEndsIt();
    void TheTabsStartButtonFormatsTheCard();
    void ACardOverAnotherIsRefused();
};

void TestCardFormatWindow::StartAsksWithTimersStopped_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer"); // -1: no question
    QTest::addColumn<bool>("formatStarts");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("log");
    const QString question = "Format start drive: /media/alice/KR471";
    QTest::newRow("OK") << "" << int(PromptAnswer::Ok) << true << QStringList{question}
                        << QStringList{"stop", "format", "start"};
    // The timers were stopped for the question, so they have to start again even though no format
    // took place.
    QTest::newRow("Cancel") << "" << int(PromptAnswer::Cancel) << true << QStringList{question}
                            << QStringList{"stop", "start"};
    // The callback is reached but returns false: that brings the error message, and the timers are
    // started again.
    QTest::newRow("the format cannot start")
        << "" << int(PromptAnswer::Ok) << false << QStringList{question, "KR471 Format error end!"}
        << QStringList{"stop", "format", "start"};
    // The drive is still listed, so the question comes up; with no mount entry, OK leads to the
    // error and the format callback is not called.
    QTest::newRow("no longer mounted")
        << "unmounted" << int(PromptAnswer::Ok) << true
        << QStringList{question, "KR471 Format error end!"} << QStringList{"stop", "start"};
    // Drives ruled out before the question leave the timers alone, hence the empty logs. Of these
    // four rows, just the drive that is not ready gives a message.
    QTest::newRow("no such drive") << "gone" << -1 << true << QStringList() << QStringList();
    QTest::newRow("not ready") << "not ready" << -1 << true
                               << QStringList{"KR471 Format error end!"} << QStringList();
    QTest::newRow("network drive") << "network" << -1 << true << QStringList() << QStringList();
    QTest::newRow("CD-ROM") << "cdrom" << -1 << true << QStringList() << QStringList();
}

void TestCardFormatWindow::StartAsksWithTimersStopped() {
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, formatStarts);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, log);
    CardSlotSetup s;
    DriveInfo& d = s.drives.drives[0];
    // Emptying the table takes the mount away while the drive stays in the list.
    if (change == "unmounted")
        QFile(s.mountInfo).resize(0);
    else if (change == "gone")
        s.drives.Remove(Card);
    else if (change == "not ready")
        d.ready = false;
    else if (change == "network")
        d.type = DriveType::Network;
    else if (change == "cdrom")
        d.type = DriveType::CdRom;
    // An answer is queued just for the rows that expect a question.
    if (answer >= 0)
        s.prompter.Answer(PromptAnswer(answer));
    QString formatted;
    CardFormat format(
        s.doc, s.drives, s.prompter, s.Timers(),
        [&](const FormatTarget& target) {
            s.log << "format";
            // The name comes from the drive list and the source from the mount entry, which shows
            // that the target joins the two.
            formatted = target.drive.name + ' ' + target.mount.source;
            return formatStarts;
        },
        s.mountInfo);
    format.cmdTCaFormat_Click();
    QCOMPARE(s.prompter.Texts(), texts);
    QCOMPARE(s.log, log);
    if (log.contains("format"))
        QCOMPARE(formatted, QStringLiteral("/media/alice/KR471 /dev/sdz1"));
}

void TestCardFormatWindow::TheWindowShowsEachStageAndClosesOnlyAtTheEnd_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("formatted") << false;
    QTest::newRow("mkfs fails") << true;
}

void TestCardFormatWindow::TheWindowShowsEachStageAndClosesOnlyAtTheEnd() {
    QFETCH(bool, fails);
    CardSlotSetup s;
    // The format's result is read back from the card's boot sector: a FAT16 image as the card.
    const QString image = s.dir.filePath(QStringLiteral("card.img"));
    if (const QString why = TestCardsUnusable(); why.contains("mkfs.fat"))
        QSKIP(qPrintable(why));
    QVERIFY(RunTestCard({"make", image, "16", "16", "KR471"}));
    s.drives.drives[0].source = image;
    QFile f(s.mountInfo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("36 28 0:43 / /media/alice/KR471 rw,relatime - fuse " + image.toUtf8() + " rw\n");
    f.close();

    RecordingFormat mkfs(fails ? FormatOutcome{FormatOutcome::Failed, {}, "mkfs.fat: it went wrong"}
                               : FormatOutcome{FormatOutcome::Formatted, Card, {}});
    mkfs.Answers = false;
    ChosenFormatWays ways(nullptr, mkfs);
    std::atomic<bool> rewriteMayEnd{false};
    std::atomic<bool> rewritten{false};
    FormatJob job(
        s.drives, *FindFormatTarget(s.drives, Card, s.mountInfo), ways,
        [&](const QString&, JobProgress& progress, Prompter&) {
            while (!rewriteMayEnd && !progress.StopWanted())
                QThread::msleep(5);
            return rewritten = true;
        },
        10000, s.mountInfo);
    dlgFMT dialog(job, s.prompter);
    auto* label = Child<QLabel>(&dialog, "lblFMT");
    auto* exit = Child<QPushButton>(&dialog, "cmdOK");
    auto* detail = Child<QLabel>(&dialog, "lblFMTDetail");

    // What the user sees, step by step, from beside the window: the window's own thread runs
    // the window and its job meanwhile.
    struct Seen {
        bool firstStage = false;
        QString title, exitText;
        bool exitEnabled = true, stillOpen = false, settingShown = false, ended = false;
        QString lastStage, detailText;
        bool detailShown = false;
    } seen;
    std::thread user([&] {
        seen.firstStage = WaitFor([&] {
            return mkfs.Starts == 1 &&
                   label->text() == QStringLiteral(" Format FAT16 file system /media/alice/KR471");
        });
        OnWindowThread([&] {
            seen.title = dialog.windowTitle();
            seen.exitText = exit->text();
            seen.exitEnabled = exit->isEnabled();
            // Neither Escape nor the window's close ends it while the format runs.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.close();
            seen.stillOpen = dialog.isVisible();
        });
        mkfs.Answers = true;
        if (!fails)
            seen.settingShown =
                WaitFor([&] { return label->text() == QStringLiteral(" KR-471 file setting"); });
        rewriteMayEnd = true;
        seen.ended = WaitFor([&] { return exit->isEnabled(); });
        OnWindowThread([&] {
            seen.lastStage = label->text();
            seen.detailShown = detail->isVisible();
            seen.detailText = detail->text();
            exit->click();
        });
    });
    dialog.exec();
    user.join();
    QVERIFY(seen.firstStage);
    QCOMPARE(seen.title, QStringLiteral("Format"));
    QCOMPARE(seen.exitText, QStringLiteral("Exit"));
    QVERIFY(!seen.exitEnabled);
    QVERIFY(seen.stillOpen);
    QVERIFY(seen.ended);
    if (fails) {
        QCOMPARE(seen.lastStage, QStringLiteral(" KR-471 format error"));
        QVERIFY(seen.detailShown);
        QCOMPARE(seen.detailText, QStringLiteral("mkfs.fat: it went wrong"));
        QVERIFY(!rewritten);
    } else {
        QVERIFY(seen.settingShown);
        QCOMPARE(seen.lastStage, QStringLiteral(" KR-471 format complete"));
        QVERIFY(!seen.detailShown);
        QVERIFY(rewritten);
    }
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestCardFormatWindow::AStageThatHangsKeepsTheWindowAnsweringAndCancelEndsIt_data() {
    QTest::addColumn<QString>("hangs");
    QTest::addColumn<QString>("detail");
    QTest::newRow("the last look at a card that does not answer")
        << "look"
        << "the format was stopped before its end";
    QTest::newRow("mkfs") << "mkfs"
                          << "the format was stopped before its end";
    QTest::newRow("a mount that never comes back") << "mount"
                                                   << "the format was stopped before its end";
}

// The Start button, the question and the format window with one stage that never ends: the
// window's thread goes on answering, and the progress window's Cancel ends the format.
void TestCardFormatWindow::AStageThatHangsKeepsTheWindowAnsweringAndCancelEndsIt() {
    QFETCH(QString, hangs);
    QFETCH(QString, detail);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString bin = tmp.path();
    ScriptedPrompter prompter;
    Document doc(tmp.path());
    doc.NewSetting();
    QFile::remove(bin + "/log");

    // The card as the last drive list found it, and how it is mounted.
    QString mountInfo = tmp.filePath("mountinfo");
    QString card = Card;
    std::unique_ptr<HungVolume> hung;
    std::unique_ptr<DriveList> ownDrives;
    DriveList* drives = nullptr;
    FakeDriveList listed;
    if (hangs == "look") {
        if (const QString why = HungVolume::Unusable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        hung = std::make_unique<HungVolume>(tmp.path());
        if (!hung->Up())
            QSKIP(qPrintable("cannot mount a FUSE volume here: " + hung->Error()));
        card = hung->MountPoint();
        WriteBytes(mountInfo, hung->MountLine() + '\n');
        LinuxDriveList::Paths paths;
        paths.mountInfo = mountInfo;
        // Asked with a time limit longer than the test waits: the stop ends the wait. Asked on
        // the window's thread, it would hold the window that long.
        // The job leaves its look at the card behind when it is stopped, as it leaves every call
        // into a volume that does not answer; that look ends unseen later and still uses the
        // drive list, which therefore outlives the test as the program's own outlives every job.
        drives = new LinuxDriveList(paths, &LinuxDriveList::StatVfs, 5000);
        DriveInfo d = CardDrive(card);
        d.source = hung->Image();
        listed.drives = {d};
    } else {
        const QString image = bin + "/card.img";
        WriteBytes(image, QByteArray(4096, '\0'));
        WriteBytes(mountInfo,
                   "36 28 0:43 / " + card.toUtf8() + " rw - fuse " + image.toUtf8() + " rw\n");
        auto fake = std::make_unique<FakeDriveList>();
        DriveInfo d = CardDrive(card);
        d.source = image;
        fake->drives = {d};
        listed.drives = fake->drives;
        drives = fake.get();
        ownDrives = std::move(fake);
    }
    doc.CardSlot = card;
    CardDrives cards(doc, *drives);
    MkfsFormat::Programs programs;
    // The unmount takes the card off the mount table; mkfs.fat or the mount then hangs or
    // leaves nothing there.
    programs.fusermount = Recorder(bin, "fusermount3", ": > \"" + mountInfo.toUtf8() + "\"");
    programs.mkfs = Recorder(bin, "mkfs.fat", hangs == "mkfs" ? "exec sleep 600" : "");
    programs.fusefat = Recorder(bin, "fusefat");
    MkfsFormat mkfs(programs, mountInfo);
    mkfs.SetWaitLimit(600000);
    ChosenFormatWays ways(nullptr, mkfs);
    LinuxFileSystem fs;
    const auto log = [&] { return QString::fromUtf8(ReadBytes(bin + "/log")); };

    struct Seen {
        bool hanging = false, cancelled = false, ended = false;
        qint64 endedAfterMs = -1;
        QString lastStage, detailText;
    } seen;
    prompter.AnswerAfter(PromptAnswer::Ok, [&] {
        // The user, beside the window from the moment the question is answered.
        std::thread([&] {
            const auto format = [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<dlgFMT*>(w); d && d->isVisible())
                        return d;
                return static_cast<dlgFMT*>(nullptr);
            };
            const auto progress = [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<JobProgressWindow*>(w); p && p->isVisible())
                        return p;
                for (QWidget* w : QApplication::allWidgets())
                    if (auto* p = qobject_cast<JobProgressWindow*>(w); p && p->isVisible())
                        return p;
                return static_cast<JobProgressWindow*>(nullptr);
            };
            seen.hanging = WaitFor([&] {
                if (!progress())
                    return false;
                if (hangs == "look")
                    return true;
                if (hangs == "mkfs")
                    return log().contains("mkfs.fat");
                return log().contains("fusefat");
            });
            // A moment of hanging, for the prober to see the window's thread meanwhile.
            QThread::msleep(300);
            QElapsedTimer clock;
            clock.start();
            OnWindowThread([&] {
                if (auto* p = progress())
                    if (auto* cancel = p->findChild<QPushButton*>("cmdCancel")) {
                        cancel->click();
                        seen.cancelled = true;
                    }
            });
            seen.ended = WaitFor([&] {
                dlgFMT* d = format();
                return d && d->findChild<QPushButton*>("cmdOK")->isEnabled();
            });
            seen.endedAfterMs = clock.elapsed();
            OnWindowThread([&] {
                if (dlgFMT* d = format()) {
                    seen.lastStage = d->findChild<QLabel*>("lblFMT")->text();
                    seen.detailText = d->findChild<QLabel*>("lblFMTDetail")->text();
                    d->findChild<QPushButton*>("cmdOK")->click();
                }
            });
        }).detach();
    });
    qint64 worst = -1;
    if (hangs == "look") {
        // The Card Edit tab's Start, on the card as the last drive list found it.
        cards.ListCardDrives(listed.drives);
        CardTimers timers;
        QuietHost host;
        QWidget editor;
        CardTab* tab = ShownCardTab(
            editor, EditorServices{doc, prompter, fs, host, cards, timers, ways, nullptr});
        QVERIFY(tab);
        tab->EnableCardButtons(true);
        Prober prober;
        Child<QPushButton>(tab, "cmdTCaFormat")->click();
        worst = prober.Stop();
    } else {
        Prober prober;
        CardFormat(
            doc, listed, prompter, {},
            [&](const FormatTarget& target) {
                return FormatCard(FormatServices{doc, cards, fs, prompter, ways, mountInfo}, target,
                                  nullptr);
            },
            mountInfo)
            .cmdTCaFormat_Click();
        worst = prober.Stop();
    }
    QVERIFY(seen.hanging);
    QVERIFY(seen.cancelled);
    QVERIFY(seen.ended);
    QVERIFY2(seen.endedAfterMs < 1000, qPrintable(QString::number(seen.endedAfterMs)));
    QVERIFY2(worst < 100, qPrintable(QStringLiteral("the window answered after %1 ms").arg(worst)));
    QCOMPARE(seen.lastStage, QStringLiteral(" KR-471 format error"));
    QCOMPARE(seen.detailText, detail);
    QCOMPARE(prompter.Texts(), QStringList{"Format start drive: " + card});
    if (hangs == "mkfs")
        // The card taken off comes back once the killed mkfs.fat has ended.
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("fusefat"), 10000);
}

void TestCardFormatWindow::TheTabsStartButtonFormatsTheCard() {
    QTemporaryDir tmp;
    KR471_MOUNT_CARD(card, tmp.path(), "lobby", 16, 16, "LOBBY");
    WriteBytes(card.MountPoint() + QStringLiteral("/JUNK.TXT"), "junk");
    const QString program = tmp.filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    Document doc(program);
    doc.NewSetting();
    doc.SetSurveillanceOn(false);
    doc.CardSlot = card.MountPoint();
    ScriptedPrompter prompter;
    ThreadNotingFileSystem fs;
    OwnMountsDriveList drives({card.MountPoint()});

    // The tab inside the project editor, beside the main window's card timer.
    QTimer mainTimer;
    mainTimer.setInterval(3000);
    CardDrives cards(doc, drives);
    // The Start button reads the last list the main window applied.
    cards.ListCardDrives(drives.ListDrives());
    CardTimers timers;
    timers.Add(mainTimer);
    mainTimer.start();
    QuietHost host;
    QWidget editor;
    MkfsFormat mkfs;
    ChosenFormatWays ways(nullptr, mkfs);
    CardTab* tab =
        ShownCardTab(editor, EditorServices{doc, prompter, fs, host, cards, timers, ways, nullptr});
    QVERIFY(tab);

    doc.CardSlotReady = true;
    tab->EnableCardButtons(true);
    tab->StartCardTimer();
    const auto still = [&] {
        return QStringLiteral("tab %1, main %2")
            .arg(tab->CardTimerRunning() ? "runs" : "still",
                 mainTimer.isActive() ? "runs" : "still");
    };
    QStringList seen;
    prompter.AnswerAfter(PromptAnswer::Ok, [&] { seen << still(); });
    WhenShown<dlgFMT>([&](dlgFMT* dialog) {
        auto* exit = dialog->findChild<QPushButton*>("cmdOK");
        QVERIFY(exit);
        // The format runs inside the window's own event loop: this waits beside it.
        auto* poll = new QTimer(dialog);
        connect(poll, &QTimer::timeout, dialog, [&, exit, dialog, poll] {
            if (!exit->isEnabled())
                return;
            poll->stop();
            seen << still() << dialog->findChild<QLabel*>("lblFMT")->text();
            exit->click();
        });
        poll->start(20);
    });
    Child<QPushButton>(tab, "cmdTCaFormat")->click();

    QCOMPARE(prompter.Texts(), QStringList{"Format start drive: " + card.MountPoint()});
    QCOMPARE(seen, (QStringList{"tab still, main still", "tab still, main still",
                                " KR-471 format complete"}));
    QCOMPARE(still(), QString("tab runs, main runs"));
    QCOMPARE(QDir(card.MountPoint()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"CONTENTS", "KR471.CSV", "LOBBY"}));
    QVERIFY(QDir(card.MountPoint() + "/CONTENTS").isEmpty());
    // The blank setting file was written as every card write is: off the window's thread.
    QCOMPARE(fs.OnWindowThread, 0);
    QCOMPARE(fs.Elsewhere, 1);
    QCOMPARE(doc.CardSlot, card.MountPoint());
    QVERIFY(card.Unmount());
    QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the formatted card damaged");
}

// Two cards stacked at one folder: the format window refuses before anything is erased, and
// neither card gets a blank setting file.
void TestCardFormatWindow::ACardOverAnotherIsRefused() {
    QTemporaryDir tmp;
    QString top;
    {
        KR471_MOUNT_CARD(upper, tmp.path(), "top", 16, 16, "TOP");
        WriteBytes(upper.MountPoint() + "/JUNK.TXT", "top");
        QVERIFY(upper.Unmount());
        top = upper.Image();
    }
    const QByteArray topBefore = ReadBytes(top);
    KR471_MOUNT_CARD(beneath, tmp.path(), "stack", 16, 16, "BENEATH");
    WriteBytes(beneath.MountPoint() + "/JUNK.TXT", "beneath");
    const QString mp = beneath.MountPoint();
    QVERIFY(MountOver(top, mp));

    const QString program = tmp.filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    Document doc(program);
    doc.NewSetting();
    doc.CardSlot = mp;
    ScriptedPrompter prompter;
    LinuxFileSystem fs;
    OwnMountsDriveList drives({mp});
    CardDrives cards(doc, drives);
    cards.ListCardDrives(drives.ListDrives());
    CardTimers timers;
    QuietHost host;
    MkfsFormat mkfs;
    ChosenFormatWays ways(nullptr, mkfs);
    QWidget editor;
    CardTab* tab =
        ShownCardTab(editor, EditorServices{doc, prompter, fs, host, cards, timers, ways, nullptr});
    QVERIFY(tab);
    doc.CardSlotReady = true;
    tab->EnableCardButtons(true);
    prompter.Answer(PromptAnswer::Ok);
    QStringList seen;
    WhenShown<dlgFMT>([&](dlgFMT* dialog) {
        auto* poll = new QTimer(dialog);
        connect(poll, &QTimer::timeout, dialog, [&, dialog, poll] {
            auto* exit = dialog->findChild<QPushButton*>("cmdOK");
            if (!exit || !exit->isEnabled())
                return;
            poll->stop();
            seen << dialog->findChild<QLabel*>("lblFMT")->text()
                 << dialog->findChild<QLabel*>("lblFMTDetail")->text();
            exit->click();
        });
        poll->start(20);
    });
    Child<QPushButton>(tab, "cmdTCaFormat")->click();

    QCOMPARE(prompter.Texts(), QStringList{"Format start drive: " + mp});
    QCOMPARE(seen,
             (QStringList{" KR-471 format error", "the card is mounted over another volume at " +
                                                      mp + "; nothing was erased"}));
    QCOMPARE(MountsAt(mp), 2);
    QCOMPARE(QDir(mp).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"JUNK.TXT", "TOP"}));
    QVERIFY(RunTestCard({"unmount", mp}));
    QTRY_COMPARE(MountsAt(mp), 1);
    QCOMPARE(ReadBytes(top), topBefore);
    QCOMPARE(QDir(mp).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"BENEATH", "JUNK.TXT"}));
    QCOMPARE(ReadBytes(mp + "/JUNK.TXT"), QByteArray("beneath"));
}

QTEST_MAIN(TestCardFormatWindow)
#include "tst_card_format_window.moc"
