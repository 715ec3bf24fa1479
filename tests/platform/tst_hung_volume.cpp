#include "helpers/hung_volume.h"
#include "platform/linux_drive_list.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace kr471;

namespace {

// The processes this one has started and that have not been reaped, by any of its threads.
QList<int> Children() {
    QList<int> pids;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& pid : file.readAll().split(' '))
                if (!pid.trimmed().isEmpty())
                    pids << pid.trimmed().toInt();
    }
    return pids;
}

} // namespace

// A volume that stops answering must not hold up the drive list.
class TestHungVolume : public QObject {
    Q_OBJECT
private slots:
    void aHungVolumeIsListedAsNotReady() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        KR471_MOUNT_HUNG_VOLUME(hung, tmp.path());
        // The machine's mount table cut down to the hung volume and the folder of the test.
        QFile table(tmp.filePath("mountinfo"));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(hung.MountLine() + '\n');
        // A card image that lies on the hung volume, mounted through FUSE elsewhere.
        const QString inner = tmp.filePath("inner");
        table.write(QStringLiteral("9999 1 0:9999 / %1 rw - fuse %2/card.img rw\n")
                        .arg(inner, hung.MountPoint())
                        .toUtf8());
        table.close();
        LinuxDriveList::Paths paths;
        paths.mountInfo = table.fileName();
        // Shared with the listing threads, which outlive the test should they hang.
        auto list = std::make_shared<LinuxDriveList>(paths, &LinuxDriveList::StatVfs, 300);
        const QList<int> before = Children();

        for (int round = 1; round <= 2; ++round) {
            // A thread of its own, left behind should it hang: the volume lets it go when the
            // test ends.
            auto done = std::make_shared<std::promise<QList<DriveInfo>>>();
            std::future<QList<DriveInfo>> listing = done->get_future();
            std::thread([list, done] { done->set_value(list->ListDrives()); }).detach();
            if (listing.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
                QFAIL("the drive list waits for the hung volume");
            const QList<DriveInfo> drives = listing.get();
            QCOMPARE(drives.size(), 2);
            QCOMPARE(drives[0].name, hung.MountPoint());
            QCOMPARE(drives[1].name, inner);
            for (const DriveInfo& drive : drives) {
                QCOMPARE(drive.type, DriveType::Fixed);
                QVERIFY(!drive.ready);
            }
            QCOMPARE(drives[0].notReadyReason, "does not answer within 0.3 s");
            // One process waits for the hung volume; the second listing does not add another.
            // (The inner mount point is no mount, so its question ends, the image unread.)
            QCOMPARE(Children().size() - before.size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestHungVolume)
#include "tst_hung_volume.moc"
