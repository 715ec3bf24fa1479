/*
 * Checks single characters and whole texts against fixed sets, and reads hexadecimal text into a
 * number.
 */
#include "data/text_checks.h"

namespace kr471 {

namespace {

// The value of an ASCII hex digit, or -1.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

bool IsFileNameText(const QString& text) {
    static const QString forbidden = QStringLiteral("\\/:*?<>|,\";");
    for (QChar c : text)
        if (forbidden.contains(c))
            return false;
    return true;
}

bool IsDigitText(const QString& text) {
    for (QChar c : text)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

bool IsHexText(const QString& text) {
    for (QChar c : text)
        if (HexDigit(c) < 0)
            return false;
    return true;
}

// Empty text gives 0. "1G2" gives 256: the 2 is gathered first, G resets the value to 0, and the 1
// still counts at its own place, 16 * 16.
std::optional<int32_t> HexValue(const QString& text) {
    // The place value grows past 32 bits after the eighth character.
    if (text.size() > 7)
        return std::nullopt;
    int32_t value = 0;
    int32_t place = 1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            value = 0;
        else
            value += digit * place;
        // Grows after a bad character too, so the digits to its left keep their positions.
        place *= 16;
    }
    return value;
}

} // namespace kr471
