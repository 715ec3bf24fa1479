/*
 * Checks how text typed into a program's boxes is corrected, stored in a ProgramRecord and given
 * back as the text to show, with a flag for input that counts as an error. An interval has two
 * homes: RepeatInterval holds a code for the ordinary methods, while an Endless program keeps its
 * play interval in seconds inside the Option word. Most tests therefore start from a record whose
 * neighbouring bits are set and also compare what should have stayed the same. The rest cover
 * typing filters, the value cycles, method bits and the clean-up of a whole program table.
 */
#include "data/program_checks.h"

#include <QTest>

using namespace kr471;

// Lets IntervalUnit be used as a test column. The macro stands outside the namespaces, hence the
// qualified name.
Q_DECLARE_METATYPE(kr471::IntervalUnit)

namespace {

// Bits outside the ones under test, so that a check touching more than its field shows.
constexpr uint32_t OtherBits = 0x0800 | 0x0006 | 0x00C0 | 0x1000 | 0x0001;

// Builds a record at output level 6 (0x0500 is 5 << 8, stored less one) with the neighbouring bits
// set. The play interval starts at bit 3, so 2 seconds add 0x10 and the word without its method is
// 0x1DD7. Pass 0 to 7 seconds only: a larger value would run into the bits above.
ProgramRecord Record(uint32_t method, int interval = 0, int endlessSeconds = 0) {
    ProgramRecord r;
    r.Name = QStringLiteral("P001");
    r.Option = method | OtherBits | 0x0500 | (uint32_t(endlessSeconds) << 3);
    r.RepeatInterval = interval;
    return r;
}

// Masks before shifting, so that the bits around the play interval do not get into the result:
// 0x28 within the field gives 5.
int EndlessSeconds(const ProgramRecord& r) {
    return int((r.Option & EndlessIntervalMask) >> 3);
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row.
// Renaming only one of the two separates the test from its table, and QFETCH then finds no data.
class TestProgramChecks : public QObject {
    Q_OBJECT
private slots:
    void intervalCheck_data();
    void intervalCheck();
    void showInterval_data();
    void showInterval();
    void unitChange_data();
    void unitChange();
    void intervalCycles_data();
    void intervalCycles();
    void repeatCountTyping_data();
    void repeatCountTyping();
    void repeatCountCheck_data();
    void repeatCountCheck();
    void outputLevel_data();
    void outputLevel();
    void programName_data();
    void programName();
    void methodBits_data();
    void methodBits();
    void endlessIntervalOnOpening_data();
    void endlessIntervalOnOpening();
    void normalisation_data();
    void normalisation();
};

// The record starts with interval code 3 and 2 seconds of play interval. In the ordinary rows the
// seconds must therefore stay 2, and in the Endless rows the interval code must end at 0 whatever
// was typed.
void TestProgramChecks::intervalCheck_data() {
    QTest::addColumn<IntervalUnit>("unit");
    QTest::addColumn<bool>("endless");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("seconds"); // Endless play interval afterwards

    const auto sec = IntervalUnit::Seconds;
    const auto min = IntervalUnit::Minutes;
    // Seconds are stored in tens and the remainder is dropped: 45 gives code 4, shown as 40.
    QTest::newRow("sec 45 rounds down") << sec << false << "45"
                                        << "40" << false << 4 << 2;
    // Too large a number is cut to 60 seconds, code 6, without an error.
    QTest::newRow("sec 75 is limited") << sec << false << "75"
                                       << "60" << false << 6 << 2;
    // Less than ten seconds leaves no full ten, so the code is 0 and the box shows OFF.
    QTest::newRow("sec 7 is off") << sec << false << "7"
                                  << "OFF" << false << 0 << 2;
    QTest::newRow("sec 10") << sec << false << "10"
                            << "10" << false << 1 << 2;
    QTest::newRow("sec 1a quietly off") << sec << false << "1a"
                                        << "OFF" << false << 0 << 2;
    QTest::newRow("sec OFF") << sec << false << "OFF"
                             << "OFF" << false << 0 << 2;
    QTest::newRow("sec off lower case") << sec << false << "off"
                                        << "OFF" << false << 0 << 2;
    // An empty box is reported, while unreadable text such as 1a turns the interval off without an
    // error. The code is 0 in both cases.
    QTest::newRow("sec empty") << sec << false << ""
                               << "OFF" << true << 0 << 2;
    // Minutes accept 2 to 99 and have no OFF. Other input, including an empty box, is an error and
    // falls back to 2 minutes.
    QTest::newRow("min 1") << min << false << "1"
                           << "2" << true << 7 << 2;
    QTest::newRow("min 0") << min << false << "0"
                           << "2" << true << 7 << 2;
    QTest::newRow("min 100") << min << false << "100"
                             << "2" << true << 7 << 2;
    QTest::newRow("min x") << min << false << "x"
                           << "2" << true << 7 << 2;
    QTest::newRow("min OFF") << min << false << "OFF"
                             << "2" << true << 7 << 2;
    QTest::newRow("min empty") << min << false << ""
                               << "2" << true << 7 << 2;
    QTest::newRow("min 2") << min << false << "2"
                           << "2" << false << 7 << 2;
    // Minute codes follow the six codes for seconds, so the code is the minutes plus 5: 2 gives 7
    // and 99 gives 104.
    QTest::newRow("min 99") << min << false << "99"
                            << "99" << false << 104 << 2;
    // The play interval of an Endless program counts single seconds up to 5, so 9 is cut to 5 and
    // not rounded to tens.
    QTest::newRow("endless 9") << sec << true << "9"
                               << "5" << false << 0 << 5;
    QTest::newRow("endless 3") << sec << true << "3"
                               << "3" << false << 0 << 3;
    QTest::newRow("endless 0") << sec << true << "0"
                               << "OFF" << false << 0 << 0;
    QTest::newRow("endless OFF") << sec << true << "OFF"
                                 << "OFF" << false << 0 << 0;
    QTest::newRow("endless 60") << sec << true << "60"
                                << "5" << false << 0 << 5;
    // Empty is the one Endless input here that is reported, and it shows 2 seconds instead of OFF.
    QTest::newRow("endless empty") << sec << true << ""
                                   << "2" << true << 0 << 2;
    QTest::newRow("endless letter") << sec << true << "a"
                                    << "OFF" << false << 0 << 0;
}

void TestProgramChecks::intervalCheck() {
    QFETCH(IntervalUnit, unit);
    QFETCH(bool, endless);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, error);
    QFETCH(int, interval);
    QFETCH(int, seconds);

    ProgramRecord r = Record(endless ? MethodEndless : MethodRepeat, 3, 2);
    // Everything in the word except the play interval, so the last comparison catches a check that
    // disturbs the method, the level or other bits.
    const uint32_t untouched = r.Option & ~EndlessIntervalMask;
    const BoxCheck c = CheckInterval(r, typed, unit, endless);
    QCOMPARE(c.Text, shown);
    QCOMPARE(c.Error, error);
    QCOMPARE(r.RepeatInterval, interval);
    QCOMPARE(EndlessSeconds(r), seconds);
    QCOMPARE(r.Option & ~EndlessIntervalMask, untouched);
}

// The stored code decides the unit: 0 to 6 are seconds, 7 to 104 are minutes. The text already in
// the box matters only for an Endless program, which is why the first row can pass x and still
// show OFF.
void TestProgramChecks::showInterval_data() {
    QTest::addColumn<bool>("endless");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("boxBefore");
    QTest::addColumn<IntervalUnit>("unit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("seconds");

    const auto sec = IntervalUnit::Seconds;
    const auto min = IntervalUnit::Minutes;
    QTest::newRow("off") << false << 0 << "x" << sec << "OFF" << false << 0 << 4;
    QTest::newRow("40 s") << false << 4 << "" << sec << "40" << false << 4 << 4;
    QTest::newRow("60 s") << false << 6 << "" << sec << "60" << false << 6 << 4;
    QTest::newRow("2 min") << false << 7 << "" << min << "2" << false << 7 << 4;
    QTest::newRow("99 min") << false << 104 << "" << min << "99" << false << 104 << 4;
    // 105 would be 100 minutes, one past the limit. Showing it reports an error and also rewrites
    // the record to code 7, 2 minutes.
    QTest::newRow("beyond 99 min") << false << 105 << "" << min << "2" << true << 7 << 4;
    // An Endless window keeps the box and reads it as the play interval.
    QTest::newRow("endless keeps box") << true << 0 << "3" << sec << "3" << false << 0 << 3;
    QTest::newRow("endless box off") << true << 0 << "OFF" << sec << "OFF" << false << 0 << 0;
    // The stored code 3 (30 seconds) has no meaning for Endless and is cleared. The 4 in the box
    // is taken as the play interval.
    QTest::newRow("endless drops seconds interval")
        << true << 3 << "4" << sec << "4" << false << 0 << 4;
    // ... and never shows minutes, which its window cannot select.
    QTest::newRow("endless drops minutes interval")
        << true << 20 << "1" << sec << "1" << false << 0 << 1;
}

void TestProgramChecks::showInterval() {
    QFETCH(bool, endless);
    QFETCH(int, stored);
    QFETCH(QString, boxBefore);
    QFETCH(IntervalUnit, unit);
    QFETCH(QString, shown);
    QFETCH(bool, error);
    QFETCH(int, interval);
    QFETCH(int, seconds);

    ProgramRecord r = Record(endless ? MethodEndless : MethodSingleProgram, stored, 4);
    // This call is not read-only: it can change both the interval code and the play interval, so
    // the record is examined afterwards as well.
    const IntervalShown s = ShowInterval(r, boxBefore, endless);
    QCOMPARE(s.Unit, unit);
    QCOMPARE(s.Text, shown);
    QCOMPARE(s.Error, error);
    QCOMPARE(r.RepeatInterval, interval);
    QCOMPARE(EndlessSeconds(r), seconds);
}

// A new unit does not convert the old amount. The test starts from code 50, which is 45 minutes,
// and expects the first value of the chosen unit: OFF for seconds, 2 for minutes. Only the Endless
// row clears the play interval; the others keep its 3 seconds.
void TestProgramChecks::unitChange_data() {
    QTest::addColumn<IntervalUnit>("unit");
    QTest::addColumn<bool>("endless");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("seconds");

    QTest::newRow("to seconds") << IntervalUnit::Seconds << false << "OFF" << 0 << 3;
    QTest::newRow("to minutes") << IntervalUnit::Minutes << false << "2" << 7 << 3;
    QTest::newRow("to seconds, endless") << IntervalUnit::Seconds << true << "OFF" << 0 << 0;
}

void TestProgramChecks::unitChange() {
    QFETCH(IntervalUnit, unit);
    QFETCH(bool, endless);
    QFETCH(QString, shown);
    QFETCH(int, interval);
    QFETCH(int, seconds);

    ProgramRecord r = Record(endless ? MethodEndless : MethodRepeat, 50, 3);
    QCOMPARE(ChangeIntervalUnit(r, unit, endless), shown);
    QCOMPARE(r.RepeatInterval, interval);
    QCOMPARE(EndlessSeconds(r), seconds);
}

// The sizes follow from the values: OFF and 10 to 60 in tens make 7, OFF and 1 to 5 make 6, and 2
// to 99 make 98.
void TestProgramChecks::intervalCycles_data() {
    QTest::addColumn<IntervalUnit>("unit");
    QTest::addColumn<bool>("endless");
    QTest::addColumn<QStringList>("ends"); // first and last value of the cycle
    QTest::addColumn<int>("size");

    QTest::newRow("seconds") << IntervalUnit::Seconds << false << QStringList{"OFF", "60"} << 7;
    QTest::newRow("endless") << IntervalUnit::Seconds << true << QStringList{"OFF", "5"} << 6;
    QTest::newRow("minutes") << IntervalUnit::Minutes << false << QStringList{"2", "99"} << 98;
}

void TestProgramChecks::intervalCycles() {
    QFETCH(IntervalUnit, unit);
    QFETCH(bool, endless);
    QFETCH(QStringList, ends);
    QFETCH(int, size);

    const QStringList cycle = IntervalCycle(unit, endless);
    QCOMPARE(cycle.size(), size);
    QCOMPARE(cycle.first(), ends[0]);
    QCOMPARE(cycle.last(), ends[1]);

    // Every position shows its value, stores what the box check would store for that value,
    // and is found again from the record.
    for (int i = 0; i < size; ++i) {
        // Both records start out identical, so comparing the whole Option word later also covers
        // the bits that neither path should change.
        ProgramRecord stepped = Record(endless ? MethodEndless : MethodRepeat, 3, 1);
        ProgramRecord checked = stepped;
        const QString text = SetIntervalCycleIndex(stepped, unit, endless, i);
        QCOMPARE(text, cycle[i]);
        CheckInterval(checked, text, unit, endless);
        QCOMPARE(stepped.RepeatInterval, checked.RepeatInterval);
        QCOMPARE(stepped.Option, checked.Option);
        // Going back from the record must give the same position. For minutes the first code is 7,
        // so position 97 stores 104 and 104 leads back to 97.
        QCOMPARE(IntervalCycleIndex(stepped, unit, endless), i);
    }
}

// The filter works on text that is still being typed, so it takes off letters at the end and
// leaves the judgement of the number to CheckRepeatCount. The complete word Endless is the only
// run of letters that stays.
void TestProgramChecks::repeatCountTyping_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("digit") << "12"
                           << "12";
    QTest::newRow("letter at the end") << "12a"
                                       << "12";
    QTest::newRow("letter alone") << "x"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("Endless") << "Endless"
                             << "Endless";
    QTest::newRow("after Endless") << "Endlessx"
                                   << "Endless";
    // The text ends in a digit, so nothing is taken off here. CheckRepeatCount refuses it later,
    // as its own table shows.
    QTest::newRow("digit after Endless") << "Endless5"
                                         << "Endless5";
    // Taking the last letter off "Endless" leaves letters only: they all go.
    QTest::newRow("Endless shortened") << "Endles"
                                       << "";
    QTest::newRow("pasted letters") << "12ab"
                                    << "12";
}

void TestProgramChecks::repeatCountTyping() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(FilterRepeatCountTyping(typed), kept);
}

