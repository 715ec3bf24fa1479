#include "helpers/fake_file_system.h"
#include "helpers/find_child.h"
#include "helpers/hung_volume.h"
#include "helpers/queued_input.h"
#include "helpers/scripted_modals.h"
#include "helpers/window_thread.h"
#include "platform/call_unless_stopped.h"
#include "platform/ui/job_progress_window.h"
#include "sentence/dlg_ca_pc.h"
#include "sentence/dlg_pc_ca.h"
#include "sentence/frm_set_path.h"
#include "sentence_fixture.h"
#include "widgets/check_line_edit.h"

#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

using namespace kr471;
using kr471::test::Child;
using kr471::test::HungVolume;
using kr471::test::OnWindowThread;
using kr471::test::SentenceFixture;
using kr471::test::WaitOnWindowThread;

namespace {

// Asks the window's thread to run an empty call again and again from a thread of its own, and
// keeps how long the slowest took to be answered: a window that waits for a volume answers late.
class WindowProbe {
public:
    WindowProbe() {
        thread_ = std::thread([this] {
            while (!stop_) {
                QElapsedTimer took;
                took.start();
                OnWindowThread([] {});
                worst_ = std::max<qint64>(worst_, took.elapsed());
                ++answered_;
                QThread::msleep(10);
            }
            ended_ = true;
        });
    }
    ~WindowProbe() {
        stop_ = true;
        // The last call is answered by the window's thread, which must not wait here for it.
        for (QDeadlineTimer wait(5000); !ended_ && !wait.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread_.join();
    }
    qint64 Worst() const { return worst_; }
    int Answered() const { return answered_; }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<qint64> worst_{0};
    std::atomic<int> answered_{0};
};

// The Cancel button of a runner's progress window, once that shows.
QPushButton* ShownCancel(JobRunner& runner) {
    JobProgressWindow* window = runner.ProgressWindow();
    return window && window->isVisible() ? window->findChild<QPushButton*>("cmdCancel") : nullptr;
}

// The entries a window offers onto a volume that stops answering. Each acts as the user does and
// tells what it checks afterwards; the test around it watches the window's thread throughout.
struct HungEntry {
    HungVolume::Hangs hangs;
    // Runs on the window's thread; answers "" when the window ended the work as on a failure,
    // else what was wrong.
    std::function<QString(SentenceFixture& f, HungVolume& hung)> act;
};

QString Expect(bool ok, const QString& what) {
    return ok ? QString() : what;
}

// A sentence table editor over the fixture.
struct TableDialog {
    QWidget editor;
    dlgPcCa dialog;
    TableDialog(SentenceFixture& f) : dialog(f.doc, f.fs, f.prompter, f.drives, &editor) {
        editor.show();
        dialog.Open();
    }
    CheckLineEdit* Box(int i) {
        return Child<CheckLineEdit>(&dialog, QStringLiteral("TxtPcCa_%1").arg(i));
    }
};

void DropOn(QWidget* box, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
}

// The user's hand, from a thread of its own (the window's thread runs the job's loop): waits
// until the runner's progress window offers Cancel, and presses it.
class CancelPresser {
public:
    // act: what the hand does instead of pressing Cancel (closes the window); when: what it waits
    // for instead of Cancel; both on the window's thread.
    explicit CancelPresser(JobRunner& runner, std::function<void()> act = {},
                           std::function<bool()> when = {}) {
        thread_ = std::thread([this, &runner, act, when] {
            WaitOnWindowThread(
                [&] { return stop_ || (when ? when() : ShownCancel(runner) != nullptr); });
            if (stop_)
                return;
            OnWindowThread([&] {
                since_.start();
                if (act)
                    act();
                else
                    test::QueuedInput::Click(ShownCancel(runner)).Post();
                pressed_ = true;
            });
        });
    }
    ~CancelPresser() {
        stop_ = true;
        for (QDeadlineTimer wait(5000); !Done() && !wait.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread_.join();
    }
    bool Pressed() const { return pressed_; }
    // Since Cancel was pressed.
    qint64 Since() const { return since_.elapsed(); }

private:
    bool Done() const { return pressed_ || stop_; }
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> pressed_{false};
    QElapsedTimer since_;
};

// With the window's thread running: true once cond holds (within 10 s).
bool WaitFor(const std::function<bool()>& cond) {
    return QTest::qWaitFor(cond, 10000);
}

// Drops path on slot 4 of the sentence table and presses Cancel once the drop's job offers it:
// the drop ends within 1 s of Cancel, asks nothing and leaves nothing in the box or in SoundTmp.
QString DropAndCancel(SentenceFixture& f, const QString& path) {
    TableDialog t(f);
    CancelPresser user(t.dialog.Runner());
    DropOn(t.Box(3), path);
    if (!WaitFor([&] { return user.Pressed() && !t.dialog.Runner().Running(); }))
        return QString("the drop did not end after Cancel");
    const qint64 ended = user.Since();
    return Expect(ended < 1000, QString("ended %1 ms after Cancel").arg(ended)) +
           Expect(t.Box(3)->text().isEmpty(), "box: " + t.Box(3)->text()) +
           Expect(f.Names(f.Work()).isEmpty(), "SoundTmp: " + f.Names(f.Work()).join('|')) +
           Expect(f.prompter.Texts().isEmpty(), f.prompter.Texts().join('|'));
}

// The row of the folder list named name below the row held, once it shows.
QModelIndex FolderRow(frmSetPath& picker, const QString& name) {
    auto* tree = Child<QTreeView>(&picker, "dirSetPath");
    QModelIndex found;
    WaitFor([&] {
        const QModelIndex held = tree->currentIndex();
        for (int i = 0; i < tree->model()->rowCount(held) && !found.isValid(); ++i)
            if (tree->model()->index(i, 0, held).data().toString() == name)
                found = tree->model()->index(i, 0, held);
        return found.isValid();
    });
    return found;
}

} // namespace

class TestSentenceHung : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kr471::test::EndStrayModals(); }
    void windowAnswersWhileAVolumeHangs_data();
    void windowAnswersWhileAVolumeHangs();
    void notAnsweringDriveShownWithItsName();
    void arrowingReadsOnlyTheDriveItRestsOn();
    void applyStoppedWhileACopyHangs();
};

