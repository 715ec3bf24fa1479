#pragma once

#include <QString>

namespace kr471 {

// A name shown as a menu item's caption exactly as it is written: "&" would mark the next letter
// as the item's key ("R&D 2" read "RD 2"), and a tab would push the rest into the shortcut
// column, so "&" is doubled and tabs and other control characters show as blanks.
QString LiteralMenuText(const QString& name);

} // namespace kr471
