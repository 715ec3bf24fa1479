/*
 * Checks that a table of eight slots gives them out in ascending order, refuses a program number
 * when it is full or the number is already open, and reuses a slot once its program is closed.
 */
#include "program/program_window_table.h"

#include <QTest>

using namespace kr471;

class TestProgramWindowTable : public QObject {
    Q_OBJECT
private slots:
    void claimsAndFrees();
};

void TestProgramWindowTable::claimsAndFrees() {
    ProgramWindowTable t;
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(t.Open(n * 3).Slot, n - 1);
    QCOMPARE(t.OpenProgramCount(), 8);
    // Full beats "already open".
    QCOMPARE(t.Open(3).Refused, ProgramWindowTable::Refusal::AllInUse);
    QCOMPARE(t.Open(40).Refused, ProgramWindowTable::Refusal::AllInUse);

    t.Close(9); // slot 2
    QCOMPARE(t.OpenProgramCount(), 7);
    // Program 6 still holds slot 1; with slot 2 free, the refusal now names the duplicate.
    QCOMPARE(t.Open(6).Refused, ProgramWindowTable::Refusal::AlreadyOpen);
    QCOMPARE(t.OpenProgramCount(), 7);
    QCOMPARE(t.Open(40).Slot, 2);
    QCOMPARE(t.OpenProgramNo(2), 40);

    t.Close(63); // never open: nothing changes
    QCOMPARE(t.OpenProgramCount(), 8);
    for (int slot = 0; slot < 8; ++slot)
        t.Close(t.OpenProgramNo(slot));
    QCOMPARE(t.OpenProgramCount(), 0);
    QVERIFY(!t.AnyInUse());
}

QTEST_APPLESS_MAIN(TestProgramWindowTable)
#include "tst_program_window_table.moc"
