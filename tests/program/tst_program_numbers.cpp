/*
 * Tests the rules for program numbers 1 to 64: which text may stand in a number box, which number
 * a finished entry gives, how one program is copied over another, and which window slot a program
 * gets. The text check is looser than the entry check: it lets through an empty box or a lone P,
 * which the entry check refuses. CopyProgram and the window table take numbers counted from 1,
 * while the SettingData arrays and the slots count from 0.
 */
#include "program/program_numbers.h"

#include <QTest>

using namespace kr471;

class ProgramNumbersTest : public QObject {
    Q_OBJECT
private slots:
    void isProgramNoText_data();
    void isProgramNoText();
    void entry_data();
    void entry();
    void copyProgram();
    void windowTable();
};

void ProgramNumbersTest::isProgramNoText_data() {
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
    QTest::newRow("fifth character not looked at") << "P001x" << true;
}

void ProgramNumbersTest::isProgramNoText() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(IsProgramNoText(text), ok);
}

void ProgramNumbersTest::entry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("number"); // 0: refused

    // Numbers outside the range are pulled to its nearer end: 0 becomes 1, 65 and 999 become 64.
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

void ProgramNumbersTest::entry() {
    QFETCH(QString, typed);
    QFETCH(int, number);
    // 0 can stand for a refusal because accepted numbers start at 1.
    QCOMPARE(CheckProgramNoEntry(typed).value_or(0), number);
    if (number)
        QCOMPARE(ProgramNoText(number).size(), 4);
}

void ProgramNumbersTest::copyProgram() {
    SettingData d;
    d.Programs[0] = {QStringLiteral("CHIME"), 0x6F01, 5, 30};
    d.Steps[0][0] = "0001";
    d.Steps[0][7] = "2215";
    d.Programs[1] = {QStringLiteral("P002"), 0x2D01, 1, 0};
    d.Steps[1][0] = "0002";
    d.Steps[1][3] = "0004";
    // Kept to show that the copy does not spill into the next record.
    const ProgramRecord third = d.Programs[2];

    CopyProgram(d, 1, 2);
    QCOMPARE(d.Programs[1].Name, QString("CHIME"));
    QCOMPARE(d.Programs[1].Option, uint32_t(0x6F01));
    QCOMPARE(d.Programs[1].RepeatCount, 5);
    QCOMPARE(d.Programs[1].RepeatInterval, 30);
    QCOMPARE(d.Steps[1], d.Steps[0]);
    QVERIFY(d.Steps[1][3].isEmpty()); // the target's own steps are gone
    QCOMPARE(d.Programs[2].Name, third.Name);

    const SettingData before = d;
    // Copying a program onto itself must leave it whole, so the target's steps may not be cleared
    // before the source is read.
    CopyProgram(d, 2, 2);
    QCOMPARE(d.Steps, before.Steps);
    QCOMPARE(d.Programs[1].Name, before.Programs[1].Name);
}

void ProgramNumbersTest::windowTable() {
    ProgramWindowTable t;
    // Programs 3, 6 and so on up to 24 take slots 0 to 7 in turn.
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(t.Open(n * 3).Slot, n - 1);
    QCOMPARE(t.OpenProgramCount(), 8);
    // Full beats "already open".
    QCOMPARE(t.Open(3).Refused, ProgramWindowTable::Refusal::AllInUse);
    QCOMPARE(t.Open(40).Refused, ProgramWindowTable::Refusal::AllInUse);

    t.Close(9); // slot 2
    QCOMPARE(t.OpenProgramCount(), 7);
    QCOMPARE(t.Open(6).Refused, ProgramWindowTable::Refusal::AlreadyOpen);
    QCOMPARE(t.OpenProgramCount(), 7);
    // The slot freed by program 9 is the one handed out again.
    QCOMPARE(t.Open(40).Slot, 2);
    QCOMPARE(t.OpenProgramNo(2), 40);

    t.Close(63); // never open: nothing changes
    QCOMPARE(t.OpenProgramCount(), 8);
    // Close takes a program number, so it is read from the slot first; slot 2 gives 40.
    for (int slot = 0; slot < 8; ++slot)
        t.Close(t.OpenProgramNo(slot));
    QCOMPARE(t.OpenProgramCount(), 0);
    QVERIFY(!t.AnyInUse());
}

QTEST_APPLESS_MAIN(ProgramNumbersTest)
#include "tst_program_numbers.moc"
