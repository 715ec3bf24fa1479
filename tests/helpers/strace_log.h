#pragma once

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace kr471::test {

// The lines of an `strace -f -o FILE` log, each call whole on one line. A call that another
// thread's call interrupts is written as two lines ("1234  fsync(5</x> <unfinished ...>" and
// later "1234  <... fsync resumed>) = 0"): the two are put back together, where the call began,
// so that a check of "CALL(ARGS) = 0" sees it however busy the machine was. strace pads a short
// call to a column before its result: the padding is one blank here.
inline QStringList StraceCalls(const QByteArray& log) {
    static const QString unfinished = QStringLiteral(" <unfinished ...>");
    static const QRegularExpression resumed(QStringLiteral(R"(^(\d+) +<\.\.\. \w+ resumed>(.*)$)"));
    static const QRegularExpression padded(QStringLiteral(R"(^(.*\))\s{2,}(= .*)$)"));
    QStringList lines;
    QHash<QString, qsizetype> open; // pid -> its unfinished call's line
    for (const QByteArray& raw : log.split('\n')) {
        const QString line = QString::fromLocal8Bit(raw);
        if (line.endsWith(unfinished)) {
            open.insert(line.section(u' ', 0, 0), lines.size());
            lines << line.chopped(unfinished.size());
            continue;
        }
        const QRegularExpressionMatch m = resumed.match(line);
        if (m.hasMatch() && open.contains(m.captured(1))) {
            lines[open.take(m.captured(1))] += m.captured(2);
            continue;
        }
        lines << line;
    }
    for (QString& line : lines)
        line.replace(padded, QStringLiteral("\\1 \\2"));
    return lines;
}

} // namespace kr471::test
