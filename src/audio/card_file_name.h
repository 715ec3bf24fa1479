#pragma once

#include <QString>
#include <functional>

namespace kr471 {

// The 8.3 upper-case name a sound converted from `sourceName` gets: the first eight letters and
// digits of its name without extension, and ".MP2" ("Welcome Message.m4a" gives "WELCOMEM.MP2").
// When that name is taken, the first free of "WELCOM~1.MP2", "WELCOM~2.MP2", ...; `taken` answers
// for a name whether it is in use (ignoring letter case is up to it). A name without a letter or
// digit becomes "SOUND".
QString CardFileName(const QString& sourceName, const std::function<bool(const QString&)>& taken);

} // namespace kr471
