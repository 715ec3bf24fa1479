/*
 * Checks frame counts and playing lengths worked out from MPEG audio bytes. Sounds made on the
 * spot by encoders, or built by hand for Layer I, are counted and held against an outside probe's
 * packet count; the shipped tone, damaged in known ways, then pins the exact refusal text and the
 * frames counted before it. The last test follows one path through writes, a change in place and a
 * removal, and watches how often the file is read.
 */
#include "audio/sound_length.h"
#include "card/card_sounds.h"
#include "card/mp2_frames.h"
#include "helpers/file_bytes.h"
#include "helpers/sound_fixtures.h"
#include "platform/linux_file_system.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

namespace {

// Layer I frames of silence (every allocation zero), with the padding an encoder gives them:
// a padded frame whenever the slots owed reach a whole one.
QByteArray LayerOneFrames(int frames, int kbits, int rate) {
    // Only 44100 and 32000 fit here: any other rate would be sized by its own value yet labelled
    // 32 kHz.
    const int frequencyBits = rate == 44100 ? 0 : 2;
    const int rateIndex = kbits / 32;
    QByteArray out;
    qint64 owed = 0;
    for (int n = 0; n < frames; ++n) {
        const qint64 numerator = 12LL * kbits * 1000;
        // At 128 kbit/s and 44100 Hz a frame takes 34 whole slots with 36600 left over. The first
        // frame is therefore 136 bytes; the second brings the debt to 73200, is padded to 140
        // bytes and leaves 29100 owed. At 32000 Hz the rates used here divide evenly and no frame
        // is padded.
        owed += numerator % rate;
        const bool pad = owed >= rate;
        if (pad)
            owed -= rate;
        const qint64 bytes = (numerator / rate + (pad ? 1 : 0)) * 4;
        QByteArray frame(bytes, '\0');
        frame[0] = char(0xFF);
        frame[1] = char(0xFF);
        // The padding bit must agree with the size above, or a reader stepping by frame size would
        // miss the next header. A padded frame at 128 kbit/s and 44100 Hz gets 0x42.
        frame[2] = char((rateIndex << 4) | (frequencyBits << 2) | (pad ? 2 : 0));
        frame[3] = char(0xC0);
        out += frame;
    }
    return out;
}

// The sound of `how`, made in folder; its bytes, null when the tool failed.
QByteArray MakeFile(const QString& folder, const QString& how) {
    // The first word picks the maker and the others are taken by position, unchecked, so a recipe
    // must carry every word its branch reads.
    const QStringList w = how.split(u' ');
    const QString path = folder + QStringLiteral("/sound.mp2");
    if (w[0] == QLatin1String("ffmpeg")) { // ffmpeg RATE KBITS
        if (!MakeSound(path, QStringLiteral("sine=f=440:d=1.7"),
                       {"-ac", "1", "-ar", w[1], "-c:a", "mp2", "-b:a", w[2] + 'k'}))
            return {};
        return ReadBytes(path);
    }
    if (w[0] == QLatin1String("twolame")) { // twolame RATE: variable bit rate
        const QString wav = folder + QStringLiteral("/sweep.wav");
        if (RunTool("sox", {"-n", "-r", w[1], "-c", "1", "-b", "16", wav, "synth", "2.3", "sine",
                            "300-3000"})
                .startsWith("<failed>") ||
            RunTool("twolame", {"-m", "m", "-v", "-V", "5", wav, path}).startsWith("<failed>"))
            return {};
        return ReadBytes(path);
    }
    if (w[0] == QLatin1String("spliced")) { // spliced RATE KBITS KBITS: one rate, then another
        QByteArray bytes;
        for (const QString& kbits : {w[2], w[3]}) {
            if (!MakeSound(path, QStringLiteral("sine=f=660:d=0.9"),
                           {"-ac", "1", "-ar", w[1], "-c:a", "mp2", "-b:a", kbits + 'k'}))
                return {};
            // Both parts are encoded to the same path, so each is read before the next replaces
            // it.
            bytes += ReadBytes(path);
        }
        // The joined bytes go back to the path because the test probes the file but counts the
        // returned bytes.
        WriteBytes(path, bytes);
        return bytes;
    }
    // layer1 RATE KBITS
    const QByteArray bytes = LayerOneFrames(77, w[2].toInt(), w[1].toInt());
    WriteBytes(path, bytes);
    return bytes;
}

} // namespace

