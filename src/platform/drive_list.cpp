/*
 * Looks up one drive by exact, case-sensitive name in a fresh ListDrives() result.
 */
#include "platform/drive_list.h"

namespace kr471 {

std::optional<DriveInfo> DriveList::FindDrive(const QString& name) {
    for (const DriveInfo& drive : ListDrives())
        if (drive.name == name)
            return drive;
    return std::nullopt;
}

} // namespace kr471
