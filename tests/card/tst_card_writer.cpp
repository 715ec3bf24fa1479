/*
 * Runs the card writer against fakes: an in-memory file system, a scripted list of drives, and a
 * prompter that gives prepared answers and keeps the texts shown. A test fills a project folder
 * and a card, calls the write, then compares the returned result, the prompts and the bytes left
 * on the card. The writer, the card state and the test share one document, so a test changes
 * settings there and reads the card's ready flag back from it. Taken together, the tests fix the
 * order of a write: slot check, overwrite question, setting file, tone, missing-file list,
 * sentence files in slot order, sync, read-back. Several tests use a prompt or the missing-file
 * list as the moment at which the card changes.
 */
#include "card/card_drives.h"
#include "card/card_writer.h"
#include "data/document.h"
#include "data/setting_writer.h"
#include "helpers/fake_drive_list.h"
#include "helpers/fake_file_system.h"
#include "helpers/scripted_prompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kr471;
using namespace kr471::test;

namespace {

// Has no trailing slash, while Contents below ends in one. File names are therefore appended
// directly to Contents but need a "/" after Card.
const QString Card = QStringLiteral("/media/user/KR471");
const QString Contents = Card + QStringLiteral("/CONTENTS/");
const QString Program = QStringLiteral("/home/user/kr471");
// The last part has to equal the project name that Fixture puts in the document, or the writer
// would look for the sentence files in another folder than the one the tests fill.
const QString Project = Program + QStringLiteral("/Station");

// Builds a sound file from four header bytes and a readable body. The empty QByteArray at the
// front makes each + an append; without it the chars would be added up as integers.
QByteArray Frame(quint8 b2, quint8 b3, const char* body) {
    return QByteArray{} + char(0xFF) + char(0xFD) + char(b2) + char(b3) + body;
}
// The three samples differ in size as well as in content: Tone is 4 + 10 = 14 bytes, Mono 4 + 13 =
// 17 and Stereo 4 + 15 = 19. The free-space and progress tests depend on these sizes.
const QByteArray Tone = Frame(0x40, 0xC4, "tone bytes");
const QByteArray Mono = Frame(0x40, 0xC4, "mono sentence");
// Differs from Mono in the fourth header byte, 0x04 instead of 0xC4, and that is enough for the
// writer to refuse the file as stereo.
const QByteArray Stereo = Frame(0x40, 0x04, "stereo sentence");

// Takes the expected text from the running system, so the comparisons hold whatever the C
// library's wording or the locale is.
QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A project folder with its sentence files, a card in a reader, and the writer between them.
struct Fixture {
    // Members are constructed in the order they are declared. The document and the fakes must stay
    // above the card state and the writer, which receive references to them.
    FakeFileSystem fs;
    FakeDriveList drives;
    ScriptedPrompter prompter;
    Document doc{Program};
    CardDrives cards{doc, drives};
    CardWriter writer{doc, cards, fs, prompter};
    QStringList missingShown;

