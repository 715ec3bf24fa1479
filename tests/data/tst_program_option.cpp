/*
 * Checks the functions that take apart and change a program's option word and interval code, and
 * those that turn them into text. One word holds the method, the output level, the busy output bit
 * and the play interval, so a setter must replace its own field and keep the others. The same
 * value can read differently in the windows and in print, above all when it is not valid, and the
 * tables fix both forms.
 */
#include "data/program_option.h"

#include <QTest>

using namespace kr471;

// The option word as every reader of a program sees it: the windows, kr471ctl and the printout.
class TestProgramOption : public QObject {
    Q_OBJECT
private slots:
    void methodOfBits_data();
    void methodOfBits();
    void fieldsOfTheWord();
    void repeatInterval_data();
    void repeatInterval();
    void printTexts_data();
    void printTexts();
};

void TestProgramOption::methodOfBits_data() {
    QTest::addColumn<uint32_t>("option");
    QTest::addColumn<int>("known"); // -1: no method
    QTest::addColumn<QString>("name");

    QTest::newRow("continuous") << uint32_t(0x2D01) << 0 << "Continuous";
    QTest::newRow("single") << uint32_t(0x4000) << 1 << "Single-Program";
    // All bits below the method are set here, to show that they do not influence it.
    QTest::newRow("repeat") << uint32_t(0x6FFF) << 2 << "Repeat";
    QTest::newRow("endless") << uint32_t(0xC528) << 3 << "Endless";
    // A word without a valid method still gets a name, because the window falls back to
    // Continuous. Only KnownMethodIndex tells it apart from a real Continuous.
    QTest::newRow("no bits") << uint32_t(0x0D01) << -1 << "Continuous";
    QTest::newRow("0xA000") << uint32_t(0xAD39) << -1 << "Continuous";
    QTest::newRow("0xE000") << uint32_t(0xE000) << -1 << "Continuous";
}

void TestProgramOption::methodOfBits() {
    QFETCH(uint32_t, option);
    QFETCH(int, known);
    QFETCH(QString, name);
    QCOMPARE(KnownMethodIndex(option).value_or(-1), known);
    // The window shows an unknown method as Continuous.
    QCOMPARE(MethodRowAt(MethodIndexOf(option)).Name, name);
}

// The steps build on one another: each expected word contains what the earlier calls left behind,
// so their order matters.
void TestProgramOption::fieldsOfTheWord() {
    ProgramRecord r;
    r.Option = 0xC000 | 0x0500 | (4u << 3) | BusyOutputBit;
    r.RepeatInterval = 9;
    QCOMPARE(OutputLevel(r), 6);
    QVERIFY(BusyOutput(r));
    QCOMPARE(EndlessPlaySeconds(r.Option), 4);

    // The setter returns the text to show and stores the level less one: 8 becomes 0x0700, while
    // the method, the play interval and the busy bit stay.
    QCOMPARE(SetOutputLevel(r, 8), QString("8"));
    QCOMPARE(r.Option, uint32_t(0xC000 | 0x0700 | (4u << 3) | BusyOutputBit));
    QCOMPARE(SetOutputLevel(r, 0), QString("1")); // limited to 1..8
    QCOMPARE(r.Option & LevelMask, 0u);

    SetBusyOutput(r, false);
    QVERIFY(!BusyOutput(r));
    // The level is masked out here; what remains is the method and the 4 seconds, 0x20.
    QCOMPARE(r.Option & ~LevelMask, uint32_t(0xC000 | (4u << 3)));

    SetEndlessPlaySeconds(r, 2);
    QCOMPARE(EndlessPlaySeconds(r.Option), 2);
    // Setting a play interval also clears the repeat interval, which was 9 until now.
    QCOMPARE(r.RepeatInterval, 0);
    QCOMPARE(r.Option & MethodMask, MethodEndless);

    SetMethodBits(r, 1);
    // Level 1 is stored as 0 and busy output is off, so only the new method and the 2 seconds are
    // left: 0x4010.
    QCOMPARE(r.Option, uint32_t(0x4000 | (2u << 3)));
    // Items are numbered from 1, so index 1 is shown with a 2.
    QCOMPARE(MethodItemText(1), QString("2.Single-Program"));
    QCOMPARE(RepeatCountText(0), QString("Endless"));
    QCOMPARE(RepeatCountText(128), QString("128"));
}

