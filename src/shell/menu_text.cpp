/*
 * Builds the caption one character at a time, so "R&D", a tab and "2" come out as "R&&D 2".
 */
#include "shell/menu_text.h"

namespace kr471 {

QString LiteralMenuText(const QString& name) {
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('&'))
            text += QLatin1String("&&");
        else if (c.category() == QChar::Other_Control)
            text += QLatin1Char(' ');
        else
            text += c;
    }
    return text;
}

} // namespace kr471
