// Card slot detection on real FAT images mounted through FUSE, as a card in a reader is.
#include "card/card_drives.h"
#include "card/test_card.h"
#include "data/document.h"
#include "helpers/hung_volume.h"
#include "platform/linux_drive_list.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace kr471;
using kr471::test::OwnMountsDriveList;

namespace {

// Items without a caption are skipped, so the result holds just the visible entries, in their
// order.
QStringList Captions(const CardDrives& cards) {
    QStringList list;
    for (const CardItem& item : cards.Items())
        if (!item.caption.isEmpty())
            list << item.caption;
    return list;
}

bool AnyChecked(const CardDrives& cards) {
    for (const CardItem& item : cards.Items())
        if (item.checked)
            return true;
    return false;
}

} // namespace

// Each test mounts images, gives CardDrives a drive list that sees them, and checks the entries
// together with the slot fields that CardDrives sets in the document.
class TestCardImages : public QObject {
    Q_OBJECT

private slots:
    void singleImage_data();
    void singleImage();
    void twoCards();
    void cardAmongTheMachinesDrives();
    void aHungVolumeBesideTheCard();

private:
    // Shared by the tests, so each image gets a base name of its own, such as single64_16 or twoA.
    QTemporaryDir dir_;
};

// The failure column holds the reason for refusing the drive; where it is empty, the card must be
// accepted and selected.
void TestCardImages::singleImage_data() {
    QTest::addColumn<int>("mib");
    QTest::addColumn<int>("fat");
    QTest::addColumn<QString>("failure");
    QTest::newRow("64 MiB FAT16") << 64 << 16 << "";
    QTest::newRow("64 MiB FAT12") << 64 << 12 << "";
    QTest::newRow("64 MiB FAT32") << 64 << 32 << "not FAT: FAT32";
    QTest::newRow("256 MiB FAT16") << 256 << 16 << "larger than 128 MiB";
}

void TestCardImages::singleImage() {
    QFETCH(int, mib);
    QFETCH(int, fat);
    QFETCH(QString, failure);
    KR471_MOUNT_CARD(card, dir_.path(), QStringLiteral("single%1_%2").arg(mib).arg(fat), mib, fat,
                     "KR471");

    OwnMountsDriveList drives({card.MountPoint()});
    const std::optional<DriveInfo> drive = drives.FindDrive(card.MountPoint());
    QVERIFY(drive);
    QCOMPARE(drive->type, DriveType::Fixed);
    QVERIFY(drive->ready);
    QCOMPARE(drive->label, "KR471");
    // FAT12 and FAT16 are both reported as "FAT"; FAT32 has its own name, by which it is refused.
    QCOMPARE(drive->fileSystem, fat == 32 ? "FAT32" : "FAT");
    QCOMPARE(CandidateFailure(*drive), failure);

    Document doc(dir_.path());
    CardDrives cards(doc, drives);
    if (failure.isEmpty()) {
        QVERIFY(cards.ListCardDrives());
        QCOMPARE(Captions(cards), QStringList{card.MountPoint()});
        QVERIFY(cards.Items()[0].checked);
        QCOMPARE(doc.CardSlot, card.MountPoint());
        QVERIFY(doc.CardSlotReady);
        // The sizes are what the mounted volume reports, well below the image size.
        const qint64 total = cards.CardTotalSize;
        // For 64 MiB the total must be above 65,011,712 bytes (62 MiB) and at most 67,108,864,
        // which leaves up to 2 MiB for the file system's own tables.
        QVERIFY2(total > (mib - 2) * 1024LL * 1024 && total <= mib * 1024LL * 1024,
                 qPrintable(QString::number(cards.CardTotalSize)));
        QCOMPARE(cards.CardTotalSize, drive->totalBytes);
        QCOMPARE(cards.CardFreeSpace, drive->freeBytes);
    } else {
        QVERIFY(!cards.ListCardDrives());
        // With no candidate the list still has one visible entry, "Nothing", and it must not be
        // checked.
        QCOMPARE(Captions(cards), QStringList{"Nothing"});
        QVERIFY(!AnyChecked(cards));
        QVERIFY(!doc.CardSlotReady);
    }
}

