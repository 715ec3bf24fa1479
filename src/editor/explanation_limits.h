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

// Whether an edit of the box from before to after may stay: after fits the limits, or, for a
// text over them (read from a file), the edit makes it no longer and adds no line break, so
// that such a text can still be mended.
bool ExplanationEditAllowed(const QString& before, const QString& after);

} // namespace kr471
