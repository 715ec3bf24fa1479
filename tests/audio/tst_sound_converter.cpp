/*
 * Converts real recordings and checks the made file, its name, the messages and what is left in
 * the folder. The sources are made once with ffmpeg, sox and espeak-ng, and ffmpeg or a probe
 * measures the results, so the converter is not judged by its own figures. Most tests run on the
 * machine's file system with a fresh target folder; substitutes bring about a full volume, a
 * failed naming and a record of syncs. A progress object notes what the conversion reports and can
 * ask it to stop.
 */
#include "audio/card_file_name.h"
#include "audio/sound_codecs.h"
#include "audio/sound_converter.h"
#include "card/card_mp2.h"
#include "helpers/fake_file_system.h"
#include "helpers/file_bytes.h"
#include "helpers/sound_fixtures.h"
#include "platform/job.h"
#include "platform/linux_file_system.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace kr471;
using namespace kr471::test;

namespace {

// A double, so that a frame divided by a whole-number rate keeps its fraction: 1152 / 44100 is
// about 0.026 s, where whole numbers would give 0.
constexpr double FrameSamples = 1152;

// The integrated loudness ffmpeg's own EBU R128 meter measures, in LUFS.
double MeasuredLufs(const QString& path) {
    const QString text = RunTool(QStringLiteral("ffmpeg"), {"-hide_banner", "-nostats", "-i", path,
                                                            "-af", "ebur128", "-f", "null", "-"});
    const QRegularExpression integrated(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS"));
    // The meter prints a running value while it works and the final one in its summary, so the
    // last match counts.
    QRegularExpressionMatch last;
    for (auto it = integrated.globalMatch(text); it.hasNext();)
        last = it.next();
    return last.hasMatch() ? last.captured(1).toDouble() : 999;
}

// How long the sound is, as ffmpeg decodes it (with what its decoder adds at the end).
double DecodedSeconds(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-i", path, "-ac", "1", "-ar", "8000", "-f", "s16le", "-"});
    // The output is read after the process has ended. A failure gives -1, which the caller's check
    // for more than half a second turns down.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    // Two bytes a sample, one channel, 8000 samples a second: 48000 bytes are 3 seconds.
    return double(p.readAllStandardOutput().size()) / 2 / 8000;
}

// The loudest sample, in dB below full scale, as ffmpeg's volumedetect says.
double MaxVolumeDb(const QString& path) {
    const QString text =
        RunTool(QStringLiteral("ffmpeg"),
                {"-hide_banner", "-nostats", "-i", path, "-af", "volumedetect", "-f", "null", "-"});
    const QRegularExpression max(QStringLiteral("max_volume: (-?[0-9.]+) dB"));
    const QRegularExpressionMatch m = max.match(text);
    // 999 stands for no figure found. It lies far above any peak the caller accepts, so a failed
    // measurement fails the test.
    return m.hasMatch() ? m.captured(1).toDouble() : 999;
}

// What a conversion told of its progress; it asks to stop once it has been asked stopAfter times.
class RecordingProgress : public JobProgress {
public:
    explicit RecordingProgress(int stopAfter = -1) : stopAfter_(stopAfter) {}
    void Begin(int, qint64) override {}
    void StartFile(const QString&) override {}
    void Advance(qint64 done) override { advances << done; }
    void FinishFile(qint64) override {}
    // With a negative limit the count is not touched and the answer is no. With a limit of 3,
    // questions one to three get no and the fourth gets yes.
    bool StopWanted() const override { return stopAfter_ >= 0 && ++asked > stopAfter_; }

    QList<qint64> advances;
    // Mutable because StopWanted is const and yet counts its calls.
    mutable int asked = 0;

private:
    int stopAfter_;
};

// For tests that look at the result alone: the file system and the progress are made for this one
// call and dropped.
ConvertResult Convert(const QString& source, const QString& folder,
                      const ConvertOptions& options = {}, const NameTaken& taken = {}) {
    LinuxFileSystem fs;
    RecordingProgress progress;
    return ConvertSound(fs, source, folder, options, progress, taken);
}

// A FLAC file whose header says it lasts `stated` seconds while it holds more.
bool UnderstateFlacLength(const QString& path, int sampleRate, int stated) {
    QByteArray bytes = ReadBytes(path);
    // 42 bytes reach just to the end of the MD5: 4 of signature, 4 of block header and 34 of
    // stream information.
    if (!bytes.startsWith("fLaC") || bytes.size() < 42)
        return false;
    // The stream information block: 36 bits of total samples end at its 18th byte; the MD5
    // after them is cleared (no check then).
    const int at = 8 + 10;
    // The eight bytes from 18 to 25 hold the sampling rate, channels and sample size in the upper
    // 28 bits, and the total samples in the lower 36. They are read as one big-endian number.
    quint64 word = 0;
    // The cast to quint8 matters where char is signed: a byte above 127 would otherwise set all
    // the higher bits.
    for (int i = 0; i < 8; ++i)
        word = word << 8 | quint8(bytes[at + i]);
    // Keeps the upper 28 bits and puts in the new total. For 10 seconds at 8000 Hz that is 80000
    // samples.
    word = (word & ~((quint64(1) << 36) - 1)) | quint64(stated) * quint64(sampleRate);
    // Writes from the last byte to the first, taking the lowest eight bits each time.
    for (int i = 7; i >= 0; --i, word >>= 8)
        bytes[at + i] = char(word & 0xFF);
    // Sixteen bytes replace sixteen, so the audio frames behind them keep their place.
    bytes.replace(at + 8, 16, QByteArray(16, '\0'));
    WriteBytes(path, bytes);
    return true;
}

} // namespace

// All tests share the folder of sources that initTestCase fills. They read from it and write
// elsewhere, so the order of the tests does not matter.
class TestSoundConverter : public QObject {
    Q_OBJECT

