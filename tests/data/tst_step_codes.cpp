/*
 * Checks the conversions between a four-digit stored step code and the text in its box, and the
 * operations that shift steps within a StepList. A StepList keeps the codes in Stored and the
 * texts in Shown, two parallel arrays that must move together, so the list tests look at both
 * sides. The conversion tests run from tables and often go there and back, since a text shown in a
 * box is checked again when the box is left. Codes starting with 0 are sentences, shown with A,
 * and codes starting with 2 are M steps.
 */
#include "data/step_codes.h"

#include <QTest>

using namespace kr471;

// Needed so that Kind can be a column type in the entry table. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(kr471::StepEntry::Kind)

namespace {

// Builds a list whose boxes show what the stored codes stand for.
StepList ListOf(const QStringList& stored) {
    // Starts from a list with empty boxes and fills it from the front. The number of codes must
    // not exceed StepCount, as the index is not checked.
    StepList list;
    for (int i = 0; i < stored.size(); ++i) {
        list.Stored[i] = stored[i];
        // Derived from the code, so both arrays agree. A string that is no step code would leave
        // its box blank while remaining stored.
        list.Shown[i] = StepDisplayText(stored[i]);
    }
    return list;
}

// Copies the first n boxes into a list that can be compared with a literal. n must not exceed
// StepCount.
QStringList Head(const std::array<QString, StepCount>& a, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(a[i]);
    return out;
}

// Looks at all boxes, so it finds a step left behind further down than Head is asked to look.
int UsedCount(const std::array<QString, StepCount>& a) {
    return int(std::count_if(a.begin(), a.end(), [](const QString& s) { return !s.isEmpty(); }));
}

} // namespace

// The functions with a _data partner run once per row of that table, and the rest build the list
// they need themselves.
class TestStepCodes : public QObject {
    Q_OBJECT
private slots:
    void display_data();
    void display();
    void printed_data();
    void printed();
    void entry_data();
    void entry();
    void shownOnCard_data();
    void shownOnCard();
    void deleteStep();
    void deleteLastBox();
    void insertStep();
    void insertRefusedWhenFull();
    void moveForward();
    void moveForwardWithoutGaps();
    void defaultStep();
};

void TestStepCodes::display_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    // The leading 0 marks a sentence and the other three digits are its number, so 0012 becomes
    // A012.
    QTest::newRow("sentence") << "0012"
                              << "A012";
    QTest::newRow("sentence 512") << "0512"
                                  << "A512";
    // The display text does not depend on the card, so 129 is shown even though a card with 128
    // slots lacks it. StepShownOnCard applies that limit.
    QTest::newRow("sentence 129 kept") << "0129"
                                       << "A129";
    // A whole M value below ten is shown with a decimal: 2005 becomes M5.0. From ten on it gets
    // three digits, so 2010 becomes M010.
    QTest::newRow("M below ten") << "2005"
                                 << "M5.0";
    QTest::newRow("M nine") << "2009"
                            << "M9.0";
    QTest::newRow("M ten") << "2010"
                           << "M010";
    QTest::newRow("M zero") << "2000"
                            << "M0.0";
    QTest::newRow("M ten or more") << "2012"
                                   << "M012";
    QTest::newRow("M 127") << "2127"
                           << "M127";
    // A second digit of 2 marks tenths: the 15 in 2215 is 1.5. This form covers 0.0 to 9.9, while
    // whole values go up to 127.
    QTest::newRow("M with decimal") << "2215"
                                    << "M1.5";
    // Shows the same text as 2000, so the stored code cannot be told from the box alone.
    QTest::newRow("M 0.0 decimal form") << "2200"
                                        << "M0.0";
    QTest::newRow("M 9.9") << "2299"
                           << "M9.9";
    QTest::newRow("1234 removed") << "1234"
                                  << "";
    QTest::newRow("end mark removed") << "3000"
                                      << "";
    // Above the largest whole value of 127 and below 2200, where the tenths begin, so 2150 is no
    // step.
    QTest::newRow("M 150 removed") << "2150"
                                   << "";
    // Sentence numbers run from 1 to 512; this row and the one for 0513 lie just outside.
    QTest::newRow("slot 0 removed") << "0000"
                                    << "";
    QTest::newRow("beyond 512 removed") << "0513"
                                        << "";
    QTest::newRow("short removed") << "012"
                                   << "";
    QTest::newRow("letters removed") << "0A12"
                                     << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStepCodes::display() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(StepDisplayText(stored), shown);
    // IsStepCode must accept exactly the codes that have a text, and the blank rows test its
    // refusals.
    QCOMPARE(IsStepCode(stored), !shown.isEmpty());
}

