/*
 * Makes a set of small sound files, runs kr471ctl mp2-check and convert on them and compares
 * messages, exit codes and the files that result. initTestCase must come first, as the later tests
 * take their input from its folder by name. Tests that expect bare file names in messages first
 * change the current folder, which the child process inherits. The last three look beneath the
 * commands: at the order of system calls that puts a converted file in place, and at which sound
 * libraries are loaded or needed.
 */
#include "helpers/file_bytes.h"
#include "helpers/sound_fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace kr471::test;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run Ctl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(KR471_CTL), args);
    Run run;
    // Returns the default Run with exit code -1 if the command does not end within two minutes; no
    // test expects -1, so a hang shows as a failure.
    if (!p.waitForFinished(120000))
        return run;
    run.exitCode = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

class TestSoundCommands : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString In(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase();
    void mp2CheckSaysWhy_data();
    void mp2CheckSaysWhy();
    void convertMakesPlayableFiles();
    void convertRefusesWrongUse_data();
    void convertRefusesWrongUse();
    void mp2CheckOfWhatIsNoFile_data();
    void mp2CheckOfWhatIsNoFile();
    void convertedFileSyncedBeforeItIsNamed();
    void soundLibrariesLoadedOnlyForSound();
    void programsNeedNoSoundLibrariesToStart();
};

void TestSoundCommands::initTestCase() {
    const QString tone = QStringLiteral("sine=f=440:d=1");
    // The only file made here that is expected to play as it is: mono, Layer II, 44.1 kHz and 96
    // kbit/s.
    QVERIFY(MakeSound(In("GOOD.MP2"), tone,
                      {"-ac", "1", "-ar", "44100", "-c:a", "mp2", "-b:a", "96k"}));
    // Wrong in two ways, rate and channels, while 64 kbit/s is allowed, so exactly two reasons are
    // expected.
    QVERIFY(MakeSound(In("STEREO.MP2"), tone,
                      {"-ac", "2", "-ar", "48000", "-c:a", "mp2", "-b:a", "64k"}));
    QVERIFY(MakeSound(In("FAST.MP2"), tone,
                      {"-ac", "1", "-ar", "44100", "-c:a", "mp2", "-b:a", "160k"}));
    // Version 0 keeps ffmpeg from writing an ID3v2 tag. The file then begins with a frame and is
    // refused for its layer; tagged.mp3 below keeps the tag and is refused for that.
    QVERIFY(MakeSound(In("song.mp3"), tone, {"-ac", "1", "-ar", "44100", "-id3v2_version", "0"}));
    // The space in the name, the two channels and the 48 kHz each give the converter something to
    // change.
    QVERIFY(MakeSound(In("Gate Two.wav"), tone, {"-ac", "2", "-ar", "48000"}));
    WriteBytes(In("empty.wav"), {});
    QVERIFY(MakeSound(In("tagged.mp3"), tone, {"-ac", "1", "-ar", "44100"}));
    QVERIFY(QDir().mkdir(In("folder.mp2")));
    // Opening this pipe for reading would block, since nothing ever writes to it.
    QCOMPARE(::mkfifo(QFile::encodeName(In("pipe.mp2")).constData(), 0644), 0);
}

// Exit code 1 means that the file was read and does not play, unlike the 2 for a file that cannot
// be read. Where several reasons apply, they share one line.
void TestSoundCommands::mp2CheckSaysWhy_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("plays") << "GOOD.MP2"
                           << "GOOD.MP2: plays" << 0;
    QTest::newRow("stereo 48 kHz")
        << "STEREO.MP2"
        << "STEREO.MP2: does not play: 48 kHz; the unit plays 44.1 or 32 kHz. stereo; the unit "
           "plays single-channel (mono) files only"
        << 1;
    QTest::newRow("bit rate") << "FAST.MP2"
                              << "FAST.MP2: does not play: bit rate 160 kbit/s; the unit plays 64, "
                                 "96, 128 or 192 kbit/s"
                              << 1;
    QTest::newRow("layer III") << "song.mp3"
                               << "song.mp3: does not play: MPEG Layer III (MP3); the unit plays "
                                  "Layer II"
                               << 1;
    QTest::newRow("no frame") << "Gate Two.wav"
                              << "Gate Two.wav: does not play: not MPEG audio" << 1;
    QTest::newRow("ID3 tag") << "tagged.mp3"
                             << "tagged.mp3: does not play: an ID3 tag stands before the first "
                                "frame (an MP3 file?)"
                             << 1;
    QTest::newRow("empty") << "empty.wav"
                           << "empty.wav: does not play: shorter than an MPEG audio frame header"
                           << 1;
}

