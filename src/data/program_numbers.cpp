/*
 * Turns program numbers into text and back, and copies one program onto another. Callers count
 * programs from 1 to ProgramCount, while the arrays in SettingData count from 0.
 */
#include "data/program_numbers.h"

#include <algorithm>

namespace kr471 {

QString ProgramNoText(int programNo) {
    return QStringLiteral("P%1").arg(programNo, 3, 10, QChar(u'0'));
}

bool IsProgramNoText(const QString& text) {
    // Characters after the fourth are not looked at, so CheckProgramNoEntry refuses longer texts
    // itself.
    const int n = std::min<int>(text.size(), 4);
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'P' || c == u'p') {
            if (i != 0)
                return false;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

std::optional<int> CheckProgramNoEntry(const QString& text) {
    // The box holds at most four characters; a longer text is nothing it could show.
    if (text.isEmpty() || text == u"P" || text == u"p" || text.size() > 4 || !IsProgramNoText(text))
        return std::nullopt;
    const QString digits = (text[0] == u'P' || text[0] == u'p') ? text.mid(1) : text;
    // One to four digits are left here, so toInt cannot fail: P7 gives 7, P000 gives 1 and 9999
    // gives 64.
    const int n = digits.toInt();
    return std::clamp(n, 1, ProgramCount);
}

QString ProgramCopyQuestion(const QString& sourceText, const QString& targetText) {
    return QStringLiteral("Program setting copy ") + sourceText + QStringLiteral("->") + targetText;
}

void CopyProgram(SettingData& data, int source, int target) {
    // Both numbers are tested before either is used as an index; a bad one leaves data untouched.
    if (source < 1 || source > ProgramCount || target < 1 || target > ProgramCount)
        return;
    data.Steps[target - 1] = data.Steps[source - 1];
    data.Programs[target - 1] = data.Programs[source - 1];
}

} // namespace kr471
