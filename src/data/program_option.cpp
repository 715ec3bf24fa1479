/*
 * Reads and writes the packed option word of a program and turns stored codes into text. The word
 * holds the method, the output level, the busy output and the Endless play interval side by side,
 * so each setter replaces its own part of the word and keeps the rest. A table of methods ties a
 * row index to its bits, and the index functions search or read that table.
 */
#include "data/program_option.h"

#include <algorithm>
#include <array>

namespace kr471 {

namespace {

const std::array<MethodRow, MethodRowCount>& Rows() {
    // Built on first use and kept until the program ends, so the references MethodRowAt returns
    // stay valid. The row order is the method index: row 0 is shown as "1.Continuous".
    static const std::array<MethodRow, MethodRowCount> rows = {{
        {QStringLiteral("Continuous"), MethodContinuous, false, false, false, QString(), true},
        {QStringLiteral("Single-Program"), MethodSingleProgram, false, true, true,
         QStringLiteral("Interval timer:"), true},
        {QStringLiteral("Repeat"), MethodRepeat, true, true, true,
         QStringLiteral("Repeat Interval:"), true},
        {QStringLiteral("Endless"), MethodEndless, false, true, false,
         QStringLiteral("Play Interval(sec):"), false},
    }};
    return rows;
}

} // namespace

const MethodRow& MethodRowAt(int index) {
    return Rows()[std::clamp(index, 0, MethodRowCount - 1)];
}

// Gives nothing for bits that no row has. MethodIndexOf turns that case into 0, the Continuous
// row, so a caller that must notice unknown bits needs this one.
std::optional<int> KnownMethodIndex(uint32_t option) {
    const uint32_t bits = option & MethodMask;
    for (int i = 0; i < MethodRowCount; ++i)
        if (Rows()[i].Bits == bits)
            return i;
    return std::nullopt;
}

int MethodIndexOf(uint32_t option) {
    return KnownMethodIndex(option).value_or(0);
}

void SetMethodBits(ProgramRecord& record, int index) {
    // 0x1FFF keeps bits 0 to 12, the output level among them; everything above is replaced by the
    // row's bits.
    record.Option = (record.Option & 0x1FFF) | MethodRowAt(index).Bits;
}

QString MethodItemText(int index) {
    return QString::number(index + 1) + '.' + MethodRowAt(index).Name;
}

int OutputLevel(const ProgramRecord& record) {
    // Levels 1 to 8 are stored as 0 to 7 from bit 8 up: level 5 is 4 << 8, or 0x400.
    return int((record.Option & LevelMask) >> 8) + 1;
}

QString SetOutputLevel(ProgramRecord& record, int level) {
    level = std::clamp(level, 1, 8);
    record.Option = (record.Option & ~LevelMask) | (uint32_t(level - 1) << 8);
    return QString::number(level);
}

bool BusyOutput(const ProgramRecord& record) {
    return record.Option & BusyOutputBit;
}

void SetBusyOutput(ProgramRecord& record, bool on) {
    record.Option = on ? record.Option | BusyOutputBit : record.Option & ~BusyOutputBit;
}

int EndlessPlaySeconds(uint32_t option) {
    return int((option & EndlessIntervalMask) >> 3);
}

void SetEndlessPlaySeconds(ProgramRecord& record, int seconds) {
    // An Endless program has its interval in the option word, so the repeat interval is cleared.
    // The seconds must already be in range, as the shift does not limit them; the program checks
    // pass 0 to 5.
    record.RepeatInterval = 0;
    record.Option = (record.Option & ~EndlessIntervalMask) | (uint32_t(seconds) << 3);
}

// Code 3 is 30 seconds and code 104 is 99 minutes; a code outside 0 to 104 comes back unchanged as
// Invalid.
RepeatInterval RepeatIntervalOf(int code) {
    using Unit = RepeatInterval::Unit;
    if (code == 0)
        return {Unit::Off, 0};
    if (code >= 1 && code <= 6)
        return {Unit::Seconds, code * 10};
    if (code >= 7 && code <= 104)
        return {Unit::Minutes, code - 5};
    return {Unit::Invalid, code};
}

QString RepeatCountText(int count) {
    return count == 0 ? QStringLiteral("Endless") : QString::number(count);
}

// Uses its own names, such as Single for Single-Program, and prints an error text for unknown bits
// instead of falling back on Continuous.
QString MethodPrintText(uint32_t option) {
    switch (option & MethodMask) {
    case MethodContinuous:
        return QStringLiteral("Continuous");
    case MethodSingleProgram:
        return QStringLiteral("Single");
    case MethodRepeat:
        return QStringLiteral("Repeat");
    case MethodEndless:
        return QStringLiteral("Endless");
    default:
        return QStringLiteral("Setting Data Error");
    }
}

QString RepeatIntervalPrintText(int code) {
    if (code <= 0)
        return QStringLiteral("OFF");
    // Code 6, which is 60 seconds, goes on to the last line and prints as 1Minute, since 6 - 5 is
    // 1.
    if (code <= 5)
        return QString::number(code * 10) + QStringLiteral("Sec");
    return QString::number(code - 5) + QStringLiteral("Minute");
}

QString EndlessPlayPrintText(uint32_t option) {
    const int seconds = EndlessPlaySeconds(option);
    // The stored values 6 and 7 print as 0.
    return QString::number(seconds <= 5 ? seconds : 0);
}

} // namespace kr471
