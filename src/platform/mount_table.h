#pragma once

#include <QList>
#include <QString>

namespace kr471 {

// One line of /proc/self/mountinfo.
struct MountEntry {
    QString id; // unique for every mount, a new one after a remount at the same place
    int major = 0;
    int minor = 0;
    QString root;       // the folder of the file system that is mounted; "/" for a whole volume
    QString mountPoint; // escapes (\040 and the like) decoded
    // The name decoded gives back the same bytes. Qt reads file names as UTF-8, so a mount point
    // that is not valid UTF-8 cannot be reached by its decoded name.
    bool mountPointReachable = true;
    QString fsType;       // "vfat", "fuse", "fuse.sshfs", ...
    QString source;       // "/dev/sdb1", an image file, "server:/export", ...
    QString options;      // of this mount: "rw,nosuid,nodev,relatime"
    QString superOptions; // of the file system: "rw,user_id=0,group_id=0"
};

// The same mount of the same device: a volume swapped in at the same place is another mount.
inline bool SameMount(const MountEntry& a, const MountEntry& b) {
    return a.id == b.id && a.major == b.major && a.minor == b.minor;
}

// Lines that cannot be read are left out.
QList<MountEntry> ParseMountInfo(const QByteArray& text);
// An empty list when the file cannot be read.
QList<MountEntry> ReadMountInfo(const QString& path);

} // namespace kr471