void TestStepCodes::entry_data() {
    QTest::addColumn<QString>("typed");
    // Upper limit for a typed sentence number. M steps do not depend on it.
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<StepEntry::Kind>("kind");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("reopened"); // the box after the editor is opened again

    const auto step = StepEntry::Kind::Step;
    const auto error = StepEntry::Kind::Error;
    // A number without a letter is taken as a sentence, and a small letter is accepted as well.
    QTest::newRow("12") << "12" << 128 << step << "A012"
                        << "0012"
                        << "A012";
    QTest::newRow("a12") << "a12" << 128 << step << "A012"
                         << "0012"
                         << "A012";
    QTest::newRow("a5") << "a5" << 128 << step << "A005"
                        << "0005"
                        << "A005";
    QTest::newRow("17") << "17" << 128 << step << "A017"
                        << "0017"
                        << "A017";
    QTest::newRow("A128 on 128") << "A128" << 128 << step << "A128"
                                 << "0128"
                                 << "A128";
    QTest::newRow("A0") << "A0" << 128 << error << ""
                        << ""
                        << "";
    QTest::newRow("0") << "0" << 128 << error << ""
                       << ""
                       << "";
    QTest::newRow("A129 on 128") << "A129" << 128 << error << ""
                                 << ""
                                 << "";
    // The same text is refused above with 128 slots, so the slot count decides and not the form of
    // the entry.
    QTest::newRow("A129 on 512") << "A129" << 512 << step << "A129"
                                 << "0129"
                                 << "A129";
    QTest::newRow("A512 on 512") << "A512" << 512 << step << "A512"
                                 << "0512"
                                 << "A512";
    QTest::newRow("A513") << "A513" << 512 << error << ""
                          << ""
                          << "";
    QTest::newRow("1234") << "1234" << 512 << error << ""
                          << ""
                          << "";
    // The box first shows M005 and, once opened again, M5.0. Both stand for 2005, so the text may
    // change while the step does not.
    QTest::newRow("M5") << "M5" << 128 << step << "M005"
                        << "2005"
                        << "M5.0";
    QTest::newRow("M12") << "M12" << 128 << step << "M012"
                         << "2012"
                         << "M012";
    QTest::newRow("m1.5") << "m1.5" << 128 << step << "M1.5"
                          << "2215"
                          << "M1.5";
    // A decimal of zero is stored in the whole form, 2002 and not 2220. Likewise M0.0 gives 2000
    // and not 2200.
    QTest::newRow("M2.0") << "M2.0" << 128 << step << "M2.0"
                          << "2002"
                          << "M2.0";
    QTest::newRow("M0.0") << "M0.0" << 128 << step << "M0.0"
                          << "2000"
                          << "M0.0";
    QTest::newRow("M9.9") << "M9.9" << 128 << step << "M9.9"
                          << "2299"
                          << "M9.9";
    QTest::newRow("M127") << "M127" << 128 << step << "M127"
                          << "2127"
                          << "M127";
    QTest::newRow("M128") << "M128" << 128 << error << ""
                          << ""
                          << "";
    // A decimal needs a digit on both sides of the point and the letter M in front; the rows down
    // to M12. each break one of these rules.
    QTest::newRow("M1.") << "M1." << 128 << error << ""
                         << ""
                         << "";
    QTest::newRow("M.5") << "M.5" << 128 << error << ""
                         << ""
                         << "";
    QTest::newRow("1.5") << "1.5" << 128 << error << ""
                         << ""
                         << "";
    QTest::newRow("A1.5") << "A1.5" << 128 << error << ""
                          << ""
                          << "";
    QTest::newRow("M12.") << "M12." << 128 << error << ""
                          << ""
                          << "";
    QTest::newRow("M alone") << "M" << 128 << error << ""
                             << ""
                             << "";
    QTest::newRow("5A") << "5A" << 128 << error << ""
                        << ""
                        << "";
    QTest::newRow("MM") << "MM" << 128 << error << ""
                        << ""
                        << "";
    // The value 5 would be in range, but four digits after the letter are too many.
    QTest::newRow("A0005") << "A0005" << 128 << error << ""
                           << ""
                           << "";
    // Blanks are not trimmed, so a leading one makes the entry an error.
    QTest::newRow("blank") << " 12" << 128 << error << ""
                           << ""
                           << "";
    // These are Arabic-Indic digits for 1 and 2. Unicode counts them as digits, but only 0 to 9
    // may be typed, so a general digit test would accept too much here.
    QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662") << 128 << error << ""
                                  << ""
                                  << "";
    QTest::newRow("M9") << "M9" << 128 << step << "M009"
                        << "2009"
                        << "M9.0";
    QTest::newRow("M10") << "M10" << 128 << step << "M010"
                         << "2010"
                         << "M010";
    // The box shown after reopening is checked again when it is left: it must keep its step.
    QTest::newRow("M010 tabbed through") << "M010" << 128 << step << "M010"
                                         << "2010"
                                         << "M010";
    // Leaving a box blank has a kind of its own, so a caller can tell it from a wrong entry
    // although both texts are empty.
    QTest::newRow("empty") << "" << 128 << StepEntry::Kind::Empty << ""
                           << ""
                           << "";
}

