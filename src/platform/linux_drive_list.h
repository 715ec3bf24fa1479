#pragma once

#include "platform/drive_list.h"
#include "platform/volume_questions.h"

#include <functional>
#include <memory>

namespace kr471 {

// The drive list of a Linux machine: the mount table, statvfs, libudev and libblkid.
class LinuxDriveList : public DriveList {
public:
    struct Paths {
        QString mountInfo = QStringLiteral("/proc/self/mountinfo");
        QString devRoot = QStringLiteral("/dev"); // where block devices are opened by name
    };
    // nullopt when the volume does not answer.
    using StatVolume = VolumeQuestions::StatVolume;

    // How long a listing waits for the volumes to answer. Long enough for a card reader that
    // wakes up, short enough not to be taken for a frozen window, and paid only once while a
    // volume stays hung.
    static constexpr int AnswerLimitMs = 1000;
    // The reason of a volume that does not answer within limitMs.
    static QString NoAnswerText(int limitMs);

    // The machine's drives, each volume asked with the time limit.
    LinuxDriveList();
    // Tests feed their own mount table and sysfs, and watch which mount points are asked: in
    // this process and without a time limit.
    LinuxDriveList(Paths paths, StatVolume statVolume);
    // As above, each volume asked in a process of its own with the time limit.
    LinuxDriveList(Paths paths, StatVolume statVolume, int limitMs);

    QList<DriveInfo> ListDrives() override;
    std::optional<DriveInfo> FindDrive(const QString& name) override;

    // statvfs itself.
    static std::optional<VolumeSizes> StatVfs(const QString& mountPoint);

private:
    QList<DriveInfo> Drives(const QString& only);

    Paths paths_;
    std::shared_ptr<VolumeQuestions> questions_;
};

} // namespace kr471