// Counts from 1 to 128 are kept, and 0 stands for Endless. Whatever else is typed becomes 1, but
// only part of it counts as an error.
void TestProgramChecks::repeatCountCheck_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("count");

    QTest::newRow("0") << "0"
                       << "Endless" << false << 0;
    QTest::newRow("Endless") << "Endless"
                             << "Endless" << false << 0;
    QTest::newRow("1") << "1"
                       << "1" << false << 1;
    QTest::newRow("128") << "128"
                         << "128" << false << 128;
    // Just the single digit 0 means Endless. 00 is treated like a number out of range and gives 1.
    QTest::newRow("00") << "00"
                        << "1" << false << 1;
    QTest::newRow("129") << "129"
                         << "1" << false << 1;
    QTest::newRow("32767") << "32767"
                           << "1" << false << 1;
    // The line between a quiet correction and an error lies above 32767, the largest signed 16-bit
    // value: 129 and 32767 pass without an error, 32768 does not.
    QTest::newRow("32768") << "32768"
                           << "1" << true << 1;
    QTest::newRow("9999999") << "9999999"
                             << "1" << true << 1;
    QTest::newRow("empty") << ""
                           << "1" << true << 1;
    QTest::newRow("letter inside") << "1a2"
                                   << "1" << true << 1;
    QTest::newRow("minus") << "-1"
                           << "1" << true << 1;
    QTest::newRow("Endless with more") << "Endless5"
                                       << "1" << true << 1;
}

