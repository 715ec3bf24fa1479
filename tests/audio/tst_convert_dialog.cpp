/*
 * Runs the conversion dialog and its progress window on real sound files and checks what the user
 * is told, which files land in the target folder and which stay in the list. A scripted prompter
 * collects the messages, so a summary can be compared as text. The sources are made before the
 * first test in a folder the later tests read from. Widgets are looked up by object name, so
 * renaming one in the dialog breaks these tests.
 */
#include "audio/ui/conversion_run.h"
#include "audio/ui/dlg_convert.h"
#include "card/card_mp2.h"
#include "helpers/file_bytes.h"
#include "helpers/find_child.h"
#include "helpers/scripted_prompter.h"
#include "helpers/sound_fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kr471;
using namespace kr471::test;

class TestConvertDialog : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Builds the path without looking at the disk, so it serves for files still to be made as
    // well.
    QString In(const QString& name) const { return dir_.filePath("in/" + name); }

private slots:
    void initTestCase();
    void convertsAndSaysWhatFailed();
    void defaultsAndPickers();
    void missingFolderIsSaid();
    void cancelInTheProgressWindow();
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
    dlgConvert dialog(prompter, out);
    dialog.AddFiles({In("Platform One.wav"), In("broken.wav"), In("bell.flac")});
    // Were the file listed twice, the summary below would count three files made instead of two.
    dialog.AddFiles({In("bell.flac")}); // once is enough
    // Entry 2 of the bit rates and entry 1 of the sample rates have to mean 128 kbit/s and 32000
    // Hz, which the probe at the end confirms. Reordering either combo box breaks this.
    Child<QComboBox>(&dialog, "cmbBitRate")->setCurrentIndex(2);
    Child<QComboBox>(&dialog, "cmbRate")->setCurrentIndex(1);
    dialog.show();
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdConvert"), Qt::LeftButton);

    // The click returns after the conversion has ended, so the message is already there. Made
    // files come first and failed ones after them, though the broken file was added between the
    // two good ones.
    QCOMPARE(prompter.Texts(), QStringList{"2 files made in " + out +
                                           ":\nPLATFORM.MP2 from Platform One.wav\n"
                                           "BELL.MP2 from bell.flac\n\n1 file not converted:\n"
                                           "broken.wav: not a sound file this program can read"});
    QCOMPARE(prompter.All().front().Icon, PromptIcon::Warning);
    auto* list = Child<QListWidget>(&dialog, "lstFiles");
    // Converted files leave the list and the failed one stays.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), In("broken.wav"));
    QCOMPARE(FolderEntries(out), (QStringList{"BELL.MP2", "PLATFORM.MP2"}));
    QVERIFY(IsCardMp2(ReadBytes(dir_.filePath("out/BELL.MP2")).left(4)));
    const auto probed = Probe(dir_.filePath("out/PLATFORM.MP2"));
    // The source was 48 kHz stereo, so rate and channel count show that the options reached the
    // encoder. Probe answers in text, with the bit rate in bits per second.
    QCOMPARE(probed.value("bit_rate"), "128000");
    QCOMPARE(probed.value("sample_rate"), "32000");
    QCOMPARE(probed.value("channels"), "1");
}

void TestConvertDialog::defaultsAndPickers() {
    ScriptedPrompter prompter;
    // The slash at the end is deliberate: the folder has to appear in the field and reach the
    // pickers exactly as given.
    dlgConvert dialog(prompter, dir_.filePath("out/"));
    QCOMPARE(dialog.windowTitle(), QString("Convert audio files"));
    const ConvertOptions options = dialog.Options();
    QCOMPARE(options.BitRate, 64);
    QCOMPARE(options.SampleRate, 44100);
    QCOMPARE(options.Level, false);
    QCOMPARE(Child<QLineEdit>(&dialog, "txtFolder")->text(), dir_.filePath("out/"));
    // With no file in the list there is nothing to convert.
    QVERIFY(!Child<QPushButton>(&dialog, "cmdConvert")->isEnabled());

    QStringList asked;
    // The pickers stand in for the file and folder windows, which would block the test. They note
    // the folder they were told to start from.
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
    // Adding a file from "in" did not move the folder picker's start: it still begins at the
    // target folder.
    QCOMPARE(asked, (QStringList{dir_.filePath("out/"), dir_.filePath("out/")}));
    QCOMPARE(Child<QLineEdit>(&dialog, "txtFolder")->text(), dir_.filePath("in"));
    QVERIFY(Child<QPushButton>(&dialog, "cmdConvert")->isEnabled());
    Child<QCheckBox>(&dialog, "chkLevel")->setChecked(true);
    QVERIFY(dialog.Options().Level);
    // The next files are looked for where the last came from.
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdAdd"), Qt::LeftButton);
    QCOMPARE(asked.last(), dir_.filePath("in"));
    // The picker returned the same file a second time, and it is still listed once.
    QCOMPARE(Child<QListWidget>(&dialog, "lstFiles")->count(), 1);
    QVERIFY(prompter.All().isEmpty());
}

// The folder is checked before the conversion, so the user gets one message about it and none
// about the file, which stays in the list.
void TestConvertDialog::missingFolderIsSaid() {
    ScriptedPrompter prompter;
    dlgConvert dialog(prompter, dir_.filePath("nowhere"));
    dialog.AddFiles({In("bell.flac")});
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdConvert"), Qt::LeftButton);
    QCOMPARE(prompter.Texts(),
             QStringList{"The target folder does not exist: " + dir_.filePath("nowhere")});
    QCOMPARE(Child<QListWidget>(&dialog, "lstFiles")->count(), 1);
}

void TestConvertDialog::cancelInTheProgressWindow() {
    // Four minutes of stereo keep the converter busy beyond the 50 ms after which the timer
    // cancels.
    QVERIFY(MakeSound(In("long.wav"), "sine=f=440:d=240", {"-ac", "2", "-ar", "48000"}));
    // A folder of its own, because "out" may hold files from an earlier test.
    QTemporaryDir out;
    QWidget window;
    window.show();
    // The user presses Cancel while the first file is being converted.
    QTimer::singleShot(50, &window, [&] {
        // The timer can fire during the call below because that call keeps the event loop running.
        // A failed check here leaves just the lambda, and the test goes on.
        auto* progress = window.findChild<QProgressDialog*>("TransferProgress");
        QVERIFY(progress);
        progress->cancel();
    });
    const std::vector<ConvertResult> results = ConvertWithProgress(
        &window, {In("long.wav"), In("bell.flac")}, out.path(), ConvertOptions{});
    // The file broken off gives no result and the second is never begun.
    QVERIFY(results.empty());
    QCOMPARE(FolderEntries(out.path()), QStringList{});
    // The number cancelled is the files asked for less the results: 2 - 0 = 2.
    QCOMPARE(ConvertSummaryText({In("long.wav"), In("bell.flac")}, results, out.path()),
             "0 files made in " + out.path() + ".\n\nCancelled: 2 files not converted.");
    QFile::remove(In("long.wav"));
}

QTEST_MAIN(TestConvertDialog)
#include "tst_convert_dialog.moc"
