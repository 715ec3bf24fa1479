/*
 * Converts real recordings to card files and checks the result with outside tools: ffmpeg for
 * length, loudness and peak, and a probe for format, rates and channels. The sources are made once
 * with espeak-ng, sox and the sound helper, so those tools must be installed. The naming rule is
 * tested by itself first, then through whole conversions in which names are taken. Tests that
 * refuse or cancel a conversion also check that the target folder stays empty.
 */
#include "audio/card_file_name.h"
#include "audio/sound_converter.h"
#include "card/card_mp2.h"
#include "helpers/file_bytes.h"
#include "helpers/sound_fixtures.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

namespace {

// Samples per channel in one MP2 frame. At 44100 Hz a frame lasts about 26 ms, at 32000 Hz 36 ms.
constexpr double FrameSamples = 1152;

// The integrated loudness ffmpeg's own EBU R128 meter measures, in LUFS.
double MeasuredLufs(const QString& path) {
    // The null output discards the sound; the meter's figures are in the text the tool prints.
    const QString text = RunTool(QStringLiteral("ffmpeg"), {"-hide_banner", "-nostats", "-i", path,
                                                            "-af", "ebur128", "-f", "null", "-"});
    const QRegularExpression integrated(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS"));
    // The meter prints a running value as it goes and the final one in its summary at the end, so
    // the last match is the one that covers the whole sound.
    QRegularExpressionMatch last;
    for (auto it = integrated.globalMatch(text); it.hasNext();)
        last = it.next();
    // 999 means no reading was found; it lies far above real loudness values.
    return last.hasMatch() ? last.captured(1).toDouble() : 999;
}

// How long the sound is, as ffmpeg decodes it (with what its decoder adds at the end).
double DecodedSeconds(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-i", path, "-ac", "1", "-ar", "8000", "-f", "s16le", "-"});
    // A negative length tells a failed or stuck decoder apart from a very short sound.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    // Mono 16-bit samples at 8000 a second: 48000 bytes are 24000 samples, or 3 seconds.
    return double(p.readAllStandardOutput().size()) / 2 / 8000;
}

// The loudest sample, in dB below full scale, as ffmpeg's volumedetect says.
double MaxVolumeDb(const QString& path) {
    const QString text =
        RunTool(QStringLiteral("ffmpeg"),
                {"-hide_banner", "-nostats", "-i", path, "-af", "volumedetect", "-f", "null", "-"});
    const QRegularExpression max(QStringLiteral("max_volume: (-?[0-9.]+) dB"));
    const QRegularExpressionMatch m = max.match(text);
    // Without a reading the answer is 999, which fails the peak limit in the levelling test.
    return m.hasMatch() ? m.captured(1).toDouble() : 999;
}

} // namespace

class TestSoundConverter : public QObject {
    Q_OBJECT

