#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

namespace kr471 {

// True for 0..9 only (QChar::isDigit also takes other scripts' digits).
inline bool IsAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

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
