#pragma once

#include "data/setting_data.h"

#include <QString>
#include <optional>

namespace kr471 {

// One row of the playback method list.
struct MethodRow {
    QString Name;            // MethodName: "Continuous", "Single-Program", "Repeat", "Endless"
    uint32_t Bits;           // bits 13-15 of the option word
    bool RepeatGroup;        // fraPrg1 shown
    bool IntervalGroup;      // fraPrg2 shown
    bool BusyGroup;          // fraPrg3 shown
    QString IntervalCaption; // lblPrgInt; empty: left as it is
    bool StepInput;          // cmdProgStep enabled
};

constexpr int MethodRowCount = 4;
constexpr int EndlessRow = 3;
const MethodRow& MethodRowAt(int index);
// The list entry of the method bits, or nothing for bits no method has.
std::optional<int> KnownMethodIndex(uint32_t option);
// The list entry of the method bits; unknown methods show as Continuous.
int MethodIndexOf(uint32_t option);
// Clears bits 13..31 and sets the method of list entry `index`; the other bits stay.
void SetMethodBits(ProgramRecord& record, int index);
// The list entry's text: "1.Continuous" ...
QString MethodItemText(int index);

int OutputLevel(const ProgramRecord& record); // 1..8
// Stores a level (limited to 1..8) and returns its text.
QString SetOutputLevel(ProgramRecord& record, int level);

bool BusyOutput(const ProgramRecord& record);
void SetBusyOutput(ProgramRecord& record, bool on);

// The Endless play interval of bits 3-5: 0 off, 1..5 seconds (6 and 7 are no valid value).
int EndlessPlaySeconds(uint32_t option);
// Stores an Endless play interval; the repeat interval is then 0.
void SetEndlessPlaySeconds(ProgramRecord& record, int seconds);

// The repeat interval code as the user reads it: off, 10..60 seconds or 2..99 minutes.
struct RepeatInterval {
    enum class Unit { Off, Seconds, Minutes, Invalid };
    Unit In = Unit::Invalid;
    int Amount = 0;
};
RepeatInterval RepeatIntervalOf(int code);

// The repeat count as shown: "Endless" for 0, else the number.
QString RepeatCountText(int count);

// The printed program page's texts, which differ from the window's: the method as "Continuous",
// "Single", "Repeat", "Endless" or "Setting Data Error"; the repeat interval as "OFF", 10..50
// followed by "Sec", or the code less 5 followed by "Minute" (code 6 prints 1Minute); the
// Endless play interval of bits 3-5 as "1".."5", anything else "0".
QString MethodPrintText(uint32_t option);
QString RepeatIntervalPrintText(int code);
QString EndlessPlayPrintText(uint32_t option);

} // namespace kr471
