#pragma once

#include <QString>

namespace kr471 {

class Prompter;

// The user guide's first page: one folder up from the program (share/doc/kr471/guide, where the
// build tree and a moved installation hold it), then the installed documentation folder; "" where
// neither holds it.
QString UserGuidePath();

// Asks the desktop to show the guide in its browser; says so where there is no guide or the
// desktop cannot show it.
void OpenUserGuide(Prompter& prompter);

} // namespace kr471
