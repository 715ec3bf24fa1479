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

} // namespace kr471