// Codes 1 to 6 are tens of seconds, and 7 to 104 are minutes plus 5. A code outside 0 to 104 is
// Invalid and comes back unchanged as the amount, so that it can still be reported.
void TestProgramOption::repeatInterval_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("amount");
    using Unit = RepeatInterval::Unit;
    QTest::newRow("off") << 0 << int(Unit::Off) << 0;
    QTest::newRow("10 s") << 1 << int(Unit::Seconds) << 10;
    QTest::newRow("60 s") << 6 << int(Unit::Seconds) << 60;
    QTest::newRow("2 min") << 7 << int(Unit::Minutes) << 2;
    QTest::newRow("99 min") << 104 << int(Unit::Minutes) << 99;
    QTest::newRow("105") << 105 << int(Unit::Invalid) << 105;
    QTest::newRow("negative") << -1 << int(Unit::Invalid) << -1;
}

void TestProgramOption::repeatInterval() {
    QFETCH(int, code);
    QFETCH(int, unit);
    QFETCH(int, amount);
    const RepeatInterval r = RepeatIntervalOf(code);
    QCOMPARE(int(r.In), unit);
    QCOMPARE(r.Amount, amount);
}

// The printed page names the method, interval and play interval in its own words.
void TestProgramOption::printTexts_data() {
    QTest::addColumn<uint32_t>("option");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("intervalText");
    QTest::addColumn<QString>("playText");

    QTest::newRow("continuous off") << uint32_t(0x2D01) << 0 << "Continuous"
                                    << "OFF"
                                    << "0";
    QTest::newRow("single 10 s") << uint32_t(0x4000) << 1 << "Single"
                                 << "10Sec"
                                 << "0";
    QTest::newRow("repeat 30 s") << uint32_t(0x6001) << 3 << "Repeat"
                                 << "30Sec"
                                 << "0";
    QTest::newRow("50 s") << uint32_t(0x6000) << 5 << "Repeat"
                          << "50Sec"
                          << "0";
    // Print turns code 6 into one minute, whereas the window shows the same code as 60 seconds.
    QTest::newRow("6 is a minute") << uint32_t(0x6000) << 6 << "Repeat"
                                   << "1Minute"
                                   << "0";
    QTest::newRow("99 minutes") << uint32_t(0x4000) << 104 << "Single"
                                << "99Minute"
                                << "0";
    QTest::newRow("endless 1 s") << uint32_t(0xC008) << 0 << "Endless"
                                 << "OFF"
                                 << "1";
    // 0x28 >> 3 is 5, the longest valid play interval. The next two rows hold 6 and 7, which are
    // printed as 0 without any sign of an error.
    QTest::newRow("endless 5 s") << uint32_t(0xC028) << 0 << "Endless"
                                 << "OFF"
                                 << "5";
    QTest::newRow("endless 6 is 0") << uint32_t(0xC030) << 0 << "Endless"
                                    << "OFF"
                                    << "0";
    QTest::newRow("endless 7 is 0") << uint32_t(0xC038) << 0 << "Endless"
                                    << "OFF"
                                    << "0";
    // Unlike the window, print does not pass an unknown method off as Continuous but names it as
    // an error. The interval texts do not depend on it.
    QTest::newRow("no method") << uint32_t(0x0D01) << 0 << "Setting Data Error"
                               << "OFF"
                               << "0";
    QTest::newRow("0xA000") << uint32_t(0xA000) << 0 << "Setting Data Error"
                            << "OFF"
                            << "0";
}

void TestProgramOption::printTexts() {
    QFETCH(uint32_t, option);
    QFETCH(int, interval);
    QFETCH(QString, method);
    QFETCH(QString, intervalText);
    QFETCH(QString, playText);
    QCOMPARE(MethodPrintText(option), method);
    QCOMPARE(RepeatIntervalPrintText(interval), intervalText);
    QCOMPARE(EndlessPlayPrintText(option), playText);
}

QTEST_APPLESS_MAIN(TestProgramOption)
#include "tst_program_option.moc"