    QTemporaryDir sources_;
    // Names a file in the folder shared by the tests. Conversions write to separate target
    // folders, so the sources stay as they were made.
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
    void cancelLeavesNothing();
    void levellingBringsSpeechToTarget();
};

void TestSoundConverter::initTestCase() {
    QVERIFY(sources_.isValid());
    // Speech as a synthesiser makes it: mono 22.05 kHz.
    QVERIFY(!RunTool(QStringLiteral("espeak-ng"),
                     {"-w", Source("Welcome Message.wav"),
                      "Welcome to the station. The next train leaves from platform two."})
                 .startsWith("<failed>"));
    // The same speech, resampled and doubled to two channels, gives a stereo source with a known
    // mono counterpart.
    QVERIFY(!RunTool(QStringLiteral("sox"), {Source("Welcome Message.wav"), "-r", "48000", "-c",
                                             "2", Source("phone stereo.wav")})
                 .startsWith("<failed>"));
    // One three-second tone in several formats, so that the rows of the conversion test differ in
    // container, codec and rate and not in content.
    const QString tone = QStringLiteral("sine=f=440:d=3");
    QVERIFY(MakeSound(Source("tone.flac"), tone, {"-ac", "2", "-ar", "48000"}));
    QVERIFY(MakeSound(Source("tone.mp3"), tone, {"-ac", "2", "-ar", "44100", "-b:a", "128k"}));
    QVERIFY(MakeSound(Source("tone.m4a"), tone, {"-ac", "2", "-ar", "48000", "-c:a", "aac"}));
    QVERIFY(MakeSound(Source("tone.ogg"), tone, {"-ac", "2", "-ar", "48000", "-c:a", "libvorbis"}));
    QVERIFY(MakeSound(Source("STEREO.MP2"), tone, {"-ac", "2", "-ar", "48000", "-c:a", "mp2"}));
    // A quiet recording, for the levelling.
    QVERIFY(MakeSound(Source("quiet.wav"), "sine=f=440:d=4", {"-af", "volume=-30dB"}));
}

// Each row gives a source, the names already taken and the card name expected. The results keep to
// eight characters before the dot and three after it, in capitals.
void TestSoundConverter::cardFileName_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");
    // The blank is dropped before the cut to eight: "WelcomeMessage" gives WELCOMEM.
    QTest::newRow("long name with a blank")
        << "Welcome Message.m4a" << QStringList{} << "WELCOMEM.MP2";
    QTest::newRow("short name, folder in path")
        << "/home/ann/rec/gate3.wav" << QStringList{} << "GATE3.MP2";
    // The number counts towards the eight characters, so the stem gives up two: WELCOM and ~1.
    QTest::newRow("name taken") << "Welcome Message.m4a" << QStringList{"WELCOMEM.MP2"}
                                << "WELCOM~1.MP2";
    QTest::newRow("numbered taken too")
        << "Welcome Message.m4a" << QStringList{"WELCOMEM.MP2", "WELCOM~1.MP2"} << "WELCOM~2.MP2";
    // Four letters and ~1 make six characters, so nothing has to be cut from the stem.
    QTest::newRow("short name taken") << "Gate.wav" << QStringList{"GATE.MP2"} << "GATE~1.MP2";
    // Takes the plain name and the numbers 1 to 9. "~10" needs three characters, which leaves five
    // for the stem: WELCO~10.
    QList<QString> many{"WELCOMEM.MP2"};
    for (int n = 1; n <= 9; ++n)
        many << QStringLiteral("WELCOM~%1.MP2").arg(n);
    QTest::newRow("tenth number is shorter stem")
        << "Welcome Message.m4a" << QStringList(many) << "WELCO~10.MP2";
    // The accented letter becomes a plain E; dropping it would give CAFANSAG.
    QTest::newRow("accents keep their letters")
        << "Café Ansage.ogg" << QStringList{} << "CAFEANSA.MP2";
    // The last dot alone starts the extension. The inner one is dropped, and NEWS2024 just fills
    // the eight characters.
    QTest::newRow("inner dots") << "news.2024.flac" << QStringList{} << "NEWS2024.MP2";
    // When no usable character is left, a fixed stem takes over so that the name is never empty.
    QTest::newRow("no letters at all") << "---.wav" << QStringList{} << "SOUND.MP2";
    QTest::newRow("no extension") << "Announcement" << QStringList{} << "ANNOUNCE.MP2";
}

void TestSoundConverter::cardFileName() {
    QFETCH(QString, source);
    QFETCH(QStringList, taken);
    QFETCH(QString, name);
    // The function knows nothing of folders or tables: it asks the callback about a name and goes
    // on to the next while the answer is yes.
    QCOMPARE(CardFileName(source, [&](const QString& n) { return taken.contains(n); }), name);
}

// Between them the rows use four bit rates and two sample rates. "rate" is in Hz and "bitRate" in
// kbit/s.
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
    // The source is MP2 already and keeps its name, yet it has to be converted: it is 48 kHz
    // stereo and mono at 32 kHz is asked for.
    QTest::newRow("stereo 48 kHz MP2") << "STEREO.MP2" << 64 << 32000 << "STEREO.MP2";
}

void TestSoundConverter::convertsCommonRecordings() {
    QFETCH(QString, source);
    QFETCH(int, bitRate);
    QFETCH(int, rate);
    QFETCH(QString, name);
    QTemporaryDir target;
    ConvertOptions options;
    options.BitRate = bitRate;
    options.SampleRate = rate;
    // These start values matter: -1 lets a first report of 0 pass, and since -1 and 0 differ, a
    // conversion that never reports fails the comparison of the two further down.
    qint64 lastDone = -1;
    qint64 lastTotal = 0;
    ConvertControl control;
    // A report may repeat a value but not go back. A failed check returns from the lambda alone;
    // the test is still marked as failed.
    control.Moved = [&](qint64 done, qint64 total) {
        QVERIFY(done >= lastDone);
        lastDone = done;
        lastTotal = total;
    };
    const ConvertResult made = ConvertSound(Source(source), target.path(), options, control);
    // Compared as text, not as a yes or no, so that a failure shows the converter's reason.
    QCOMPARE(made.Error, QString());
    QCOMPARE(made.Name, name);
    // The finished file stands alone: no working file is left beside it.
    QCOMPARE(FolderEntries(target.path()), QStringList{name});
    QCOMPARE(lastDone, lastTotal); // the progress reaches its end

    const QByteArray bytes = ReadBytes(made.Path);
    // The refusal is judged from the four bytes of the first frame header; an empty text means the
    // card accepts the file.
    QCOMPARE(CardMp2Refusal(bytes.left(4)), QString());
    const auto probed = Probe(made.Path);
    QCOMPARE(probed.value("codec_name"), QStringLiteral("mp2"));
    QCOMPARE(probed.value("channels"), QStringLiteral("1"));
    QCOMPARE(probed.value("sample_rate").toInt(), rate);
    // The probe reports bits per second, so 64 kbit/s has to read 64000.
    QCOMPARE(probed.value("bit_rate").toInt(), bitRate * 1000);

    const double sourceSeconds = DecodedSeconds(Source(source));
    // Every packet is one frame. Three seconds at 44100 Hz are 132300 samples, or 114.8 frames;
    // 115 whole frames last 3.004 seconds.
    const double madeSeconds = probed.value("nb_read_packets").toDouble() * FrameSamples / rate;
    // Rules out a failed decode (-1) or a nearly empty source, with which the comparison below
    // would say little.
    QVERIFY2(sourceSeconds > 0.5, qPrintable(QString::number(sourceSeconds)));
    // Whole frames seldom fit the source exactly, so the length may be off by one frame either
    // way.
    QVERIFY2(qAbs(madeSeconds - sourceSeconds) <= FrameSamples / rate,
             qPrintable(QStringLiteral("%1 s made of %2 s").arg(madeSeconds).arg(sourceSeconds)));
}

