#pragma once

#include <QString>

namespace kr471 {

constexpr int ExplanationMaxChars = 350; // counted as stored, a line break as its CR LF pair
constexpr int ExplanationMaxBreaks = 10;

// The explanation box shows line breaks as "\n"; the document holds them as CR LF.
QString ExplanationToBox(const QString& stored);
QString ExplanationFromBox(const QString& boxText);

// Whether the box's text may stay: at most 350 characters and 10 line breaks. Any line may end
// with a comma: the setting file writer keeps such a text whole.
bool ExplanationFits(const QString& boxText);

} // namespace kr471