class TestSoundLengths : public QObject {
    Q_OBJECT
private slots:
    void lengthIsTheFrameCount_data();
    void lengthIsTheFrameCount();
    void brokenFiles_data();
    void brokenFiles();
    void fileReadOnceWhileUnchanged();
};

void TestSoundLengths::lengthIsTheFrameCount_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("samplesPerFrame");
    QTest::addColumn<bool>("plays");
    QTest::addColumn<bool>("variable");
    for (const char* rate : {"44100", "32000"}) {
        for (const char* kbits : {"64", "96", "128", "192"})
            QTest::addRow("layer II %s Hz %s kbit/s", rate, kbits)
                << QStringLiteral("ffmpeg %1 %2").arg(rate, kbits) << 1152 << true << false;
        for (const char* kbits : {"128", "192", "256", "320"})
            QTest::addRow("layer I %s Hz %s kbit/s", rate, kbits)
                << QStringLiteral("layer1 %1 %2").arg(rate, kbits) << 384 << true << false;
        QTest::addRow("layer II %s Hz 64 then 192 kbit/s", rate)
            << QStringLiteral("spliced %1 64 192").arg(rate) << 1152 << true << true;
    }
    // Its first frame's bit rate decides whether the unit plays it; the count is exact anyway.
    QTest::newRow("twolame variable bit rate 44100 Hz")
        << QStringLiteral("twolame 44100") << 1152 << false << true;
    QTest::newRow("layer II 48000 Hz, refused but counted")
        << QStringLiteral("ffmpeg 48000 64") << 1152 << false << false;
}

void TestSoundLengths::lengthIsTheFrameCount() {
    QFETCH(QString, how);
    QFETCH(int, samplesPerFrame);
    QFETCH(bool, plays);
    QFETCH(bool, variable);
    QTemporaryDir dir;
    const QByteArray bytes = MakeFile(dir.path(), how);
    // A tool that failed gives no bytes and fails the row here, naming its recipe.
    QVERIFY2(!bytes.isEmpty(), qPrintable(how));
    const QMap<QString, QString> probed = Probe(dir.path() + QStringLiteral("/sound.mp2"));
    const Mp2Frames frames = CountMp2Frames(bytes);
    QCOMPARE(frames.Frames, probed.value("nb_read_packets").toLongLong());
    // Without this, a probe lacking the packet count would read as 0 and agree with a counter that
    // found nothing.
    QVERIFY(frames.Frames > 20);
    QCOMPARE(frames.SampleRate, probed.value("sample_rate").toInt());
    QCOMPARE(frames.SamplesPerFrame, samplesPerFrame);
    QCOMPARE(frames.VariableRate, variable);
    // The count must have walked through the last byte, not stopped early with a plausible number.
    QCOMPARE(frames.End, qint64(bytes.size()));
    const SoundLength length = LengthOfSound(bytes);
    if (plays) {
        QVERIFY2(length.Known(), qPrintable(length.Reason));
        QCOMPARE(length.Samples, frames.Frames * samplesPerFrame);
        QCOMPARE(length.SampleRate, frames.SampleRate);
    } else if (how.startsWith("ffmpeg")) {
        QCOMPARE(length.Reason, QStringLiteral("48 kHz; the unit plays 44.1 or 32 kHz"));
    }
}

