#include "card/card_drives.h"
#include "card/card_writer.h"
#include "data/document.h"
#include "editor/card_write_command.h"
#include "helpers/fake_drive_list.h"
#include "helpers/file_bytes.h"
#include "helpers/queued_input.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "platform/linux_file_system.h"
#include "platform/ui/qt_prompter.h"
#include "sentence/dlg_err_log.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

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