// The file names are keys: the test picks by name how to build the file. The message is the whole
// text expected, with "#" for a figure that cannot be foretold.
void TestSoundConverter::refusesBadInputAndLeavesNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("zero length") << "empty.wav"
                                 << "empty.wav: the file is empty";
    QTest::newRow("no audio") << "notes.mp3"
                              << "notes.mp3: not a sound file this program can read";
    QTest::newRow("no audio stream") << "picture.png"
                                     << "picture.png: it holds no sound (no audio stream)";
    QTest::newRow("truncated WAV")
        << "cut.wav"
        << "cut.wav: the file is truncated: it is shorter than its header says";
    QTest::newRow("truncated FLAC")
        << "cut.flac"
        << "cut.flac: the file is truncated or damaged: its sound ends after # of "
           "its 3.0 seconds";
    QTest::newRow("audio stream without sound") << "silent.wav"
                                                << "silent.wav: it holds no sound";
    QTest::newRow("three hours")
        << "long.flac"
        << "long.flac: it lasts 3:00:00; a sentence may last at most 60 minutes";
    QTest::newRow("missing") << "gone.wav"
                             << "gone.wav: the file does not exist";
}

// Builds the bad input, converts it, and expects the exact reason and an empty target folder.
// "gone.wav" has no branch below, so it is never made.
void TestSoundConverter::refusesBadInputAndLeavesNothing() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    QTemporaryDir inputs;
    const QString path = inputs.filePath(file);
    if (file == "empty.wav") {
        WriteBytes(path, {});
    } else if (file == "notes.mp3") {
        // Plain text under a sound file's extension: the content has to decide, not the name.
        WriteBytes(path,
                   QByteArray("Shopping list: milk, bread, a new memory card.\n").repeated(40));
    } else if (file == "picture.png") {
        // A valid PNG, so the message differs from that for unreadable data: the file can be read
        // but has no audio stream.
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QVERIFY(image.save(path));
    } else if (file == "cut.wav") {
        QVERIFY(MakeSound(path, "sine=f=440:d=3", {"-ar", "44100"}));
        QFile f(path);
        // 44 bytes of header and 132300 of sound, half of the 264600 that three seconds of 16-bit
        // mono need.
        QVERIFY(f.resize(44 + 44100 * 2 * 3 / 2)); // the header still claims 3 seconds
    } else if (file == "cut.flac") {
        QVERIFY(MakeSound(path, "sine=f=440:d=3", {"-ar", "44100"}));
        QFile f(path);
        // The start of a FLAC file states its full length, so the message can still name 3.0
        // seconds when half the data is gone.
        QVERIFY(f.resize(f.size() / 2));
    } else if (file == "silent.wav") {
        // Zero seconds give a proper WAV with an audio stream and no samples, unlike the file of
        // zero length.
        QVERIFY(MakeSound(path, "anullsrc=r=44100:cl=mono", {"-t", "0"}));
    } else if (file == "long.flac") {
        // Silence at 8 kHz keeps three hours small on disk, and 180 minutes are well over the
        // limit of 60.
        QVERIFY(!RunTool("sox", {"-n", "-r", "8000", "-c", "1", path, "trim", "0", "3:00:00"})
                     .startsWith("<failed>"));
    }
    QTemporaryDir target;
    const ConvertResult result = ConvertSound(path, target.path(), ConvertOptions{});
    // "#" stands for a figure that depends on where the damage lies.
    const QString pattern = QRegularExpression::escape(message).replace("\\#", "[0-9.]+");
    // Anchored at both ends: extra words before or after the message count as a failure.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern))
                 .match(result.Error)
                 .hasMatch(),
             qPrintable(result.Error));
    QVERIFY(!result.Made());
    QCOMPARE(FolderEntries(target.path()), QStringList{});
}

