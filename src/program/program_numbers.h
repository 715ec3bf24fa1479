#pragma once

#include "data/setting_data.h"

#include <QString>
#include <array>
#include <optional>

namespace kr471 {

// "P" and the program number in three digits: P001 ... P064.
QString ProgramNoText(int programNo);

// True unless one of the first four characters is a "P" or "p" after the first position, or
// anything else that is no digit. "" and "P" pass.
bool IsProgramNoText(const QString& text);

// The check of a typed program number: the number it stands for (0 gives 1, above 64 gives 64),
// or nothing when the entry is refused.
std::optional<int> CheckProgramNoEntry(const QString& text);

// The question asked before a copy: "Program setting copy P001->P002".
QString ProgramCopyQuestion(const QString& sourceText, const QString& targetText);

// Copies the steps, option word, name, repeat count and repeat interval of program `source`
// onto program `target` (numbers 1..64).
void CopyProgram(SettingData& data, int source, int target);

// The open program windows: which program each of the eight window slots shows.
class ProgramWindowTable {
public:
    static constexpr int SlotCount = 8;
    enum class Refusal { None, AllInUse, AlreadyOpen };
    struct Claim {
        Refusal Refused = Refusal::None;
        int Slot = -1; // 0..7 when not refused
    };

    // Claims the first free slot for program n.
    Claim Open(int programNo);
    // Frees every slot showing program n.
    void Close(int programNo);

    int OpenProgramCount() const { return openCount_; }
    int OpenProgramNo(int slot) const { return openNo_[slot]; }
    bool AnyInUse() const;

private:
    std::array<int, SlotCount> openNo_{};
    int openCount_ = 0;
};

} // namespace kr471
