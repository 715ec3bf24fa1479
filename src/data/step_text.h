#pragma once

#include <QString>

namespace kr471 {

// A stored step code as its box shows it: 0nnn is the sentence step Annn, 2nnn (nnn up to 127)
// the M step Mn.0 or Mnnn, 22xy the M step Mx.y. Anything else is no step and shows "".
QString StepDisplayText(const QString& stored);
// True for the codes StepDisplayText can show.
bool IsStepCode(const QString& stored);

} // namespace kr471