// A name is taken when the caller's table has it or the target folder does. The three conversions
// share one folder, so their order matters.
void TestSoundConverter::takenNamesGetNumbers() {
    QTemporaryDir target;
    QSet<QString> table{QStringLiteral("WELCOMEM.MP2")}; // named elsewhere, not in the folder
    ConvertControl control;
    control.Taken = [&](const QString& name) { return table.contains(name); };
    const QString source = Source("Welcome Message.wav");
    // The table holds the plain name, so the first file is numbered although the folder is empty.
    QCOMPARE(ConvertSound(source, target.path(), {}, control).Name, "WELCOM~1.MP2");
    // A folder file counts whatever its letter case.
    QFile::rename(target.filePath("WELCOM~1.MP2"), target.filePath("welcom~1.mp2"));
    // The table blocks the plain name and the renamed file blocks ~1, so ~2 is the first one free.
    QCOMPARE(ConvertSound(source, target.path(), {}, control).Name, "WELCOM~2.MP2");
    // Without the callback the table no longer counts, and no file in the folder has the plain
    // name yet.
    QCOMPARE(ConvertSound(source, target.path(), {}).Name, "WELCOMEM.MP2");
    // Compared as sets, because the place of the lower-case name depends on how the listing is
    // sorted.
    const QStringList entries = FolderEntries(target.path());
    QCOMPARE(QSet<QString>(entries.begin(), entries.end()),
             (QSet<QString>{"WELCOM~2.MP2", "WELCOMEM.MP2", "welcom~1.mp2"}));
}

void TestSoundConverter::cancelLeavesNothing() {
    QTemporaryDir target;
    // Both ways share one folder, so a file left by the first round would also show up in the
    // second.
    for (bool level : {false, true}) {
        int asked = 0;
        ConvertControl control;
        // Answers no three times and yes at the fourth call, which puts the cancel inside a
        // conversion already under way.
        control.Cancelled = [&] { return ++asked > 3; };
        ConvertOptions options;
        options.Level = level;
        const ConvertResult result =
            ConvertSound(Source("phone stereo.wav"), target.path(), options, control);
        // Cancelled is an outcome of its own: no file was made, and there is no error text to
        // show.
        QVERIFY(result.Cancelled);
        QVERIFY(!result.Made());
        QCOMPARE(result.Error, QString());
        // Exactly four: once told to stop, the converter does not ask again.
        QCOMPARE(asked, 4);
        QCOMPARE(FolderEntries(target.path()), QStringList{});
    }
}

void TestSoundConverter::levellingBringsSpeechToTarget() {
    QTemporaryDir target;
    const QString quiet = Source("quiet.wav");
    const double before = MeasuredLufs(quiet);
    // The source has to lie far below the target of -16 LUFS, or reaching it would prove nothing.
    QVERIFY2(before < -35, qPrintable(QString::number(before)));
    ConvertOptions options;
    const ConvertResult plain = ConvertSound(quiet, target.path(), options);
    options.Level = true;
    const ConvertResult levelled = ConvertSound(quiet, target.path(), options);
    QVERIFY(plain.Made() && levelled.Made());
    // The plain conversion has already put QUIET.MP2 into this folder.
    QCOMPARE(levelled.Name, "QUIET~1.MP2");
    QVERIFY(qAbs(MeasuredLufs(plain.Path) - before) < 1.0); // off by default
    const double after = MeasuredLufs(levelled.Path);
    // With a steady tone the peaks leave room for the full lift, so the target has to be met
    // within 1 LU.
    QVERIFY2(qAbs(after - -16.0) < 1.0, qPrintable(QString::number(after)));

    // Speech has peaks far above its loudness: it is lifted only as far as they allow.
    const ConvertResult speech =
        ConvertSound(Source("Welcome Message.wav"), target.path(), options);
    QVERIFY(speech.Made());
    // How far speech can be lifted depends on its peaks, so just a drop is ruled out; 0.5 allows
    // for small differences from encoding.
    QVERIFY2(MeasuredLufs(speech.Path) > MeasuredLufs(Source("Welcome Message.wav")) - 0.5,
             "levelling made it quieter");
    // Even after the lift the loudest sample has to stay at least 0.5 dB below full scale.
    const double peak = MaxVolumeDb(speech.Path);
    QVERIFY2(peak <= -0.5, qPrintable(QString::number(peak)));
}

// No window is opened here, and QImage works without a GUI application, so the test also runs
// where there is no display.
QTEST_GUILESS_MAIN(TestSoundConverter)
#include "tst_sound_converter.moc"
