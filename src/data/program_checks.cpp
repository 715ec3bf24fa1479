/*
 * Checks what is typed or stepped into a program's boxes and stores the valid result in its
 * ProgramRecord. The checks that take a record return the text the box then has to show, so that
 * box and record agree. The interval has two homes: an Endless program keeps seconds in its option
 * word, the others a code in RepeatInterval, where 0 is OFF, 1 to 6 are tens of seconds and 7 to
 * 104 are 2 to 99 minutes. The up/down functions map a list position onto the same values.
 */
#include "data/program_checks.h"

#include "data/text_checks.h"

#include <algorithm>

namespace kr471 {

namespace {

const QString Off = QStringLiteral("OFF");
const QString Endless = QStringLiteral("Endless");

// True for an empty text as well, so the callers deal with that case first.
bool AllDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

// Digits only; texts too long for any box give a value above every limit instead of wrapping.
long long DigitValue(const QString& text) {
    if (text.size() > 9)
        return 1'000'000'000LL;
    return text.toLongLong();
}

QString SecondsText(int code) {
    return code == 0 ? Off : QString::number(code * 10);
}

} // namespace

// Works from the option word alone and stores nothing.
BoxCheck EndlessIntervalText(uint32_t option) {
    const int seconds = EndlessPlaySeconds(option);
    if (seconds == 0)
        return {Off, false};
    if (seconds <= 5)
        return {QString::number(seconds), false};
    return {Off, true};
}

// Showing can change the record, because CheckInterval stores what it settles on. Code 104 shows
// 99 minutes and is stored as 104 again; code 105 would be 100 minutes, so it becomes code 7 and
// shows 2 with an error.
IntervalShown ShowInterval(ProgramRecord& record, const QString& boxText, bool endless) {
    const int code = record.RepeatInterval;
    // An Endless window has no minutes: its play interval is in seconds whatever the stored
    // repeat interval says, and the check below then clears that interval.
    if (code >= 7 && !endless) {
        const BoxCheck c =
            CheckInterval(record, QString::number(code - 5), IntervalUnit::Minutes, false);
        return {IntervalUnit::Minutes, c.Text, c.Error};
    }
    // Code 3 becomes "30" and comes back as 3. A negative code gives a text with a minus sign,
    // which fails the digit test and ends as OFF.
    const QString text = endless ? boxText : QString::number(code * 10);
    const BoxCheck c = CheckInterval(record, text, IntervalUnit::Seconds, endless);
    return {IntervalUnit::Seconds, c.Text, c.Error};
}

BoxCheck CheckInterval(ProgramRecord& record, const QString& text, IntervalUnit unit,
                       bool endless) {
    BoxCheck result{text, false};
    // An empty box is refused but goes on as "2", and the unit then decides what is stored: 2
    // minutes, 2 seconds for Endless, or OFF for tens of seconds, where 2 / 10 is 0.
    if (result.Text.isEmpty()) {
        result.Error = true;
        result.Text = QStringLiteral("2");
    }
    // Stray text in seconds counts as OFF without an error. Minutes have no OFF, so there it is
    // refused and becomes 2.
    if (result.Text != Off && !AllDigits(result.Text)) {
        if (unit == IntervalUnit::Seconds) {
            result.Text = Off;
        } else {
            result.Text = QStringLiteral("2");
            result.Error = true;
        }
    }

    if (unit == IntervalUnit::Minutes) {
        // OFF counts as 0 here and so falls below the minimum of 2, which makes it a refused entry
        // too.
        long long minutes = result.Text == Off ? 0 : DigitValue(result.Text);
        if (minutes < 2 || minutes > 99) {
            minutes = 2;
            result.Error = true;
        }
        result.Text = QString::number(minutes);
        record.RepeatInterval = int(minutes) + 5;
        return result;
    }

    const long long value = result.Text == Off ? 0 : DigitValue(result.Text);
    if (!endless) {
        // Rounds down to whole tens and stops at 60: 45 gives code 4 and shows 40, 75 gives code 6
        // and shows 60.
        const int code = int(std::min(value / 10, 6LL));
        result.Text = SecondsText(code);
        record.RepeatInterval = code;
        return result;
    }
    // Larger values are lowered to 5 without an error, so 30 shows 5.
    const int seconds = int(std::min(value, 5LL));
    result.Text = seconds == 0 ? Off : QString::number(seconds);
    SetEndlessPlaySeconds(record, seconds);
    return result;
}

QString ChangeIntervalUnit(ProgramRecord& record, IntervalUnit unit, bool endless) {
    return SetIntervalCycleIndex(record, unit, endless, 0);
}

// The order is tied to IntervalCycleIndex and SetIntervalCycleIndex, which turn positions into
// stored values by arithmetic. Minutes start at 2, so position 0 is code 7 and position 97 is code
// 104.
QStringList IntervalCycle(IntervalUnit unit, bool endless) {
    QStringList cycle;
    if (unit == IntervalUnit::Minutes) {
        for (int m = 2; m <= 99; ++m)
            cycle.append(QString::number(m));
    } else if (endless) {
        cycle = {Off, "1", "2", "3", "4", "5"};
    } else {
        for (int code = 0; code <= 6; ++code)
            cycle.append(SecondsText(code));
    }
    return cycle;
}

// A code that belongs to the other unit, or to none, stands at position 0; Endless seconds of 6 or
// 7 stand at position 5.
int IntervalCycleIndex(const ProgramRecord& record, IntervalUnit unit, bool endless) {
    const int code = record.RepeatInterval;
    if (unit == IntervalUnit::Minutes)
        return code >= 7 && code <= 104 ? code - 7 : 0;
    if (endless)
        return std::min(EndlessPlaySeconds(record.Option), 5);
    return code >= 0 && code <= 6 ? code : 0;
}

QString SetIntervalCycleIndex(ProgramRecord& record, IntervalUnit unit, bool endless, int index) {
    const QStringList cycle = IntervalCycle(unit, endless);
    // No cycle is empty, so the upper bound is never below 0, as clamp requires.
    index = std::clamp(index, 0, int(cycle.size()) - 1);
    if (unit == IntervalUnit::Minutes)
        record.RepeatInterval = index + 7;
    else if (endless)
        SetEndlessPlaySeconds(record, index);
    else
        record.RepeatInterval = index;
    return cycle[index];
}

QString FilterRepeatCountTyping(const QString& text) {
    // Removing a letter is itself a change of the box, which is filtered again: so a pasted
    // "12ab" keeps 12, and the rest of "Endless" goes once one letter of it is taken off.
    QString kept = text;
    while (!kept.isEmpty() && kept != Endless && !IsAsciiDigit(kept.back()))
        kept.chop(1);
    return kept;
}

BoxCheck CheckRepeatCount(ProgramRecord& record, const QString& text) {
    if (text == Endless || text == QStringLiteral("0")) {
        record.RepeatCount = 0;
        return {Endless, false};
    }
    // Above 32767 the entry is refused with an error, while 129 to 32767 passes here and becomes 1
    // without one.
    if (text.isEmpty() || !AllDigits(text) || DigitValue(text) > 32767) {
        record.RepeatCount = 1;
        return {QStringLiteral("1"), true};
    }
    const int count = int(DigitValue(text));
    // 00 and counts above 128 quietly become one repeat.
    record.RepeatCount = count >= 1 && count <= 128 ? count : 1;
    return {QString::number(record.RepeatCount), false};
}

int RepeatCountCycleIndex(const ProgramRecord& record) {
    // The stored count is itself the position, with 0 for Endless; a stored 200 stands at 128.
    return std::clamp(record.RepeatCount, 0, RepeatCountCycleSize - 1);
}

QString SetRepeatCountCycleIndex(ProgramRecord& record, int index) {
    record.RepeatCount = std::clamp(index, 0, RepeatCountCycleSize - 1);
    return RepeatCountText(record.RepeatCount);
}

BoxCheck CheckOutputLevel(ProgramRecord& record, const QString& text) {
    // The length is tested first, so text[0] is not read from an empty text. A refused entry
    // leaves the record alone and shows the stored level.
    if (text.size() == 1 && text[0] >= u'1' && text[0] <= u'8')
        return {SetOutputLevel(record, text.toInt()), false};
    return {QString::number(OutputLevel(record)), true};
}

QString CheckProgramName(ProgramRecord& record, const QString& text) {
    if (text.size() <= 8)
        record.Name = text;
    return record.Name;
}

void NormalisePrograms(std::array<ProgramRecord, ProgramCount>& programs) {
    for (ProgramRecord& p : programs) {
        // Programs with the Repeat method or with unknown method bits pass through unchanged.
        // Continuous switches the busy output on even where it was off.
        switch (p.Option & MethodMask) {
        case MethodContinuous:
            p.RepeatInterval = 0;
            p.RepeatCount = 1;
            p.Option |= BusyOutputBit;
            break;
        case MethodSingleProgram:
            p.RepeatCount = 0;
            break;
        case MethodEndless:
            p.RepeatInterval = 0;
            break;
        default:
            break;
        }
    }
}

} // namespace kr471
