/*
 * Turns the explanation text into its record in the setting file and back. ExplanationRecord first
 * builds the plain form and reads it again through ReadPlainExplanation; only when the text does
 * not survive that does it fall back on Escape, which UnescapeExplanation undoes. Because the
 * reader itself is the test, a change to its limits also changes which texts are escaped.
 */
#include "data/explanation_record.h"

#include "data/setting_lines.h"
#include "data/text_checks.h"
#include "platform/code_page.h"

namespace kr471 {

namespace {

constexpr int MaxAddedLines = 11;

QString Escape(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            // Only a CR before an LF would end the line; a lone CR stays as it is, so the
            // escaped line is never longer than the line it was read from.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                out += QLatin1String("\\r");
            else
                out += c;
            break;
        // toUpper covers the four digits only; the u stays lower case, as UnescapeExplanation
        // expects it.
        default:
            if (IsCodePageChar(c))
                out += c;
            else
                out += QLatin1String("\\u") +
                       QStringLiteral("%1").arg(c.unicode(), 4, 16, QChar('0')).toUpper();
        }
    }
    return out;
}

// Tries the record out on the reader. The text "a,", CR LF, "b" gives a record whose first line
// already ends with a comma, so the reader stops at "a" with a line left over, and the text has to
// be escaped.
bool PlainReadsBack(const QString& explanation, const QString& record) {
    if (!IsCodePageText(explanation))
        return false; // would come back as "?"
    SettingLines lines(record + QLatin1String("\r\n"));
    const QStringView first = lines.Next();
    const QStringView valueText = first.mid(qsizetype(qstrlen(ExplanationKey)) + 1);
    // A text that begins with a line break ends here. An empty text does not: its record is
    // "EXPLE,,", which leaves "," as the value.
    if (valueText.isEmpty())
        return false; // a bare "EXPLE," line is skipped by the reader
    const PlainExplanation read = ReadPlainExplanation(valueText, lines);
    return read.State == PlainExplanation::Ok && lines.AtEnd() && read.Text == explanation;
}

} // namespace

QString ExplanationRecord(const QString& explanation) {
    const QString plain = QLatin1String(ExplanationKey) + ',' + explanation + ',';
    if (PlainReadsBack(explanation, plain))
        return plain;
    return QLatin1String(EscapedExplanationKey) + ',' + Escape(explanation) + ',';
}

PlainExplanation ReadPlainExplanation(QStringView valueText, SettingLines& lines) {
    PlainExplanation result;
    QString text = valueText.toString();
    // The first line and 11 more make the limit of 12. Running out of lines on the way is PastEnd,
    // while 12 lines without a closing comma are a FormatError; Text stays empty in both cases.
    for (int added = 0; added < MaxAddedLines && !text.endsWith(','); ++added) {
        if (lines.AtEnd()) {
            result.State = PlainExplanation::PastEnd;
            return result;
        }
        text += QLatin1String("\r\n");
        text += lines.Next();
    }
    if (!text.endsWith(',')) {
        result.State = PlainExplanation::FormatError;
        return result;
    }
    text.chop(1);
    result.Text = text;
    return result;
}

std::optional<QString> UnescapeExplanation(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has no character to go with it, so the value is refused.
        if (++i >= value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case '\\':
            out += '\\';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 'u': {
            const QString digits = value.mid(i + 1, 4).toString();
            // Near the end of the value mid gives fewer than four characters, so the length is
            // tested along with the digits before HexValue is dereferenced.
            if (digits.size() != 4 || !IsHexText(digits))
                return std::nullopt;
            out += QChar(char16_t(*HexValue(digits)));
            // Moves i from the u to the last digit; the loop's own ++i then steps past it.
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace kr471