    QTemporaryDir sources_;
    QString Source(const QString& name) const { return sources_.filePath(name); }

private slots:
    void initTestCase();
    void cardFileName_data();
    void cardFileName();
    void convertsCommonRecordings_data();
    void convertsCommonRecordings();
    void refusesBadInputAndLeavesNothing_data();
    void refusesBadInputAndLeavesNothing();
    void takenNamesGetNumbers();
    void nameMadeMeanwhileIsKept();
    void failedNamingIsToldNotRetried();
    void stopLeavesNothing();
    void levellingBringsSpeechToTarget();
    void lastPartialFrameIsKept();
    void fullVolumeSaysSo();
    void fileAndFolderSyncedAroundTheRename();
    void decoderReadsAgainAfterItsEnd();
};

void TestSoundConverter::initTestCase() {
    QVERIFY(sources_.isValid());
    // Speech as a synthesiser makes it: mono 22.05 kHz.
    QVERIFY(!RunTool(QStringLiteral("espeak-ng"),
                     {"-w", Source("Welcome Message.wav"),
                      "Welcome to the station. The next train leaves from platform two."})
                 .startsWith("<failed>"));
    // Made from the speech file above, so it has to come second. It brings both changes at once:
    // two channels to mix down and another sampling rate.
    QVERIFY(!RunTool(QStringLiteral("sox"), {Source("Welcome Message.wav"), "-r", "48000", "-c",
                                             "2", Source("phone stereo.wav")})
                 .startsWith("<failed>"));
    const QString tone = QStringLiteral("sine=f=440:d=3");
    QVERIFY(MakeSound(Source("tone.flac"), tone, {"-ac", "2", "-ar", "48000"}));
    QVERIFY(MakeSound(Source("tone.mp3"), tone, {"-ac", "2", "-ar", "44100", "-b:a", "128k"}));
    QVERIFY(MakeSound(Source("tone.m4a"), tone, {"-ac", "2", "-ar", "48000", "-c:a", "aac"}));
    QVERIFY(MakeSound(Source("tone.ogg"), tone, {"-ac", "2", "-ar", "48000", "-c:a", "libvorbis"}));
    // Already MP2, but stereo at 48 kHz: the right format name alone must not spare a file the
    // conversion.
    QVERIFY(MakeSound(Source("STEREO.MP2"), tone, {"-ac", "2", "-ar", "48000", "-c:a", "mp2"}));
    // A quiet recording, for the levelling.
    QVERIFY(MakeSound(Source("quiet.wav"), "sine=f=440:d=4", {"-af", "volume=-30dB"}));
}

// The expected names have at most eight characters before ".MP2", in capitals. A taken name gives
// up letters at its end for "~" and a number.
void TestSoundConverter::cardFileName_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");
    QTest::newRow("long name with a blank")
        << "Welcome Message.m4a" << QStringList{} << "WELCOMEM.MP2";
    QTest::newRow("short name, folder in path")
        << "/home/ann/rec/gate3.wav" << QStringList{} << "GATE3.MP2";
    // Six letters and "~1" fill the eight places.
    QTest::newRow("name taken") << "Welcome Message.m4a" << QStringList{"WELCOMEM.MP2"}
                                << "WELCOM~1.MP2";
    QTest::newRow("numbered taken too")
        << "Welcome Message.m4a" << QStringList{"WELCOMEM.MP2", "WELCOM~1.MP2"} << "WELCOM~2.MP2";
    QTest::newRow("short name taken") << "Gate.wav" << QStringList{"GATE.MP2"} << "GATE~1.MP2";
    // Takes the plain name and the numbers 1 to 9, so that the next one has two digits.
    QList<QString> many{"WELCOMEM.MP2"};
    for (int n = 1; n <= 9; ++n)
        many << QStringLiteral("WELCOM~%1.MP2").arg(n);
    // "~10" needs three of the eight places, which leaves five letters: WELCO~10.
    QTest::newRow("tenth number is shorter stem")
        << "Welcome Message.m4a" << QStringList(many) << "WELCO~10.MP2";
    QTest::newRow("accents keep their letters")
        << "Café Ansage.ogg" << QStringList{} << "CAFEANSA.MP2";
    // Just the last dot starts the extension; the one before it is dropped and its digits stay.
    QTest::newRow("inner dots") << "news.2024.flac" << QStringList{} << "NEWS2024.MP2";
    // With no usable character left, a fixed name stands in, so the stem is not empty.
    QTest::newRow("no letters at all") << "---.wav" << QStringList{} << "SOUND.MP2";
    QTest::newRow("no extension") << "Announcement" << QStringList{} << "ANNOUNCE.MP2";
    // A leading dot starts a hidden name, not an extension.
    QTest::newRow("hidden name") << "/home/ann/.jingle" << QStringList{} << "JINGLE.MP2";
}

