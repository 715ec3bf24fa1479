/*
 * Decides which drives can be a card, keeps the menu items for them and records the selected card
 * in the document. A list of drives, read now or handed in, goes through Apply, which filters it
 * into items_ and selects a lone candidate through TakeCard. Removed runs Apply first and then
 * cleans up after drives that are gone. The sizes are filled by TakeCard alone, together with
 * CardSlot and CardSlotReady.
 */
#include "card/card_drives.h"

#include "data/fixed_texts.h"

#include "data/document.h"

#include <QSet>

namespace kr471 {

bool IsCardTypeDrive(const DriveInfo& drive) {
    return drive.type == DriveType::Removable || drive.type == DriveType::Fixed;
}

int MediaTypeCount(const DriveInfo& drive) {
    switch (drive.device) {
    case DeviceKind::NotAskable:
        return 0;
    case DeviceKind::RemovableMedia:
        return 11;
    case DeviceKind::InternalDisk:
        return 1;
    case DeviceKind::Floppy:
        return 2;
    }
    // A kind not named above counts as one that cannot be asked, so IsCardMediaDrive lets it pass.
    return 0;
}

bool IsCardMediaDrive(const DriveInfo& drive) {
    // The running system's own volumes answer like the internal disk they live on, even when
    // that disk hangs on USB.
    if (drive.systemVolume)
        return false;
    const int n = MediaTypeCount(drive);
    return n == 0 || n == 11;
}

// The name must match exactly: "FAT32" is refused. A drive that is not ready fails whatever its
// file system says.
bool IsFatDrive(const DriveInfo& drive) {
    return drive.ready && drive.fileSystem == QLatin1String("FAT");
}

bool IsCardSizeDrive(const DriveInfo& drive) {
    // The limit itself still passes: 134217728 bytes is a card, 134217729 is not.
    return drive.ready && drive.totalBytes <= CardSizeLimit;
}

bool IsCandidateDrive(const DriveInfo& drive) {
    return IsCardTypeDrive(drive) && IsCardMediaDrive(drive) && IsFatDrive(drive) &&
           IsCardSizeDrive(drive);
}

QString CandidateFailure(const DriveInfo& drive) {
    switch (drive.type) {
    case DriveType::Unknown:
        return QStringLiteral("unknown drive type");
    case DriveType::Network:
        return QStringLiteral("network drive");
    case DriveType::CdRom:
        return QStringLiteral("CD-ROM drive");
    case DriveType::RamDisk:
        return QStringLiteral("RAM disk");
    case DriveType::Removable:
    case DriveType::Fixed:
        break;
    }
    if (!IsCardMediaDrive(drive)) {
        // Asked before the device kind, because a system volume is refused whatever it lives on.
        // One on removable media would count 11 media types and otherwise be reported as an
        // internal disk.
        if (drive.systemVolume)
            return QStringLiteral("system volume");
        if (drive.device == DeviceKind::Floppy)
            return QStringLiteral("floppy drive");
        return QStringLiteral("internal disk");
    }
    // Must come before the next two tests: both also fail for a drive that is not ready, and would
    // then give the wrong reason.
    if (!drive.ready)
        return drive.notReadyReason.isEmpty()
                   ? QStringLiteral("not ready")
                   : QStringLiteral("not ready: ") + drive.notReadyReason;
    if (!IsFatDrive(drive))
        return QStringLiteral("not FAT: ") +
               (drive.fileSystem.isEmpty() ? QStringLiteral("unknown") : drive.fileSystem);
    if (!IsCardSizeDrive(drive))
        return QStringLiteral("larger than 128 MiB");
    return {};
}

CardDrives::CardDrives(Document& document, DriveList& drives, QObject* parent)
    : QObject(parent), document_(document), drives_(drives) {
    items_[0].caption = NoCardSlotCaption();
    items_[0].shown = true;
}

namespace {

// The drive of that name in a list just taken.
std::optional<DriveInfo> InList(const QList<DriveInfo>& drives, const QString& name) {
    for (const DriveInfo& drive : drives)
        if (drive.name == name)
            return drive;
    return std::nullopt;
}

} // namespace

bool CardDrives::ListCardDrives() {
    return Apply(drives_.ListDrives(),
                 [this](const QString& name) { return drives_.FindDrive(name); });
}

bool CardDrives::ListCardDrives(const QList<DriveInfo>& drives) {
    // The lookup stays within the list handed in, so no drive is read again here. Holding the list
    // by reference is enough, as Apply uses the lookup only before it returns.
    return Apply(drives, [&drives](const QString& name) { return InList(drives, name); });
}

bool CardDrives::Apply(const QList<DriveInfo>& drives, const FindDrive& find) {
    listed_.Take(drives);
    // The captions are about to be cleared, so the checked drive is remembered by name for the
    // case of several candidates.
    QString checkedBefore;
    for (CardItem& item : items_) {
        if (item.checked)
            checkedBefore = item.caption;
        item.caption.clear();
    }

    int count = 0;
    for (const DriveInfo& drive : drives) {
        if (!IsCandidateDrive(drive))
            continue;
        items_[count].caption = drive.name;
        items_[count].shown = true;
        // Leaving at CardItemCount keeps the index inside items_: after the tenth candidate count
        // is 10, and an eleventh would be written past the end.
        if (++count == CardItemCount)
            break;
    }

    bool result = false;
    if (count == 0) {
        items_[0].caption = NoCardSlotCaption();
        document_.CardSlotReady = false;
        for (CardItem& item : items_)
            item.checked = false;
    } else if (count == 1) {
        if (TakeCard(find(items_[0].caption))) {
            document_.CardSlotReady = true;
            for (int i = 0; i < CardItemCount; ++i)
                items_[i].checked = i == 0;
            result = true;
        } else {
            document_.CardSlotReady = false;
        }
    } else {
        // The selection stays with the user. The check mark stays on the drive it marked, not
        // on the item index, which may now name another drive.
        for (CardItem& item : items_)
            item.checked = !checkedBefore.isEmpty() && item.caption == checkedBefore;
    }
    emit ItemsChanged();
    return result;
}

bool CardDrives::RefreshCardSlot(const QString& drive) {
    return TakeCard(drives_.FindDrive(drive));
}

// Nothing of the selection changes until the drive has passed, so CardSlot and the sizes keep
// describing the same card. Only a drive that is not ready clears CardSlotReady here; for a
// missing or too large one the flag stays as it was, which is why Apply and ChooseCardItem clear
// it themselves.
bool CardDrives::TakeCard(const std::optional<DriveInfo>& found) {
    if (!found)
        return false;
    if (!found->ready) {
        document_.CardSlotReady = false;
        return false;
    }
    if (found->totalBytes > CardSizeLimit)
        return false;
    document_.CardSlot = found->name;
    CardTotalSize = found->totalBytes;
    CardFreeSpace = found->freeBytes;
    CardAvailableSpace = found->availableBytes;
    document_.CardSlotReady = true;
    return true;
}

bool CardDrives::IsCardMediaDrive(const QString& drive) {
    const std::optional<DriveInfo> found = drives_.FindDrive(drive);
    // The qualified name is needed: inside the class the member of the same name hides the free
    // function.
    return found && kr471::IsCardMediaDrive(*found);
}

bool CardDrives::IsFatDrive(const QString& drive) {
    const std::optional<DriveInfo> found = drives_.FindDrive(drive);
    return found && kr471::IsFatDrive(*found);
}

bool CardDrives::IsCardSizeDrive(const QString& drive) {
    const std::optional<DriveInfo> found = drives_.FindDrive(drive);
    return found && kr471::IsCardSizeDrive(*found);
}

bool CardDrives::DriveExists(const QString& drive) {
    return drives_.FindDrive(drive).has_value();
}

void CardDrives::ChooseCardItem(int index) {
    if (index < 0 || index >= CardItemCount || items_[index].caption.isEmpty())
        return;
    // Set before the drive is read, so the user's choice stays in CardSlot even when the card
    // turns out not to be ready.
    document_.CardSlot = items_[index].caption;
    for (CardItem& item : items_)
        item.checked = false;
    document_.CardSlotReady = false;
    if (RefreshCardSlot(document_.CardSlot)) {
        items_[index].checked = true;
        document_.CardSlotReady = true;
    }
    emit ItemsChanged();
}

bool CardDrives::DeviceRemoved() {
    return Removed(drives_.ListDrives(),
                   [this](const QString& name) { return drives_.FindDrive(name); });
}

bool CardDrives::DeviceRemoved(const QList<DriveInfo>& drives) {
    return Removed(drives, [&drives](const QString& name) { return InList(drives, name); });
}

bool CardDrives::Removed(const QList<DriveInfo>& drives, const FindDrive& find) {
    // Apply may move CardSlot to the one candidate left, so the old name is kept for comparison.
    // With /media/A selected and gone and /media/B the only candidate, CardSlot becomes /media/B,
    // the test against selected below fails, and the buttons stay enabled.
    const QString selected = document_.CardSlot;
    Apply(drives, find);

    QSet<QString> present;
    for (const DriveInfo& drive : drives)
        present.insert(drive.name);

    bool disable = false;
    bool anyMatched = false;
    for (int i = 0; i < CardItemCount; ++i) {
        CardItem& item = items_[i];
        if (present.contains(item.caption)) {
            anyMatched = true;
            continue;
        }
        // Item 0 stays shown because it carries the caption for an empty menu. That caption is no
        // drive name, so the next step clears it too, and it is put back after the loop when no
        // item matched.
        if (i > 0)
            item.shown = false;
        item.caption.clear();
        if (item.checked) {
            item.checked = false;
            document_.CardSlot.clear();
            document_.CardSlotReady = false;
            disable = true;
        }
    }
    // A listing (this one, or one for a volume that came meanwhile) may already have taken the
    // check mark off the card that is gone: the drive CardSlot names decides. A card that is gone
    // is not ready either, or the editor's card timer would enable its buttons again.
    if (!selected.isEmpty() && document_.CardSlot == selected && !present.contains(selected)) {
        document_.CardSlot.clear();
        document_.CardSlotReady = false;
        disable = true;
    }
    if (!anyMatched)
        items_[0].caption = NoCardSlotCaption();
    // Without a candidate the answer is true whichever device was removed, even if no card had
    // been selected.
    if (items_[0].caption == NoCardSlotCaption()) {
        document_.CardSlotReady = false;
        disable = true;
    }
    // Apply has already signalled once, but before the items of missing drives were hidden; the
    // menu needs this second signal to follow that.
    emit ItemsChanged();
    return disable;
}

} // namespace kr471