void TestProgramChecks::repeatCountCheck() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, error);
    QFETCH(int, count);

    ProgramRecord r = Record(MethodRepeat);
    // No row expects 77, so a check that forgets to store its result is noticed in each of them.
    r.RepeatCount = 77;
    const BoxCheck c = CheckRepeatCount(r, typed);
    QCOMPARE(c.Text, shown);
    QCOMPARE(c.Error, error);
    QCOMPARE(r.RepeatCount, count);
    // The position in the cycle equals the count itself, with Endless at position 0.
    QCOMPARE(RepeatCountCycleIndex(r), count);
}

// Only a single digit from 1 to 8 is accepted. Other input is an error and sets level 6; it is not
// cut to the nearest limit.
void TestProgramChecks::outputLevel_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("level");

    QTest::newRow("1") << "1"
                       << "1" << false << 1;
    QTest::newRow("8") << "8"
                       << "8" << false << 8;
    QTest::newRow("9") << "9"
                       << "6" << true << 6;
    QTest::newRow("0") << "0"
                       << "6" << true << 6;
    QTest::newRow("12") << "12"
                        << "6" << true << 6;
    QTest::newRow("empty") << ""
                           << "6" << true << 6;
    QTest::newRow("letter") << "a"
                            << "6" << true << 6;
}