void TestSoundConverter::cardFileName() {
    QFETCH(QString, source);
    QFETCH(QStringList, taken);
    QFETCH(QString, name);
    // No folder is looked at here: whether a name is free is the callback's answer alone.
    QCOMPARE(CardFileName(source, [&](const QString& n) { return taken.contains(n); }), name);
}

// The rows go through different containers, bit rates and both output sampling rates. The bit rate
// is in kbit/s and the sampling rate in Hz.
void TestSoundConverter::convertsCommonRecordings_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("bitRate");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("name");
    QTest::newRow("stereo 48 kHz WAV") << "phone stereo.wav" << 64 << 44100 << "PHONESTE.MP2";
    QTest::newRow("mono 22.05 kHz WAV") << "Welcome Message.wav" << 96 << 44100 << "WELCOMEM.MP2";
    QTest::newRow("FLAC") << "tone.flac" << 128 << 44100 << "TONE.MP2";
    QTest::newRow("MP3") << "tone.mp3" << 192 << 44100 << "TONE.MP2";
    QTest::newRow("M4A") << "tone.m4a" << 64 << 44100 << "TONE.MP2";
    QTest::newRow("OGG") << "tone.ogg" << 64 << 32000 << "TONE.MP2";
    QTest::newRow("stereo 48 kHz MP2") << "STEREO.MP2" << 64 << 32000 << "STEREO.MP2";
}

