#include "data/explanation_record.h"

#include "data/text_checks.h"
#include "platform/memory_text_reader.h"

namespace kr471 {

namespace {

constexpr int MaxAddedLines = 11;

QString Escape(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            if (c.unicode() > 0xFF)
                out += QLatin1String("\\u") +
                       QStringLiteral("%1").arg(c.unicode(), 4, 16, QChar('0')).toUpper();
            else
                out += c;
        }
    }
    return out;
}

bool PlainReadsBack(const QString& explanation, const QString& record) {
    const QByteArray bytes = record.toLatin1() + "\r\n";
    if (QString::fromLatin1(bytes) != record + QLatin1String("\r\n"))
        return false; // a character outside Latin-1
    MemoryTextReader in(bytes);
    const QString first = in.ReadLine();
    const QString valueText = first.mid(qsizetype(qstrlen(ExplanationKey)) + 1);
    if (valueText.isEmpty())
        return false; // a bare "EXPLE," line is skipped by the reader
    const PlainExplanation read = ReadPlainExplanation(valueText, in);
    return read.State == PlainExplanation::Ok && in.AtEnd() && read.Text == explanation;
}

} // namespace

QString ExplanationRecord(const QString& explanation) {
    const QString plain = QLatin1String(ExplanationKey) + ',' + explanation + ',';
    if (PlainReadsBack(explanation, plain))
        return plain;
    return QLatin1String(EscapedExplanationKey) + ',' + Escape(explanation) + ',';
}

PlainExplanation ReadPlainExplanation(const QString& valueText, TextReader& in) {
    PlainExplanation result;
    QString text = valueText;
    for (int added = 0; added < MaxAddedLines && !text.endsWith(','); ++added) {
        if (in.AtEnd()) {
            result.State = PlainExplanation::PastEnd;
            return result;
        }
        text += QLatin1String("\r\n") + in.ReadLine();
    }
    if (!text.endsWith(',')) {
        result.State = PlainExplanation::FormatError;
        return result;
    }
    text.chop(1);
    result.Text = text;
    return result;
}

std::optional<QString> UnescapeExplanation(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != '\\') {
            out += c;
            continue;
        }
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
            const QString digits = value.mid(i + 1, 4);
            if (digits.size() != 4 || !IsHexText(digits))
                return std::nullopt;
            out += QChar(char16_t(*HexValue(digits)));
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
