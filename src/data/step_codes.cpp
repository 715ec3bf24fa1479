/*
 * Checks typed step text, turns it into a stored code, and edits one program's list of steps. A
 * step exists twice, as the stored code and as the text in its box, and the list operations move
 * both at the same index so that they stay paired. What a box shows depends on the card's slot
 * count while the stored code does not, so Shown can be empty where Stored is not.
 */
#include "data/step_codes.h"

#include "data/text_checks.h"

namespace kr471 {

namespace {

bool IsStepLetter(QChar c) {
    return c == u'A' || c == u'a' || c == u'M' || c == u'm';
}

bool IsMLetter(QChar c) {
    return c == u'M' || c == u'm';
}

QString ThreeDigits(int n) {
    return QStringLiteral("%1").arg(n, 3, 10, QChar(u'0'));
}

StepEntry Refused() {
    return {StepEntry::Kind::Error, QString(), QString()};
}

} // namespace

// The slot number is compared only for codes starting with 0: "0200" on a 128-slot card shows
// nothing, while M codes go straight to StepDisplayText.
QString StepShownOnCard(const QString& stored, int slotCount) {
    if (stored.startsWith(u'0') && stored.mid(1).toInt() > slotCount)
        return {};
    return StepDisplayText(stored);
}

// The loop settles which characters may stand where, so the conversions below it meet only digits.
// "12", "a12" and "A012" all give A012 stored as 0012.
StepEntry CheckStepEntry(const QString& text, int slotCount) {
    if (text.isEmpty())
        return {StepEntry::Kind::Empty, QString(), QString()};
    if (text.size() >= 5)
        return Refused();

    const bool mLetter = IsMLetter(text[0]);
    QString u = text;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsStepLetter(c)) {
            if (i != 0)
                return Refused();
            // The letter becomes a leading zero so that toInt reads the whole text: "M12" is read
            // as "012".
            u[0] = u'0';
        } else if (c == u'.') {
            if (i != 2 || !mLetter)
                return Refused();
        } else if (!IsAsciiDigit(c)) {
            return Refused();
        }
    }

    if (mLetter && text.size() >= 2) {
        if (text.size() >= 3 && text[2] == u'.') {
            if (text.size() < 4)
                return Refused();
            const int x = text[1].digitValue();
            const int y = text[3].digitValue();
            // "M1.5" gives 2215; with y at 0 the plain range is used, so "M5.0" and "M5" both
            // store 2005.
            const int code = y == 0 ? 2000 + x : 2200 + 10 * x + y;
            return {StepEntry::Kind::Step, 'M' + text.mid(1, 3), QString::number(code)};
        }
        const int n = u.toInt();
        if (n >= 128)
            return Refused();
        return {StepEntry::Kind::Step, 'M' + ThreeDigits(n), QString::number(2000 + n)};
    }

    // A lone "A" or "M" arrives here as "0" and is refused by the lower limit.
    const int n = u.toInt();
    if (n <= 0 || n > slotCount)
        return Refused();
    return {StepEntry::Kind::Step, 'A' + ThreeDigits(n), '0' + ThreeDigits(n)};
}

void DeleteStep(StepList& list, int c) {
    if (c < 0 || c >= StepCount)
        return;
    for (int k = c; k < StepCount - 1; ++k) {
        list.Stored[k] = list.Stored[k + 1];
        list.Shown[k] = list.Shown[k + 1];
    }
    list.Stored[StepCount - 1].clear();
    list.Shown[StepCount - 1].clear();
}

bool InsertStep(StepList& list, int c) {
    // Asked before the range check, so a full list returns false whatever c is.
    if (!list.Stored[StepCount - 1].isEmpty())
        return false;
    if (c < 0 || c >= StepCount)
        return true;
    // Runs from the end down, so each step is copied before its place is overwritten.
    for (int k = StepCount - 1; k > c; --k) {
        list.Stored[k] = list.Stored[k - 1];
        list.Shown[k] = list.Shown[k - 1];
    }
    list.Stored[c].clear();
    list.Shown[c].clear();
    return true;
}

// Gaps are judged by Shown. With steps in boxes 0, 2 and 4, box 1 takes the second and box 2 the
// third, and 2 is returned.
int MoveStepsForward(StepList& list) {
    int last = -1;
    for (int i = 0; i < StepCount; ++i) {
        if (!list.Shown[i].isEmpty())
            continue;
        int next = i + 1;
        while (next < StepCount && list.Shown[next].isEmpty())
            ++next;
        if (next == StepCount)
            break;
        list.Shown[i] = list.Shown[next];
        list.Stored[i] = list.Stored[next];
        list.Shown[next].clear();
        list.Stored[next].clear();
        last = i;
    }
    return last;
}

bool EnsureDefaultStep(StepList& list, int programNo) {
    for (const QString& s : list.Shown)
        if (!s.isEmpty())
            return false;
    list.Shown[0] = 'A' + ThreeDigits(programNo);
    list.Stored[0] = '0' + ThreeDigits(programNo);
    return true;
}

} // namespace kr471
