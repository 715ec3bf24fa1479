#include "data/upper_code_page.h"

#include "platform/code_page.h"

namespace kr471 {

QString UpperCodePage(QString text) {
    for (QChar& c : text) {
        const QChar upper = c.toUpper();
        if (upper != c && IsCodePageChar(upper))
            c = upper;
    }
    return text;
}

} // namespace kr471
