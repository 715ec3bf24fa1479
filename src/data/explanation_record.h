#pragma once

#include <QString>
#include <optional>

namespace kr471 {

class TextReader;

// The explanation is written as the plain EXPLE record whenever that record reads back to the
// same text. The plain record cannot hold every text: its first line must not be empty, no line
// but the last may end with a comma, it spans at most 12 lines, and it holds only whole CR LF
// line breaks and Latin-1 characters. Any other text is written as one EXPLESC line, in which
// "\\" stands for a backslash, "\r" and "\n" for CR and LF, and "\uXXXX" for a character outside
// Latin-1. A file that holds EXPLESC was never readable before, so no readable file changes.
inline constexpr const char* ExplanationKey = "EXPLE";
inline constexpr const char* EscapedExplanationKey = "EXPLESC";

// The record's lines (without the last line end) as the writer puts them into the file.
QString ExplanationRecord(const QString& explanation);

struct PlainExplanation {
    enum Status { Ok, FormatError, PastEnd } State = Ok;
    QString Text;
};

// Reads the plain record whose value text (everything after "EXPLE,") is given, taking further
// lines from in until one ends with a comma, at most 11 of them.
PlainExplanation ReadPlainExplanation(const QString& valueText, TextReader& in);

// The explanation held by an EXPLESC value (without its closing comma); nothing when an escape
// is not one the writer makes.
std::optional<QString> UnescapeExplanation(const QString& value);

} // namespace kr471
