#pragma once

#include "data/fixed_texts.h"
#include "data/program_option.h"
#include "data/setting_data.h"

#include <QString>
#include <QStringList>

namespace kr471 {

enum class IntervalUnit { Seconds, Minutes };

// A box check's outcome: what the box shows afterwards, and whether the entry was refused (the
// caller then shows IncorrectValueText()). The record already holds the valid value.
struct BoxCheck {
    QString Text;
    bool Error = false;
};

// The interval box as an opened Endless program shows its play interval (bits 3-5): "OFF",
// "1".."5"; 6 and 7 are refused and show "OFF".
BoxCheck EndlessIntervalText(uint32_t option);

// Shows the stored repeat interval: the unit to select and the box text, after the interval
// check ran on it. boxText is what the box holds before (an Endless window keeps it).
struct IntervalShown {
    IntervalUnit Unit;
    QString Text;
    bool Error = false;
};
IntervalShown ShowInterval(ProgramRecord& record, const QString& boxText, bool endless);

// The check run when the interval box is left.
BoxCheck CheckInterval(ProgramRecord& record, const QString& text, IntervalUnit unit, bool endless);

// A click on a unit option: seconds start at OFF, minutes at 2. Returns the box text.
QString ChangeIntervalUnit(ProgramRecord& record, IntervalUnit unit, bool endless);

// The up/down controls: their values in the up direction, the position the record stands at,
// and storing a new position (which returns the box text).
QStringList IntervalCycle(IntervalUnit unit, bool endless);
int IntervalCycleIndex(const ProgramRecord& record, IntervalUnit unit, bool endless);
QString SetIntervalCycleIndex(ProgramRecord& record, IntervalUnit unit, bool endless, int index);

constexpr int RepeatCountCycleSize = 129; // Endless, 1 .. 128
// Applied to the repeat-count box on every typed change: the letters at its end go, unless the
// box holds "Endless".
QString FilterRepeatCountTyping(const QString& text);
BoxCheck CheckRepeatCount(ProgramRecord& record, const QString& text);
int RepeatCountCycleIndex(const ProgramRecord& record);
QString SetRepeatCountCycleIndex(ProgramRecord& record, int index);

constexpr int OutputLevelCycleSize = 8;
BoxCheck CheckOutputLevel(ProgramRecord& record, const QString& text);

// A name of at most 8 characters is kept; a longer one gives way to the stored name.
QString CheckProgramName(ProgramRecord& record, const QString& text);

// What OK and Apply do to every program before applying: Continuous programs get interval 0,
// count 1 and the busy output; Single-Program programs count 0; Endless programs interval 0.
void NormalisePrograms(std::array<ProgramRecord, ProgramCount>& programs);

} // namespace kr471