void TestSoundCommands::mp2CheckSaysWhy() {
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(int, exitCode);
    // The command repeats the name as it was given, so a bare name keeps the temporary path out of
    // the expected line.
    QVERIFY(QDir::setCurrent(dir_.path()));
    const Run run = Ctl({"mp2-check", file});
    QCOMPARE(run.out, line + u'\n');
    QCOMPARE(run.exitCode, exitCode);
}

void TestSoundCommands::convertMakesPlayableFiles() {
    QTemporaryDir out;
    // The empty file stands in the middle on purpose: the one after it must still be converted,
    // and the exit code must tell of the failure all the same.
    const Run run = Ctl({"convert", "--bitrate", "128", "--rate", "32000", "-o", out.path(),
                         In("Gate Two.wav"), In("empty.wav"), In("STEREO.MP2")});
    // "Gate Two" becomes GATETWO, in upper case and without the space.
    QCOMPARE(run.out,
             In("Gate Two.wav") + " -> GATETWO.MP2\n" + In("STEREO.MP2") + " -> STEREO.MP2\n");
    QCOMPARE(run.err, QStringLiteral("kr471ctl: empty.wav: the file is empty\n"));
    QCOMPARE(run.exitCode, 2);
    // Nothing may remain for the empty file, neither a result nor a partial one.
    QCOMPARE(FolderEntries(out.path()), (QStringList{"GATETWO.MP2", "STEREO.MP2"}));
    const Run check = Ctl({"mp2-check", out.filePath("GATETWO.MP2"), out.filePath("STEREO.MP2")});
    // Code 0 needs both files to play, so the command's own check confirms what the converter
    // made.
    QCOMPARE(check.exitCode, 0);
    const auto probed = Probe(out.filePath("STEREO.MP2"));
    // The source had 48 kHz, 64 kbit/s and the same name, so these values show that it was encoded
    // anew and not copied. Probe gives bits per second: 128 kbit/s is 128000.
    QCOMPARE(probed.value("sample_rate"), "32000");
    QCOMPARE(probed.value("bit_rate"), "128000");
}

// Each convert row has one thing wrong. a.wav is never made in these tests, so 64 instead of 2
// also expects the options to be judged before the input is opened.
void TestSoundCommands::convertRefusesWrongUse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no folder") << QStringList{"convert", "a.wav"};
    QTest::newRow("no file") << QStringList{"convert", "-o", "/tmp"};
    QTest::newRow("bit rate the unit does not play")
        << QStringList{"convert", "--bitrate", "160", "-o", "/tmp", "a.wav"};
    QTest::newRow("sampling frequency the unit does not play")
        << QStringList{"convert", "--rate", "48000", "-o", "/tmp", "a.wav"};
    QTest::newRow("unknown option") << QStringList{"convert", "--loud", "-o", "/tmp", "a.wav"};
    QTest::newRow("check without file") << QStringList{"mp2-check"};
}