void TestProgramChecks::outputLevel() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, error);
    QFETCH(int, level);

    ProgramRecord r = Record(MethodRepeat); // level 6
    const uint32_t others = r.Option & ~LevelMask;
    const BoxCheck c = CheckOutputLevel(r, typed);
    QCOMPARE(c.Text, shown);
    QCOMPARE(c.Error, error);
    QCOMPARE(OutputLevel(r), level);
    // The level is stored less one in bits 8 to 10, so level 8 gives 0x0700 and level 1 gives 0.
    QCOMPARE(r.Option & LevelMask, uint32_t(level - 1) << 8);
    QCOMPARE(r.Option & ~LevelMask, others);
}

void TestProgramChecks::programName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");

    QTest::newRow("eight") << "ABCDEFGH"
                           << "ABCDEFGH";
    // Nine characters are one too many: the name is not shortened, and the record keeps the one it
    // had, P001.
    QTest::newRow("nine") << "ABCDEFGHI"
                          << "P001";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("comma kept") << "a,b"
                                << "a,b";
}

void TestProgramChecks::programName() {
    QFETCH(QString, typed);
    QFETCH(QString, name);

    ProgramRecord r = Record(MethodRepeat);
    QCOMPARE(CheckProgramName(r, typed), name);
    QCOMPARE(r.Name, name);
}

