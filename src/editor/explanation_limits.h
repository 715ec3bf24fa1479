#pragma once

#include <QString>

namespace kr471 {

constexpr int ExplanationMaxChars = 350; // counted as stored, a line break as its CR LF pair
constexpr int ExplanationMaxBreaks = 10;

// The explanation box shows line breaks as "\n"; the document holds them as CR LF.
QString ExplanationToBox(const QString& stored);
QString ExplanationFromBox(const QString& boxText);

// Whether the box's text may stay: at most 350 characters and 10 line breaks, and no line but
// the last ending with a comma (the setting file ends the explanation at such a line, so the
// rest of the file could not be read back).
bool ExplanationFits(const QString& boxText);

} // namespace kr471