void TestSoundLengths::brokenFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<QString>("reason");
    const QByteArray tone = ShippedTone();
    const Mp2Frames whole = CountMp2Frames(tone);
    QVERIFY(whole.Plays() && whole.Frames > 3);
    const qint64 n = whole.Frames;

    QTest::newRow("empty") << QByteArray() << qint64(0)
                           << QStringLiteral("shorter than an MPEG audio frame header");
    QByteArray freeFirst = tone;
    // The high four bits hold the bit rate index, and zero there means free format; the low four
    // keep the frequency and padding.
    freeFirst[2] = char(quint8(freeFirst[2]) & 0x0F);
    QTest::newRow("free format first frame")
        << freeFirst << qint64(0)
        << QStringLiteral(
               "bit rate free format bit rate; the unit plays 64, 96, 128 or 192 kbit/s");
    // A bare header is enough, since the refusal comes from its bit rate field. It starts right
    // after the tone, hence frame n + 1 at byte tone.size().
    QByteArray freeLater = tone + tone.left(4);
    freeLater[tone.size() + 2] = char(quint8(freeLater[2]) & 0x0F);
    QTest::newRow("free format later frame")
        << freeLater << n
        << QStringLiteral("frame %1 (byte %2) has a free format bit rate")
               .arg(n + 1)
               .arg(tone.size());
    QTest::newRow("no header after the frames")
        << tone + QByteArray("junk bytes") << n
        << QStringLiteral("no MPEG audio frame header at frame %1 (byte %2)")
               .arg(n + 1)
               .arg(tone.size());
    // The incomplete last frame is left out of the count without making the file a refused one.
    QTest::newRow("last frame cut short") << tone.left(tone.size() - 5) << n - 1 << QString();
    // An ID3v1 tag is 128 bytes beginning with TAG, so the filler brings it to full size.
    QTest::newRow("ID3v1 tag at the end")
        << tone + QByteArray("TAG").leftJustified(128, ' ') << n << QString();
    QTest::newRow("stereo frame after mono ones")
        << tone + AsStereo(tone) << n
        << QStringLiteral("frame %1 (byte %2) changes the layer, the sampling frequency or the "
                          "channel mode")
               .arg(n + 1)
               .arg(tone.size());
}

void TestSoundLengths::brokenFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, frames);
    QFETCH(QString, reason);
    const Mp2Frames counted = CountMp2Frames(bytes);
    QCOMPARE(counted.Refusal, reason);
    const SoundLength length = LengthOfSound(bytes);
    QCOMPARE(length.Known(), reason.isEmpty());
    QCOMPARE(length.Reason, reason);
    // An accepted file shows its count through the length, a refused one through the frames before
    // the refusal.
    if (reason.isEmpty())
        QCOMPARE(length.Samples, frames * 1152);
    else
        QCOMPARE(counted.Frames, frames);
}

// The window asks for every keystroke: a file is read again only when it changed.
void TestSoundLengths::fileReadOnceWhileUnchanged() {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ONE.MP2");
    const QByteArray tone = ShippedTone();
    const qint64 n = CountMp2Frames(tone).Frames;
    WriteBytes(path, tone);
    LinuxFileSystem fs;
    const SoundLengths lengths(fs);
    QCOMPARE(lengths.Of(path).Samples, n * 1152);
    QCOMPARE(lengths.Of(path).Samples, n * 1152);
    QCOMPARE(lengths.Reads(), qint64(1));

    // Doubling the file changes its size, so this step does not depend on the clock having moved
    // between writes.
    WriteBytes(path, tone + tone);
    QCOMPARE(lengths.Of(path).Samples, 2 * n * 1152);
    QCOMPARE(lengths.Reads(), qint64(2));

    // The same size, changed in place: known by its time of change.
    QByteArray stereo = AsStereo(tone + tone);
    WriteBytes(path, stereo);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Set after the write, which would otherwise stamp its own time; five seconds ahead keeps it
    // distinct even when both writes fall in one clock tick.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                             QFileDevice::FileModificationTime));
    file.close();
    // Here the very first header says stereo, so the reason is the channel mode itself and not a
    // change between frames.
    QCOMPARE(lengths.Of(path).Reason,
             QStringLiteral("stereo; the unit plays single-channel (mono) files only"));
    QCOMPARE(lengths.Reads(), qint64(3));

    QFile::remove(path);
    // The remembered answer must not outlive the file.
    QCOMPARE(lengths.Of(path).Reason, QStringLiteral("No such file or directory"));
}

// The test class is declared in this source file, so its moc output has to be included here.
QTEST_GUILESS_MAIN(TestSoundLengths)
#include "tst_sound_lengths.moc"
