/*
 * Raises text to upper case one character at a time, so the result is as long as the input; ASCII
 * letters need no code page lookup.
 */
#include "data/upper_code_page.h"

#include "platform/code_page.h"

namespace kr471 {

QString UpperCodePage(QStringView text) {
    QString out;
    out.reserve(text.size() + 4); // room for the extension the reader adds
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            out += (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 0x20) : c;
            continue;
        }
        const QChar upper = c.toUpper();
        out += IsCodePageChar(upper) ? upper : c;
    }
    return out;
}

} // namespace kr471
