/*
 * Checks how drives are judged as cards, how a menu of at most ten items is filled from a drive
 * list, and how that menu and the document's card slot follow cards that come, go or are picked.
 * The CardDrives tests join a fresh Document and a FakeDriveList, edit list.drives to play the
 * platform, and then list, choose, refresh or report a removal. Afterwards they read the captions,
 * the check marks, CardSlot and CardSlotReady. CardSlot names the drive, CardSlotReady says
 * whether it can be used, and the two can change separately.
 */
#include "card/card_drives.h"
#include "data/document.h"
#include "helpers/fake_drive_list.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace kr471;

namespace {

using test::FakeDriveList;

// A card in a USB reader: 64 MiB, FAT16.
DriveInfo Card(const QString& name, qint64 total = 64 * 1024 * 1024) {
    DriveInfo d;
    d.name = name;
    d.type = DriveType::Removable;
    d.ready = true;
    d.fileSystem = QStringLiteral("FAT");
    d.label = QStringLiteral("KR471");
    d.totalBytes = total;
    // Total, free and available all differ, so a mix-up between them shows. A total of 66'959'360
    // gives 66'955'264 free and 66'951'168 available.
    d.freeBytes = total - 4096;
    d.availableBytes = total - 8192;
    d.device = DeviceKind::RemovableMedia;
    return d;
}

// Unfit on several counts at once: system volume, internal, EXT4 and far over the size limit.
// Listing tests put it beside cards to show that it takes up no item.
DriveInfo SystemDisk() {
    DriveInfo d;
    d.name = QStringLiteral("/");
    d.type = DriveType::Fixed;
    d.ready = true;
    d.fileSystem = QStringLiteral("EXT4");
    d.totalBytes = 250'000'000'000;
    d.device = DeviceKind::InternalDisk;
    d.systemVolume = true;
    return d;
}

// Takes every item, also those without a caption, so the result is as long as the whole menu and
// expected lists must go through Padded unless they fill it.
QStringList Captions(const CardDrives& cards) {
    QStringList list;
    for (const CardItem& item : cards.Items())
        list << item.caption;
    return list;
}

// Gives the indexes of the checked items in rising order. Comparing the whole list also catches a
// second mark left behind, which looking at one item would miss.
QList<int> Checked(const CardDrives& cards) {
    QList<int> list;
    for (int i = 0; i < CardItemCount; ++i)
        if (cards.Items()[i].checked)
            list << i;
    return list;
}

// Fills up with null strings, which QString compares equal to empty ones, so unused items match
// either way.
QStringList Padded(QStringList captions) {
    while (captions.size() < CardItemCount)
        captions << QString();
    return captions;
}

} // namespace

// Qt Test runs the private slots in turn and calls a slot once for each row that its _data twin
// adds. A twin must keep the exact name plus _data, or its rows are not found.
class TestCardDrives : public QObject {
    Q_OBJECT

private slots:
    void candidateTests_data();
    void candidateTests();
    void noCandidate();
    void oneCandidateIsSelected();
    void oneCandidateThatCannotBeRefreshed();
    void twoCandidatesLeaveTheChoiceToTheUser_data();
    void twoCandidatesLeaveTheChoiceToTheUser();
    void atMostTenDrivesInPlatformOrder();
    void checkMarkStaysWithItsDrive();
    void refreshCardSlot_data();
    void refreshCardSlot();
    void chooseItem();
    void pulledCardIsNotReadyWhenPicked();
    void removingTheSelectedCard();
    void removingAnotherCard();
    void removingTheLastCard();
    void goneCardFoundAfterAListingInBetween_data();
    void goneCardFoundAfterAListingInBetween();
    void namedChecksAnswerFalseForUnknownDrive();
};

