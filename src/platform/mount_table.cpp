#include "platform/mount_table.h"

#include <QFile>

namespace kr471 {

namespace {

// The kernel writes space, tab, newline and backslash as three octal digits after a backslash.
QByteArray Unescape(const QByteArray& field) {
    if (!field.contains('\\'))
        return field; // nearly every field: shared, not copied
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && value < 256) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

// Names as every later call encodes them again (QFile::encodeName).
QString Decode(const QByteArray& field) {
    return QFile::decodeName(Unescape(field));
}

} // namespace

QList<MountEntry> ParseMountInfo(const QByteArray& text) {
    QList<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        // id parent major:minor root mountpoint options [optional fields...] - type source super
        const QList<QByteArray> f = line.split(' ');
        const qsizetype dash = f.indexOf("-");
        if (f.size() < 6 || dash < 6 || dash + 2 >= f.size())
            continue;
        const QList<QByteArray> dev = f[2].split(':');
        if (dev.size() != 2)
            continue;
        MountEntry e;
        bool okMajor = false;
        bool okMinor = false;
        e.id = QString::fromLatin1(f[0]);
        e.major = dev[0].toInt(&okMajor);
        e.minor = dev[1].toInt(&okMinor);
        if (!okMajor || !okMinor)
            continue;
        e.root = Decode(f[3]);
        const QByteArray mountPoint = Unescape(f[4]);
        e.mountPoint = QFile::decodeName(mountPoint);
        e.mountPointReachable = QFile::encodeName(e.mountPoint) == mountPoint;
        e.fsType = Decode(f[dash + 1]);
        e.source = Decode(f[dash + 2]);
        e.options = QString::fromLatin1(f[5]);
        if (dash + 3 < f.size())
            e.superOptions = Decode(f[dash + 3]);
        entries.append(e);
    }
    return entries;
}

QList<MountEntry> ReadMountInfo(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A proc file has no size; readAll reads until the end.
    return ParseMountInfo(file.readAll());
}

} // namespace kr471
