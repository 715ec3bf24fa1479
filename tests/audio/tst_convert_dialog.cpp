#include "audio/ui/dlg_convert.h"
#include "card/card_mp2.h"
#include "helpers/file_bytes.h"
#include "helpers/find_child.h"
#include "helpers/queued_input.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "helpers/sound_fixtures.h"
#include "platform/linux_file_system.h"
#include "platform/ui/job_progress_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kr471;
using namespace kr471::test;

namespace {

// The local file system, whose converted files hold their first write until Release: a job
// that writes cannot end before the test has done what it does meanwhile.
class HeldFileSystem : public LinuxFileSystem {
public:
    void Release() { held_.release(); }

    FsValue<std::unique_ptr<FileWriter>> CreateFileIn(const QString& folder) override {
        FsValue<std::unique_ptr<FileWriter>> made = LinuxFileSystem::CreateFileIn(folder);
        if (made)
            made.Value = std::make_unique<Held>(std::move(made.Value), held_);
        return made;
    }

private:
    class Held : public FileWriter {
    public:
        Held(std::unique_ptr<FileWriter> writer, QSemaphore& held)
            : writer_(std::move(writer)), held_(held) {}
        FsResult Write(const QByteArray& bytes) override {
            held_.acquire();
            held_.release(); // once released, released for good
            return writer_->Write(bytes);
        }
        FsResult Commit(const QString& name) override { return writer_->Commit(name); }

    private:
        std::unique_ptr<FileWriter> writer_;
        QSemaphore& held_;
    };

    QSemaphore held_;
};

} // namespace

class TestConvertDialog : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    LinuxFileSystem fs_;
    // Builds the path without looking at the disk, so it serves for files still to be made as
    // well.
    QString In(const QString& name) const { return dir_.filePath("in/" + name); }

private slots:
    void initTestCase();
    void convertsAndSaysWhatFailed();
    void defaultsAndPickers();
    void missingFolderIsSaid();
    void onlyTheJobsCancelTakesInput();
};

// The folders come first because the sounds are written into them. A failure here ends the run
// before the tests start, since they depend on these sources.
void TestConvertDialog::initTestCase() {
    QVERIFY(QDir().mkpath(dir_.filePath("in")));
    QVERIFY(QDir().mkpath(dir_.filePath("out")));
    QVERIFY(MakeSound(In("Platform One.wav"), "sine=f=440:d=2", {"-ac", "2", "-ar", "48000"}));
    QVERIFY(MakeSound(In("bell.flac"), "sine=f=880:d=1", {"-ar", "48000"}));
    // 13 bytes of text 30 times over make 390 bytes: the file is not empty, so it has to be
    // refused for its content.
    WriteBytes(In("broken.wav"), QByteArray("no sound here").repeated(30));
}

void TestConvertDialog::convertsAndSaysWhatFailed() {
    ScriptedPrompter prompter;
    const QString out = dir_.filePath("out");
    dlgConvert dialog(fs_, prompter, out);
    dialog.AddFiles({In("Platform One.wav"), In("broken.wav"), In("bell.flac")});
    dialog.AddFiles({In("bell.flac")}); // once is enough
    Child<QComboBox>(&dialog, "cmbBitRate")->setCurrentIndex(2);
    Child<QComboBox>(&dialog, "cmbRate")->setCurrentIndex(1);
    dialog.show();
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdConvert"), Qt::LeftButton);

    QCOMPARE(prompter.Texts(), QStringList{"2 files made in " + out +
                                           ":\nPLATFORM.MP2 from Platform One.wav\n"
                                           "BELL.MP2 from bell.flac\n\n1 file not converted:\n"
                                           "broken.wav: not a sound file this program can read"});
    QCOMPARE(prompter.All().front().Icon, PromptIcon::Warning);
    auto* list = Child<QListWidget>(&dialog, "lstFiles");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), In("broken.wav"));
    QCOMPARE(FolderEntries(out), (QStringList{"BELL.MP2", "PLATFORM.MP2"}));
    QVERIFY(IsCardMp2(ReadBytes(dir_.filePath("out/BELL.MP2")).left(4)));
    const auto probed = Probe(dir_.filePath("out/PLATFORM.MP2"));
    QCOMPARE(probed.value("bit_rate"), "128000");
    QCOMPARE(probed.value("sample_rate"), "32000");
    QCOMPARE(probed.value("channels"), "1");
}

