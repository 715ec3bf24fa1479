#pragma once

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kr471::test {

// A character device node of the test's own in folder, for the device of /dev/full (1, 7):
// whatever the code under test does with it (even renaming a file over it), the machine's own
// /dev/full stays as it is. "" with the reason in why when nodes cannot be made here.
inline QString OwnFullDevice(const QString& folder, QString& why) {
    const QString path = folder + QStringLiteral("/full");
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISCHR(st.st_mode))
        return path;
    ::unlink(name.constData());
    if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
        why = QStringLiteral("no device node can be made here: ") +
              QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    return path;
}

} // namespace kr471::test
