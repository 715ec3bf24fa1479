/*
 * Checks which MPEG audio headers the card accepts and the reason given for each refusal.
 * CardMp2Refusal() gets the first bytes of a file and answers with an empty string or the reason;
 * IsCardMp2() must agree with it. The headers come from hand-made bytes, from a loop over the
 * bit-rate indices, and from real files: the shipped tone and sines encoded on the spot. The
 * encoded ones need sox and twolame and are skipped without them.
 */
#include "card/card_mp2.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;

namespace {

// Appends byte by byte, so a zero byte, as in the free format row, stays part of the header.
QByteArray Header(quint8 b0, quint8 b1, quint8 b2, quint8 b3) {
    return QByteArray{} + char(b0) + char(b1) + char(b2) + char(b3);
}

// Encodes a short 1 kHz sine with sox and twolame; "" and why in *error when that fails.
QByteArray EncodedSine(const QString& folder, int rate, int channels, int kbits, QString* error) {
    const QString wav = folder + QStringLiteral("/sine.wav");
    const QString mp2 = folder + QStringLiteral("/sine.mp2");
    // Without this, a failed run could hand back the header of an earlier file in the same folder.
    QFile::remove(mp2);
    QProcess sox;
    // -n takes no input file, synth makes the sound, and -D turns dithering off.
    sox.start(QStringLiteral("sox"),
              {"-D", "-n", "-r", QString::number(rate), "-c", QString::number(channels), "-b", "16",
               wav, "synth", "0.2", "sine", "1000"});
    QProcess twolame;
    // False on a timeout, a failed start or an error code; twolame is then not started, and the
    // missing file below leads to the error text.
    if (sox.waitForFinished(20000) && sox.exitCode() == 0) {
        twolame.start(QStringLiteral("twolame"),
                      {"--quiet", "--mode", channels == 1 ? "mono" : "stereo", "--bitrate",
                       QString::number(kbits), wav, mp2});
        twolame.waitForFinished(20000);
    }
    QFile file(mp2);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            QString::fromLocal8Bit(sox.readAllStandardError() + twolame.readAllStandardError());
        return {};
    }
    return file.read(4);
}

} // namespace

// Qt Test runs a slot such as headers() once for each row of headers_data().
class TestCardMp2 : public QObject {
    Q_OBJECT
private slots:
    void headers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // the whole reason; "" when accepted

        // Layer II, 64 kbit/s, 44.1 kHz, mono, with and without a checksum.
        QTest::newRow("layer II 64k 44.1 mono") << Header(0xFF, 0xFD, 0x40, 0xC4) << "";
        QTest::newRow("layer II no checksum") << Header(0xFF, 0xFC, 0x40, 0xC0) << "";
        // The high four bits of the third byte are the bit-rate index: 0x60 gives 6, which is 96
        // kbit/s in Layer II.
        QTest::newRow("96k") << Header(0xFF, 0xFD, 0x60, 0xC0) << "";
        QTest::newRow("128k") << Header(0xFF, 0xFD, 0x80, 0xC0) << "";
        // 0xA3 is 1010 00 1 1: index 10 (192 kbit/s), 44.1 kHz, then the padding and private bits,
        // which must not matter.
        QTest::newRow("192k padded private") << Header(0xFF, 0xFD, 0xA3, 0xC0) << "";
        // 0x48 is 0100 10 00: index 4 and frequency code 2, 32 kHz. Codes 1 (0x44) and 3 (0x4C)
        // are refused below.
        QTest::newRow("32 kHz") << Header(0xFF, 0xFD, 0x48, 0xC0) << "";
        QTest::newRow("layer I code") << Header(0xFF, 0xFF, 0x40, 0xC0) << "";
        // The top two bits, 11, mean mono; the low bits set here, emphasis among them, must not
        // lead to a refusal.
        QTest::newRow("emphasis bits kept") << Header(0xFF, 0xFD, 0x40, 0xCF) << "";

