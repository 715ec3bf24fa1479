#include "editor/explanation_limits.h"

#include <QStringList>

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
    if (breaks > ExplanationMaxBreaks)
        return false;
    const QStringList lines = boxText.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1Char(',')))
            return false;
    return true;
}

} // namespace kr471