void TestCardDrives::candidateTests_data() {
    QTest::addColumn<DriveInfo>("drive");
    QTest::addColumn<QString>("failure");

    // An empty failure text means that the drive is a candidate. The rows below start from such a
    // card and mostly change one property, so the text names the property that was changed.
    QTest::newRow("card in a reader") << Card("/media/u/KR471") << "";
    DriveInfo image = Card("/tmp/card");
    image.type = DriveType::Fixed;
    image.device = DeviceKind::NotAskable;
    QTest::newRow("image-backed fixed volume") << image << "";
    // The limit is inclusive: 128 * 1024 * 1024 = 134'217'728 still passes, and one byte more is
    // refused.
    QTest::newRow("exactly 128 MiB") << Card("/m", 134'217'728) << "";
    QTest::newRow("one byte more") << Card("/m", 134'217'729) << "larger than 128 MiB";

    struct {
        const char* row;
        DriveType type;
        const char* failure;
    } const types[] = {
        {"unknown type", DriveType::Unknown, "unknown drive type"},
        {"network", DriveType::Network, "network drive"},
        {"CD-ROM", DriveType::CdRom, "CD-ROM drive"},
        {"RAM disk", DriveType::RamDisk, "RAM disk"},
    };
    // Every other property says "card": only the type keeps these out.
    for (const auto& t : types) {
        DriveInfo d = Card("/m");
        d.type = t.type;
        QTest::newRow(t.row) << d << t.failure;
    }

    DriveInfo floppy = Card("/media/floppy", 1'474'560);
    floppy.device = DeviceKind::Floppy;
    QTest::newRow("floppy") << floppy << "floppy drive";
    DriveInfo internal = Card("/data");
    internal.type = DriveType::Fixed;
    internal.device = DeviceKind::InternalDisk;
    QTest::newRow("internal disk") << internal << "internal disk";
    // Still small, FAT, ready and removable; the system flag alone must keep it out.
    DriveInfo system = Card("/boot");
    system.systemVolume = true;
    QTest::newRow("small FAT system volume") << system << "system volume";
    // With several reasons to refuse this disk, the row also fixes which one is reported: the
    // system volume comes before internal disk, file system and size.
    QTest::newRow("root file system") << SystemDisk() << "system volume";

    DriveInfo notReady = Card("/m");
    notReady.ready = false;
    QTest::newRow("not ready") << notReady << "not ready";
    DriveInfo fat32 = Card("/m");
    fat32.fileSystem = "FAT32";
    QTest::newRow("FAT32") << fat32 << "not FAT: FAT32";
    DriveInfo ntfs = Card("/m");
    ntfs.fileSystem = "NTFS";
    QTest::newRow("NTFS") << ntfs << "not FAT: NTFS";
    DriveInfo lower = Card("/m");
    lower.fileSystem = "fat";
    QTest::newRow("name compared exactly") << lower << "not FAT: fat";
    // The product is worked out in int before it becomes qint64. 512 MiB is 536'870'912 and fits;
    // 2 GiB written this way would overflow.
    DriveInfo bigFat32 = Card("/m", 512 * 1024 * 1024);
    bigFat32.fileSystem = "FAT32";
    QTest::newRow("FAT test comes before size") << bigFat32 << "not FAT: FAT32";
}

void TestCardDrives::candidateTests() {
    QFETCH(DriveInfo, drive);
    QFETCH(QString, failure);
    QCOMPARE(CandidateFailure(drive), failure);
    // The yes-or-no answer must agree with the text on every row: true exactly when no failure is
    // given.
    QCOMPARE(IsCandidateDrive(drive), failure.isEmpty());
}

void TestCardDrives::noCandidate() {
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {SystemDisk(), Card("/big", 256 * 1024 * 1024)};
    // Later edits to list.drives reach cards, and cards writes to doc, so both are declared before
    // it and outlive it.
    CardDrives cards(doc, list);
    // Set beforehand so that the check below proves the listing clears it, rather than finding a
    // value that was false from the start.
    doc.CardSlotReady = true;
    QSignalSpy changed(&cards, &CardDrives::ItemsChanged);

    QVERIFY(!cards.ListCardDrives());
    QCOMPARE(Captions(cards), Padded({"Nothing"}));
    QVERIFY(cards.Items()[0].shown);
    QVERIFY(Checked(cards).isEmpty());
    QVERIFY(!doc.CardSlotReady);
    QCOMPARE(changed.count(), 1);
}

void TestCardDrives::oneCandidateIsSelected() {
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {SystemDisk(), Card("/media/u/KR471", 66'959'360),
                   Card("/media/u/BIG", 256 * 1024 * 1024)};
    CardDrives cards(doc, list);

    // True means that a card was selected: with a single candidate the listing does so itself,
    // without ChooseCardItem. The 256 MiB card does not count as a second one.
    QVERIFY(cards.ListCardDrives());
    QCOMPARE(Captions(cards), Padded({"/media/u/KR471"}));
    QCOMPARE(Checked(cards), QList<int>{0});
    QCOMPARE(doc.CardSlot, "/media/u/KR471");
    QVERIFY(doc.CardSlotReady);
    QCOMPARE(cards.CardTotalSize, qint64(66959360));
    QCOMPARE(cards.CardFreeSpace, qint64(66955264));
    QCOMPARE(cards.CardAvailableSpace, qint64(66951168));
}