void TestSoundConverter::convertsCommonRecordings() {
    QFETCH(QString, source);
    QFETCH(int, bitRate);
    QFETCH(int, rate);
    QFETCH(QString, name);
    // A new folder for each row: several rows make TONE.MP2, and in a shared folder the later ones
    // would get numbers.
    QTemporaryDir target;
    ConvertOptions options;
    options.BitRate = bitRate;
    options.SampleRate = rate;
    LinuxFileSystem fs;
    RecordingProgress progress;
    const ConvertResult made = ConvertSound(fs, Source(source), target.path(), options, progress);
    QCOMPARE(made.Error, QString());
    QCOMPARE(made.Name, name);
    // The made file stands alone, so no part file has stayed behind.
    QCOMPARE(FolderEntries(target.path()), QStringList{name});
    // The progress only grows and reaches the file's size.
    QVERIFY(progress.advances.size() > 1);
    QVERIFY(std::is_sorted(progress.advances.begin(), progress.advances.end()));
    // Progress is counted in bytes of the source, not of the made file.
    QCOMPARE(progress.advances.last(), QFileInfo(Source(source)).size());
    QVERIFY2(QFileInfo(made.Path).permissions() & QFile::ReadOther, "the made file is private");

    const QByteArray bytes = ReadBytes(made.Path);
    // An MPEG audio frame header is four bytes long, so the first four are enough for this check.
    QCOMPARE(CardMp2Refusal(bytes.left(4)), QString());
    const auto probed = Probe(made.Path);
    QCOMPARE(probed.value("codec_name"), QStringLiteral("mp2"));
    QCOMPARE(probed.value("channels"), QStringLiteral("1"));
    QCOMPARE(probed.value("sample_rate").toInt(), rate);
    QCOMPARE(probed.value("bit_rate").toInt(), bitRate * 1000);

    const double sourceSeconds = DecodedSeconds(Source(source));
    // The length follows from whole frames, so it may differ from the source by part of one.
    const double madeSeconds = probed.value("nb_read_packets").toDouble() * FrameSamples / rate;
    // Guards the comparison below: a source that could not be decoded gives -1.
    QVERIFY2(sourceSeconds > 0.5, qPrintable(QString::number(sourceSeconds)));
    // One frame is the tolerance: about 26 ms at 44.1 kHz and 36 ms at 32 kHz.
    QVERIFY2(qAbs(madeSeconds - sourceSeconds) <= FrameSamples / rate,
             qPrintable(QStringLiteral("%1 s made of %2 s").arg(madeSeconds).arg(sourceSeconds)));
}

// Each row names an input, which the test makes by that name, and the whole message expected. The
// limit is an hour except for the row that needs a shorter one.
void TestSoundConverter::refusesBadInputAndLeavesNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("maxSeconds");
    const int hour = 3600;
    QTest::newRow("zero length") << "empty.wav"
                                 << "empty.wav: the file is empty" << hour;
    QTest::newRow("no audio") << "notes.mp3"
                              << "notes.mp3: not a sound file this program can read" << hour;
    QTest::newRow("no audio stream") << "picture.png"
                                     << "picture.png: it holds no sound (no audio stream)" << hour;
    const QString shorter = ": the file is truncated: it is shorter than its header says";
    QTest::newRow("WAV cut by half") << "cut.wav"
                                     << "cut.wav" + shorter << hour;
    // The last bytes of a recording matter as much as the rest: one byte short is cut.
    QTest::newRow("WAV one byte short") << "cut1.wav"
                                        << "cut1.wav" + shorter << hour;
    QTest::newRow("WAV eight bytes short") << "cut8.wav"
                                           << "cut8.wav" + shorter << hour;
    // A FLAC header gives the number of samples but not the size in bytes, so the cut shows when
    // decoding ends early. The message therefore tells how far the sound went.
    QTest::newRow("truncated FLAC")
        << "cut.flac"
        << "cut.flac: the file is truncated or damaged: its sound ends after # of "
           "its 3.0 seconds"
        << hour;
    QTest::newRow("FLAC cut to 80 %")
        << "cut80.flac"
        << "cut80.flac: the file is truncated or damaged: its sound ends after # of "
           "its 3.0 seconds"
        << hour;
    QTest::newRow("audio stream without sound") << "silent.wav"
                                                << "silent.wav: it holds no sound" << hour;
    QTest::newRow("three hours")
        << "long.flac"
        << "long.flac: it lasts 3:00:00; a sentence may last at most 60 minutes" << hour;
    // The header says 10 seconds; what is decoded counts.
    QTest::newRow("longer than its header says")
        << "understated.flac"
        << "understated.flac: it lasts more than 0:02:00; a sentence may last at most 2 minutes"
        << 120;
    QTest::newRow("missing") << "gone.wav"
                             << "gone.wav: No such file or directory" << hour;
    QTest::newRow("folder") << "folder.wav"
                            << "folder.wav: Is a directory" << hour;
    QTest::newRow("pipe") << "pipe.wav"
                          << "pipe.wav: Not a regular file (a folder, device or pipe): #" << hour;
    // What the link leads to is judged, not the link itself.
    QTest::newRow("link to a device")
        << "zero.wav"
        << "zero.wav: Not a regular file (a folder, device or pipe): #" << hour;
}

