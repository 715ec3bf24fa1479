#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace kr471 {

// True when the text holds none of \ / : * ? < > | , " ;
bool IsFileNameText(const QString& text);
// True when every character is an ASCII digit (the empty text too).
bool IsDigitText(const QString& text);
// True when every character is an ASCII hexadecimal digit (the empty text too).
bool IsHexText(const QString& text);
// The text read as hexadecimal, last character first; a character that is no hex digit discards
// what was gathered to its right. Eight or more characters overflow: no value.
std::optional<int32_t> HexValue(const QString& text);

} // namespace kr471
