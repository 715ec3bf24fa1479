#include "card/card_drives.h"
#include "card/card_writer.h"
#include "card/test_card.h"
#include "data/document.h"
#include "editor/card_write_command.h"
#include "helpers/fake_drive_list.h"
#include "helpers/file_bytes.h"
#include "helpers/hung_volume.h"
#include "helpers/queued_input.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "helpers/window_thread.h"
#include "platform/call_unless_stopped.h"
#include "platform/file_names.h"
#include "platform/linux_file_system.h"
#include "platform/ui/qt_prompter.h"
#include "sentence/dlg_err_log.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace kr471;
using namespace kr471::test;

namespace {

bool OnWindowThread() {
    return QThread::currentThread() == qApp->thread();
}

// Runs fn on the window's thread and waits for it, from the job's.
void OnWindow(const std::function<void()>& fn) {
    QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

// The job's progress window over window, if it is on the screen.
bool ProgressShown(QWidget& window) {
    for (QDialog* d : window.findChildren<QDialog*>())
        if (d->windowTitle() == QLatin1String("Card write") && d->isVisible())
            return true;
    return false;
}

// The machine's file system, noting every call that comes on the window's thread and letting
// the test act as the card is listed and as a file is copied.
class WatchedFileSystem : public LinuxFileSystem {
public:
    mutable QStringList onWindowThread; // the calls made there
    std::function<void(const QString& folder)> listing;
    std::function<void(const QString& target)> copying;

    bool FileExists(const QString& path) const override {
        Note("FileExists");
        return LinuxFileSystem::FileExists(path);
    }
    bool FolderExists(const QString& path) const override {
        Note("FolderExists");
        return LinuxFileSystem::FolderExists(path);
    }
    bool IsReadOnly(const QString& path) const override {
        Note("IsReadOnly");
        return LinuxFileSystem::IsReadOnly(path);
    }
    FsValue<QStringList> ListFiles(const QString& folder, const QString& pattern) const override {
        Note("ListFiles");
        if (listing)
            listing(folder);
        return LinuxFileSystem::ListFiles(folder, pattern);
    }
    FsResult CreateFolder(const QString& path) override {
        Note("CreateFolder");
        return LinuxFileSystem::CreateFolder(path);
    }
    FsResult CopyFile(const QString& source, const QString& target, const CopyProgress& progress,
                      CopySync sync) override {
        Note("CopyFile");
        if (copying)
            copying(target);
        return LinuxFileSystem::CopyFile(source, target, progress, sync);
    }
    FsResult WriteFileAtomic(const QString& path, const QByteArray& bytes) override {
        Note("WriteFileAtomic");
        return LinuxFileSystem::WriteFileAtomic(path, bytes);
    }
    FsResult SyncVolume(const QString& path) override {
        Note("SyncVolume");
        return LinuxFileSystem::SyncVolume(path);
    }
    FsValue<QByteArray> ReadFromMedium(const QString& path, qint64 maxBytes) const override {
        Note("ReadFromMedium");
        return LinuxFileSystem::ReadFromMedium(path, maxBytes);
    }

private:
    void Note(const char* call) const {
        if (OnWindowThread()) {
            const QMutexLocker hold(&mutex_);
            onWindowThread << QString::fromLatin1(call);
        }
    }
    mutable QMutex mutex_;
};

// A drive list that notes whether the card was looked up on the window's thread.
class WatchedDriveList : public FakeDriveList {
public:
    std::atomic<bool> askedOnWindowThread{false};
    std::optional<DriveInfo> FindDrive(const QString& name) override {
        if (OnWindowThread())
            askedOnWindowThread = true;
        return FakeDriveList::FindDrive(name);
    }
};

// A card folder, a program folder with its test tone and a project "Hall" with one sentence
// file, and the window the write starts from.
struct Setup {
    QTemporaryDir dir;
    QString card = dir.filePath("card");
    Document doc{dir.filePath("program")};
    WatchedDriveList drives;
    CardDrives cards{doc, drives};
    WatchedFileSystem fs;
    QWidget window;

    Setup() {
        QDir().mkpath(card);
        QDir().mkpath(dir.filePath("program/Hall"));
        WriteBytes(dir.filePath("program/SIN1KHZ.MP2"), QByteArray("\xFF\xFD\x40\xC4 tone", 9));
        WriteBytes(dir.filePath("program/Hall/ONE.MP2"), QByteArray("\xFF\xFD\x40\xC4 one", 8));
        doc.NewSetting();
        for (SettingData* copy : {&doc.WorkSetting, &doc.CurrentSetting}) {
            copy->Project.Name = QStringLiteral("Hall");
            copy->Slots[0] = SentenceSlot{QStringLiteral("ONE.MP2"), QStringLiteral("A001"), 1};
        }
        doc.CardSlot = card;
        drives.drives = {CardDrive(card)};
        window.resize(400, 300);
        window.show();
    }
};

// The visible button of the card write's progress window named name, or null.
QPushButton* ProgressButton(QWidget& window, const char* name) {
    for (QDialog* d : window.findChildren<QDialog*>())
        if (d->windowTitle() == QLatin1String("Card write") && d->isVisible())
            if (auto* button = d->findChild<QPushButton*>(QLatin1String(name));
                button && button->isVisible())
                return button;
    return nullptr;
}

QString NotAnsweringShown(QWidget& window) {
    for (QDialog* d : window.findChildren<QDialog*>())
        if (d->windowTitle() == QLatin1String("Card write"))
            if (auto* label = d->findChild<QLabel*>(QStringLiteral("lblNotAnswering")))
                return label->isVisible() ? label->text() : QString();
    return {};
}

// How long a call queued to the window's thread waits there, the longest of all, from a thread
// of its own until Stop.
class WindowWatch {
public:
    WindowWatch()
        : thread_([this] {
              while (!stop_) {
                  QElapsedTimer waited;
                  waited.start();
                  QSemaphore answered;
                  QMetaObject::invokeMethod(
                      qApp, [&answered] { answered.release(); }, Qt::QueuedConnection);
                  answered.acquire();
                  worst_ = std::max<qint64>(worst_, waited.elapsed());
                  ++calls_;
                  QThread::msleep(10);
              }
              ended_ = true;
          }) {}
    // On the window's thread, which must go on taking the queued calls until the watch ends.
    void Stop() {
        stop_ = true;
        QTRY_VERIFY(ended_);
        thread_.join();
    }
    ~WindowWatch() {
        if (thread_.joinable())
            Stop();
    }
    qint64 WorstMs() const { return worst_; }
    int Calls() const { return calls_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<qint64> worst_{0};
    std::atomic<int> calls_{0};
    std::thread thread_;
};

} // namespace

// The card write as the window starts it: the question, the job with its progress window, the
// boxes and the missing-file list.
class TestCardWriteCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }

    // Nothing of the write waits on the window's thread: the card is looked up and written from
    // the job's. The progress window steps aside for every box and for the missing-file list,
    // which stands over the window the write came from.
    void theWriteRunsOffTheWindowsThreadAndItsBoxesAreReachable() {
        Setup s;
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        WriteBytes(s.card + "/KR471.CSV", "old");
        s.doc.CurrentSetting.Slots[1] =
            SentenceSlot{QStringLiteral("GONE.MP2"), QStringLiteral("A002"), 2};
        // The card is listed once the progress window is up, before the first question.
        std::atomic<bool> waited{false};
        s.fs.listing = [&](const QString& folder) {
            // The write lists the card through the folder it opened when it checked it.
            if (QFileInfo(folder).canonicalFilePath() != QFileInfo(s.card).canonicalFilePath() ||
                OnWindowThread())
                return;
            for (bool shown = false; !shown; QThread::msleep(5))
                OnWindow([&] { shown = ProgressShown(s.window); });
            waited = true;
        };
        ScriptedPrompter prompter;
        bool progressOverQuestion = true;
        bool progressOverList = true;
        QWidget* listParent = nullptr;
        prompter.Answer(PromptAnswer::Ok);
        prompter.AnswerAfter(PromptAnswer::Ok, [&] {
            progressOverQuestion = ProgressShown(s.window);
            // The list comes next, after the test tone.
            WhenShown<dlgErrLog>([&](dlgErrLog* list) {
                progressOverList = ProgressShown(s.window);
                listParent = list->parentWidget();
                list->accept();
            });
        });

        QVERIFY(RunCardWrite(s.doc, s.cards, s.fs, prompter, &s.window));
        QCOMPARE(prompter.Texts(), (QStringList{WriteCardQuestion(s.card), OverwriteSettingQuestion,
                                                CardWriteCompleteText}));
        QVERIFY(waited);
        QVERIFY(!progressOverQuestion);
        QVERIFY(!progressOverList);
        QCOMPARE(listParent, &s.window);
        QCOMPARE(s.fs.onWindowThread, QStringList{});
        QVERIFY(!s.drives.askedOnWindowThread);
        QCOMPARE(ReadBytes(s.card + "/CONTENTS/ONE.MP2"), QByteArray("\xFF\xFD\x40\xC4 one", 8));
        QVERIFY(!ProgressShown(s.window));
    }