    // Sets up a ready, empty card with the tone waiting in the program folder and no slots in use.
    // The cardFree argument reaches the drive list alone; the fake volume stays at 128 MiB, so a
    // small value tests the writer's own room check and not a full disk.
    explicit Fixture(qint64 cardFree = 64 * 1024 * 1024) {
        fs.AddVolume(Card, 128 * 1024 * 1024);
        fs.AddFolder(Card);
        fs.AddFile(Program + QStringLiteral("/SIN1KHZ.MP2"), Tone);
        DriveInfo card = CardDrive(Card);
        card.totalBytes = 128 * 1024 * 1024;
        card.freeBytes = cardFree;
        card.availableBytes = cardFree;
        drives.drives = {card};
        doc.CardSlot = Card;
        doc.CurrentSetting.Project.Name = QStringLiteral("Station");
        doc.CurrentSetting.Card.Name = QStringLiteral("STATION");
        // The names are appended, not assigned, so a list shown twice or during a second write
        // would show up in missingShown too.
        writer.SetMissingFilesView([this](const QStringList& names) { missingShown += names; });
    }
    // Slot index gets a file of these bytes in the project folder, under fileName there.
    void Use(int slot, const QString& name, const QByteArray& bytes, QString fileName = {}) {
        // The slot goes into both the current and the working setting, so that the two agree on
        // the slots in use whichever of them is read.
        SentenceSlot& s = doc.CurrentSetting.Slots[std::size_t(slot)];
        s.FileName = name;
        // The control name is one-based and padded to three digits: slot 0 becomes A001 and slot
        // 127 becomes A128.
        s.Control = QStringLiteral("A%1").arg(slot + 1, 3, 10, QChar('0'));
        s.SentenceNo = slot + 1;
        doc.WorkSetting.Slots[std::size_t(slot)] = s;
        // A separate fileName lets the project folder hold a spelling other than the slot's, such
        // as bye.mp2 for BYE.MP2. Adding a path that exists replaces its bytes.
        fs.AddFile(Project + '/' + (fileName.isEmpty() ? name : fileName), bytes);
    }
    void SetAttribute(int attribute) {
        doc.CurrentSetting.Card.Attribute = attribute;
        doc.WorkSetting.Card.Attribute = attribute;
    }
    // Leaves availableBytes as it was. The tests that set a tiny value here see the write stop
    // although availableBytes still says 64 MiB, so the room check goes by freeBytes.
    void SetFree(qint64 bytes) { drives.drives[0].freeBytes = bytes; }
    // Gives paths relative to the card, in the order the fake file system lists them. The expected
    // lists have to follow that order, in which upper-case names come before lower-case ones.
    QStringList CardFiles() const {
        QStringList files;
        for (const QString& f : fs.Files())
            if (f.startsWith(Card))
                files << f.mid(Card.size() + 1);
        return files;
    }
};

// Every call the write makes to its progress, in order.
struct RecordedProgress : NoProgress {
    QStringList calls;
    QList<qint64> advanced;
    // Called once for each pass, first for the copy and again for the read-back, with new totals
    // each time.
    void Begin(int files, qint64 bytes) override {
        calls << QStringLiteral("begin %1 files %2 bytes").arg(files).arg(bytes);
    }
    void StartFile(const QString& name) override { calls << "start " + name; }
    // Kept apart from the other calls because the number of steps depends on the copy chunk; in
    // the shared list it would make the exact comparison depend on that.
    void Advance(qint64 done) override { advanced << done; }
    void FinishFile(qint64 size) override { calls << QStringLiteral("finish %1").arg(size); }
};

// A mount table of one line for the card, which the test can swap for another volume.
struct MountTable {
    QTemporaryDir dir;
    QString Path() const { return dir.filePath("mountinfo"); }
    // Truncating replaces the old table, which is how a test swaps the card. The table is complete
    // on disk when the file object goes out of scope, before the writer looks again. A failed
    // QVERIFY here leaves this helper, not the calling test.
    void Mount(int id, const QString& source) const {
        QFile f(Path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The id fills both places marked %1, the mount number and the device's minor number. For
        // id 40 the second line starts "40 1 0:40 / /media/user/KR471". The two-argument arg then
        // fills %2 and %3 together, so a percent sign in one text cannot be taken for a place
        // marker.
        f.write(QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                               "%1 1 0:%1 / %2 rw - fuse %3 rw\n")
                    .arg(id)
                    .arg(Card, source)
                    .toUtf8());
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot named without it. Each test builds its own Fixture, so no card, answer or prompt
// carries over from one test or row to the next.
class TestCardWriter : public QObject {
    Q_OBJECT
private slots:
    void freshCardGetsEverythingWithoutAQuestion() {
        Fixture f;
        f.Use(0, "HELLO.MP2", Mono);
        // The project holds bye.mp2 while the slot says BYE.MP2: the file is found regardless of
        // case and lands on the card under the slot's spelling.
        f.Use(5, "BYE.MP2", Mono + "2", "bye.mp2");
        QVERIFY(f.writer.WriteCard(true));
        // The card's folder was opened once, by the slot check.
        QCOMPARE(f.fs.Held(), QStringList{Card});
        QCOMPARE(f.prompter.Texts(), QStringList{CardWriteCompleteText});
        QCOMPARE(f.CardFiles(), (QStringList{"CONTENTS/BYE.MP2", "CONTENTS/HELLO.MP2",
                                             "CONTENTS/SIN1KHZ.MP2", "KR471.CSV"}));
        QCOMPARE(f.fs.Bytes(Card + "/KR471.CSV"), WriteCardRecords(f.doc));
        QCOMPARE(f.fs.Bytes(Contents + "SIN1KHZ.MP2"), Tone);
        QCOMPARE(f.fs.Bytes(Contents + "HELLO.MP2"), Mono);
        QCOMPARE(f.fs.Bytes(Contents + "BYE.MP2"), Mono + "2");
        // One sync covers the whole write, rather than one for each file.
        QCOMPARE(f.fs.VolumeSyncs(), 1);
        QVERIFY(f.missingShown.isEmpty());
    }

    void noDoneMessageWhenNotAsked() {
        Fixture f;
        // The argument governs the closing message alone. With no slot in use the write still
        // succeeds and still leaves the setting file.
        QVERIFY(f.writer.WriteCard(false));
        QVERIFY(f.prompter.Texts().isEmpty());
        QVERIFY(f.fs.HasFile(Card + "/KR471.CSV"));
    }

    void secondWriteAsksOnceAndReplacesSentences() {
        Fixture f;
        f.Use(0, "HELLO.MP2", Mono);
        f.Use(1, "BYE.MP2", Mono);
        QVERIFY(f.writer.WriteCard(true));
        // Drops the first write's closing message, so that the list compared below belongs to the
        // second write.
        f.prompter.Clear();
        f.fs.AddFile(Project + "/HELLO.MP2", Mono + "new");
        f.doc.CurrentSetting.Card.Name = QStringLiteral("OTHER");
        f.prompter.Answer(PromptAnswer::Ok);
        QVERIFY(f.writer.WriteCard(true));
        // Both sentence files are already on the card, yet the setting file's question is the only
        // one. Ordinary sentence files are replaced without asking; read-only ones are asked
        // about, as readOnlySentenceOnTheCard shows.
        QCOMPARE(f.prompter.Texts(),
                 (QStringList{OverwriteSettingQuestion, CardWriteCompleteText}));
        QVERIFY(f.prompter.All()[0].Question);
        QCOMPARE(f.fs.Bytes(Contents + "HELLO.MP2"), Mono + "new");
        QCOMPARE(f.fs.Bytes(Card + "/KR471.CSV"), WriteCardRecords(f.doc));
    }

    void cancelledOverwriteWritesNothing() {
        Fixture f;
        // The old setting file is what brings up the question. Its bytes and the absent sentence
        // file then show that the answer is awaited before any change to the card.
        f.fs.AddFile(Card + "/KR471.CSV", "old");
        f.Use(0, "HELLO.MP2", Mono);
        f.prompter.Answer(PromptAnswer::Cancel);
        QVERIFY(!f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), QStringList{OverwriteSettingQuestion});
        QCOMPARE(f.fs.Bytes(Card + "/KR471.CSV"), QByteArray("old"));
        QVERIFY(!f.fs.HasFile(Contents + "HELLO.MP2"));
    }

    // The card's names are matched ignoring letter case, so no second file appears beside one.
    void cardNamesIgnoreLetterCase() {
        Fixture f;
        f.fs.AddFile(Card + "/kr471.csv", "old");
        f.fs.AddFile(Contents + "hello.mp2", "old");
        f.Use(0, "HELLO.MP2", Mono);
        f.prompter.Answer(PromptAnswer::Ok);
        // The old spellings stay on the card and the contents are new, so the writer writes to the
        // name it found and does not delete and recreate the file.
        QVERIFY(f.writer.WriteCard(true));
        QCOMPARE(f.CardFiles(),
                 (QStringList{"CONTENTS/SIN1KHZ.MP2", "CONTENTS/hello.mp2", "kr471.csv"}));
        QCOMPARE(f.fs.Bytes(Contents + "hello.mp2"), Mono);
        QCOMPARE(f.fs.Bytes(Card + "/kr471.csv"), WriteCardRecords(f.doc));
    }

    // Two project files that one upper-case name fits: the first listed goes onto the card.
    void theFirstOfTwoProjectFilesOfOneNameIsTaken() {
        Fixture f;
        f.Use(0, "HELLO.MP2", Mono + "first", "Hello.mp2");
        f.fs.AddFile(Project + "/hello.MP2", Mono + "second");
        QVERIFY(f.writer.WriteCard(true));
        QCOMPARE(f.fs.Bytes(Contents + "HELLO.MP2"), Mono + "first");
    }

    // Protection takes three writes to show. The first creates the setting file and leaves it
    // writable, the second replaces it after the question and marks it read-only, and the third
    // stops at that mark without asking anything.
    void writeProtectionMakesTheNextWriteStop() {
        Fixture f;
        f.SetAttribute(DefaultCardAttribute | CardAttrWriteProtect);
        QVERIFY(f.writer.WriteCard(true));
        QVERIFY(!f.fs.IsReadOnly(Card + "/KR471.CSV")); // a fresh setting file is left writable
        f.prompter.Answer(PromptAnswer::Ok);
        QVERIFY(f.writer.WriteCard(true));
        QVERIFY(f.fs.IsReadOnly(Card + "/KR471.CSV"));
        f.prompter.Clear();
        QVERIFY(!f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), QStringList{CardReadOnlyText});
    }