// The drive went away between the listing and the re-read.
void TestCardDrives::oneCandidateThatCannotBeRefreshed() {
    class Vanishing : public FakeDriveList {
    public:
        // The listing still sees the card in list.drives, but looking it up by name finds nothing,
        // so selecting the only candidate fails half-way.
        std::optional<DriveInfo> FindDrive(const QString&) override { return std::nullopt; }
    } list;
    list.drives = {Card("/media/u/KR471")};
    Document doc(QDir::tempPath());
    CardDrives cards(doc, list);
    doc.CardSlotReady = true;
    QVERIFY(!cards.ListCardDrives());
    QVERIFY(!doc.CardSlotReady);
    QVERIFY(Checked(cards).isEmpty());
    QCOMPARE(doc.CardSlot, "");
}

void TestCardDrives::twoCandidatesLeaveTheChoiceToTheUser_data() {
    QTest::addColumn<bool>("readyBefore");
    QTest::newRow("ready before") << true;
    QTest::newRow("not ready before") << false;
}

void TestCardDrives::twoCandidatesLeaveTheChoiceToTheUser() {
    QFETCH(bool, readyBefore);
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {Card("/media/a"), SystemDisk(), Card("/media/b")};
    CardDrives cards(doc, list);
    // A slot that is not among the listed drives, so no item may be checked for it, and the
    // listing must leave both its name and its readiness alone.
    doc.CardSlot = "/media/old";
    doc.CardSlotReady = readyBefore;

    QVERIFY(!cards.ListCardDrives());
    QCOMPARE(Captions(cards), Padded({"/media/a", "/media/b"}));
    QVERIFY(cards.Items()[0].shown && cards.Items()[1].shown);
    QVERIFY(!cards.Items()[2].shown);
    QVERIFY(Checked(cards).isEmpty());
    QCOMPARE(doc.CardSlot, "/media/old");
    QCOMPARE(doc.CardSlotReady, readyBefore);
    // Still zero because neither candidate was read for its sizes; that happens only once a card
    // is selected.
    QCOMPARE(cards.CardTotalSize, qint64(0));
}

void TestCardDrives::atMostTenDrivesInPlatformOrder() {
    Document doc(QDir::tempPath());
    FakeDriveList list;
    QStringList expected;
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("/media/card%1").arg(i);
        list.drives << Card(name);
        // Adds a FAT32 drive after cards 1, 4, 7 and 10, making 16 drives. The first ten of those
        // end at card7 and hold only eight candidates, so the limit must count candidates, not
        // drives, to reach card9.
        if (i % 3 == 1) {
            DriveInfo fat32 = Card(name + "-fat32");
            fat32.fileSystem = "FAT32";
            list.drives << fat32;
        }
        if (i < 10)
            expected << name;
    }
    CardDrives cards(doc, list);
    QVERIFY(!cards.ListCardDrives());
    QCOMPARE(Captions(cards), expected);
    for (const CardItem& item : cards.Items())
        QVERIFY(item.shown);
}

void TestCardDrives::checkMarkStaysWithItsDrive() {
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {Card("/media/a"), Card("/media/b")};
    CardDrives cards(doc, list);
    cards.ListCardDrives();
    cards.ChooseCardItem(1);
    QCOMPARE(Checked(cards), QList<int>{1});

    // A drive that the platform lists first comes in: /media/b moves to item 2.
    list.drives.prepend(Card("/media/c"));
    // Listing again must find the selected drive by name. Keeping the old index 1 would put the
    // mark on /media/a while the document still named /media/b.
    cards.ListCardDrives();
    QCOMPARE(Captions(cards), Padded({"/media/c", "/media/a", "/media/b"}));
    QCOMPARE(Checked(cards), QList<int>{2});
    QCOMPARE(doc.CardSlot, "/media/b");
    QVERIFY(doc.CardSlotReady);
}

void TestCardDrives::refreshCardSlot_data() {
    QTest::addColumn<DriveInfo>("drive");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("readyAfter");
    QTest::addColumn<QString>("slotAfter");

    QTest::newRow("card") << Card("/media/new") << true << true << "/media/new";
    QTest::newRow("exactly 128 MiB")
        << Card("/media/new", 134'217'728) << true << true << "/media/new";
    // Larger: nothing changes, the previous card stays selected and ready.
    QTest::newRow("one byte more")
        << Card("/media/new", 134'217'729) << false << true << "/media/old";
    // Unlike a card that is too large, one that is not ready clears the readiness, yet the slot
    // keeps its old name.
    DriveInfo pulled = Card("/media/new");
    pulled.ready = false;
    QTest::newRow("not ready") << pulled << false << false << "/media/old";
}

