/*
 * Converts explanation text between the box's LF line breaks and the stored CR LF pairs, and
 * measures box text by its stored length, so that the limits apply to what the file will hold.
 */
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

namespace {

qsizetype Breaks(const QString& boxText) {
    return boxText.count(QLatin1Char('\n'));
}

// As the file holds it: each line break is a CR LF pair.
qsizetype StoredLength(const QString& boxText) {
    // size() counts each "\n" once and Breaks adds the CR: "a\nb" is 3 characters in the box and 4
    // stored.
    return boxText.size() + Breaks(boxText);
}

} // namespace

bool ExplanationFits(const QString& boxText) {
    return StoredLength(boxText) <= ExplanationMaxChars && Breaks(boxText) <= ExplanationMaxBreaks;
}

bool ExplanationEditAllowed(const QString& before, const QString& after) {
    return ExplanationFits(after) ||
           (StoredLength(after) <= StoredLength(before) && Breaks(after) <= Breaks(before));
}

} // namespace kr471
