#include "card/card_mp2.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;

namespace {

QByteArray Header(quint8 b0, quint8 b1, quint8 b2, quint8 b3) {
    return QByteArray{} + char(b0) + char(b1) + char(b2) + char(b3);
}

// Encodes a short 1 kHz sine with sox and twolame; "" and why in *error when that fails.
QByteArray EncodedSine(const QString& folder, int rate, int channels, int kbits, QString* error) {
    const QString wav = folder + QStringLiteral("/sine.wav");
    const QString mp2 = folder + QStringLiteral("/sine.mp2");
    QFile::remove(mp2);
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {"-D", "-n", "-r", QString::number(rate), "-c", QString::number(channels), "-b", "16",
               wav, "synth", "0.2", "sine", "1000"});
    QProcess twolame;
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

class TestCardMp2 : public QObject {
    Q_OBJECT
private slots:
    void headers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // a part of the reason; "" when accepted

        // Layer II, 64 kbit/s, 44.1 kHz, mono, with and without a checksum.
        QTest::newRow("layer II 64k 44.1 mono") << Header(0xFF, 0xFD, 0x40, 0xC4) << "";
        QTest::newRow("layer II no checksum") << Header(0xFF, 0xFC, 0x40, 0xC0) << "";
        QTest::newRow("96k") << Header(0xFF, 0xFD, 0x60, 0xC0) << "";
        QTest::newRow("128k") << Header(0xFF, 0xFD, 0x80, 0xC0) << "";
        QTest::newRow("192k padded private") << Header(0xFF, 0xFD, 0xA3, 0xC0) << "";
        QTest::newRow("32 kHz") << Header(0xFF, 0xFD, 0x48, 0xC0) << "";
        QTest::newRow("layer I code") << Header(0xFF, 0xFF, 0x40, 0xC0) << "";
        QTest::newRow("emphasis bits kept") << Header(0xFF, 0xFD, 0x40, 0xCF) << "";

        QTest::newRow("no sync") << Header(0xFE, 0xFD, 0x40, 0xC0) << "not MPEG-1 Layer I or II";
        QTest::newRow("ID3 tag first") << QByteArray("ID3\x04", 4) << "not MPEG-1 Layer I or II";
        QTest::newRow("MPEG-2") << Header(0xFF, 0xF5, 0x40, 0xC0) << "not MPEG-1 Layer I or II";
        QTest::newRow("layer III") << Header(0xFF, 0xFB, 0x40, 0xC0) << "not MPEG-1 Layer I or II";
        QTest::newRow("48 kHz") << Header(0xFF, 0xFD, 0x44, 0xC0) << "48 kHz";
        QTest::newRow("reserved frequency")
            << Header(0xFF, 0xFD, 0x4C, 0xC0) << "invalid sampling frequency";
        QTest::newRow("stereo") << Header(0xFF, 0xFD, 0x40, 0x00) << "stereo";
        QTest::newRow("joint stereo") << Header(0xFF, 0xFD, 0x40, 0x40) << "stereo";
        QTest::newRow("dual channel") << Header(0xFF, 0xFD, 0x40, 0x80) << "stereo";
        QTest::newRow("layer II 80k") << Header(0xFF, 0xFD, 0x50, 0xC0) << "80 kbit/s";
        QTest::newRow("layer II 160k") << Header(0xFF, 0xFD, 0x90, 0xC0) << "160 kbit/s";
        QTest::newRow("layer I index 3") << Header(0xFF, 0xFF, 0x30, 0xC0) << "96 kbit/s";
        QTest::newRow("free format") << Header(0xFF, 0xFD, 0x00, 0xC0) << "free format";
        QTest::newRow("bad bit rate") << Header(0xFF, 0xFD, 0xF0, 0xC0) << "invalid bit rate";
        QTest::newRow("three bytes") << QByteArray("\xFF\xFD\x40", 3) << "shorter";
        QTest::newRow("empty") << QByteArray() << "shorter";
    }
    void headers() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        const QString why = CardMp2Refusal(bytes);
        if (refusal.isEmpty())
            QCOMPARE(why, QString());
        else
            QVERIFY2(why.contains(refusal), qPrintable(why));
        QCOMPARE(IsCardMp2(bytes), refusal.isEmpty());
    }

    // Only the first four bytes count: what follows the header never changes the answer.
    void laterBytesIgnored() {
        QVERIFY(IsCardMp2(Header(0xFF, 0xFD, 0x40, 0xC4) + QByteArray(100, '\0')));
        QVERIFY(!IsCardMp2(Header(0xFF, 0xFD, 0x44, 0xC4) + Header(0xFF, 0xFD, 0x40, 0xC4)));
    }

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
        QVERIFY2(head.size() == 4, qPrintable(error));
        const QString why = CardMp2Refusal(head);
        if (refusal.isEmpty())
            QCOMPARE(why, QString());
        else
            QVERIFY2(why.contains(refusal), qPrintable(why));
    }

    void shippedTestTonePlays() {
        QFile tone(QStringLiteral(KR471_SOURCE_DIR "/resources/SIN1KHZ.MP2"));
        QVERIFY(tone.open(QIODevice::ReadOnly));
        QCOMPARE(CardMp2Refusal(tone.read(4)), QString());
        QVERIFY(tone.size() > 0 && tone.size() < 64 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestCardMp2)
#include "tst_card_mp2.moc"