    // A volume of the write stops answering: the card (its space, the making of CONTENTS) or the
    // project folder (a sentence file's read). The window's thread goes on answering, the
    // progress window names the volume and offers Stop, and Stop ends the write as a failure
    // does: its detail says that the card is not the project, nothing is half-written.
    void aVolumeThatStopsAnsweringCanBeStopped_data() {
        QTest::addColumn<int>("hangs");
        QTest::addColumn<bool>("cardHangs");
        QTest::newRow("card, its space") << int(HungVolume::Hangs::OnSpace) << true;
        QTest::newRow("card, making CONTENTS") << int(HungVolume::Hangs::OnMkdir) << true;
        QTest::newRow("sentence file, its read") << int(HungVolume::Hangs::OnRead) << false;
    }
    void aVolumeThatStopsAnsweringCanBeStopped() {
        QFETCH(int, hangs);
        QFETCH(bool, cardHangs);
        QTemporaryDir dir;
        // Notes the volumes synced: after a stop the card that still answers is synced.
        struct SyncNotingFileSystem : LinuxFileSystem {
            std::atomic<int> volumeSyncs{0};
            FsResult SyncVolume(const QString& path) override {
                ++volumeSyncs;
                return LinuxFileSystem::SyncVolume(path);
            }
        } fs;
        {
            KR471_MOUNT_HUNG_VOLUME(hung, dir.path(), HungVolume::Hangs(hangs));
            // The card is the hung volume, or a folder beside a program folder on it whose
            // project "CONTENTS" holds HUNG.MP2.
            const QString card = cardHangs ? hung.MountPoint() : dir.filePath("card");
            QDir().mkpath(dir.filePath("card"));
            const QString program = cardHangs ? dir.filePath("program") : hung.MountPoint();
            QDir().mkpath(dir.filePath("program/CONTENTS"));
            Document doc(program);
            doc.NewSetting();
            for (SettingData* copy : {&doc.WorkSetting, &doc.CurrentSetting}) {
                copy->Project.Name = QStringLiteral("CONTENTS");
                copy->Slots[0] =
                    SentenceSlot{QStringLiteral("HUNG.MP2"), QStringLiteral("A001"), 1};
            }
            doc.CardSlot = card;
            OwnMountsDriveList mounted({card});
            FakeDriveList folder;
            folder.drives = {CardDrive(card)};
            CardDrives cards(doc, cardHangs ? static_cast<DriveList&>(mounted) : folder);
            const QString waitText = cardHangs ? CardNotAnswering(card)
                                               : FolderNotAnswering(JoinPath(program, "CONTENTS"));
            QWidget window;
            window.resize(400, 300);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            ScriptedPrompter prompter;
            prompter.Answer(PromptAnswer::Ok);

            WindowWatch watch;
            QElapsedTimer sinceStop;
            QString shown;
            std::atomic<bool> ended{false};
            std::thread user([&] {
                // Stop shows once the call has hung for a while (a slow sync of the machine's
                // disk before may show it too, naming the card: the hang is waited for).
                for (bool up = false; !up && !ended; QThread::msleep(5))
                    OnWindowThread([&] {
                        up = ProgressButton(window, "cmdStop") &&
                             NotAnsweringShown(window) == waitText &&
                             (hangs == int(HungVolume::Hangs::OnSpace) || hung.ReadBegun());
                    });
                if (ended)
                    return; // the checks below fail
                OnWindowThread([&] {
                    shown = NotAnsweringShown(window);
                    sinceStop.start();
                    QueuedInput::Click(ProgressButton(window, "cmdStop")).Post();
                });
            });
            const bool written = RunCardWrite(doc, cards, fs, prompter, &window);
            const qint64 stopTook = sinceStop.isValid() ? sinceStop.elapsed() : -1;
            ended = true;
            user.join();
            watch.Stop();
            QVERIFY(!written);
            QCOMPARE(shown, waitText);
            QVERIFY2(stopTook >= 0 && stopTook < 1000, qPrintable(QString::number(stopTook)));
            QVERIFY(watch.Calls() > 0);
            qInfo("%d queued calls, the longest waited %lld ms; Stop to the end %lld ms",
                  watch.Calls(), watch.WorstMs(), stopTook);
            QVERIFY2(watch.WorstMs() < 100, qPrintable(QString::number(watch.WorstMs())));
            QCOMPARE(prompter.Texts(), (QStringList{WriteCardQuestion(card), waitText}));
            QCOMPARE(prompter.All()[1].Detail, QString::fromLatin1(WriteStoppedDetail));
            // A card that did not answer is not taken for ready; one that did still is, and
            // what is on it was put onto its medium.
            QCOMPARE(doc.CardSlotReady, !cardHangs);
            QCOMPARE(fs.volumeSyncs.load(), cardHangs ? 0 : 1);
            if (!cardHangs) {
                // The setting file was written before the sentence files, as a stop leaves it.
                QCOMPARE(
                    QDir(card).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                    (QStringList{"CONTENTS", "KR471.CSV"}));
                QCOMPARE(QDir(card + "/CONTENTS")
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                         QStringList{});
            }
            QCOMPARE(CallsStillRunning(), 1);
        }
        // The volume is gone, and with it the call the write gave up on.
        QTRY_COMPARE(CallsStillRunning(), 0);
    }