// The last column is the word after its own index has been written back. A word with a known
// method comes out unchanged, apart from bits above the lower 16, which are cleared.
void TestProgramChecks::methodBits_data() {
    QTest::addColumn<uint32_t>("option");
    QTest::addColumn<int>("index");
    QTest::addColumn<uint32_t>("rewritten");

    QTest::newRow("continuous") << uint32_t(0x2D01) << 0 << uint32_t(0x2D01);
    QTest::newRow("single") << uint32_t(0x4D39) << 1 << uint32_t(0x4D39);
    QTest::newRow("repeat") << uint32_t(0x6F00) << 2 << uint32_t(0x6F00);
    QTest::newRow("endless") << uint32_t(0xC12B) << 3 << uint32_t(0xC12B);
    // 0x8000 alone matches none of the four methods, so it reads as index 0. Writing that index
    // back turns it into a real Continuous, 0x2000, and keeps the lower bits 0x0D01.
    QTest::newRow("0x8000 shows continuous") << uint32_t(0x8D01) << 0 << uint32_t(0x2D01);
    QTest::newRow("0xA000 shows continuous") << uint32_t(0xA5C7) << 0 << uint32_t(0x25C7);
    QTest::newRow("no method") << uint32_t(0x0D01) << 0 << uint32_t(0x2D01);
    QTest::newRow("bits above 16 cleared") << uint32_t(0x16D01) << 2 << uint32_t(0x6D01);
}

