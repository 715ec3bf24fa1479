#include "data/step_text.h"

#include "data/text_checks.h"

namespace kr471 {

QString StepDisplayText(const QString& stored) {
    if (stored.size() != 4 || !IsDigitText(stored))
        return {};
    if (stored[0] == '0')
        return QLatin1Char('A') + stored.mid(1);
    if (stored[0] != '2')
        return {};
    if (stored[1] == '2')
        return QStringLiteral("M%1.%2").arg(stored[2]).arg(stored[3]);
    if (stored.mid(1).toInt() < 10)
        return QStringLiteral("M%1.0").arg(stored[3]);
    return QLatin1Char('M') + stored.mid(1);
}

} // namespace kr471
