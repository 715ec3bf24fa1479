/*
 * Checks IsFileNameText, IsDigitText, IsHexText and HexValue against tables of inputs. Qt Test
 * calls a slot ending in _data first and then runs the slot of the same name once for each row it
 * added. QFETCH finds a column by its name and type at run time, so both slots of a pair must
 * agree on them. The rows share no state, so a new case needs just one more row.
 */
#include "data/text_checks.h"

#include <QTest>

using namespace kr471;

class TestTextChecks : public QObject {
    Q_OBJECT
private slots:
    void fileNameText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("plain") << "Station" << true;
        QTest::newRow("blank") << "My Station" << true;
        QTest::newRow("dot and dash") << "a-b.c_d" << true;
        // Written as Latin-1 escapes, so the row does not depend on the encoding of the source
        // file.
        QTest::newRow("latin1") << QString::fromLatin1("Gr\xfc\xdf") << true;
        // Gives one row per character, with the character in the middle of the text, such as
        // "ab:cd".
        const QString forbidden = "\\/:*?<>|,\";";
        for (QChar c : forbidden)
            QTest::addRow("refuses %c", char(c.unicode())) << QString("ab") + c + "cd" << false;
        QTest::newRow("drive colon") << "C:" << false;
    }
    void fileNameText() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(IsFileNameText(text), ok);
    }

    void digitText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("0123") << "0123" << true;
        QTest::newRow("12a") << "12a" << false;
        QTest::newRow("-1") << "-1" << false;
        QTest::newRow("leading blank") << " 1" << false;
        // Unicode counts this and the next character as decimal digits, so a check built on
        // QChar::isDigit would fail here.
        QTest::newRow("full-width digit") << QString(QChar(0xFF11)) << false;
        QTest::newRow("arabic-indic digit") << QString(QChar(0x0661)) << false;
    }
    void digitText() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(IsDigitText(text), ok);
    }

    void hexText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("e6") << "e6" << true;
        QTest::newRow("A6") << "A6" << true;
        QTest::newRow("all digits") << "0123456789abcdefABCDEF" << true;
        QTest::newRow("G6") << "G6" << false;
        QTest::newRow("0x10") << "0x10" << false;
        QTest::newRow("blank") << "A 6" << false;
        QTest::newRow("full-width A") << QString(QChar(0xFF21)) << false;
    }
    void hexText() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(IsHexText(text), ok);
    }

    void hexValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("overflows");
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << "" << false << 0;
        // 2 * 4096 + 13 * 256 + 0 * 16 + 1 = 11521.
        QTest::newRow("2D01") << "2D01" << false << 11521;
        QTest::newRow("e6") << "e6" << false << 230;
        QTest::newRow("E6") << "E6" << false << 230;
        // The 1 keeps its place as first of three characters, 1 * 256; neither G nor the 5 adds
        // anything.
        QTest::newRow("1G5 drops what lies right of G") << "1G5" << false << 256;
        QTest::newRow("trailing other keeps the place") << "A6x" << false << 0xA60;
        QTest::newRow("leading other clears all") << "xA6" << false << 0;
        QTest::newRow("blank inside") << "1 2" << false << 256;
        QTest::newRow("seven characters") << "FFFFFFF" << false << 0xFFFFFFF;
        // Length decides, not value: 0x12345678 and eight zeros would both fit an int32_t.
        QTest::newRow("eight characters overflow") << "12345678" << true << 0;
        QTest::newRow("eight zeros overflow too") << "00000000" << true << 0;
        QTest::newRow("eight others overflow") << "xxxxxxxx" << true << 0;
    }
    void hexValue() {
        QFETCH(QString, text);
        QFETCH(bool, overflows);
        QFETCH(int, value);
        const std::optional<int32_t> got = HexValue(text);
        QCOMPARE(!got.has_value(), overflows);
        // Rows that overflow have no value to read, so their 0 is a filler that is not compared.
        if (got)
            QCOMPARE(*got, value);
    }
};

QTEST_GUILESS_MAIN(TestTextChecks)
#include "tst_text_checks.moc"
