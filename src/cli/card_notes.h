#pragma once

#include "card/card_plan.h"

#include <QTextStream>

namespace kr471::cli {

// Names the sentence files of the table that no card write of the project puts on a card: those
// missing from the project folder and those the unit does not play.
void PrintLeftOff(const CardContents& contents, QTextStream& out);

} // namespace kr471::cli
