#include "card/card_drives.h"
#include "card/card_format.h"
#include "card/card_timers.h"
#include "card/format_run.h"
#include "card/recording_format.h"
#include "card/test_card.h"
#include "data/document.h"
#include "editor/card_tab.h"
#include "editor/dlg_fmt.h"
#include "editor/editor_host.h"
#include "helpers/fake_drive_list.h"
#include "helpers/file_bytes.h"
#include "helpers/find_child.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "platform/linux_file_system.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

using namespace kr471;
using namespace kr471::test;

namespace {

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
    QTemporaryDir dir;
    QString mountInfo = dir.filePath(QStringLiteral("mountinfo"));
    FakeDriveList drives;
    ScriptedPrompter prompter;
    Document doc{dir.path()};
    QStringList log;

    CardSlotSetup() {
        DriveInfo d = CardDrive(Card);
        d.source = QStringLiteral("/dev/sdz1");
        drives.drives = {d};
        QFile f(mountInfo);
        if (f.open(QIODevice::WriteOnly))
            f.write("36 28 8:17 / /media/alice/KR471 rw,relatime - vfat /dev/sdz1 rw\n");
        doc.CardSlot = Card;
    }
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
    void TheTabsStartButtonFormatsTheCard();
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
    QTest::newRow("Cancel") << "" << int(PromptAnswer::Cancel) << true << QStringList{question}
                            << QStringList{"stop", "start"};
    QTest::newRow("the format cannot start")
        << "" << int(PromptAnswer::Ok) << false << QStringList{question, "KR471 Format error end!"}
        << QStringList{"stop", "format", "start"};
    QTest::newRow("no longer mounted")
        << "unmounted" << int(PromptAnswer::Ok) << true
        << QStringList{question, "KR471 Format error end!"} << QStringList{"stop", "start"};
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
    if (answer >= 0)
        s.prompter.Answer(PromptAnswer(answer));
    QString formatted;
    CardFormat format(
        s.doc, s.drives, s.prompter, s.Timers(),
        [&](const FormatTarget& target) {
            s.log << "format";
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

    RecordingFormat mkfs;
    mkfs.Answers = false;
    bool rewritten = false;
    FormatRun run(
        s.drives, *FindFormatTarget(s.drives, Card, s.mountInfo), nullptr, mkfs,
        [&](const QString&) { return rewritten = true; }, 10000, s.mountInfo);
    dlgFMT dialog(run);
    // What the window is told, seen on its way there.
    StageLog log(run.Progress());
    run.SetProgress(&log);
    const QStringList& stages = log.Stages;
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* label = Child<QLabel>(&dialog, "lblFMT");
    auto* exit = Child<QPushButton>(&dialog, "cmdOK");
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Format"));
    QTRY_COMPARE(mkfs.Starts, 1);
    QCOMPARE(label->text(), QStringLiteral(" Format FAT16 file system /media/alice/KR471"));
    QCOMPARE(exit->text(), QStringLiteral("Exit"));
    QVERIFY(!exit->isEnabled());

    // Neither Escape nor the window's close ends it while the format runs.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    QVERIFY(dialog.isVisible());

    emit mkfs.Done(fails ? FormatOutcome{FormatOutcome::Failed, {}, "mkfs.fat: it went wrong"}
                         : FormatOutcome{FormatOutcome::Formatted, Card, {}});
    QTRY_VERIFY(exit->isEnabled());
    auto* detail = Child<QLabel>(&dialog, "lblFMTDetail");
    if (fails) {
        QCOMPARE(label->text(), QStringLiteral(" KR-471 format error"));
        QVERIFY(detail->isVisible());
        QCOMPARE(detail->text(), QStringLiteral("mkfs.fat: it went wrong"));
        QVERIFY(!rewritten);
    } else {
        QCOMPARE(stages, (QStringList{" Format FAT16 file system /media/alice/KR471",
                                      " FAT16 format complete", " KR-471 file setting",
                                      " KR-471 format complete"}));
        QCOMPARE(label->text(), QStringLiteral(" KR-471 format complete"));
        QVERIFY(!detail->isVisible());
        QVERIFY(rewritten);
    }
    exit->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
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
    CardTimers timers;
    timers.Add(mainTimer);
    mainTimer.start();
    QuietHost host;
    QWidget editor;
    auto* tab = new CardTab(EditorServices{doc, prompter, fs, host, cards, timers, nullptr,
                                           [] { return QDBusConnection(QStringLiteral("none")); }},
                            &editor, &editor);
    (new QVBoxLayout(&editor))->addWidget(tab);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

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
        QVERIFY(QTest::qWaitFor([&] { return exit->isEnabled(); }, 30000));
        seen << still() << dialog->findChild<QLabel*>("lblFMT")->text();
        exit->click();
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

QTEST_MAIN(TestCardFormatWindow)
#include "tst_card_format_window.moc"
