#pragma once

#include <QString>

namespace kr471 {

// text as a window title shows it as written: Qt takes "[*]" in a title for the marker of unsaved
// changes, and shows a doubled one as "[*]".
QString TitleShowingAsWritten(const QString& text);

} // namespace kr471