    // Real input queued while the write runs, a click on another window and a key press in the
    // window the write came from, is not handled before the write ends, nor after it: the card
    // write has no Cancel, so nothing but its own boxes takes input. The boxes are real message
    // boxes, whose event loops would hand over input kept back until then.
    void inputQueuedDuringTheWriteIsNotHandled() {
        Setup s;
        auto* start = new QPushButton(QStringLiteral("Start"), &s.window);
        start->resize(120, 40);
        start->show(); // the window is on the screen already
        QWidget other;
        auto* about = new QPushButton(QStringLiteral("About"), &other);
        about->resize(120, 40);
        other.resize(200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        s.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        start->setFocus();

        QStringList handled; // on the window's thread, in the order things happened
        connect(about, &QPushButton::clicked, [&] { handled << QStringLiteral("click"); });
        connect(start, &QPushButton::clicked, [&] { handled << QStringLiteral("key"); });
        const QueuedInput click = QueuedInput::Click(about);
        const QueuedInput key = QueuedInput::Key(start, Qt::Key_Space);
        QVERIFY(click.Aimed());
        QVERIFY(key.Aimed());
        // Both reach their widgets when no write runs.
        click.Post();
        key.Post();
        QTRY_COMPARE_WITH_TIMEOUT(handled, (QStringList{"click", "key"}), 1000);
        handled.clear();

        s.fs.copying = [&](const QString&) {
            if (OnWindowThread())
                return;
            click.Post();
            key.Post();
            // Taken by the window's thread after the input posted before it.
            OnWindow([&] { handled << QStringLiteral("copying"); });
        };
        QtPrompter prompter(&s.window);
        // Every message box is answered OK as soon as it is up.
        QStringList boxes;
        QTimer answer;
        QPointer<QMessageBox> answered;
        connect(&answer, &QTimer::timeout, [&] {
            auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!message || message == answered)
                return;
            answered = message;
            boxes << message->text();
            handled << message->text();
            message->button(QMessageBox::Ok)->click();
        });
        answer.start(10);
        QVERIFY(RunCardWrite(s.doc, s.cards, s.fs, prompter, &s.window));
        handled << QStringLiteral("ended");
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(boxes, (QStringList{WriteCardQuestion(s.card), CardWriteCompleteText}));
        QCOMPARE(handled, (QStringList{WriteCardQuestion(s.card), "copying", "copying",
                                       CardWriteCompleteText, "ended"}));
    }
};

QTEST_MAIN(TestCardWriteCommand)
#include "tst_card_write_command.moc"