void TestSoundConverter::refusesBadInputAndLeavesNothing() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(int, maxSeconds);
    QTemporaryDir inputs;
    const QString path = inputs.filePath(file);
    // Takes off the given number of bytes at the end.
    const auto cutWav = [&](qint64 missing) {
        QVERIFY(MakeSound(path, "sine=f=440:d=3", {"-ar", "44100"}));
        QFile f(path);
        QVERIFY(f.resize(f.size() - missing)); // the header still claims 3 seconds
    };
    const auto cutFlac = [&](double kept) {
        QVERIFY(MakeSound(path, "sine=f=440:d=3", {"-ar", "44100"}));
        QFile f(path);
        QVERIFY(f.resize(qint64(double(f.size()) * kept)));
    };
    // Makes the input that belongs to the row. gone.wav has no branch here, so its path stays
    // without a file.
    if (file == "empty.wav") {
        WriteBytes(path, {});
    } else if (file == "notes.mp3") {
        WriteBytes(path,
                   QByteArray("Shopping list: milk, bread, a new memory card.\n").repeated(40));
    } else if (file == "picture.png") {
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QVERIFY(image.save(path));
    } else if (file == "cut.wav") {
        // Three seconds of 16-bit mono are 264600 bytes; this takes off 132300, half of them.
        cutWav(44100 * 2 * 3 / 2);
    } else if (file == "cut1.wav") {
        cutWav(1);
    } else if (file == "cut8.wav") {
        cutWav(8);
    } else if (file == "cut.flac") {
        cutFlac(0.5);
    } else if (file == "cut80.flac") {
        cutFlac(0.8);
    } else if (file == "silent.wav") {
        // A length of zero gives a proper WAV header and an audio stream with no samples in it.
        QVERIFY(MakeSound(path, "anullsrc=r=44100:cl=mono", {"-t", "0"}));
    } else if (file == "long.flac") {
        // Silence at 8 kHz keeps three hours small on disk and quick to make.
        QVERIFY(!RunTool("sox", {"-n", "-r", "8000", "-c", "1", path, "trim", "0", "3:00:00"})
                     .startsWith("<failed>"));
    } else if (file == "understated.flac") {
        // 150 seconds pass the row's limit of 120, while the header is changed to state 10.
        // Trusting the header would let the file through.
        QVERIFY(MakeSound(path, "sine=f=440:d=150", {"-ar", "8000"}));
        QVERIFY(UnderstateFlacLength(path, 8000, 10));
    } else if (file == "folder.wav") {
        QVERIFY(QDir().mkdir(path));
    } else if (file == "pipe.wav") {
        // Opening a pipe for reading waits for a writer, and none comes here. The refusal has to
        // come before such an open, or the test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (file == "zero.wav") {
        // The device gives bytes without end, so reading it to its end would not finish.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }
    QTemporaryDir target;
    ConvertOptions options;
    options.MaxSeconds = maxSeconds;
    LinuxFileSystem fs;
    RecordingProgress progress;
    const ConvertResult result = ConvertSound(fs, path, target.path(), options, progress);
    // "#" stands for a figure or a path that depends on the machine.
    const QString pattern = QRegularExpression::escape(message).replace("\\#", "[^ ]+");
    // escape also puts a backslash before "#", which is why the escaped form is the one replaced.
    // Each becomes a run of characters without a blank. The anchors make the whole message count,
    // so added text fails as well.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern))
                 .match(result.Error)
                 .hasMatch(),
             qPrintable(result.Error));
    QVERIFY(!result.Made());
    QCOMPARE(FolderEntries(target.path()), QStringList{});
    // A sound longer than allowed is refused as soon as the limit is passed, not at its end.
    if (file == "understated.flac")
        QVERIFY(progress.advances.last() < QFileInfo(path).size());
}

