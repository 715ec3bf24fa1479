/*
 * Validates stored four-digit step codes and turns them into text for the box and the printed
 * page. The box text goes through IsStepCode first, whereas the print text is built from the
 * number without that check.
 */
#include "data/step_text.h"

#include "data/setting_data.h"
#include "data/text_checks.h"

namespace kr471 {

bool IsStepCode(const QString& stored) {
    if (stored.size() != 4 || !IsDigitText(stored))
        return false;
    const int n = stored.mid(1).toInt();
    if (stored[0] == u'0')
        return n >= 1 && n <= SlotCount; // kept whatever the card size, which may change back
    // 2128 to 2199 and 2300 upwards are no steps.
    if (stored[0] == u'2')
        return n <= 127 || (n >= 200 && n <= 299);
    return false;
}

QString StepDisplayText(const QString& stored) {
    if (!IsStepCode(stored))
        return {};
    if (stored[0] == u'0')
        return QLatin1Char('A') + stored.mid(1);
    if (stored[1] == u'2')
        return QStringLiteral("M%1.%2").arg(stored[2]).arg(stored[3]);
    // 2005 shows as M5.0, but 2012 as M012.
    if (stored.mid(1).toInt() < 10)
        return QStringLiteral("M%1.0").arg(stored[3]);
    return QLatin1Char('M') + stored.mid(1);
}

QString StepPrintText(const QString& stored) {
    const int v = stored.toInt();
    if (v <= 2200)
        return QLatin1Char(v >= 2000 ? 'M' : 'A') + stored.right(3);
    return QLatin1Char('M') + stored.mid(2, 1) + QLatin1Char('.') + stored.right(1);
}

} // namespace kr471