void TestCardImages::twoCards() {
    KR471_MOUNT_CARD(a, dir_.path(), "twoA", 64, 16, "CARDA");
    KR471_MOUNT_CARD(b, dir_.path(), "twoB", 32, 16, "CARDB");
    OwnMountsDriveList drives({a.MountPoint(), b.MountPoint()});
    Document doc(dir_.path());
    CardDrives cards(doc, drives);
    // Set beforehand, so that the check below can tell a flag left alone from one that was
    // cleared.
    doc.CardSlotReady = true;

    QVERIFY(!cards.ListCardDrives());
    QCOMPARE(Captions(cards), (QStringList{a.MountPoint(), b.MountPoint()}));
    QVERIFY(!AnyChecked(cards));
    QCOMPARE(doc.CardSlot, "");
    QVERIFY(doc.CardSlotReady); // kept as it was

    // Unmounting one of them leaves one candidate, which the removal selects.
    QVERIFY(a.Unmount());
    // Called by hand in place of a removal event. The drive list was given both mount points, but
    // the unmounted one no longer appears as a card.
    cards.DeviceRemoved();
    QCOMPARE(Captions(cards), QStringList{b.MountPoint()});
    QVERIFY(cards.Items()[0].checked);
    QCOMPARE(doc.CardSlot, b.MountPoint());
    QVERIFY(doc.CardSlotReady);
}

// The whole real drive list of the machine: the card is one candidate among the drives, and
// the machine's own volumes are not.
void TestCardImages::cardAmongTheMachinesDrives() {
    KR471_MOUNT_CARD(card, dir_.path(), "among", 64, 16, "KR471");
    LinuxDriveList drives;
    const QList<DriveInfo> all = drives.ListDrives();
    bool seen = false;
    for (const DriveInfo& d : all) {
        if (d.name == card.MountPoint()) {
            seen = true;
            QVERIFY(IsCandidateDrive(d));
        }
        // Conditional, because the test does not insist that the list contains the root volume.
        if (d.name == QLatin1String("/")) {
            QVERIFY(!IsCandidateDrive(d));
            QCOMPARE(CandidateFailure(d), "system volume");
        }
    }
    QVERIFY(seen);

    Document doc(dir_.path());
    CardDrives cards(doc, drives);
    // The result is not checked, because another card in the machine would make the choice
    // ambiguous; the test just needs its own card among the entries.
    cards.ListCardDrives();
    QVERIFY(Captions(cards).contains(card.MountPoint()));
}

// A volume that stops answering holds up neither the card list nor the card beside it, which is
// still found and selected by itself, at the first listing and at every one after.
void TestCardImages::aHungVolumeBesideTheCard() {
    KR471_MOUNT_CARD(card, dir_.path(), "besidehung", 64, 16, "KR471");
    KR471_MOUNT_HUNG_VOLUME(hung, dir_.path());
    QByteArray table;
    // Builds a mount table of these two volumes alone, the hung one first, so that other drives of
    // the machine cannot change the exact lists expected below. Field 4, counted from 0, is the
    // mount point.
    for (const QString& mountPoint : {hung.MountPoint(), card.MountPoint()}) {
        QFile real(QStringLiteral("/proc/self/mountinfo"));
        QVERIFY(real.open(QIODevice::ReadOnly));
        for (const QByteArray& line : real.readAll().split('\n'))
            if (line.split(' ').value(4) == QFile::encodeName(mountPoint))
                table += line + '\n';
    }
    QFile copy(dir_.filePath("mountinfo"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(table);
    copy.close();
    LinuxDriveList::Paths paths;
    paths.mountInfo = copy.fileName();
    // Shared with the listing threads, which outlive the test should they hang.
    auto list = std::make_shared<LinuxDriveList>(paths, &LinuxDriveList::StatVfs, 300);
    // CardDrives is built on references to the document and the drive list, so the thread captures
    // all three pointers to keep them alive.
    auto doc = std::make_shared<Document>(dir_.path());
    auto cards = std::make_shared<CardDrives>(*doc, *list);
    // The second round checks that a volume which hung during the first listing does not hold up a
    // later one.
    for (int round = 1; round <= 2; ++round) {
        // A new promise for each round, since a promise can be fulfilled just once.
        auto done = std::make_shared<std::promise<bool>>();
        std::future<bool> listing = done->get_future();
        // Detached and reported through a promise, because joining a hung thread, or destroying a
        // future from std::async, would block the test as well.
        std::thread([list, doc, cards, done] {
            done->set_value(cards->ListCardDrives());
        }).detach();
        if (listing.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            QFAIL("the card list waits for the hung volume");
        // The document and the entries are read after get(), when the listing thread has finished
        // changing them.
        QVERIFY(listing.get());
        QCOMPARE(Captions(*cards), QStringList{card.MountPoint()});
        QCOMPARE(doc->CardSlot, card.MountPoint());
        QVERIFY(doc->CardSlotReady);
    }
}

QTEST_GUILESS_MAIN(TestCardImages)
#include "tst_card_images.moc"
