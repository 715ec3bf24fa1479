#include "card/test_card.h"
#include "helpers/file_bytes.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace kr471::test;

namespace {

// The processes whose arguments name path.
QList<qint64> ProcessesNaming(const QString& path) {
    QList<qint64> found;
    const QByteArray name = QFile::encodeName(path);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (number && cmdline.open(QIODevice::ReadOnly) &&
            cmdline.readAll().split('\0').contains(name))
            found << pid;
    }
    return found;
}

// A script in a folder of its own: it runs the real program of that name, then logs its exit
// code, so that a test knows an attempt has ended.
QString LoggingWrapper(const QString& folder, const QString& program) {
    const QString path = folder + '/' + program;
    QString real = QStandardPaths::findExecutable(program);
    WriteBytes(path, "#!/bin/sh\n\"" + real.toUtf8() + "\" \"$@\"\nrc=$?\necho $rc >> \"" +
                         folder.toUtf8() + "/attempts\"\nexit $rc\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// The test cards themselves: a busy card is unmounted once it is no longer busy, one that stays
// busy says why, and a test killed with its card mounted leaves nothing mounted.
class TestTestCard : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(tmp_.isValid()); }
    void ABusyCardIsUnmountedOnceLetGo_data();
    void ABusyCardIsUnmountedOnceLetGo();
    void ATestKilledWithItsCardMountedLeavesNothingMounted();

private:
    QTemporaryDir tmp_;
};

void TestTestCard::ABusyCardIsUnmountedOnceLetGo_data() {
    QTest::addColumn<bool>("letsGo");
    QTest::newRow("let go after the first try") << true;
    QTest::newRow("stays busy") << false;
}

void TestTestCard::ABusyCardIsUnmountedOnceLetGo() {
    QFETCH(bool, letsGo);
    if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty())
        QSKIP("fusermount3 is not installed (Debian: fuse3)");
    KR471_MOUNT_CARD(card, tmp_.path(), "busy", 16, 16, "BUSY");
    const QString bin = tmp_.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    LoggingWrapper(bin, QStringLiteral("fusermount3"));
    const QString attempts = bin + QStringLiteral("/attempts");
    // A process with its working folder on the card keeps it busy, until an unmount was tried.
    QProcess holder;
    holder.setWorkingDirectory(card.MountPoint());
    holder.start(QStringLiteral("sh"),
                 {"-c",
                  letsGo ? "touch \"$1\"; while [ ! -s \"$2\" ]; do sleep 0.05; done"
                         : "touch \"$1\"; while :; do sleep 0.05; done",
                  "holder", tmp_.filePath("holding"), attempts});
    QVERIFY(holder.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tmp_.filePath("holding")), 10000);

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const bool unmounted = card.Unmount();
    qputenv("PATH", path);
    const QStringList tried =
        QString::fromUtf8(ReadBytes(attempts)).split('\n', Qt::SkipEmptyParts);
    holder.kill();
    holder.waitForFinished();
    QVERIFY2(tried.size() > 1 && tried.first() != "0", qPrintable(tried.join(',')));
    if (letsGo) {
        QVERIFY2(unmounted, qPrintable(card.Error()));
        QCOMPARE(tried.last(), QStringLiteral("0"));
    } else {
        QVERIFY(!unmounted);
        QVERIFY2(card.Error().startsWith("test-card: fusermount3 could not unmount " +
                                         card.MountPoint() + ": ") &&
                     card.Error().contains("busy"),
                 qPrintable(card.Error()));
        QVERIFY(card.Unmount()); // once let go
    }
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    QVERIFY(!table.readAll().contains(QFile::encodeName(card.MountPoint())));
}

void TestTestCard::ATestKilledWithItsCardMountedLeavesNothingMounted() {
    const QStringList ownMounts = QStringLiteral(KR471_OWN_MOUNTS).split(' ', Qt::SkipEmptyParts);
    if (ownMounts.isEmpty())
        QSKIP("unshare is refused here: tests that mount share the machine's mount table");
    if (const QString why = TestCardsUnusable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    // A test that mounts a card and is then killed, run as the suite runs such tests.
    const QString image = tmp_.filePath(QStringLiteral("killed.img"));
    const QString mountPoint = tmp_.filePath(QStringLiteral("killed"));
    const QString ready = tmp_.filePath(QStringLiteral("ready"));
    const QString script = QStringLiteral(KR471_SOURCE_DIR "/scripts/test-card");
    QProcess test;
    test.setProgram(ownMounts.first());
    test.setArguments(
        ownMounts.mid(1) +
        QStringList{"sh", "-c",
                    "\"$1\" make \"$2\" 16 16 KILLED && \"$1\" mount \"$2\" \"$3\" && "
                    "grep -q \" $3 \" /proc/self/mountinfo && touch \"$4\" && "
                    "exec sleep 600",
                    "test", script, image, mountPoint, ready});
    test.start();
    QVERIFY(test.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), 30000);
    const QList<qint64> daemons = ProcessesNaming(image);
    QVERIFY2(!daemons.isEmpty(), "no FUSE daemon serves the card");

    ::kill(pid_t(test.processId()), SIGKILL);
    QVERIFY(test.waitForFinished());
    // The kernel ends the daemon with the namespace, and with it the mount.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesNaming(image).isEmpty(), 10000);
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    QVERIFY(!table.readAll().contains(QFile::encodeName(mountPoint)));
}

QTEST_GUILESS_MAIN(TestTestCard)
#include "tst_test_card.moc"