void TestConvertDialog::defaultsAndPickers() {
    ScriptedPrompter prompter;
    dlgConvert dialog(fs_, prompter, dir_.filePath("out/"));
    QCOMPARE(dialog.windowTitle(), QString("Convert audio files"));
    const ConvertOptions options = dialog.Options();
    QCOMPARE(options.BitRate, 64);
    QCOMPARE(options.SampleRate, 44100);
    QCOMPARE(options.Level, false);
    QCOMPARE(Child<QLineEdit>(&dialog, "txtFolder")->text(), dir_.filePath("out/"));
    QVERIFY(!Child<QPushButton>(&dialog, "cmdConvert")->isEnabled());

    QStringList asked;
    dialog.SetPickers(
        [&](QWidget*, const QString& from) {
            asked << from;
            return QStringList{In("bell.flac")};
        },
        [&](QWidget*, const QString& from) {
            asked << from;
            return dir_.filePath("in");
        });
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdAdd"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdFolder"), Qt::LeftButton);
    QCOMPARE(asked, (QStringList{dir_.filePath("out/"), dir_.filePath("out/")}));
    QCOMPARE(Child<QLineEdit>(&dialog, "txtFolder")->text(), dir_.filePath("in"));
    QVERIFY(Child<QPushButton>(&dialog, "cmdConvert")->isEnabled());
    Child<QCheckBox>(&dialog, "chkLevel")->setChecked(true);
    QVERIFY(dialog.Options().Level);
    // The next files are looked for where the last came from.
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdAdd"), Qt::LeftButton);
    QCOMPARE(asked.last(), dir_.filePath("in"));
    QCOMPARE(Child<QListWidget>(&dialog, "lstFiles")->count(), 1);
    QVERIFY(prompter.All().isEmpty());
}

void TestConvertDialog::missingFolderIsSaid() {
    ScriptedPrompter prompter;
    dlgConvert dialog(fs_, prompter, dir_.filePath("nowhere"));
    dialog.AddFiles({In("bell.flac")});
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdConvert"), Qt::LeftButton);
    QCOMPARE(prompter.Texts(),
             QStringList{"The target folder does not exist: " + dir_.filePath("nowhere")});
    QCOMPARE(Child<QListWidget>(&dialog, "lstFiles")->count(), 1);
}

// While the files are converted, a click on another button of the window and a key press queued
// as the window system queues them are dropped; the progress window's Cancel is handled and stops
// the conversion, which leaves nothing behind.
void TestConvertDialog::onlyTheJobsCancelTakesInput() {
    test::EndStrayModals();
    // Long enough that the converter writes before its end; the write waits for the test.
    const QString longer = In("long.wav");
    QVERIFY(!RunTool("sox", {"-D", "-r", "8000", "-c", "1", "-n", "-b", "16", longer, "synth",
                             "2:00", "sine", "440"})
                 .startsWith("<failed>"));
    QTemporaryDir out;
    ScriptedPrompter prompter;
    HeldFileSystem fs;
    dlgConvert dialog(fs, prompter, out.path());
    int picked = 0;
    dialog.SetPickers(
        [&](QWidget*, const QString&) {
            ++picked;
            return QStringList{};
        },
        [](QWidget*, const QString&) { return QString(); });
    dialog.AddFiles({longer, In("bell.flac")});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    bool closed = false;
    connect(&dialog, &QDialog::finished, this, [&] { closed = true; });
    auto* add = Child<QPushButton>(&dialog, "cmdAdd");

    bool posted = false;
    bool released = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* progress = dialog.findChild<JobProgressWindow*>();
        if (!progress || released)
            return;
        // The queued input has all been handled (or reached where it must not, which fails
        // below): the job may go on, and sees the stop.
        if (posted && (progress->CancelPressed() || picked > 0 || closed)) {
            released = true;
            fs.Release();
            return;
        }
        if (posted || !progress->isVisible())
            return;
        auto* cancel = progress->findChild<QPushButton*>("cmdCancel");
        QVERIFY(cancel);
        posted = true;
        test::QueuedInput::Click(add).Post();
        add->setFocus();
        test::QueuedInput::Key(add, Qt::Key_Escape).Post();
        test::QueuedInput::Click(cancel).Post();
    });
    watch.start(20);
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdConvert"), Qt::LeftButton);
    watch.stop();
    fs.Release();

    // The job may also see the Cancel before its first write and end without waiting for the
    // release: the click and the key were queued before the Cancel, so they were handled first.
    QVERIFY(posted);
    QCOMPARE(picked, 0);
    QVERIFY(!closed);
    QCOMPARE(prompter.Texts(), QStringList{"0 files made in " + out.path() +
                                           ".\n\nCancelled: 2 files not converted."});
    QCOMPARE(FolderEntries(out.path()), QStringList{});
    QCOMPARE(Child<QListWidget>(&dialog, "lstFiles")->count(), 2);

    // The same click with no job running reaches its button: it was aimed right.
    test::QueuedInput::Click(add).Post();
    QTRY_COMPARE(picked, 1);
    QFile::remove(longer);
}

QTEST_MAIN(TestConvertDialog)
#include "tst_convert_dialog.moc"