void TestSoundCommands::convertRefusesWrongUse() {
    QFETCH(QStringList, args);
    const Run run = Ctl(args);
    QCOMPARE(run.exitCode, 64);
    // The first argument is the command, so the usage shown must be that of convert or of
    // mp2-check and not a general one.
    QVERIFY2(run.err.contains("usage: kr471ctl " + args[0] + " [options] "), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

// What cannot be read is said in the system's words, on the error stream; a pipe is not opened
// (it would wait for a writer forever).
void TestSoundCommands::mp2CheckOfWhatIsNoFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << "gone.mp2"
                             << "kr471ctl: gone.mp2: No such file or directory";
    QTest::newRow("folder") << "folder.mp2"
                            << "kr471ctl: folder.mp2: Is a directory";
    QTest::newRow("pipe") << "pipe.mp2"
                          << "kr471ctl: pipe.mp2: Not a regular file (a folder, device or pipe): "
                             "pipe.mp2";
}

void TestSoundCommands::mp2CheckOfWhatIsNoFile() {
    QFETCH(QString, file);
    QFETCH(QString, error);
    QVERIFY(QDir::setCurrent(dir_.path()));
    // A good file follows the bad one: it must still be checked and reported, while the exit code
    // stays 2.
    const Run run = Ctl({"mp2-check", file, "GOOD.MP2"});
    QCOMPARE(run.err, error + u'\n');
    QCOMPARE(run.out, QString("GOOD.MP2: plays\n"));
    QCOMPARE(run.exitCode, 2);
}

// Watched in the system calls: the converted file is synced while it has its temporary name,
// renamed, and then its folder is synced.
void TestSoundCommands::convertedFileSyncedBeforeItIsNamed() {
    if (QStandardPaths::findExecutable("strace").isEmpty())
        QSKIP("strace is not installed");
    QTemporaryDir out;
    QProcess p;
    // -y prints the path behind each file descriptor. Without it a sync would show only a number,
    // and the search for the folder's path below would miss it.
    p.start("strace", {"-f", "-y", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2",
                       KR471_CTL, "convert", "-o", out.path(), In("Gate Two.wav")});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    QStringList calls; // the calls on files of the target folder, in order
    // A call interrupted by another thread is printed in two parts; skipping the "resumed" part
    // counts it once. From "[pid 12] fsync(5</path>) = 0" the text before "(" is taken and then
    // its last word, which leaves "fsync".
    for (const QString& line : QString::fromUtf8(p.readAllStandardError()).split(u'\n'))
        if (line.contains(out.path()) && !line.contains("resumed>"))
            calls << line.section(u'(', 0, 0).section(u' ', -1);
    const QString text = calls.join(u' ');
    // The anchors allow exactly three calls on the folder, in this order. Syncing the folder last
    // is what makes the new name itself last through a power cut.
    QVERIFY2(QRegularExpression("^(fsync|fdatasync) rename(at2?)? fsync$").match(text).hasMatch(),
             qPrintable(text));
}

namespace {

// The libraries of sound: decoding, levelling and playing.
const QStringList SoundLibraries{"libavcodec", "libavformat", "libswresample", "libebur128",
                                 "libQt6Multimedia"};

// Which of SoundLibraries a text names.
QStringList Named(const QString& text) {
    // Finds a library by the start of its file name, so "libavcodec.so" with any version number
    // counts. The result keeps the order of SoundLibraries and is empty when none is named.
    QStringList named;
    for (const QString& library : SoundLibraries)
        if (text.contains(library))
            named << library;
    return named;
}

// kr471ctl run with the dynamic loader telling every library it loads.
QString LoadedBy(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes the glibc loader report on the error stream each library it looks for and initialises,
    // including those opened while the program runs.
    env.insert("LD_DEBUG", "libs");
    p.setProcessEnvironment(env);
    p.start(KR471_CTL, args);
    if (!p.waitForFinished(120000))
        return "<timed out>";
    return QString::fromLocal8Bit(p.readAllStandardError());
}

} // namespace

// A command that needs no sound loads none of its libraries; a conversion loads them (so the
// loader's report would show them).
void TestSoundCommands::soundLibrariesLoadedOnlyForSound() {
    QVERIFY(QDir::setCurrent(dir_.path()));
    QFile::copy(KR471_FIXTURES "/setting/station.stf", In("station.stf"));
    const QString check = LoadedBy({"check", In("station.stf")});
    // An empty list means something only if the loader spoke at all, so its report is checked for
    // a line it writes at every start.
    QVERIFY2(check.contains("calling init"), "the loader told nothing");
    QCOMPARE(Named(check), QStringList{});
    // Checking a file reads its frames without the decoding libraries.
    QCOMPARE(Named(LoadedBy({"mp2-check", In("GOOD.MP2")})), QStringList{});
    QTemporaryDir out;
    const QStringList converting =
        Named(LoadedBy({"convert", "-o", out.path(), In("Gate Two.wav")}));
    QVERIFY2(converting.contains("libavcodec") && converting.contains("libebur128"),
             qPrintable(converting.join(' ')));
    // Converting plays nothing, so the library for playing must stay out even here.
    QVERIFY(!converting.contains("libQt6Multimedia"));
}

// Neither program names a sound library among those it needs to start.
void TestSoundCommands::programsNeedNoSoundLibrariesToStart() {
    const QString ctl = QStringLiteral(KR471_CTL);
    // The second program is expected in the same folder as kr471ctl.
    for (const QString& program : {ctl, QFileInfo(ctl).absolutePath() + "/kr471"}) {
        // ldd lists what the loader needs at the start, indirect needs included, but not what a
        // program opens later; the test before this one covers that.
        const QString needed = RunTool("ldd", {program});
        // Shows that ldd gave a real answer; an empty one would also name no sound library.
        QVERIFY2(needed.contains("libQt6Core"), qPrintable(needed));
        QCOMPARE(Named(needed), QStringList{});
    }
}

QTEST_GUILESS_MAIN(TestSoundCommands)
#include "tst_sound_commands.moc"
