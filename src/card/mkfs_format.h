#pragma once

#include "card/volume_format.h"

#include <QStringList>

namespace kr471 {

// The format without a disk service: unmount, mkfs.fat on the volume's source (the block device
// or the image file behind a FUSE mount) and mount it again as it was mounted. Each command gets
// an argument list; nothing goes through a shell.
class MkfsFormat : public VolumeFormat {
public:
    // The programs run; tests put recorders in their place.
    struct Programs {
        QString mkfs = QStringLiteral("mkfs.fat");
        QString fusefat = QStringLiteral("fusefat");
        QString fusermount = QStringLiteral("fusermount3");
        QString umount = QStringLiteral("umount");
        QString mount = QStringLiteral("mount");
    };

    MkfsFormat();
    MkfsFormat(Programs programs, QString mountInfo);

    // A busy volume (something looking at it just then) is unmounted again this many times.
    static constexpr int UnmountRetries = 8;
    static constexpr int RetryPauseMs = 250;

    // How long the image may stay open after the unmount, and the mount take to show.
    static constexpr int WaitLimitMs = 10000;
    void SetWaitLimit(int ms) { waitLimitMs_ = ms; }

    FormatOutcome Format(const FormatTarget& target, const QString& label,
                         const FormatWaits& waits) override;

    // The command lines the volume gets, in order: program and arguments.
    static QStringList UnmountCommand(const Programs& programs, const FormatTarget& target);
    static QStringList MkfsCommand(const Programs& programs, const FormatTarget& target,
                                   const QString& label);
    static QStringList MountCommand(const Programs& programs, const FormatTarget& target);

    // Whether the mount on top at target's mount point is target's source mounted anew.
    static bool MountedAgain(const FormatTarget& target, const QString& mountInfo);

private:
    Programs programs_;
    QString mountInfo_;
    int waitLimitMs_ = WaitLimitMs;
};

} // namespace kr471