void TestCardDrives::refreshCardSlot() {
    QFETCH(DriveInfo, drive);
    QFETCH(bool, result);
    QFETCH(bool, readyAfter);
    QFETCH(QString, slotAfter);
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {Card("/media/old", 1000), drive};
    CardDrives cards(doc, list);
    // Selects a card of 1000 bytes first, so a refused refresh can be told from a successful one:
    // the total stays 1000 instead of becoming that of the new drive.
    QVERIFY(cards.RefreshCardSlot("/media/old"));
    QCOMPARE(cards.CardTotalSize, qint64(1000));

    QCOMPARE(cards.RefreshCardSlot(drive.name), result);
    QCOMPARE(doc.CardSlotReady, readyAfter);
    QCOMPARE(doc.CardSlot, slotAfter);
    QCOMPARE(cards.CardTotalSize, result ? drive.totalBytes : qint64(1000));

    // A drive no one lists: nothing changes.
    QVERIFY(!cards.RefreshCardSlot("/media/none"));
    QCOMPARE(doc.CardSlotReady, readyAfter);
    QCOMPARE(doc.CardSlot, slotAfter);
}

void TestCardDrives::chooseItem() {
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {Card("/media/a"), Card("/media/b")};
    CardDrives cards(doc, list);
    cards.ListCardDrives();

    cards.ChooseCardItem(1);
    QCOMPARE(Checked(cards), QList<int>{1});
    QCOMPARE(doc.CardSlot, "/media/b");
    QVERIFY(doc.CardSlotReady);
    // Picking the checked item again keeps its mark; it is not a toggle.
    cards.ChooseCardItem(1);
    QCOMPARE(Checked(cards), QList<int>{1});
    cards.ChooseCardItem(0);
    QCOMPARE(Checked(cards), QList<int>{0});
    QCOMPARE(doc.CardSlot, "/media/a");

    // An item without a caption does nothing.
    cards.ChooseCardItem(2);
    QCOMPARE(Checked(cards), QList<int>{0});
    QCOMPARE(doc.CardSlot, "/media/a");

    // With no card, the user picks "Nothing".
    list.drives.clear();
    cards.ListCardDrives();
    // The caption "Nothing" goes into CardSlot like a drive name, but no such drive is found, so
    // the slot is not ready and the item stays unchecked.
    cards.ChooseCardItem(0);
    QCOMPARE(doc.CardSlot, "Nothing");
    QVERIFY(Checked(cards).isEmpty());
    QVERIFY(!doc.CardSlotReady);
}

// An empty slot of a reader is never listed; a card pulled after the listing makes its drive
// not ready, and picking it then leaves the slot not ready.
void TestCardDrives::pulledCardIsNotReadyWhenPicked() {
    Document doc(QDir::tempPath());
    FakeDriveList list;
    // Comes first in the list, so item 0 being reader1 shows that items are numbered after the
    // unfit drives are dropped.
    DriveInfo empty = Card("/media/reader2");
    empty.ready = false;
    empty.totalBytes = 0;
    list.drives = {empty, Card("/media/reader1")};
    CardDrives cards(doc, list);
    QVERIFY(cards.ListCardDrives());
    QCOMPARE(Captions(cards), Padded({"/media/reader1"}));

    // Changes the fake's own entry after the listing, so the menu still offers the card and only
    // the fresh read on picking can notice.
    list.Named("/media/reader1")->ready = false;
    cards.ChooseCardItem(0);
    QVERIFY(!doc.CardSlotReady);
    QVERIFY(Checked(cards).isEmpty());
    QCOMPARE(doc.CardSlot, "/media/reader1");
}

void TestCardDrives::removingTheSelectedCard() {
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {Card("/media/a"), Card("/media/b"), Card("/media/c")};
    CardDrives cards(doc, list);
    cards.ListCardDrives();
    cards.ChooseCardItem(0);
    QVERIFY(doc.CardSlotReady);

    list.Remove("/media/a");
    // True means that the selected card is gone. The call also lists the drives again, so no
    // separate ListCardDrives is needed; with two cards left, neither is selected in its place.
    QVERIFY(cards.DeviceRemoved());
    QCOMPARE(Captions(cards), Padded({"/media/b", "/media/c"}));
    QVERIFY(!cards.Items()[2].shown);
    QVERIFY(Checked(cards).isEmpty());
    QCOMPARE(doc.CardSlot, "");
    QVERIFY(!doc.CardSlotReady);
}