void TestSoundConverter::takenNamesGetNumbers() {
    QTemporaryDir target;
    QSet<QString> table{QStringLiteral("WELCOMEM.MP2")}; // named elsewhere, not in the folder
    const NameTaken taken = [&](const QString& name) { return table.contains(name); };
    const QString source = Source("Welcome Message.wav");
    // The folder is still empty: the callback alone makes the plain name taken.
    QCOMPARE(Convert(source, target.path(), {}, taken).Name, "WELCOM~1.MP2");
    // A folder file counts whatever its letter case.
    QFile::rename(target.filePath("WELCOM~1.MP2"), target.filePath("welcom~1.mp2"));
    // Now both sources count: the callback holds the plain name, and the file in small letters
    // holds number 1.
    QCOMPARE(Convert(source, target.path(), {}, taken).Name, "WELCOM~2.MP2");
    // Without the callback the plain name is free, for the folder has no such file.
    QCOMPARE(Convert(source, target.path()).Name, "WELCOMEM.MP2");
    const QStringList entries = FolderEntries(target.path());
    // Compared as sets, so the place of the small-letter name in the listing does not matter.
    QCOMPARE(QSet<QString>(entries.begin(), entries.end()),
             (QSet<QString>{"WELCOM~2.MP2", "WELCOMEM.MP2", "welcom~1.mp2"}));
}

// A file that another program makes under the chosen name before the made file is named there
// is never replaced: the made file takes the next free name.
void TestSoundConverter::nameMadeMeanwhileIsKept() {
    QTemporaryDir target;
    const QString theirs = target.filePath("WELCOMEM.MP2");
    bool made = false;
    // The callback plays the other program: asked about the name, it writes a file there and still
    // answers that the name is free. The flag makes it write once.
    const NameTaken taken = [&](const QString& name) {
        if (name == "WELCOMEM.MP2" && !made) {
            made = true;
            WriteBytes(theirs, "someone else's");
        }
        return false;
    };
    const ConvertResult result = Convert(Source("Welcome Message.wav"), target.path(), {}, taken);
    QCOMPARE(result.Error, QString());
    // The clash shows when the made file is to take its name, and the search then goes on to the
    // next number.
    QCOMPARE(result.Name, "WELCOM~1.MP2");
    QCOMPARE(ReadBytes(theirs), QByteArray("someone else's"));
    QCOMPARE(FolderEntries(target.path()), (QStringList{"WELCOMEM.MP2", "WELCOM~1.MP2"}));
}

namespace {

// The machine's file system, except that naming a made file fails as a broken medium would,
// with the name still free.
class NamingFails : public LinuxFileSystem {
public:
    // The real file system makes the part file, so there is something on disk to clear away. A
    // failure to make it is passed on unchanged.
    FsValue<std::unique_ptr<FileWriter>> CreateFileIn(const QString& folder) override {
        FsValue<std::unique_ptr<FileWriter>> made = LinuxFileSystem::CreateFileIn(folder);
        if (!made)
            return made;
        return FsValue<std::unique_ptr<FileWriter>>::Done(
            std::make_unique<Writer>(std::move(made.Value), commits));
    }
    // Kept here and not in the writer, so that the count can be read after the writers are gone.
    int commits = 0;

private:
    class Writer : public FileWriter {
    public:
        Writer(std::unique_ptr<FileWriter> real, int& commits)
            : real_(std::move(real)), commits_(commits) {}
        FsResult Write(const QByteArray& bytes) override { return real_->Write(bytes); }
        // The real writer is not asked to commit, so the wanted name stays free and its part file
        // stays unnamed.
        FsResult Commit(const QString&) override {
            ++commits_;
            return FsResult::Failed(QStringLiteral("Input/output error"));
        }

    private:
        std::unique_ptr<FileWriter> real_;
        // Refers to the file system's counter, so a writer must not outlive the file system that
        // made it.
        int& commits_;
    };
};

} // namespace

