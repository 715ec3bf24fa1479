#pragma once

#include <QString>

namespace kr471 {

// A stored step code as its box shows it: 0nnn is the sentence step Annn, 2nnn (nnn up to 127)
// the M step Mn.0 or Mnnn, 22xy the M step Mx.y. Anything else is no step and shows "".
QString StepDisplayText(const QString& stored);
// True for the codes StepDisplayText can show.
bool IsStepCode(const QString& stored);
// A stored step as the printed program page shows it, read as a number v: up to 2200, "M" and
// its last three characters from 2000 on, else "A" and them (0012 prints A012, 2005 M005);
// above 2200 "M", its third character, "." and its last (2305 prints M0.5).
QString StepPrintText(const QString& stored);

} // namespace kr471
