#include "card/test_card.h"
#include "helpers/file_bytes.h"
#include "platform/linux_file_system.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace kr471;
using kr471::test::ImageIsClean;
using kr471::test::ReadBytes;
using kr471::test::WriteBytes;

namespace {

// What the volume itself answers when a file of size bytes is written onto it: the text every
// operation of ours must pass on. (Through fusefat a full card answers EPERM, a kernel vfat
// mount ENOSPC.)
QString PlainWriteError(const QString& path, qint64 size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        return QString::fromLocal8Bit(strerror(errno));
    const QByteArray bytes(size, 'x');
    int error = 0;
    for (qint64 done = 0; done < size && error == 0;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(size - done));
        if (n < 0)
            error = errno;
        else
            done += n;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(QFile::encodeName(path).constData());
    return error ? QString::fromLocal8Bit(strerror(error)) : QString();
}

} // namespace

// Saves and copies onto real cards that cannot take them show the system's own text.
class TestCardFileErrors : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(tmp_.isValid()); }

    void aFullCardSaysWhatTheVolumeSays() {
        KR471_MOUNT_CARD(card, tmp_.path(), "full", 1, 12, "FULL");
        const QString root = card.MountPoint();
        const qint64 tooBig = 2 * 1024 * 1024;
        const QString expected = PlainWriteError(root + "/probe.bin", tooBig);
        QVERIFY2(!expected.isEmpty(), "a 2 MiB file fitted onto a 1 MiB card");
        QVERIFY(expected != QStringLiteral("Unknown error"));

        LinuxFileSystem fs;
        QVERIFY(fs.WriteFileAtomic(root + "/KR471.CSV", "old records\r\n"));
        WriteBytes(tmp_.filePath("BIG.MP2"), QByteArray(tooBig, 'a'));
        const FsResult copied = fs.CopyFile(tmp_.filePath("BIG.MP2"), root + "/BIG.MP2");
        QVERIFY(!copied);
        QCOMPARE(copied.ErrorText, expected);
        QVERIFY(!QFile::exists(root + "/BIG.MP2")); // no cut file takes the room

        const FsResult saved = fs.WriteFileAtomic(root + "/KR471.CSV", QByteArray(tooBig, 'r'));
        QVERIFY(!saved);
        QCOMPARE(saved.ErrorText, expected);
        QCOMPARE(ReadBytes(root + "/KR471.CSV"), QByteArray("old records\r\n"));
        QCOMPARE(
            QDir(root).entryList(QDir::Files | QDir::Hidden).filter("kr471", Qt::CaseInsensitive),
            QStringList{"KR471.CSV"});
        QVERIFY(card.Unmount());
        QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the card damaged");
    }

    void aReadOnlyCardSaysSo() {
        KR471_MOUNT_CARD(card, tmp_.path(), "locked", 16, 16, "LOCKED");
        LinuxFileSystem fs;
        const QString root = card.MountPoint();
        QVERIFY(fs.WriteFileAtomic(root + "/KR471.CSV", "old records\r\n"));
        QVERIFY(card.Unmount());
        QVERIFY(card.Mount(true));
        WriteBytes(tmp_.filePath("A.MP2"), "sound");
        const QString erofs = QString::fromLocal8Bit(strerror(EROFS));
        QCOMPARE(fs.WriteFileAtomic(root + "/KR471.CSV", "new").ErrorText, erofs);
        QCOMPARE(fs.CopyFile(tmp_.filePath("A.MP2"), root + "/A.MP2").ErrorText, erofs);
        QCOMPARE(fs.CreateFolder(root + "/CONTENTS").ErrorText, erofs);
        QCOMPARE(ReadBytes(root + "/KR471.CSV"), QByteArray("old records\r\n"));
    }

    // A save onto a card that was cut off (the card pulled, the program killed) leaves its
    // temporary file behind, taking room; the next save into that folder removes it.
    void aCutOffSaveIsTidiedByTheNext() {
        KR471_MOUNT_CARD(card, tmp_.path(), "tidy", 16, 16, "TIDY");
        const QString root = card.MountPoint();
        LinuxFileSystem fs;
        QVERIFY(fs.WriteFileAtomic(root + "/KR471.CSV", "first\r\n"));
        const QString left = root + '/' + TemporaryFilePrefix() + "q7Rt2x";
        WriteBytes(left, QByteArray(512 * 1024, 'x'));
        QVERIFY(fs.WriteFileAtomic(root + "/KR471.CSV", "second\r\n"));
        QCOMPARE(ReadBytes(root + "/KR471.CSV"), QByteArray("second\r\n"));
        QCOMPARE(
            QDir(root).entryList(QDir::Files | QDir::Hidden).filter("kr471", Qt::CaseInsensitive),
            QStringList{"KR471.CSV"});
        QVERIFY(card.Unmount());
        QVERIFY2(ImageIsClean(card.Image()), "fsck.fat finds the card damaged");
    }

private:
    QTemporaryDir tmp_;
};

QTEST_GUILESS_MAIN(TestCardFileErrors)
#include "tst_card_file_errors.moc"