// Another name is tried only when the chosen one was taken meanwhile: a naming that fails with
// the name still free says the system's words at once, and leaves nothing.
void TestSoundConverter::failedNamingIsToldNotRetried() {
    QTemporaryDir target;
    NamingFails fs;
    RecordingProgress progress;
    const ConvertResult result =
        ConvertSound(fs, Source("Welcome Message.wav"), target.path(), {}, progress);
    QVERIFY(!result.Made());
    QVERIFY2(result.Error.endsWith(": Input/output error"), qPrintable(result.Error));
    // One attempt: a second would mean that the failure was taken for a clash of names.
    QCOMPARE(fs.commits, 1);
    QCOMPARE(FolderEntries(target.path()), QStringList{});
}

void TestSoundConverter::stopLeavesNothing() {
    QTemporaryDir target;
    // Run with levelling off and on, since both ways have to heed the stop and clean up.
    for (bool level : {false, true}) {
        ConvertOptions options;
        options.Level = level;
        LinuxFileSystem fs;
        RecordingProgress progress(3);
        const ConvertResult result =
            ConvertSound(fs, Source("phone stereo.wav"), target.path(), options, progress);
        QVERIFY(result.Cancelled);
        QVERIFY(!result.Made());
        // A stop that was asked for is told by Cancelled; the error text stays empty.
        QCOMPARE(result.Error, QString());
        // Three answers of no and one of yes: after the yes the question is not put again.
        QCOMPARE(progress.asked, 4);
        QCOMPARE(FolderEntries(target.path()), QStringList{});
    }
}

void TestSoundConverter::levellingBringsSpeechToTarget() {
    QTemporaryDir target;
    const QString quiet = Source("quiet.wav");
    const double before = MeasuredLufs(quiet);
    // Makes sure the source is quiet enough: from below -35 LUFS, reaching -16 takes a lift of
    // more than 19 dB.
    QVERIFY2(before < -35, qPrintable(QString::number(before)));
    ConvertOptions options;
    const ConvertResult plain = Convert(quiet, target.path(), options);
    options.Level = true;
    const ConvertResult levelled = Convert(quiet, target.path(), options);
    QVERIFY(plain.Made() && levelled.Made());
    // Both results go into one folder, so the second gets a number and the first is there to
    // compare.
    QCOMPARE(levelled.Name, "QUIET~1.MP2");
    QVERIFY(qAbs(MeasuredLufs(plain.Path) - before) < 1.0); // off by default
    const double after = MeasuredLufs(levelled.Path);
    // The target is -16 LUFS, and anything between -17 and -15 passes.
    QVERIFY2(qAbs(after - -16.0) < 1.0, qPrintable(QString::number(after)));

    // Speech has peaks far above its loudness: it is lifted only as far as they allow.
    const ConvertResult speech = Convert(Source("Welcome Message.wav"), target.path(), options);
    QVERIFY(speech.Made());
    // Half a unit of slack, because encoding and measuring can shift the figure a little.
    QVERIFY2(MeasuredLufs(speech.Path) > MeasuredLufs(Source("Welcome Message.wav")) - 0.5,
             "levelling made it quieter");
    const double peak = MaxVolumeDb(speech.Path);
    // Measured on the decoded result, so peaks that the encoding adds count as well.
    QVERIFY2(peak <= -0.5, qPrintable(QString::number(peak)));
}

// The sound after the last whole frame is encoded too, padded with silence to a frame.
void TestSoundConverter::lastPartialFrameIsKept() {
    QTemporaryDir target;
    // Exactly ten frames, one sample more, and one sample short of eleven frames: the edges where
    // rounding goes wrong.
    for (const int samples : {11520, 11521, 11520 + 1151}) {
        const QString source = target.filePath(QStringLiteral("tone%1.wav").arg(samples));
        // The "s" after the number makes sox count samples instead of seconds. -D turns dither
        // off.
        QVERIFY(!RunTool("sox", {"-D", "-r", "44100", "-c", "1", "-n", "-b", "16", source, "synth",
                                 QStringLiteral("%1s").arg(samples), "sine", "440"})
                     .startsWith("<failed>"));
        const ConvertResult made = Convert(source, target.path());
        QVERIFY2(made.Made(), qPrintable(made.Error));
        // Division rounded up: 11520 gives 10, while 11521 and 12671 both give 11. A frame too
        // many fails as well as one too few.
        const int frames = (samples + 1151) / 1152;
        QCOMPARE(Probe(made.Path).value("nb_read_packets").toInt(), frames);
    }
}