void TestSentenceHung::windowAnswersWhileAVolumeHangs_data() {
    QTest::addColumn<int>("entry");
    QTest::newRow("picker: a drive chosen in the drive list") << 0;
    QTest::newRow("sentence table: Path set, the sentence folder on it") << 1;
    QTest::newRow("card to PC: Path Set, the destination on it") << 2;
    QTest::newRow("sentence table: a file dropped from it, Cancel") << 3;
    QTest::newRow("sentence table: a file dropped from it, the dialog closed") << 4;
    QTest::newRow("picker: its folder opened in the folder list") << 5;
    QTest::newRow("picker: closed while the folder list looks into it") << 6;
    QTest::newRow("sentence table: a recording to convert, its names on it, Cancel") << 7;
}

// Each entry into a volume that stops answering: the window's thread answers a queued call
// within 100 ms throughout, and the work ends (by the drive list's time limit, or within 1 s
// of Cancel or a close), leaving things as a failure of that step leaves them.
void TestSentenceHung::windowAnswersWhileAVolumeHangs() {
    QFETCH(int, entry);
    const QList<HungEntry> entries{
        {HungVolume::Hangs::OnLook,
         [](SentenceFixture& f, HungVolume& hung) {
             frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
             picker.SetFolder(f.sentences);
             f.prompter.Answer(PromptAnswer::Cancel);
             picker.ChooseDrive(hung.MountPoint());
             const QString notAnswering = "The folder does not answer: " + hung.MountPoint();
             return Expect(f.prompter.Texts() == QStringList{notAnswering},
                           "asked: " + f.prompter.Texts().join('|')) +
                    Expect(picker.StateText() == notAnswering, "state: " + picker.StateText()) +
                    Expect(picker.PickedFolder() + '/' == f.sentences,
                           "picked: " + picker.PickedFolder()) +
                    Expect(Child<QComboBox>(&picker, "drvSetPath")->currentData() == "/",
                           "the drive list stayed on the hung drive");
         }},
        {HungVolume::Hangs::OnLook,
         [](SentenceFixture& f, HungVolume& hung) {
             f.doc.SentenceFolder = hung.MountPoint() + "/CONTENTS/";
             TableDialog t(f);
             bool shown = false;
             t.dialog.SetShowModal([&](QDialog&) { shown = true; });
             QTest::mouseClick(Child<QPushButton>(&t.dialog, "cmdsentPath"), Qt::LeftButton);
             return Expect(!shown, "the picker was shown") +
                    Expect(f.doc.SentenceFolder == f.doc.ProgramFolderSlash(),
                           "sentence folder: " + f.doc.SentenceFolder) +
                    Expect(f.prompter.Texts().isEmpty(), f.prompter.Texts().join('|'));
         }},
        {HungVolume::Hangs::OnLook,
         [](SentenceFixture& f, HungVolume& hung) {
             // The program folder, where the destination starts, lies on the volume.
             Document doc(hung.MountPoint() + "/PROGRAM");
             doc.NewSetting();
             doc.SentenceFolder = f.sentences;
             dlgCaPc dialog(doc, f.fs, f.prompter, f.drives);
             dialog.Open();
             QString state;
             dialog.SetShowModal([&](QDialog& d) {
                 state = static_cast<frmSetPath&>(d).StateText();
                 d.accept();
             });
             QTest::mouseClick(Child<QPushButton>(&dialog, "cmdCaPcDir"), Qt::LeftButton);
             const QString notAnswering =
                 "The folder does not answer: " + hung.MountPoint() + "/PROGRAM";
             return Expect(state == notAnswering, "state: " + state) +
                    Expect(dialog.Copy().Destination() == hung.MountPoint() + "/PROGRAM/",
                           "destination: " + dialog.Copy().Destination()) +
                    Expect(f.prompter.Texts().isEmpty(), f.prompter.Texts().join('|'));
         }},
        {HungVolume::Hangs::OnRead,
         [](SentenceFixture& f, HungVolume& hung) {
             return DropAndCancel(f, hung.MountPoint() + "/CONTENTS/HUNG.MP2");
         }},
        {HungVolume::Hangs::OnRead,
         [](SentenceFixture& f, HungVolume& hung) {
             TableDialog t(f);
             // Closed once the check has run long enough for its progress window to show.
             CancelPresser user(t.dialog.Runner(), [&] { t.dialog.reject(); });
             DropOn(t.Box(3), hung.MountPoint() + "/CONTENTS/HUNG.MP2");
             if (!WaitFor([&] { return user.Pressed() && !t.dialog.isVisible(); }))
                 return QString("the dialog did not close");
             const qint64 ended = user.Since();
             return Expect(ended < 1000, QString("closed %1 ms after the close").arg(ended)) +
                    Expect(!t.dialog.Runner().Running(), "the check still runs") +
                    Expect(f.Names(f.Work()).isEmpty(), "SoundTmp: " + f.Names(f.Work()).join('|'));
         }},
        {HungVolume::Hangs::OnLook,
         [](SentenceFixture& f, HungVolume& hung) {
             const QString holder = QFileInfo(hung.MountPoint()).path();
             frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
             picker.SetFolder(holder);
             const QModelIndex row = FolderRow(picker, "hung");
             if (!row.isValid())
                 return QString("the folder list shows no folder hung");
             Child<QTreeView>(&picker, "dirSetPath")->expand(row);
             const QString notAnswering = "The folder does not answer: " + hung.MountPoint();
             return Expect(picker.StateText() == notAnswering, "state: " + picker.StateText()) +
                    Expect(row.model()->rowCount(row) == 0, "folders listed in it") +
                    Expect(!Child<QTreeView>(&picker, "dirSetPath")->isExpanded(row),
                           "shown open") +
                    Expect(picker.PickedFolder() == holder, "picked: " + picker.PickedFolder()) +
                    Expect(f.prompter.Texts().isEmpty(), f.prompter.Texts().join('|'));
         }},
        {HungVolume::Hangs::OnLook,
         [](SentenceFixture& f, HungVolume& hung) {
             frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
             picker.SetFolder(QFileInfo(hung.MountPoint()).path());
             picker.show();
             const QModelIndex row = FolderRow(picker, "hung");
             if (!row.isValid())
                 return QString("the folder list shows no folder hung");
             // Closed as soon as the look into the volume has begun.
             const QString reading = "Reading " + hung.MountPoint() + " ...";
             CancelPresser user(
                 picker.Runner(), [&] { picker.reject(); },
                 [&] { return picker.Runner().Running() && picker.StateText() == reading; });
             Child<QTreeView>(&picker, "dirSetPath")->expand(row);
             if (!WaitFor([&] { return user.Pressed() && !picker.isVisible(); }))
                 return QString("the picker did not close");
             const qint64 ended = user.Since();
             return Expect(ended < 1000, QString("closed %1 ms after the close").arg(ended)) +
                    Expect(CallsStillRunning() > 0, "the look was not inside the volume") +
                    Expect(picker.result() == QDialog::Rejected, "not closed as by Cancel") +
                    Expect(f.prompter.Texts().isEmpty(), f.prompter.Texts().join('|'));
         }},
        {HungVolume::Hangs::OnLook,
         [](SentenceFixture& f, HungVolume& hung) {
             // A file the unit will not play is offered for conversion; the names the made file
             // must not take are listed first, the sentence folder's on the volume among them.
             const QString recording = f.dir.path() + "/take.mp2";
             SentenceFixture::Write(recording, "no frames here");
             f.doc.SentenceFolder = hung.MountPoint() + "/CONTENTS/";
             return DropAndCancel(f, recording);
         }},
    };

    SentenceFixture f;
    // Not beside the fixture's folders: the picker's folder list reads the folders around the
    // one it shows, and would wait for the volume there (the volume answers one call at a time,
    // and a look that hangs holds every later one).
    QTemporaryDir volumes;
    QVERIFY(QDir().mkpath(volumes.path() + "/in"));
    QString failure;
    {
        KR471_MOUNT_HUNG_VOLUME(hung, volumes.path() + "/in", entries[entry].hangs);
        f.drives.drives << test::CardDrive(hung.MountPoint());
        WindowProbe probe;
        failure = entries[entry].act(f, hung);
        QVERIFY2(probe.Answered() > 0, "the window's thread was never asked");
        QVERIFY2(
            probe.Worst() < 100,
            qPrintable(QString("the window's thread answered after %1 ms").arg(probe.Worst())));
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The volume is gone, and with it every call still inside it.
    QTRY_COMPARE(CallsStillRunning(), 0);
}

// A drive that did not answer the last listing is shown so, with its name and why.
void TestSentenceHung::notAnsweringDriveShownWithItsName() {
    SentenceFixture f;
    const QString quiet = QStringLiteral("/media/card");
    DriveInfo hung = test::CardDrive(quiet, false);
    hung.notReadyReason = QStringLiteral("does not answer within 1 s");
    f.drives.drives << hung << test::CardDrive("/media/other");
    frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
    auto* list = Child<QComboBox>(&picker, "drvSetPath");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    QCOMPARE(shown, (QStringList{"/", quiet + " (does not answer within 1 s)", "/media/other"}));
    QCOMPARE(list->itemData(1).toString(), quiet);
}

// Down arrow in the drive list passes drives by without reading them: only the drive the list
// rests on is read, and the message for a drive that cannot be read comes for that one alone.
void TestSentenceHung::arrowingReadsOnlyTheDriveItRestsOn() {
    SentenceFixture f;
    // The first drive passed is gone, the second is a file: the message tells which was read.
    const QString first = f.dir.path() + "/gone", second = f.dir.path() + "/file";
    f.Write(second);
    f.drives.drives << test::CardDrive(first) << test::CardDrive(second);
    frmSetPath picker(f.doc, f.fs, f.prompter, f.drives);
    picker.SetFolder(f.sentences);
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    auto* list = Child<QComboBox>(&picker, "drvSetPath");
    list->setFocus();
    f.prompter.Answer(PromptAnswer::Cancel);
    // Both keys reach the list before it reads anything.
    QCoreApplication::postEvent(list,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    QCoreApplication::postEvent(list,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    QTRY_COMPARE(f.prompter.Texts().size(), 1);
    QCOMPARE(f.prompter.All().first().Text, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    QCOMPARE(f.prompter.All().first().Id, std::optional<PromptId>(PromptId::RetryAfterError));
    // Cancel: the list goes back to the drive of the folder held.
    QCOMPARE(list->currentData().toString(), QString("/"));
    QCOMPARE(f.prompter.PendingAnswers(), 0);
}

// Apply while the copy into the project folder hangs inside the volume: the progress window's
// Cancel ends it within 1 s; the copy stopped is no file in the project folder, and the table
// stays applied, as when the copy fails.
void TestSentenceHung::applyStoppedWhileACopyHangs() {
    class HangingCopies : public test::FakeFileSystem {
    public:
        std::shared_future<void> answered;
        std::atomic<bool> hanging{false};
        FsResult CopyFile(const QString& source, const QString& target,
                          const CopyProgress& progress, CopySync sync) override {
            if (target.startsWith("/pc/Station/")) {
                hanging = true;
                answered.wait();
            }
            return FakeFileSystem::CopyFile(source, target, progress, sync);
        }
    };
    HangingCopies fs;
    std::promise<void> volumeAnswers;
    fs.answered = volumeAnswers.get_future().share();
    Document doc{QStringLiteral("/pc")};
    doc.NewSetting();
    doc.WorkSetting.Project.Name = QStringLiteral("Station");
    doc.ApplyEdits(SecProject);
    fs.AddFolder("/pc");
    fs.AddFile("/sounds/BELL.MP2", "bell");
    doc.SentenceFolder = QStringLiteral("/sounds/");
    test::ScriptedPrompter prompter;
    test::FakeDriveList drives;
    QWidget editor;
    dlgPcCa dialog(doc, fs, prompter, drives, &editor);
    editor.show();
    dialog.Open();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* box = Child<CheckLineEdit>(&dialog, "TxtPcCa_0");
    box->setFocus();
    QTest::keyClicks(box, "bell.mp2");
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(fs.HasFile("/pc/SoundTmp/BELL.MP2"));
    {
        WindowProbe probe;
        CancelPresser user(dialog.Runner());
        QTest::mouseClick(Child<QPushButton>(&dialog, "cmdPcCaApp"), Qt::LeftButton);
        QVERIFY(fs.hanging);
        QVERIFY(user.Pressed());
        QVERIFY2(user.Since() < 1000,
                 qPrintable(QString("ended %1 ms after Cancel").arg(user.Since())));
        QVERIFY2(probe.Worst() < 100,
                 qPrintable(QString("answered after %1 ms").arg(probe.Worst())));
    }
    QCOMPARE(doc.CurrentSetting.Slots[0].FileName, QString("BELL.MP2"));
    QVERIFY(!fs.HasFile("/pc/Station/BELL.MP2"));
    QCOMPARE(prompter.Texts(), QStringList());
    volumeAnswers.set_value();
    QTRY_COMPARE(CallsStillRunning(), 0);
}

QTEST_MAIN(TestSentenceHung)
#include "tst_sentence_hung.moc"