    // A card whose setting file was made read-only elsewhere: nothing of the project is written.
    void readOnlySettingFileStopsBeforeAnything() {
        Fixture f;
        f.fs.AddFile(Card + "/KR471.CSV", "old");
        f.fs.SetReadOnly(Card + "/KR471.CSV", true);
        f.Use(0, "HELLO.MP2", Mono);
        QVERIFY(!f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), QStringList{CardReadOnlyText});
        // The missing tone matters here as well: the read-only check comes before the whole copy,
        // not just before the setting file is replaced.
        QCOMPARE(f.CardFiles(), QStringList{"KR471.CSV"});
        QCOMPARE(f.fs.Bytes(Card + "/KR471.CSV"), QByteArray("old"));
    }

    void surveillanceOffDeletesTheToneOnly() {
        Fixture f;
        f.fs.AddFile(Contents + "SIN1KHZ.MP2", Tone);
        // Belongs to no slot of the project. The write does not clear out files it doesn't know,
        // so this one has to survive.
        f.fs.AddFile(Contents + "OLD.MP2", "kept");
        f.doc.SetSurveillanceOn(false);
        QVERIFY(f.writer.WriteCard(true));
        QVERIFY(!f.fs.HasFile(Contents + "SIN1KHZ.MP2"));
        QCOMPARE(f.fs.Bytes(Contents + "OLD.MP2"), QByteArray("kept"));
    }