// A volume that runs full says so in the system's words, and keeps no part of the file.
void TestSoundConverter::fullVolumeSaysSo() {
    test::FakeFileSystem fs;
    const QString source = Source("phone stereo.wav");
    // The fake holds the recording under its real path, with the real bytes.
    fs.AddFile(source, ReadBytes(source));
    // At 64 kbit/s, which is 8000 bytes a second, 4096 bytes are full after about half a second of
    // sound.
    fs.AddVolume("/card", 4096);
    RecordingProgress progress;
    const ConvertResult result = ConvertSound(fs, source, "/card", {}, progress);
    QCOMPARE(result.Error,
             QString("phone stereo.wav: cannot write into /card: No space left on device"));
    // The source is the one file left, so the part written before the volume ran full is gone.
    QCOMPARE(fs.Files(), QStringList{source});
}

// The made file's bytes are synced before it takes its name, and its folder after, so that a
// card pulled or a machine stopped right after never holds a named file that is short.
void TestSoundConverter::fileAndFolderSyncedAroundTheRename() {
    QTemporaryDir target;
    QStringList synced; // what each sync found: the path of the descriptor, and a folder's files
    // Stands in for the sync call: it notes what the descriptor refers to at that moment, then
    // does the real sync.
    LinuxFileSystem fs([&](int fd) {
        // On Linux this link leads to the path the open file has now, so it tells a part name from
        // a final one.
        const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        synced << (QFileInfo(path).isDir() ? path + " holds " + FolderEntries(path).join(',')
                                           : path);
        return ::fsync(fd);
    });
    RecordingProgress progress;
    const ConvertResult made =
        ConvertSound(fs, Source("Welcome Message.wav"), target.path(), {}, progress);
    QVERIFY2(made.Made(), qPrintable(made.Error));
    // One sync for the file and one for the folder; the order is checked below.
    QCOMPARE(synced.size(), 2);
    // The first sync still finds the part name, six varying characters at its end, so the bytes
    // were synced before the rename.
    QVERIFY2(
        QRegularExpression(QRegularExpression::anchoredPattern(
                               QRegularExpression::escape(target.path()) + "/\\.kr471-part-......"))
            .match(synced[0])
            .hasMatch(),
        qPrintable(synced[0]));
    // The second finds the folder with the final name in it, so it came after the rename.
    QCOMPARE(synced[1], target.path() + " holds WELCOMEM.MP2");
}

// One decoder reads one file after another, and the same file again after its end.
void TestSoundConverter::decoderReadsAgainAfterItsEnd() {
    QString error;
    SoundCodecs* codecs = LoadSoundCodecs(&error);
    QVERIFY2(codecs, qPrintable(error));
    const std::unique_ptr<SoundDecoder> decoder = codecs->NewDecoder();
    // Gives the number of samples, -1 if the file cannot be opened and -2 if decoding ends with an
    // error.
    const auto readAll = [&](const QString& path) {
        if (!decoder->Open(path, 44100).isEmpty())
            return qint64(-1);
        qint64 count = 0;
        std::vector<std::int16_t> chunk;
        // The count is added after each Read, also the last one, which may bring samples and yet
        // say that no more follow.
        for (bool more = true; more; count += qint64(chunk.size())) {
            chunk.clear();
            more = decoder->Read(chunk);
        }
        return decoder->Error().isEmpty() ? count : -2;
    };
    const qint64 first = readAll(Source("tone.flac"));
    // The tone lasts 3 seconds, about 132300 samples at this rate; more than two seconds shows
    // that it was really decoded.
    QVERIFY(first > 44100 * 2);
    QCOMPARE(readAll(Source("tone.flac")), first);
    // A failed open in between must not spoil the decoder for the next file.
    QCOMPARE(readAll(Source("gone.flac")), qint64(-1));
    // The failed open also drops the length stated by the file before it.
    QCOMPARE(decoder->StatedSeconds(), -1.0);
    QCOMPARE(readAll(Source("tone.flac")), first);
    QCOMPARE(decoder->StatedSeconds(), 3.0);
}

QTEST_GUILESS_MAIN(TestSoundConverter)
#include "tst_sound_converter.moc"
