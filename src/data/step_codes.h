#pragma once

#include "data/setting_data.h"
#include "data/step_text.h"

#include <QString>
#include <array>

namespace kr471 {

// A stored step as its box shows it on a card of `slotCount` slots: "" for a code that is no
// step, and for a sentence step naming a slot the card does not have.
QString StepShownOnCard(const QString& stored, int slotCount);

// The check run when a step box is left.
struct StepEntry {
    enum class Kind { Empty, Step, Error };
    Kind Result = Kind::Error;
    QString Shown;  // the box text after the check
    QString Stored; // the code to store (Kind::Step)
};
StepEntry CheckStepEntry(const QString& text, int slotCount);

// One program's steps as stored and as their boxes show them; the list operations move both
// together.
struct StepList {
    std::array<QString, StepCount> Stored;
    std::array<QString, StepCount> Shown;
};

// Removes step c; the steps after it move up by one.
void DeleteStep(StepList& list, int c);
// Opens an empty step at c; refused (false) when the last step is in use.
bool InsertStep(StepList& list, int c);
// Closes the gaps. Returns the last box that received a step, or -1 when nothing moved.
int MoveStepsForward(StepList& list);
// When every box is empty, step 0 becomes the program's own sentence (program 7: A007 stored
// 0007). Returns whether it did.
bool EnsureDefaultStep(StepList& list, int programNo);

} // namespace kr471