        QTest::newRow("no sync") << Header(0xFE, 0xFD, 0x40, 0xC0) << "not MPEG audio";
        QTest::newRow("RIFF") << QByteArray("RIFF") << "not MPEG audio";
        QTest::newRow("ID3 tag first") << QByteArray("ID3\x04", 4)
                                       << "an ID3 tag stands before the first frame (an MP3 file?)";
        QTest::newRow("MPEG-2 layer II")
            << Header(0xFF, 0xF5, 0x40, 0xC0)
            << "MPEG-2 audio (half sampling frequency); the unit plays MPEG-1";
        QTest::newRow("MPEG-2.5")
            << Header(0xFF, 0xE5, 0x40, 0xC0)
            << "MPEG-2 audio (half sampling frequency); the unit plays MPEG-1";
        QTest::newRow("layer III")
            << Header(0xFF, 0xFB, 0x90, 0x44) << "MPEG Layer III (MP3); the unit plays Layer II";
        // Wrong in both version and layer: the layer is the reason given.
        QTest::newRow("MPEG-2 layer III")
            << Header(0xFF, 0xF3, 0x40, 0xC0) << "MPEG Layer III (MP3); the unit plays Layer II";
        QTest::newRow("reserved layer")
            << Header(0xFF, 0xF9, 0x40, 0xC0) << "not MPEG-1 Layer I or II audio";
        QTest::newRow("reserved version")
            << Header(0xFF, 0xED, 0x40, 0xC0) << "not MPEG-1 Layer I or II audio";
        QTest::newRow("48 kHz") << Header(0xFF, 0xFD, 0x44, 0xC0)
                                << "48 kHz; the unit plays 44.1 or 32 kHz";
        QTest::newRow("reserved frequency")
            << Header(0xFF, 0xFD, 0x4C, 0xC0)
            << "invalid sampling frequency; the unit plays 44.1 or 32 kHz";
        // Mode codes 0, 1 and 2 share this text; only code 3 is mono.
        const QString stereo = "stereo; the unit plays single-channel (mono) files only";
        QTest::newRow("stereo") << Header(0xFF, 0xFD, 0x40, 0x00) << stereo;
        QTest::newRow("joint stereo") << Header(0xFF, 0xFD, 0x40, 0x40) << stereo;
        QTest::newRow("dual channel") << Header(0xFF, 0xFD, 0x40, 0x80) << stereo;
        const QString layerTwo = "; the unit plays 64, 96, 128 or 192 kbit/s";
        // Indices 0 and 15 stand for no rate in kbit/s; bitRates_data() covers 1 to 14.
        QTest::newRow("free format")
            << Header(0xFF, 0xFD, 0x00, 0xC0) << "bit rate free format bit rate" + layerTwo;
        QTest::newRow("bad bit rate")
            << Header(0xFF, 0xFD, 0xF0, 0xC0) << "bit rate invalid bit rate" + layerTwo;
        // Every field the unit refuses is named, in the order of the header.
        QTest::newRow("all three") << Header(0xFF, 0xFD, 0x94, 0x00)
                                   << "bit rate 160 kbit/s" + layerTwo +
                                          ". 48 kHz; the unit plays 44.1 or 32 kHz. " + stereo;
        QTest::newRow("three bytes")
            << QByteArray("\xFF\xFD\x40", 3) << "shorter than an MPEG audio frame header";
        QTest::newRow("empty") << QByteArray() << "shorter than an MPEG audio frame header";
    }
    // Whole texts are compared, so the order of reasons counts. In "all three", 0x94 is 1001 01
    // 00, index 9 (160 kbit/s) and 48 kHz, and 0x00 is stereo.
    void headers() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QCOMPARE(CardMp2Refusal(bytes), refusal);
        QCOMPARE(IsCardMp2(bytes), refusal.isEmpty());
    }

    // Each bit-rate index of both layers: the rate the refusal names is the one the header holds
    // (ISO/IEC 11172-3), and the rates it offers are those of the indices the unit plays.
    void bitRates_data() {
        QTest::addColumn<int>("layerCode"); // 3 layer I, 2 layer II
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("refusal");
        const QString one = "; the unit plays Layer I at 128, 192, 256 or 320 kbit/s";
        const QString two = "; the unit plays 64, 96, 128 or 192 kbit/s";
        // Entry 0 only fills the place of the free format, so that the header's index can be used
        // as it is.
        const int layerOne[] = {0,   32,  64,  96,  128, 160, 192, 224,
                                256, 288, 320, 352, 384, 416, 448};
        const int layerTwo[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
        for (int index = 1; index < 15; ++index) {
            // The same four indices are played in both layers: 128, 192, 256 and 320 kbit/s in
            // Layer I, 64, 96, 128 and 192 in Layer II.
            const bool played = index == 4 || index == 6 || index == 8 || index == 10;
            QTest::addRow("layer I index %d", index)
                << 3 << index
                << (played ? QString()
                           : QStringLiteral("bit rate %1 kbit/s").arg(layerOne[index]) + one);
            QTest::addRow("layer II index %d", index)
                << 2 << index
                << (played ? QString()
                           : QStringLiteral("bit rate %1 kbit/s").arg(layerTwo[index]) + two);
        }
    }
    void bitRates() {
        QFETCH(int, layerCode);
        QFETCH(int, index);
        QFETCH(QString, refusal);
        // Layer code 2 gives 0xF8 | 4 | 1 = 0xFD, code 3 gives 0xFF. Index 9 gives 0x90, whose low
        // bits mean 44.1 kHz, and 0xC0 is mono, so the bit rate is the only field that can be
        // refused.
        const QByteArray head =
            Header(0xFF, quint8(0xF8 | layerCode << 1 | 1), quint8(index << 4), 0xC0);
        QCOMPARE(CardMp2Refusal(head), refusal);
    }

    // Only the first four bytes count: what follows the header never changes the answer.
    void laterBytesIgnored() {
        QVERIFY(IsCardMp2(Header(0xFF, 0xFD, 0x40, 0xC4) + QByteArray(100, '\0')));
        // A good header after a refused one does not rescue the file.
        QVERIFY(!IsCardMp2(Header(0xFF, 0xFD, 0x44, 0xC4) + Header(0xFF, 0xFD, 0x40, 0xC4)));
    }

    // Here refusal is only a part of the reason, and each refused row has one wrong field.
    void encodedFiles_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("kbits");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("44.1 mono 64") << 44100 << 1 << 64 << "";
        QTest::newRow("32 mono 96") << 32000 << 1 << 96 << "";
        QTest::newRow("44.1 mono 192") << 44100 << 1 << 192 << "";
        QTest::newRow("48 mono 64") << 48000 << 1 << 64 << "48 kHz";
        QTest::newRow("44.1 stereo 128") << 44100 << 2 << 128 << "stereo";
        QTest::newRow("44.1 mono 80") << 44100 << 1 << 80 << "80 kbit/s";
    }
    void encodedFiles() {
        for (const char* tool : {"sox", "twolame"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(tool)));
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, kbits);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QString error;
        const QByteArray head = EncodedSine(dir.path(), rate, channels, kbits, &error);
        // A missing or too short file ends the row here, with what the tools wrote as the message.
        QVERIFY2(head.size() == 4, qPrintable(error));
        const QString why = CardMp2Refusal(head);
        // Needs its own branch: every string contains the empty one, so contains() would accept
        // any refusal.
        if (refusal.isEmpty())
            QCOMPARE(why, QString());
        else
            QVERIFY2(why.contains(refusal), qPrintable(why));
    }

    void shippedTestTonePlays() {
        QFile tone(QStringLiteral(KR471_SOURCE_DIR "/resources/SIN1KHZ.MP2"));
        QVERIFY(tone.open(QIODevice::ReadOnly));
        QCOMPARE(CardMp2Refusal(tone.read(4)), QString());
        // Not empty and below 65536 bytes.
        QVERIFY(tone.size() > 0 && tone.size() < 64 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestCardMp2)
#include "tst_card_mp2.moc"