void TestProgramChecks::methodBits() {
    QFETCH(uint32_t, option);
    QFETCH(int, index);
    QFETCH(uint32_t, rewritten);

    QCOMPARE(MethodIndexOf(option), index);
    ProgramRecord r;
    r.Option = option;
    SetMethodBits(r, index);
    QCOMPARE(r.Option, rewritten);
}

void TestProgramChecks::endlessIntervalOnOpening_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("error");

    QTest::newRow("off") << 0 << "OFF" << false;
    QTest::newRow("1") << 1 << "1" << false;
    QTest::newRow("5") << 5 << "5" << false;
    // 6 and 7 fit into the three bits but exceed the limit of 5 seconds, so they are shown as OFF
    // with an error.
    QTest::newRow("6") << 6 << "OFF" << true;
    QTest::newRow("7") << 7 << "OFF" << true;
}

void TestProgramChecks::endlessIntervalOnOpening() {
    QFETCH(int, seconds);
    QFETCH(QString, shown);
    QFETCH(bool, error);

    // The function gets just the option word, not the record, so a faulty play interval is
    // reported here without being corrected in the data.
    const BoxCheck c = EndlessIntervalText(MethodEndless | (uint32_t(seconds) << 3));
    QCOMPARE(c.Text, shown);
    QCOMPARE(c.Error, error);
}

// Each method keeps only the fields it uses, starting from count 9 and interval 40. Continuous
// gets count 1 and no interval, Single-Program gets count 0, Repeat keeps both, and Endless loses
// the interval. Busy output is on for Continuous and off for the others.
void TestProgramChecks::normalisation_data() {
    QTest::addColumn<uint32_t>("method");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("busy");

    QTest::newRow("continuous") << MethodContinuous << 1 << 0 << true;
    QTest::newRow("single-program") << MethodSingleProgram << 0 << 40 << false;
    QTest::newRow("repeat") << MethodRepeat << 9 << 40 << false;
    QTest::newRow("endless") << MethodEndless << 9 << 0 << false;
}

void TestProgramChecks::normalisation() {
    QFETCH(uint32_t, method);
    QFETCH(int, count);
    QFETCH(int, interval);
    QFETCH(bool, busy);

    std::array<ProgramRecord, ProgramCount> programs;
    for (ProgramRecord& p : programs) {
        // The busy output bit is not set at the start, so for Continuous it has to be switched on
        // by the call.
        p.Option = method | 0x0500 | (3u << 3);
        p.RepeatCount = 9;
        p.RepeatInterval = 40;
    }
    NormalisePrograms(programs);
    for (const ProgramRecord& p : programs) {
        QCOMPARE(p.RepeatCount, count);
        QCOMPARE(p.RepeatInterval, interval);
        QCOMPARE(BusyOutput(p), busy);
        // Apart from the busy output bit the word must be as it was, including the 3 seconds of
        // play interval in methods other than Endless.
        QCOMPARE(p.Option & ~BusyOutputBit, method | 0x0500 | (3u << 3));
    }
}

// No application object is created; the functions tested here work on plain values.
QTEST_APPLESS_MAIN(TestProgramChecks)
#include "tst_program_checks.moc"