void TestCardDrives::removingAnotherCard() {
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {Card("/media/a"), Card("/media/b"), Card("/media/c")};
    CardDrives cards(doc, list);
    cards.ListCardDrives();
    cards.ChooseCardItem(2);

    list.Remove("/media/a");
    // False because the selected card is still there. Its mark moves from item 2 to item 1 as the
    // list shortens.
    QVERIFY(!cards.DeviceRemoved());
    QCOMPARE(Captions(cards), Padded({"/media/b", "/media/c"}));
    QCOMPARE(Checked(cards), QList<int>{1});
    QVERIFY(!cards.Items()[2].shown);
    QCOMPARE(doc.CardSlot, "/media/c");
    QVERIFY(doc.CardSlotReady);
}

void TestCardDrives::removingTheLastCard() {
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {SystemDisk(), Card("/media/a")};
    CardDrives cards(doc, list);
    QVERIFY(cards.ListCardDrives());

    list.Remove("/media/a");
    QVERIFY(cards.DeviceRemoved());
    QCOMPARE(Captions(cards), Padded({"Nothing"}));
    QVERIFY(cards.Items()[0].shown);
    QVERIFY(Checked(cards).isEmpty());
    // Removal empties the slot name, whereas picking the "Nothing" item stores that word.
    QCOMPARE(doc.CardSlot, "");
    QVERIFY(!doc.CardSlotReady);
}

// The selected card goes and another comes; the list is rebuilt for the one that came before the
// removal is handled, which takes the check mark off. The removal still finds the selected card
// gone: it follows its drive, not its menu item.
void TestCardDrives::goneCardFoundAfterAListingInBetween_data() {
    QTest::addColumn<bool>("listsOnItsOwn");
    QTest::newRow("lists taken on another thread") << false;
    QTest::newRow("lists taken here") << true;
}

void TestCardDrives::goneCardFoundAfterAListingInBetween() {
    QFETCH(bool, listsOnItsOwn);
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {Card("/media/a"), Card("/media/b")};
    CardDrives cards(doc, list);
    cards.ListCardDrives();
    cards.ChooseCardItem(1);
    QCOMPARE(doc.CardSlot, "/media/b");
    QVERIFY(doc.CardSlotReady);

    // Two candidates remain on purpose: with only one, the listing would select it itself and
    // /media/b would no longer be the slot whose loss is looked for.
    list.drives = {Card("/media/a"), Card("/media/c")};
    if (listsOnItsOwn)
        cards.ListCardDrives();
    else
        cards.ListCardDrives(list.drives);
    QVERIFY(Checked(cards).isEmpty());
    // No item is checked by now, so a true answer can only come from the slot name. Both
    // overloads, with and without a list handed in, must give it.
    QVERIFY(listsOnItsOwn ? cards.DeviceRemoved() : cards.DeviceRemoved(list.drives));
    QCOMPARE(Captions(cards), Padded({"/media/a", "/media/c"}));
    QVERIFY(Checked(cards).isEmpty());
    QCOMPARE(doc.CardSlot, "");
    QVERIFY(!doc.CardSlotReady);
}

void TestCardDrives::namedChecksAnswerFalseForUnknownDrive() {
    Document doc(QDir::tempPath());
    FakeDriveList list;
    list.drives = {Card("/media/a")};
    CardDrives cards(doc, list);
    // The same four questions are first asked of a listed card, so the false answers below come
    // from the unknown name and not from checks that always refuse.
    QVERIFY(cards.IsCardMediaDrive("/media/a"));
    QVERIFY(cards.IsFatDrive("/media/a"));
    QVERIFY(cards.IsCardSizeDrive("/media/a"));
    QVERIFY(cards.DriveExists("/media/a"));
    QVERIFY(!cards.IsCardMediaDrive("/media/b"));
    QVERIFY(!cards.IsFatDrive("/media/b"));
    QVERIFY(!cards.IsCardSizeDrive("/media/b"));
    QVERIFY(!cards.DriveExists("/media/b"));
}

// Runs the tests with a QCoreApplication, so no display is needed. Q_OBJECT stands in a .cpp file
// here, which is why the moc output is included after the class.
QTEST_GUILESS_MAIN(TestCardDrives)
#include "tst_card_drives.moc"
