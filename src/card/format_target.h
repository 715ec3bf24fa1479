#pragma once

#include "platform/drive_list.h"
#include "platform/mount_table.h"

#include <QString>
#include <optional>

namespace kr471 {

// A card volume as the format finds it: what the drive list says of it and its line of the
// mount table (how it is mounted, so that it can be mounted again the same way).
struct FormatTarget {
    DriveInfo drive;
    MountEntry mount;
    // Another volume is mounted at the same folder beneath it: taking the card off shows that
    // one in its place.
    bool coversAnother = false;
};

inline const char* const MountInfoPath = "/proc/self/mountinfo";

// The volume mounted at mountPoint now; nullopt when nothing is mounted there.
std::optional<FormatTarget> FindFormatTarget(DriveList& drives, const QString& mountPoint,
                                             const QString& mountInfo = MountInfoPath);

// The mount or its file system is read-only.
bool IsReadOnlyMount(const MountEntry& entry);

// Why the volume found now must not be formatted, "" when it may: it must still pass every
// card test and be the very mount the user was asked about (a card swapped in the same reader
// is mounted anew).
QString FormatRefusal(const std::optional<FormatTarget>& now, const FormatTarget& asked);

// Why the volume on top at mountPoint now is not the card asked about, formatted and mounted
// anew: its source (and, for a device mounted by the kernel, its device) must be the card's.
// "" when it is the card.
QString CameBackElsewhere(const FormatTarget& asked, const QString& mountPoint,
                          const QString& mountInfo = MountInfoPath);

// Whether source (a block device or an image file) now holds a FAT12 or FAT16 volume that
// covers the whole source and no more than a card may hold: "" when it does, else why not.
// *readable is false when the source cannot be read at all (a user without access to the
// block device, which the disk service formats for them).
QString FormattedVolumeFailure(const QString& source, bool* readable = nullptr);

} // namespace kr471
