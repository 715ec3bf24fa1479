#pragma once

#include "platform/drive_list.h"

#include <QObject>
#include <QString>
#include <array>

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
    bool DeviceRemoved();

    const std::array<CardItem, CardItemCount>& Items() const { return items_; }
    // The drive list behind it; the card write asks it for the one card from its own thread.
    DriveList& Drives() { return drives_; }

    // Sizes of the selected card in bytes; 0 until a card has been selected.
    qint64 CardTotalSize = 0;
    qint64 CardFreeSpace = 0;
    qint64 CardAvailableSpace = 0;

signals:
    // Items() changed; the menu follows.
    void ItemsChanged();

private:
    Document& document_;
    DriveList& drives_;
    std::array<CardItem, CardItemCount> items_;
};

} // namespace kr471