void TestStepCodes::entry() {
    QFETCH(QString, typed);
    QFETCH(int, slotCount);
    QFETCH(StepEntry::Kind, kind);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(QString, reopened);

    const StepEntry e = CheckStepEntry(typed, slotCount);
    QCOMPARE(e.Result, kind);
    QCOMPARE(e.Shown, shown);
    QCOMPARE(e.Stored, stored);
    // An error stores an empty code, which displays as empty, so the comparison holds for those
    // rows too.
    QCOMPARE(StepDisplayText(e.Stored), reopened);
}

void TestStepCodes::shownOnCard_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<QString>("shown");
    QTest::newRow("A128 on 128") << "0128" << 128 << "A128";
    // The code is valid, but the card has no such slot, so nothing is shown. With 512 slots the
    // same code appears as A129.
    QTest::newRow("A129 on 128") << "0129" << 128 << "";
    QTest::newRow("A512 on 128") << "0512" << 128 << "";
    QTest::newRow("A129 on 512") << "0129" << 512 << "A129";
    QTest::newRow("A512 on 512") << "0512" << 512 << "A512";
    QTest::newRow("A513 on 512") << "0513" << 512 << "";
    // M127 is shown on the small card because the slot count limits sentences alone.
    QTest::newRow("M step on 128") << "2127" << 128 << "M127";
    QTest::newRow("M decimal on 128") << "2299" << 128 << "M9.9";
    QTest::newRow("no step") << "1234" << 512 << "";
}

void TestStepCodes::shownOnCard() {
    QFETCH(QString, stored);
    QFETCH(int, slotCount);
    QFETCH(QString, shown);
    // The check after this one holds for the codes in the table. It would not for 2200, which
    // displays as M0.0 and is entered again as 2000.
    QCOMPARE(StepShownOnCard(stored, slotCount), shown);
    // What the box shows is accepted again when the box is left.
    if (!shown.isEmpty())
        QCOMPARE(CheckStepEntry(shown, slotCount).Stored, stored);
}

void TestStepCodes::deleteStep() {
    StepList list = ListOf({"0001", "0002", "0003", "0004"});
    // The index counts from 0, so this removes 0003. The later steps move up one box and the last
    // used box becomes empty.
    DeleteStep(list, 2);
    QCOMPARE(Head(list.Shown, 4), (QStringList{"A001", "A002", "A004", ""}));
    QCOMPARE(Head(list.Stored, 4), (QStringList{"0001", "0002", "0004", ""}));
}

void TestStepCodes::deleteLastBox() {
    StepList list;
    list.Stored[127] = "2005";
    list.Shown[127] = "M5.0";
    list.Stored[126] = "0007";
    list.Shown[126] = "A007";
    // Box 127 moves into 126. Nothing follows the last box, so it has to be cleared, or its step
    // would be there twice.
    DeleteStep(list, 126);
    QCOMPARE(list.Stored[126], QString("2005"));
    QCOMPARE(list.Shown[126], QString("M5.0"));
    QVERIFY(list.Stored[127].isEmpty());
    QVERIFY(list.Shown[127].isEmpty());
}

void TestStepCodes::insertStep() {
    StepList list = ListOf({"0001", "0002", "0003"});
    // Opens an empty box at index 1 and moves what was there and below down by one.
    QVERIFY(InsertStep(list, 1));
    QCOMPARE(Head(list.Shown, 5), (QStringList{"A001", "", "A002", "A003", ""}));
    QCOMPARE(Head(list.Stored, 5), (QStringList{"0001", "", "0002", "0003", ""}));
}

