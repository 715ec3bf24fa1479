/*
 * Prints an entry for each missing file, then each refused file's name with the reason indented on
 * the next line.
 */
#include "cli/card_notes.h"

#include "cli/commands.h"

namespace kr471::cli {

void PrintLeftOff(const CardContents& contents, QTextStream& out) {
    for (const QString& name : contents.Missing)
        out << MissingFileText(name) << '\n';
    for (const RefusedFile& refused : contents.Refused)
        out << "Not played by the unit: " << refused.Name << "\n  " << refused.Reason << '\n';
}

} // namespace kr471::cli