    // Unlike a tone with a wrong format, which is named to the user, an absent tone produces no
    // prompt and does not change the result.
    void missingToneIsPassedOverSilently() {
        Fixture f;
        FakeFileSystem& fs = f.fs;
        QVERIFY(fs.DeleteFiles(Program, "SIN1KHZ.MP2"));
        QVERIFY(f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), QStringList{CardWriteCompleteText});
        QVERIFY(!fs.HasFile(Contents + "SIN1KHZ.MP2"));
    }

    void refusedSoundFilesAreNamedAndTheRestCopied() {
        Fixture f;
        f.fs.AddFile(Program + "/SIN1KHZ.MP2", Frame(0x44, 0xC4, "48 kHz tone"));
        f.Use(0, "STEREO.MP2", Stereo);
        f.Use(1, "MONO.MP2", Mono);
        QVERIFY(f.writer.WriteCard(true));
        // The tone is judged before the sentence files, so its message comes first. Refusals
        // follow the same order, which is why index 1 below is the stereo file. A refused file
        // does not fail the write.
        QCOMPARE(f.prompter.Texts(),
                 (QStringList{"Filesystem error :SIN1KHZ.MP2", "Filesystem error :STEREO.MP2",
                              CardWriteCompleteText}));
        QCOMPARE(f.prompter.All()[1].Icon, PromptIcon::None);
        // The box says why, so that the user knows what to convert.
        QCOMPARE(f.prompter.All()[0].Detail,
                 QStringLiteral("48 kHz; the unit plays 44.1 or 32 kHz"));
        QCOMPARE(f.prompter.All()[1].Detail,
                 QStringLiteral("stereo; the unit plays single-channel (mono) files only"));
        QCOMPARE(f.CardFiles(), (QStringList{"CONTENTS/MONO.MP2", "KR471.CSV"}));
        QCOMPARE(f.writer.Refusals().size(), 2);
        QCOMPARE(f.writer.Refusals()[1].Name, QStringLiteral("STEREO.MP2"));
        QVERIFY(f.writer.Refusals()[1].Reason.contains("stereo"));
    }

    void shortSoundFileEndsTheWrite() {
        Fixture f;
        // Two bytes, fewer than the four header bytes the other samples carry. A file too short to
        // judge ends the write with false, whereas one that can be judged and is refused is passed
        // over. MONO.MP2 in the next slot is therefore never reached.
        f.Use(0, "SHORT.MP2", "\xFF\xFD");
        f.Use(1, "MONO.MP2", Mono);
        QVERIFY(!f.writer.WriteCard(true));
        QCOMPARE(f.prompter.All().size(), 1);
        QCOMPARE(f.prompter.All()[0].Icon, PromptIcon::Information);
        QVERIFY(f.prompter.Texts()[0].contains("SHORT.MP2"));
        QVERIFY(!f.fs.HasFile(Contents + "MONO.MP2"));
    }

    void slotCountFollowsTheCardSize_data() {
        QTest::addColumn<int>("attribute");
        QTest::addColumn<QStringList>("files");
        // Slot indexes start at 0, so with 128 slots the last one used is index 127, A128. Index
        // 128, A129, is already outside and must be neither copied nor reported as missing.
        QTest::newRow("128 slots") << 0 << QStringList{"CONTENTS/A128.MP2", "KR471.CSV"};
        QTest::newRow("512 slots") << CardAttr512Slots
                                   << QStringList{"CONTENTS/A128.MP2", "CONTENTS/A129.MP2",
                                                  "CONTENTS/A512.MP2", "KR471.CSV"};
    }
    void slotCountFollowsTheCardSize() {
        QFETCH(int, attribute);
        QFETCH(QStringList, files);
        Fixture f;
        // Takes the tone out of the picture, so the expected lists show the slots alone.
        f.doc.SetSurveillanceOn(false);
        f.SetAttribute(attribute);
        f.Use(127, "A128.MP2", Mono);
        f.Use(128, "A129.MP2", Mono);
        f.Use(511, "A512.MP2", Mono);
        QVERIFY(f.writer.WriteCard(true));
        QCOMPARE(f.CardFiles(), files);
        QVERIFY(f.missingShown.isEmpty());
    }

    // The room needed is the tone plus every sentence file once per slot; equal is not enough.
    void freeSpaceMustExceedTheNeed_data() {
        QTest::addColumn<qint64>("extra");
        QTest::addColumn<bool>("written");
        QTest::newRow("equal") << qint64(0) << false;
        QTest::newRow("one byte more") << qint64(1) << true;
    }
    void freeSpaceMustExceedTheNeed() {
        QFETCH(qint64, extra);
        QFETCH(bool, written);
        Fixture f;
        f.Use(0, "HELLO.MP2", Mono);
        f.Use(1, "HELLO.MP2", Mono); // counted for each slot
        // The need is 14 + 2 * 17 = 48 bytes. With 48 free, the tone fits and leaves 34, which is
        // not more than the 34 the two slots need, so the write stops. With 49 free it goes
        // through.
        f.SetFree(Tone.size() + 2 * Mono.size() + extra);
        QCOMPARE(f.writer.WriteCard(true), written);
        QCOMPARE(f.prompter.Texts(), QStringList{written ? CardWriteCompleteText : TooLargeText});
        QCOMPARE(f.fs.HasFile(Contents + "HELLO.MP2"), written);
        QVERIFY(f.fs.HasFile(Contents + "SIN1KHZ.MP2")); // written before the stop, kept
        // Holds for both rows: a write stopped for lack of room still syncs what it has already
        // put on the card.
        QCOMPARE(f.fs.VolumeSyncs(), 1);
    }

    // Free space equal to the tone's size is not room for it: a fresh card stops there, a card
    // that holds a tone gets it replaced without the free space counted down.
    void toneWithoutRoom_data() {
        QTest::addColumn<bool>("onCard");
        QTest::newRow("fresh card") << false;
        QTest::newRow("tone on the card") << true;
    }
    void toneWithoutRoom() {
        QFETCH(bool, onCard);
        Fixture f;
        if (onCard)
            f.fs.AddFile(Contents + "SIN1KHZ.MP2", "old tone");
        // Exactly 14 bytes free for a 14-byte tone. The setting file is written in both rows, as
        // its size is not part of this check.
        f.SetFree(Tone.size());
        QCOMPARE(f.writer.WriteCard(true), onCard);
        QCOMPARE(f.prompter.Texts(), QStringList{onCard ? CardWriteCompleteText : TooLargeText});
        QVERIFY(f.fs.HasFile(Card + "/KR471.CSV"));
        QCOMPARE(f.fs.Bytes(Contents + "SIN1KHZ.MP2"), onCard ? Tone : QByteArray("<missing>"));
        // Unchanged in both rows, for different reasons: on the fresh card no tone was written,
        // and on the other one the new tone took the old one's place without being subtracted.
        QCOMPARE(f.cards.CardFreeSpace, qint64(Tone.size()));
    }

    // Without room, a tone the unit would not play is passed over without a word, as the
    // sentence files that follow are; with room it is named.
    void unplayableToneIsNamedOnlyWhenThereIsRoom_data() {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<QStringList>("texts");
        const QByteArray bad = Frame(0x44, 0xC4, "48 kHz tone");
        // The bad tone is 4 + 11 = 15 bytes, so 16 free bytes count as room and 15 do not.
        QTest::newRow("room") << qint64(bad.size() + 1)
                              << QStringList{"Filesystem error :SIN1KHZ.MP2",
                                             CardWriteCompleteText};
        QTest::newRow("no room") << qint64(bad.size()) << QStringList{CardWriteCompleteText};
    }
    void unplayableToneIsNamedOnlyWhenThereIsRoom() {
        QFETCH(qint64, free);
        QFETCH(QStringList, texts);
        Fixture f;
        f.fs.AddFile(Program + "/SIN1KHZ.MP2", Frame(0x44, 0xC4, "48 kHz tone"));
        f.SetFree(free);
        QVERIFY(f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), texts);
        QVERIFY(!f.fs.HasFile(Contents + "SIN1KHZ.MP2"));
        // The refusal is recorded in both rows, so a caller can still learn of it when no message
        // was shown.
        QCOMPARE(f.writer.Refusals().size(), 1);
    }

    void missingSentenceFilesAreListedThenPassedOver() {
        Fixture f;
        f.Use(0, "HELLO.MP2", Mono);
        f.Use(1, "GONE.MP2", Mono);
        // Use has just created this file. Deleting it leaves a slot that names a file the project
        // folder lacks.
        f.fs.DeleteFiles(Project, "GONE.MP2");
        QVERIFY(f.writer.WriteCard(true));
        QCOMPARE(f.missingShown, QStringList{"GONE.MP2"});
        QVERIFY(f.fs.HasFile(Contents + "HELLO.MP2"));
    }

    void readOnlySentenceOnTheCard_data() {
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("yes") << PromptAnswer::Yes << Mono;
        QTest::newRow("no") << PromptAnswer::No << QByteArray("old");
    }
    void readOnlySentenceOnTheCard() {
        QFETCH(PromptAnswer, answer);
        QFETCH(QByteArray, bytes);
        Fixture f;
        f.fs.AddFile(Contents + "HELLO.MP2", "old");
        f.fs.SetReadOnly(Contents + "HELLO.MP2", true);
        f.Use(0, "HELLO.MP2", Mono);
        f.Use(1, "BYE.MP2", Mono);
        f.prompter.Answer(answer);
        QVERIFY(f.writer.WriteCard(true));
        // The text is compared character for character, including the line break after the file
        // name.
        QCOMPARE(f.prompter.Texts(), (QStringList{"This folder already contains read-only a file "
                                                  "named 'HELLO.MP2\n',Would like to replace "
                                                  "the existing file?",
                                                  CardWriteCompleteText}));
        QCOMPARE(f.prompter.All()[0].Icon, PromptIcon::Question);
        QCOMPARE(f.fs.Bytes(Contents + "HELLO.MP2"), bytes);
        // Yes replaces the file and leaves it writable; No leaves both the old bytes and the mark.
        // Either way the write goes on to BYE.MP2.
        QCOMPARE(f.fs.IsReadOnly(Contents + "HELLO.MP2"), answer == PromptAnswer::No);
        QVERIFY(f.fs.HasFile(Contents + "BYE.MP2"));
    }

    void cardNotReady() {
        Fixture f;
        // The fake file system still has the card's folder. An empty drive list alone has to be
        // enough to stop the write.
        f.drives.drives.clear();
        QVERIFY(!f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), QStringList{SlotNotReadyText});
        QVERIFY(f.CardFiles().isEmpty());
    }

    // A card that fails part-way: the system's text once, false, what was written stays.
    void failingCard_data() {
        QTest::addColumn<int>("failingWrite");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("kept");
        // Writes are counted from 1 in the order they happen: setting file, tone, A.MP2, B.MP2.
        // Failing the fourth therefore hits the second sentence. The file that failed is not among
        // those kept, and C.MP2 is not tried.
        QTest::newRow("setting file") << 1 << EIO << QStringList{};
        QTest::newRow("tone") << 2 << ENOSPC << QStringList{"KR471.CSV"};
        QTest::newRow("second sentence")
            << 4 << EIO << QStringList{"CONTENTS/A.MP2", "CONTENTS/SIN1KHZ.MP2", "KR471.CSV"};
    }
    void failingCard() {
        QFETCH(int, failingWrite);
        QFETCH(int, error);
        QFETCH(QStringList, kept);
        Fixture f;
        f.Use(0, "A.MP2", Mono);
        f.Use(1, "B.MP2", Mono);
        f.Use(2, "C.MP2", Mono);
        f.fs.FailWrite(failingWrite, error);
        QVERIFY(!f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), QStringList{ErrorText(error)});
        QCOMPARE(f.prompter.All()[0].Icon, PromptIcon::Information);
        // Under the system's text: the card is not the project now.
        QCOMPARE(f.prompter.All()[0].Detail,
                 QStringLiteral("The card write stopped before its end. Write the card again."));
        QCOMPARE(f.CardFiles(), kept);
    }

    void cardPulledDuringTheCopy() {
        Fixture f;
        f.Use(0, "A.MP2", Mono);
        f.Use(1, "GONE.MP2", Mono);
        // The missing file serves to bring up the list, whose callback is the point at which the
        // card disappears.
        f.fs.DeleteFiles(Project, "GONE.MP2");
        // The missing-file list is up when the user pulls the card.
        f.writer.SetMissingFilesView([&](const QStringList&) {
            f.fs.LoseVolume(Card, ENODEV);
            f.drives.drives[0].ready = false;
        });
        // Starts from a ready flag that is set, so the check at the end proves that the failed
        // write cleared it.
        f.doc.CardSlotReady = true;
        QVERIFY(!f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), QStringList{ErrorText(ENODEV)});
        // The write does not hand back the card it found at its start as still ready.
        QVERIFY(!f.doc.CardSlotReady);
    }

    // A write that fails for another reason leaves a card that is still there ready.
    void aCardStillThereAfterAFailureStaysReady() {
        Fixture f;
        f.Use(0, "A.MP2", Mono);
        // The second write is the tone. The drive list still reports the card as ready, so the
        // error alone must not clear the flag.
        f.fs.FailWrite(2, EIO);
        QVERIFY(!f.writer.WriteCard(true));
        QVERIFY(f.doc.CardSlotReady);
    }

    void completeOnlyOnceTheVolumeIsSynced() {
        Fixture f;
        f.Use(0, "A.MP2", Mono);
        // All files have been copied by then. The system's error takes the place of the closing
        // message, because data that has not reached the card does not count as written.
        f.fs.FailSync(EIO);
        QVERIFY(!f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), QStringList{ErrorText(EIO)});
    }

    // What the medium holds after the sync is read back; a file it lost fails the write.
    void readBackFindsWhatTheMediumLost_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("verify");
        QTest::newRow("sentence file") << "CONTENTS/B.MP2" << true;
        QTest::newRow("setting file") << "KR471.CSV" << true;
        QTest::newRow("test tone") << "CONTENTS/SIN1KHZ.MP2" << true;
        QTest::newRow("check switched off") << "CONTENTS/B.MP2" << false;
    }
    void readBackFindsWhatTheMediumLost() {
        QFETCH(QString, name);
        QFETCH(bool, verify);
        Fixture f;
        f.Use(0, "A.MP2", Mono);
        // Mono plus one byte is 18 bytes, the same size as the bytes the medium is given below.
        // Comparing sizes would miss the loss in B.MP2; the contents have to be read.
        f.Use(1, "B.MP2", Mono + "b");
        f.writer.SetVerify(verify);
        f.fs.CorruptAtSync(Card + '/' + name, Mono + "x");
        QCOMPARE(f.writer.WriteCard(true), !verify);
        if (verify) {
            QCOMPARE(f.prompter.Texts(),
                     QStringList{ReadBackMismatchText(name.mid(name.lastIndexOf('/') + 1))});
            QCOMPARE(f.prompter.All()[0].Icon, PromptIcon::Information);
        } else {
            QCOMPARE(f.prompter.Texts(), QStringList{CardWriteCompleteText});
        }
    }

    void progressCountsEveryFileOfBothPasses() {
        Fixture f;
        RecordedProgress progress;
        f.Use(0, "HELLO.MP2", Mono);
        f.Use(1, "STEREO.MP2", Stereo);
        const qint64 records = WriteCardRecords(f.doc).size();
        const qint64 tone = Tone.size(), mono = Mono.size(), stereo = Stereo.size();
        // Small chunks split the 17 bytes of Mono into steps, so that Advance is called in the
        // middle of a file.
        f.fs.SetCopyChunk(4);
        QVERIFY(f.writer.WriteCard(true, progress));
        const auto n = [](qint64 v) { return QString::number(v); };
        // Apart from the records, the first pass counts 14 + 17 + 19 = 50 bytes. The second counts
        // 31, because the refused stereo file is not on the card to be read back.
        QCOMPARE(progress.calls,
                 (QStringList{"begin 4 files " + n(records + tone + mono + stereo) + " bytes",
                              "start KR471.CSV", "finish " + n(records), "start SIN1KHZ.MP2",
                              "finish " + n(tone), "start HELLO.MP2", "finish " + n(mono),
                              // refused, but counted as done: the bar still reaches its end
                              "start STEREO.MP2", "finish " + n(stereo),
                              "begin 3 files " + n(records + tone + mono) + " bytes",
                              "start Checking on the card: KR471.CSV", "finish " + n(records),
                              "start Checking on the card: SIN1KHZ.MP2", "finish " + n(tone),
                              "start Checking on the card: HELLO.MP2", "finish " + n(mono)}));
        // The bytes of a copy are told as they go.
        QVERIFY(progress.advanced.contains(4));
        // With chunks of 4, a value of 17 can only be a running total, so Advance reports the
        // bytes done so far and not the size of the last chunk.
        QVERIFY(progress.advanced.contains(mono));
    }

    // The card's folders are listed once per write, however many files go in: a listing of
    // CONTENTS for every file made a card of 512 small files take minutes.
    void theCardIsListedOncePerWrite() {
        Fixture f;
        f.SetAttribute(CardAttr512Slots);
        for (int slot = 0; slot < 40; ++slot) {
            const QString name = QStringLiteral("S%1.MP2").arg(slot, 3, 10, QChar('0'));
            f.Use(slot, name, Mono);
            // The odd slots find a lower-case file already on the card, so the single listing has
            // to serve both for finding old names and for adding new ones.
            if (slot % 2)
                f.fs.AddFile(Contents + name.toLower(), "old"); // replaced under its own name
        }
        f.prompter.Answer(PromptAnswer::Ok);
        f.fs.AddFile(Card + "/KR471.CSV", "old");
        QVERIFY(f.writer.WriteCard(true));
        QCOMPARE(f.fs.Listings(Contents), 1);
        QCOMPARE(f.fs.Listings(Card), 1);
        QCOMPARE(f.fs.Listings(Project), 1);
        // The 40 sentence files plus the tone and the setting file. Had the 20 lower-case files
        // not been matched, there would be 62.
        QCOMPARE(f.CardFiles().size(), 40 + 2);
        QCOMPARE(f.fs.Bytes(Contents + "s001.mp2"), Mono);
        QCOMPARE(f.fs.Bytes(Contents + "S002.MP2"), Mono);
    }

    // The card is swapped for another volume at the same place while the user is asked: nothing
    // is written to the volume that came instead.
    void aCardSwappedWhileAskedIsNotWritten_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("source");
        QTest::newRow("same card") << 40 << "/dev/sdb1";
        QTest::newRow("swapped") << 41 << "/dev/sdc1";
        // Another image served at the same place under the same mount and device numbers.
        QTest::newRow("other source, same numbers") << 40 << "/home/user/other.img";
    }
    void aCardSwappedWhileAskedIsNotWritten() {
        QFETCH(int, id);
        QFETCH(QString, source);
        // The card counts as the same only if both the mount number and the source are unchanged.
        // The third row keeps the number 40 and differs in the source alone.
        const bool swapped = id != 40 || source != "/dev/sdb1";
        Fixture f;
        MountTable table;
        table.Mount(40, "/dev/sdb1");
        // Has to point at the test's table before the write starts, since the write compares later
        // looks with the card it found at first. The drive list keeps reporting a ready card, so
        // the swap shows in this table alone.
        f.writer.SetMountInfo(table.Path());
        f.fs.AddFile(Card + "/KR471.CSV", "old");
        f.Use(0, "HELLO.MP2", Mono);
        // The table is rewritten while the question is up, after the first check and before the
        // first change to the card.
        f.prompter.AnswerAfter(PromptAnswer::Ok, [&] { table.Mount(id, source); });
        QCOMPARE(f.writer.WriteCard(true), !swapped);
        if (!swapped) {
            QCOMPARE(f.prompter.Texts(),
                     (QStringList{OverwriteSettingQuestion, CardWriteCompleteText}));
            return;
        }
        QCOMPARE(f.prompter.Texts(), (QStringList{OverwriteSettingQuestion, SlotNotReadyText}));
        QCOMPARE(f.prompter.All()[1].Detail,
                 "The card at " + Card +
                     " is not the one the write checked: it was taken out or replaced.");
        QCOMPARE(f.fs.Bytes(Card + "/KR471.CSV"), QByteArray("old"));
        QCOMPARE(f.CardFiles(), QStringList{"KR471.CSV"});
        QVERIFY(!f.doc.CardSlotReady);
    }

    // A message the write shows is as much a chance to swap the card as a question: the write
    // looks at the card again before its next change.
    void aCardSwappedWhileAMessageIsUpIsNotWrittenFurther() {
        Fixture f;
        MountTable table;
        table.Mount(40, "/dev/sdb1");
        f.writer.SetMountInfo(table.Path());
        f.Use(0, "ST.MP2", Stereo);
        f.Use(1, "B.MP2", Mono);
        // Records the message first and then swaps the card, so the list of texts stays complete
        // and the swap happens during the message.
        struct SwappingPrompter : ScriptedPrompter {
            std::function<void()> swap;
            void MessageWithDetail(const QString& text, const QString& detail,
                                   PromptIcon icon) override {
                ScriptedPrompter::MessageWithDetail(text, detail, icon);
                if (swap)
                    std::exchange(swap, {})();
            }
        } prompter;
        prompter.swap = [&] { table.Mount(41, "/dev/sdc1"); };
        NoProgress none;
        // The three steps are called one by one because Run takes the prompter to use; this lets
        // the test put in its own in place of the fixture's. Finish then gives the result.
        f.writer.Prepare(true);
        f.writer.Run(none, prompter);
        QVERIFY(!f.writer.Finish());
        QCOMPARE(prompter.Texts(),
                 (QStringList{FilesystemErrorText + QStringLiteral("ST.MP2"), SlotNotReadyText}));
        QVERIFY(!f.fs.HasFile(Contents + "B.MP2"));
    }

    // The same while the missing-file list is up: the sentence files go nowhere.
    void aCardSwappedDuringTheMissingFileListIsNotWritten() {
        Fixture f;
        MountTable table;
        table.Mount(40, "/dev/sdb1");
        f.writer.SetMountInfo(table.Path());
        f.Use(0, "HELLO.MP2", Mono);
        // Only the name is set and no file is added, which is enough to bring up the missing-file
        // list.
        f.doc.CurrentSetting.Slots[1].FileName = QStringLiteral("GONE.MP2");
        // Here the source stays the same and the number changes from 40 to 41. With the row above
        // that changes only the source, this shows that either difference is enough to stop the
        // write.
        f.writer.SetMissingFilesView([&](const QStringList&) { table.Mount(41, "/dev/sdb1"); });
        QVERIFY(!f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), QStringList{SlotNotReadyText});
        QVERIFY(!f.fs.HasFile(Contents + "HELLO.MP2"));
    }

    // A card that keeps no attributes (a FAT card served in user space) cannot be protected:
    // the write goes on, and the done message says that the protection is missing.
    void writeProtectionOnACardWithoutAttributes_data() {
        QTest::addColumn<int>("error");
        QTest::newRow("no permission bits") << ENOSYS;
        QTest::newRow("no FAT attributes") << ENOTTY;
    }
    void writeProtectionOnACardWithoutAttributes() {
        QFETCH(int, error);
        Fixture f;
        f.SetAttribute(DefaultCardAttribute | CardAttrWriteProtect);
        f.Use(0, "HELLO.MP2", Mono);
        f.fs.SetAttributesUnsupported(error);
        QVERIFY(f.writer.WriteCard(true));
        // The first write creates the setting file, which is left writable anyway, so there is no
        // lost protection to report yet.
        QVERIFY(f.prompter.All()[0].Detail.isEmpty());
        // Two rounds are needed: had the mark taken hold in the first, the second would stop at
        // the read-only text instead of asking again.
        for (int again = 0; again < 2; ++again) {
            f.prompter.Clear();
            f.prompter.Answer(PromptAnswer::Ok);
            QVERIFY(f.writer.WriteCard(true));
            QCOMPARE(f.prompter.Texts(),
                     (QStringList{OverwriteSettingQuestion, CardWriteCompleteText}));
            QCOMPARE(f.prompter.All()[1].Detail,
                     QStringLiteral("This card cannot hold the read-only mark: its setting file "
                                    "is not write-protected."));
            QCOMPARE(f.fs.Bytes(Contents + "HELLO.MP2"), Mono);
        }
    }

    // The card's state as the write found it is the document's afterwards: the sizes, less the
    // tone written, and a card that is not ready any more.
    void theSlotCheckLeavesTheCardsState() {
        Fixture f(10'000'000);
        QVERIFY(f.writer.WriteCard(true));
        QVERIFY(f.doc.CardSlotReady);
        // No slot is in use, so the 14-byte tone is all that is subtracted: 10,000,000 becomes
        // 9,999,986. The setting file does not reduce the figure.
        QCOMPARE(f.cards.CardFreeSpace, qint64(10'000'000 - Tone.size()));
        QCOMPARE(f.cards.CardTotalSize, qint64(128 * 1024 * 1024));

        f.drives.drives[0].ready = false;
        f.prompter.Clear();
        QVERIFY(!f.writer.WriteCard(true));
        QCOMPARE(f.prompter.Texts(), QStringList{SlotNotReadyText});
        QVERIFY(!f.doc.CardSlotReady);
    }

    void questionNamesTheWholeMountPoint() {
        QCOMPARE(WriteCardQuestion(Card),
                 QStringLiteral("Write setting file at drive:/media/user/KR471?"));
    }

    void copyToCardFolder() {
        Fixture f;
        f.fs.AddFolder(Contents);
        f.fs.AddFile(Project + "/NEW.MP2", Mono);
        QVERIFY(f.writer.CopyToCardFolder(Project + "/NEW.MP2", Contents));
        QCOMPARE(f.fs.Bytes(Contents + "NEW.MP2"), Mono);
        // The new bytes have no sound header and are copied all the same, so this call does not
        // apply the format check of the card write.
        f.fs.AddFile(Project + "/NEW.MP2", "second");
        QVERIFY(f.writer.CopyToCardFolder(Project + "/NEW.MP2", Contents));
        QCOMPARE(f.fs.Bytes(Contents + "NEW.MP2"), QByteArray("second"));
        f.fs.SetReadOnly(Contents + "NEW.MP2", true);
        f.fs.AddFile(Project + "/NEW.MP2", "third");
        // A read-only target gives false without a prompt, leaving it to the caller to tell the
        // user. A missing source, further down, gives false and shows the system's text.
        QVERIFY(!f.writer.CopyToCardFolder(Project + "/NEW.MP2", Contents));
        QCOMPARE(f.fs.Bytes(Contents + "NEW.MP2"), QByteArray("second"));
        QVERIFY(f.prompter.Texts().isEmpty());
        QVERIFY(!f.writer.CopyToCardFolder(Project + "/NONE.MP2", Contents));
        QCOMPARE(f.prompter.Texts(), QStringList{ErrorText(ENOENT)});
    }
};

// Provides a main with a core application and no GUI. The moc file has to be included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCardWriter)
#include "tst_card_writer.moc"
