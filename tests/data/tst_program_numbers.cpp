/*
 * Checks how a program number is typed, first character by character and then as a finished entry,
 * and how one program is copied over another. The typing check is lenient, because it must let
 * unfinished text such as a lone P through; the entry check then refuses what is still incomplete
 * and limits the rest to 1 to 64.
 */
#include "data/program_numbers.h"

#include <QTest>

using namespace kr471;

class TestProgramNumbers : public QObject {
    Q_OBJECT
private slots:
    void isProgramNoText_data();
    void isProgramNoText();
    void entry_data();
    void entry();
    void copyProgram();
};

void TestProgramNumbers::isProgramNoText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");

    QTest::newRow("empty") << "" << true;
    QTest::newRow("P") << "P" << true;
    QTest::newRow("P001") << "P001" << true;
    QTest::newRow("p7") << "p7" << true;
    QTest::newRow("digits") << "0123" << true;
    QTest::newRow("1P") << "1P" << false;
    QTest::newRow("PP") << "PP" << false;
    QTest::newRow("P-1") << "P-1" << false;
    QTest::newRow("blank") << "P 1" << false;
    // Only the first four characters are examined, so the length has to be checked elsewhere;
    // CheckProgramNoEntry refuses five.
    QTest::newRow("fifth character not looked at") << "P001x" << true;
}

void TestProgramNumbers::isProgramNoText() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(IsProgramNoText(text), ok);
}

void TestProgramNumbers::entry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("number"); // 0: refused

    // Numbers out of range are moved to the nearest limit, not refused: 0 becomes 1, and 65
    // becomes 64.
    QTest::newRow("P0") << "P0" << 1;
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("65") << "65" << 64;
    QTest::newRow("999") << "999" << 64;
    QTest::newRow("p7") << "p7" << 7;
    QTest::newRow("7") << "7" << 7;
    QTest::newRow("007") << "007" << 7;
    QTest::newRow("P064") << "P064" << 64;
    QTest::newRow("1P") << "1P" << 0;
    QTest::newRow("P-1") << "P-1" << 0;
    QTest::newRow("P") << "P" << 0;
    QTest::newRow("p") << "p" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("too long") << "P0012" << 0;
}

void TestProgramNumbers::entry() {
    QFETCH(QString, typed);
    QFETCH(int, number);
    // Accepted numbers start at 1, so 0 is free to stand for a refused entry.
    QCOMPARE(CheckProgramNoEntry(typed).value_or(0), number);
    if (number)
        QCOMPARE(ProgramNoText(number).size(), 4);
}

void TestProgramNumbers::copyProgram() {
    SettingData d;
    d.Programs[0] = {QStringLiteral("CHIME"), 0x6F01, 5, 30};
    d.Steps[0][0] = "0001";
    d.Steps[0][7] = "2215";
    d.Programs[1] = {QStringLiteral("P002"), 0x2D01, 1, 0};
    d.Steps[1][0] = "0002";
    d.Steps[1][3] = "0004";
    const ProgramRecord third = d.Programs[2];

    // The numbers count from 1, so this copies index 0 to index 1.
    CopyProgram(d, 1, 2);
    QCOMPARE(d.Programs[1].Name, QString("CHIME"));
    QCOMPARE(d.Programs[1].Option, uint32_t(0x6F01));
    QCOMPARE(d.Programs[1].RepeatCount, 5);
    QCOMPARE(d.Programs[1].RepeatInterval, 30);
    QCOMPARE(d.Steps[1], d.Steps[0]);
    QVERIFY(d.Steps[1][3].isEmpty()); // the target's own steps are gone
    QCOMPARE(d.Programs[2].Name, third.Name);

    const SettingData before = d;
    // Copying a program onto itself must not empty it.
    CopyProgram(d, 2, 2);
    QCOMPARE(d.Steps, before.Steps);
    QCOMPARE(d.Programs[1].Name, before.Programs[1].Name);
}

QTEST_APPLESS_MAIN(TestProgramNumbers)
#include "tst_program_numbers.moc"
