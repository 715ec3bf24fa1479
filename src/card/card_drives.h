#pragma once

#include "platform/drive_list.h"
#include "platform/listed_drives.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>

namespace kr471 {

class Document;

constexpr qint64 CardSizeLimit = 134217728; // 128 MiB
constexpr int CardItemCount = 10;           // mnuCard(0..9)

// The candidate tests on one drive, in the order they are applied.
bool IsCardTypeDrive(const DriveInfo& drive); // removable or fixed
bool IsCardMediaDrive(const DriveInfo& drive);
bool IsFatDrive(const DriveInfo& drive);
bool IsCardSizeDrive(const DriveInfo& drive);
bool IsCandidateDrive(const DriveInfo& drive);
// Number of media types the device would list: 0 when it cannot be asked, 11 for removable
// media, 1 for a fixed disk, 2 for a floppy drive. The card rule accepts 0 and 11.
int MediaTypeCount(const DriveInfo& drive);
// The first test a drive fails, in words ("network drive", "not FAT: FAT32",
// "larger than 128 MiB", "system volume", ...); "" for a candidate.
QString CandidateFailure(const DriveInfo& drive);

// One item of the card-slot menu.
struct CardItem {
    QString caption;
    bool shown = false;
    bool checked = false;
};

// The card drive list, the selected card (CardSlot, CardSlotReady of the document) and its
// sizes. The main window mirrors Items() into mnuCard(0..9).
class CardDrives : public QObject {
    Q_OBJECT
public:
    CardDrives(Document& document, DriveList& drives, QObject* parent = nullptr);

    // Rebuilds the list; selects the drive when there is exactly one candidate.
    bool ListCardDrives();
    // The same with a list just taken elsewhere (on the drive list's own thread): the one
    // candidate's sizes are those of the list.
    bool ListCardDrives(const QList<DriveInfo>& drives);
    // Re-reads one drive; a ready drive of card size becomes the selected card.
    bool RefreshCardSlot(const QString& drive);
    // The candidate tests on a drive by name; false when no drive has that name.
    bool IsCardMediaDrive(const QString& drive);
    bool IsFatDrive(const QString& drive);
    bool IsCardSizeDrive(const QString& drive);
    bool DriveExists(const QString& drive);

    // The user picked mnuCard(index).
    void ChooseCardItem(int index);

    // A device was removed: the list is rebuilt and the items of drives that are gone are hidden.
    // Answers true when the card buttons of the project editor must be disabled (the selected
    // card is gone, or no card is left). CardSlotReady tells whether dlgCaPc must close.
    // The selected card is the drive CardSlot names, wherever the menu shows it or whether or not
    // a listing in between has taken its check mark away.
    bool DeviceRemoved();
    bool DeviceRemoved(const QList<DriveInfo>& drives);

    // The drive list under the card slot, for those that read one drive again.
    DriveList& Drives() const { return drives_; }
    // The drives as the last list applied found them: what windows show without asking the
    // volumes again.
    DriveList& Listed() { return listed_; }

    const std::array<CardItem, CardItemCount>& Items() const { return items_; }

    // Sizes of the selected card in bytes; 0 until a card has been selected.
    qint64 CardTotalSize = 0;
    qint64 CardFreeSpace = 0;
    qint64 CardAvailableSpace = 0;

signals:
    // Items() changed; the menu follows.
    void ItemsChanged();

private:
    // Reads one drive again: the drive list itself, or a list just taken.
    using FindDrive = std::function<std::optional<DriveInfo>(const QString& name)>;
    bool Apply(const QList<DriveInfo>& drives, const FindDrive& find);
    bool Removed(const QList<DriveInfo>& drives, const FindDrive& find);
    bool TakeCard(const std::optional<DriveInfo>& found);

    Document& document_;
    DriveList& drives_;
    ListedDrives listed_;
    std::array<CardItem, CardItemCount> items_;
};

} // namespace kr471