void TestStepCodes::insertRefusedWhenFull() {
    StepList list = ListOf({"0001", "0002"});
    list.Stored[127] = "0128";
    list.Shown[127] = "A128";
    const StepList before = list;
    // Refused because the shift would push the step in box 127 out of the list. The empty boxes in
    // between do not help, and a refusal must leave both arrays as they were.
    QVERIFY(!InsertStep(list, 0));
    QCOMPARE(list.Stored, before.Stored);
    QCOMPARE(list.Shown, before.Shown);

    // With step 127 free the step in 126 moves into it.
    list.Stored[127].clear();
    list.Shown[127].clear();
    list.Stored[126] = "2127";
    list.Shown[126] = "M127";
    QVERIFY(InsertStep(list, 0));
    QCOMPARE(list.Stored[127], QString("2127"));
    // Box 0 is now the free one and the two steps from the top have each moved down by one.
    QCOMPARE(Head(list.Stored, 3), (QStringList{"", "0001", "0002"}));
}

void TestStepCodes::moveForward() {
    StepList list = ListOf({"0001", "", "", "0004", "", "0006"});
    // The three steps end up in boxes 0 to 2, and the result is the index of the last one.
    QCOMPARE(MoveStepsForward(list), 2);
    QCOMPARE(Head(list.Shown, 6), (QStringList{"A001", "A004", "A006", "", "", ""}));
    QCOMPARE(Head(list.Stored, 6), (QStringList{"0001", "0004", "0006", "", "", ""}));
    // Counted over the whole list, to be sure that a moved step was not also left in its old box.
    QCOMPARE(UsedCount(list.Stored), 3);
}

void TestStepCodes::moveForwardWithoutGaps() {
    StepList list = ListOf({"0001", "0002"});
    // Steps without a gap before them do not move, and -1 tells this apart from a result of 0,
    // which is a real index.
    QCOMPARE(MoveStepsForward(list), -1);
    QCOMPARE(Head(list.Stored, 3), (QStringList{"0001", "0002", ""}));

    // A step in the very last box travels all the way up.
    StepList far;
    far.Stored[127] = "2200";
    far.Shown[127] = "M0.0";
    // The only step lands in box 0, so the result is 0 even though it crossed the whole list.
    QCOMPARE(MoveStepsForward(far), 0);
    QCOMPARE(far.Stored[0], QString("2200"));
    QVERIFY(far.Stored[127].isEmpty());
}

void TestStepCodes::defaultStep() {
    StepList empty;
    // The given number fills both arrays of the first box: 9 becomes A009 and 0009. True reports
    // that the list was changed.
    QVERIFY(EnsureDefaultStep(empty, 9));
    QCOMPARE(empty.Shown[0], QString("A009"));
    QCOMPARE(empty.Stored[0], QString("0009"));
    QCOMPARE(UsedCount(empty.Stored), 1);

    // Any box with text keeps the list as it is, even far down and even when not stored yet.
    StepList one;
    // Only the shown text is set here, so the decision must rest on Shown and not on Stored.
    one.Shown[100] = "x";
    QVERIFY(!EnsureDefaultStep(one, 9));
    QVERIFY(one.Stored[0].isEmpty());
}

// The printed page reads a step as a number, so M steps print unlike the step editor's boxes.
void TestStepCodes::printed_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("printed");
    QTest::newRow("sentence 12") << "0012"
                                 << "A012";
    QTest::newRow("sentence 512") << "0512"
                                  << "A512";
    // The box shows M5.0 for this code, while the page prints three digits.
    QTest::newRow("M 5") << "2005"
                         << "M005";
    QTest::newRow("M 127") << "2127"
                           << "M127";
    QTest::newRow("2200 still three digits") << "2200"
                                             << "M200";
    // Above 2200 the last two digits are printed as tenths: 01 gives 0.1, 99 gives 9.9, and 2305
    // gives 0.5. At 2200 itself the number 200 is still printed whole.
    QTest::newRow("2201 one decimal") << "2201"
                                      << "M0.1";
    QTest::newRow("M 0.5") << "2305"
                           << "M0.5";
    QTest::newRow("M 9.9") << "2299"
                           << "M9.9";
}

void TestStepCodes::printed() {
    QFETCH(QString, stored);
    QFETCH(QString, printed);
    QCOMPARE(StepPrintText(stored), printed);
}

// Runs without an application object, as the tested functions work on strings and arrays and need
// no event loop.
QTEST_APPLESS_MAIN(TestStepCodes)
#include "tst_step_codes.moc"
