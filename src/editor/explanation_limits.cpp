#include "editor/explanation_limits.h"

namespace kr471 {

QString ExplanationToBox(const QString& stored) {
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString ExplanationFromBox(const QString& boxText) {
    QString text = boxText;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

bool ExplanationFits(const QString& boxText) {
    const qsizetype breaks = boxText.count(QLatin1Char('\n'));
    if (boxText.size() + breaks > ExplanationMaxChars)
        return false;
    return breaks <= ExplanationMaxBreaks;
}

} // namespace kr471
