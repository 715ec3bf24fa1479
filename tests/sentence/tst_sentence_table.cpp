/*
 * Drives SentenceTable through focus, typing and command calls, then compares the document's
 * slots, the box texts, the prompts and the files on disk with what is expected. A fresh
 * SentenceFixture supplies the document, folders, prompter and drives, and the table works
 * directly on that document, so the tests read results from the fixture as well as from the table.
 * Typed text reaches its slot when the box is left, which is why many tests move the focus before
 * they check. Files go from the sentence folder to the work folder on that commit, and on to the
 * project folder with Apply.
 */
#include "data/setting_reader.h"
#include "data/setting_writer.h"
#include "platform/file_names.h"
#include "sentence/sentence_table.h"
#include "sentence_fixture.h"

#include <QTest>

using namespace kr471;
using kr471::test::SentenceFixture;

namespace {

// The wording is compared whole, so changing the message in the table means changing it here too.
const QString Incorrect = QStringLiteral("Incorrect value has been entered.");

// Types text into box i and leaves it for box `next`.
void TypeAndLeave(SentenceTable& t, int i, const QString& text, int next) {
    // The slot is written when the focus moves on, not while typing. The callers therefore pass a
    // next box that differs from i.
    t.FocusBox(i);
    t.BoxTextChanged(i, text);
    t.FocusBox(next);
}

// Joins the three fields so that one comparison covers them all: index 2 holding ABC.MP2 reads
// "ABC.MP2|A003|3", and a cleared slot reads "||0".
QString Slot(const Document& doc, int i) {
    const SentenceSlot& s = doc.WorkSetting.Slots[std::size_t(i)];
    return QStringLiteral("%1|%2|%3").arg(s.FileName, s.Control).arg(s.SentenceNo);
}

// The used slots of WorkSetting as "number:name", and whether each is whole.
QStringList Used(const Document& doc) {
    // The walk covers the whole array, not just the slots in use on the card, so a file pushed
    // past slot 128 of a 128-slot card would show up in the result.
    QStringList used;
    for (int i = 0; i < SlotCount; ++i) {
        const SentenceSlot& s = doc.WorkSetting.Slots[std::size_t(i)];
        // Only a slot with all three fields empty is passed over. One that lost its name but kept
        // its control is listed as "3: (broken)" and fails the comparison.
        if (s.FileName.isEmpty() && s.Control.isEmpty() && s.SentenceNo == 0)
            continue;
        // The control must be A and the one-based slot number padded to three digits: index 0
        // needs A001 and index 511 needs A512.
        const bool whole = s.Control == QStringLiteral("A%1").arg(i + 1, 3, 10, QChar(u'0')) &&
                           s.SentenceNo == i + 1 && !s.FileName.isEmpty();
        used << QStringLiteral("%1:%2%3").arg(i + 1).arg(s.FileName, whole ? "" : " (broken)");
    }
    return used;
}

} // namespace

// Qt Test pairs each function ending in _data with the test of the same name and runs that test
// once per row. Since the fixture is a local of the test, no row sees files or prompts left by
// another.
class TestSentenceTable : public QObject {
    Q_OBJECT
private slots:
    void CommitSlot_data();
    void CommitSlot();
    void RefusedCharacterEmptiesTheBox();
    void CommittedSlotIsCopiedIntoTheWorkFolder();
    void Delete();
    void DeleteWithTheLastSlotInUse_data();
    void DeleteWithTheLastSlotInUse();
    void Insert_data();
    void Insert();
    void MoveForward_data();
    void MoveForward();
    void AllFile_data();
    void AllFile();
    void AllFileFromUnreadableFolder();
    void AllFileKeepsAFileInItsSlot();
    void EnterAndScrollMoveTheFocus();
    void Drop_data();
    void Drop();
    void PathSet();
    void ApplyAndClose();
    void CloseAsksAboutUnappliedEdits();
    void CloseWithUnreadableSentenceFolder();
    void LetterCaseFromFolderToSavedFile();
};

// The length limit counts the extension: abcdefgh.Mp2 has 8 + 4 = 12 characters and is taken, one
// letter more is refused. At least one character must stand before .MP2. Accepted names are stored
// in capitals.
void TestSentenceTable::CommitSlot_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("refused");
    QTest::newRow("lower case") << "abc.mp2"
                                << "ABC.MP2|A003|3"
                                << "ABC.MP2" << false;
    QTest::newRow("five characters") << "A.MP2"
                                     << "A.MP2|A003|3"
                                     << "A.MP2" << false;
    QTest::newRow("twelve characters") << "abcdefgh.Mp2"
                                       << "ABCDEFGH.MP2|A003|3"
                                       << "ABCDEFGH.MP2" << false;
    QTest::newRow("extension alone") << ".MP2"
                                     << "||0"
                                     << "" << true;
    QTest::newRow("other extension") << "ABCD.WAV"
                                     << "||0"
                                     << "" << true;
    QTest::newRow("thirteen characters") << "abcdefghi.MP2"
                                         << "||0"
                                         << "" << true;
    // An empty box is a valid entry: it clears the slot without a prompt and lets the focus go on,
    // unlike the refused rows, which leave the same empty slot.
    QTest::newRow("emptied") << ""
                             << "||0"
                             << "" << false;
}

void TestSentenceTable::CommitSlot() {
    QFETCH(QString, typed);
    QFETCH(QString, slot);
    QFETCH(QString, box);
    QFETCH(bool, refused);
    SentenceFixture f;
    // The slot starts out filled, so a row expecting "||0" proves that the commit cleared it and
    // did not merely leave it alone.
    f.Place(2, "OLD.MP2");
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    // No box has the index -1, so this value still being there at the end means the callback was
    // never called.
    int focusedBack = -1;
    t.SetFocusBack([&](int i) { focusedBack = i; });
    TypeAndLeave(t, 2, typed, 7);
    QCOMPARE(Slot(f.doc, 2), slot);
    QCOMPARE(t.BoxText(2), box);
    QCOMPARE(f.prompter.Texts(), refused ? QStringList{Incorrect} : QStringList{});
    // A refused box gets the focus back; the box the user went to does not get it.
    QCOMPARE(t.Focus(), refused ? 2 : 7);
    QCOMPARE(focusedBack, refused ? 2 : -1);
    QCOMPARE(t.CurrentSlot(), refused ? 2 : 7);
    // Refused and emptied rows count as edits as well, because OLD.MP2 has gone from the slot.
    QVERIFY(t.ApplyEnabled());
}

// A forbidden character is caught while typing, before any commit, whereas a bad length or
// extension is caught on leaving the box.
void TestSentenceTable::RefusedCharacterEmptiesTheBox() {
    SentenceFixture f;
    f.Place(4, "KEEP.MP2");
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    // A file already in the document when the table is built is not an edit. This makes the later
    // check for an enabled Apply meaningful.
    QVERIFY(!t.ApplyEnabled());
    t.FocusBox(4);
    t.BoxTextChanged(4, "KEEP.MP2;");
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
    QCOMPARE(t.BoxText(4), QString());
    QVERIFY(t.ApplyEnabled());
    // The slot is cleared when the box is committed.
    QCOMPARE(Slot(f.doc, 4), QString("KEEP.MP2|A005|5"));
    t.FocusBox(5);
    QCOMPARE(Slot(f.doc, 4), QString("||0"));
    // Leaving the box commits an empty text, which is valid, so the user is not told a second time
    // about the same mistake.
    QCOMPARE(f.prompter.Texts().size(), 1);
}

void TestSentenceTable::CommittedSlotIsCopiedIntoTheWorkFolder() {
    SentenceFixture f;
    f.Write(f.sentences + "chime.mp2");
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    // The folder, the typed text and the slot each use a different letter case. The lookup has to
    // ignore case, and the copy takes the slot's capitals.
    TypeAndLeave(t, 0, "Chime.MP2", 1);
    QCOMPARE(f.Names(f.Work()), QStringList{"CHIME.MP2"});
    // A name that is not in the sentence folder is kept without a word.
    TypeAndLeave(t, 1, "none.mp2", 2);
    QCOMPARE(Slot(f.doc, 1), QString("NONE.MP2|A002|2"));
    QCOMPARE(f.Names(f.Work()), QStringList{"CHIME.MP2"});
    // A missing file is no reason for a prompt at this stage. It is reported on closing, as
    // ApplyAndClose checks.
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceTable::Delete() {
    SentenceFixture f;
    for (int i = 0; i < 3; ++i)
        f.Place(i, QStringLiteral("S%1.MP2").arg(i + 1));
    {
        // The inner block ends this table before slot 128 is filled, so the second one is built
        // from the changed document.
        SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
        t.FocusBox(0);
        t.Delete();
        // Leaving box 0 commits whatever text it shows. Had Delete moved the slots but not the
        // boxes, the old S1.MP2 would be written back here.
        t.FocusBox(10);
        QCOMPARE(Used(f.doc), (QStringList{"1:S2.MP2", "2:S3.MP2"}));
        QCOMPARE(t.BoxText(0), QString("S2.MP2"));
        QCOMPARE(t.BoxText(2), QString());
        QCOMPARE(t.CurrentSlot(), 10);
    }
    // On the last slot, Delete clears it.
    f.Place(127, "LAST.MP2");
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    t.FocusBox(127);
    t.Delete();
    QCOMPARE(Used(f.doc), (QStringList{"1:S2.MP2", "2:S3.MP2"}));
    QCOMPARE(t.BoxText(127), QString());
    QCOMPARE(t.Focus(), 127);
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceTable::DeleteWithTheLastSlotInUse_data() {
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<QList<int>>("used"); // slot indexes holding a file
    QTest::addColumn<int>("at");
    QTest::addColumn<QStringList>("after");
    // The used and at columns count from 0, the expected names from 1. Deleting at index 126
    // brings F128.MP2 up from index 127 to 126, shown as "127:F128.MP2".
    QTest::newRow("128, just above the last")
        << 128 << QList<int>{126, 127} << 126 << QStringList{"127:F128.MP2"};
    // Delete shifts by one place and does not close gaps: F2 goes from index 1 to 0, F128 from 127
    // to 126, and the empty stretch between them stays.
    QTest::newRow("128, far above the last")
        << 128 << QList<int>{0, 1, 127} << 0 << QStringList{"1:F2.MP2", "127:F128.MP2"};
    QTest::newRow("512") << 512 << QList<int>{509, 510, 511} << 510
                         << QStringList{"510:F510.MP2", "511:F512.MP2"};
}

// The last file moves up with the others: none is lost, none shows twice.
void TestSentenceTable::DeleteWithTheLastSlotInUse() {
    QFETCH(int, slotCount);
    QFETCH(QList<int>, used);
    QFETCH(int, at);
    QFETCH(QStringList, after);
    SentenceFixture f;
    f.UseSlots(slotCount);
    for (int i : used)
        f.Place(i, QStringLiteral("F%1.MP2").arg(i + 1));
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    t.FocusBox(at);
    t.Delete();
    QCOMPARE(Used(f.doc), after);
    // The boxes are gathered apart from the slots, since either could be moved without the other
    // and the user sees only the boxes.
    QStringList boxes;
    for (int i = 0; i < slotCount; ++i)
        if (!t.BoxText(i).isEmpty())
            boxes << QStringLiteral("%1:%2").arg(i + 1).arg(t.BoxText(i));
    QCOMPARE(boxes, after);
    QCOMPARE(t.Focus(), at);
    // Committed as the focus leaves: the table stays as it is.
    t.FocusBox(0);
    QCOMPARE(Used(f.doc), after);
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceTable::Insert_data() {
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<QList<int>>("used"); // slot indexes holding a file
    QTest::addColumn<int>("at");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("message");
    // Inserting at index 1 moves F2 to index 2 and F3 to index 3. F1 lies above the insertion and
    // stays, and slot 2 is left empty.
    QTest::newRow("moves down") << 128 << QList<int>{0, 1, 2} << 1
                                << QStringList{"1:F1.MP2", "3:F2.MP2", "4:F3.MP2"} << "";
    // Moving down would push the file in the last slot off the end, so the whole insert is refused
    // and no slot changes, even with free slots in between.
    QTest::newRow("last slot used, 128")
        << 128 << QList<int>{0, 127} << 0 << QStringList{"1:F1.MP2", "128:F128.MP2"}
        << "128 step is programmed. Can not insert";
    QTest::newRow("last slot used, 512")
        << 512 << QList<int>{5, 511} << 5 << QStringList{"6:F6.MP2", "512:F512.MP2"}
        << "512 step is programmed. Can not insert";
    QTest::newRow("on the empty last slot")
        << 128 << QList<int>{126} << 127 << QStringList{"127:F127.MP2"} << "";
    // The end of the table is the card's slot count, not the size of the array: with 128 slots F1
    // moves from slot 1 to slot 2 and no prompt appears.
    QTest::newRow("slot 512 beyond a 128-slot card")
        << 128 << QList<int>{0} << 0 << QStringList{"2:F1.MP2"} << "";
}

void TestSentenceTable::Insert() {
    QFETCH(int, slotCount);
    QFETCH(QList<int>, used);
    QFETCH(int, at);
    QFETCH(QStringList, after);
    QFETCH(QString, message);
    SentenceFixture f;
    f.UseSlots(slotCount);
    for (int i : used)
        f.Place(i, QStringLiteral("F%1.MP2").arg(i + 1));
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    QCOMPARE(t.SlotCount(), slotCount);
    t.FocusBox(at);
    t.Insert();
    // The target must differ from the box at hand, or that box would not be left.
    t.FocusBox(at == 0 ? 1 : 0); // what the insert left is committed
    QCOMPARE(Used(f.doc), after);
    QCOMPARE(f.prompter.Texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(f.doc.WorkSetting.SlotCountUsed(), slotCount);
}

void TestSentenceTable::MoveForward_data() {
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<QStringList>("after");
    // Gaps are closed and the order is kept: the files at indexes 1, 4 and 511 end up at 0, 1 and
    // 2.
    QTest::newRow("slots 2, 5 and 512")
        << 512 << QList<int>{1, 4, 511} << QStringList{"1:F2.MP2", "2:F5.MP2", "3:F512.MP2"};
    QTest::newRow("no gaps") << 128 << QList<int>{0, 1} << QStringList{"1:F1.MP2", "2:F2.MP2"};
    QTest::newRow("empty table") << 128 << QList<int>{} << QStringList{};
    QTest::newRow("last slot of 128") << 128 << QList<int>{127} << QStringList{"1:F128.MP2"};
}

void TestSentenceTable::MoveForward() {
    QFETCH(int, slotCount);
    QFETCH(QList<int>, used);
    QFETCH(QStringList, after);
    SentenceFixture f;
    f.UseSlots(slotCount);
    // Place fills only the slot. The file written beside it gives the commit something to copy,
    // without which the work folder would stay empty.
    for (int i : used) {
        f.Place(i, QStringLiteral("F%1.MP2").arg(i + 1));
        f.Write(f.sentences + QStringLiteral("F%1.MP2").arg(i + 1));
    }
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    t.LeaveBox(t.Focus()); // the button takes the focus
    t.MoveForward();
    t.LeaveBox(t.Focus()); // the user leaves the last box the command filled
    QCOMPARE(Used(f.doc), after);
    // Each moved slot is committed and so copied into the work folder again.
    if (used != QList<int>{0, 1} && !used.isEmpty())
        QCOMPARE(f.Names(f.Work()).size(), used.size());
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceTable::AllFile_data() {
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("placed");
    QTest::addColumn<QString>("message");
    QTest::newRow("127 on 128 slots") << 128 << 127 << 127 << "";
    // The most that fits is one file fewer than there are slots. At 128 the command gives up as a
    // whole and places nothing, not even the first 127.
    QTest::newRow("128 on 128 slots") << 128 << 128 << 0 << "Sentence file number error!";
    QTest::newRow("200 on 512 slots") << 512 << 200 << 200 << "";
    QTest::newRow("empty folder") << 128 << 0 << 0 << "";
}

void TestSentenceTable::AllFile() {
    QFETCH(int, slotCount);
    QFETCH(int, files);
    QFETCH(int, placed);
    QFETCH(QString, message);
    SentenceFixture f;
    f.UseSlots(slotCount);
    // Three padded digits make the order by name the same as the order by number, so s000.mp2
    // belongs in slot 1 and s126.mp2 in slot 127.
    for (int i = 0; i < files; ++i)
        f.Write(f.sentences + QStringLiteral("s%1.mp2").arg(i, 3, 10, QChar(u'0')));
    // Not qualifying: too long, another extension; they do not count either.
    f.Write(f.sentences + "longername1.mp2");
    // In the row with 127 files, counting either of these two would make 128 and bring up the
    // error.
    f.Write(f.sentences + "notes.txt");
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    t.LeaveBox(0);
    t.AllFile();
    t.LeaveBox(t.Focus());
    QCOMPARE(Used(f.doc).size(), placed);
    if (placed > 0) {
        QCOMPARE(Slot(f.doc, 0), QString("S000.MP2|A001|1"));
        // File names count from 0 and slots from 1, so with 127 files the last slot reads
        // "S126.MP2|A127|127".
        QCOMPARE(Slot(f.doc, placed - 1), QStringLiteral("S%1.MP2|A%2|%3")
                                              .arg(placed - 1, 3, 10, QChar(u'0'))
                                              .arg(placed, 3, 10, QChar(u'0'))
                                              .arg(placed));
        QCOMPARE(f.Names(f.Work()).size(), placed);
    }
    QCOMPARE(f.prompter.Texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(f.doc.WorkSetting.SlotCountUsed(), slotCount);
}

void TestSentenceTable::AllFileFromUnreadableFolder() {
    SentenceFixture f;
    // This folder is never created, so the first attempt to list it fails.
    f.doc.SentenceFolder = f.dir.path() + "/gone/";
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    t.AllFile();
    QCOMPARE(f.prompter.All().size(), 1);
    QCOMPARE(f.prompter.All()[0].Icon, PromptIcon::Information);
    // After the notice the document falls back to the program folder, and the path label has to
    // follow it.
    QCOMPARE(f.doc.SentenceFolder, f.program + "/");
    QCOMPARE(t.PathLabel(), SentencePathLabel(f.program + "/"));
    QVERIFY(Used(f.doc).isEmpty());
}

void TestSentenceTable::AllFileKeepsAFileInItsSlot() {
    SentenceFixture f;
    for (const char* name : {"a.mp2", "b.mp2", "c.mp2", "d.mp2"})
        f.Write(f.sentences + name);
    // C.MP2 is also in the sentence folder. A file that already has a slot stays there and is not
    // placed a second time.
    f.Place(39, "C.MP2");
    f.Place(1, "OTHER.MP2");
    // Only slot 3 is free after slot 40 and the two kept: d.mp2 goes beyond the free slots.
    for (int i = 3; i < 128; ++i)
        if (i != 39)
            f.Place(i, QStringLiteral("X%1.MP2").arg(i));
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    t.LeaveBox(0);
    t.AllFile();
    t.LeaveBox(t.Focus());
    // Indexes 0 and 2 are the free ones: a.mp2 takes the first, b.mp2 skips OTHER.MP2 and takes
    // the second, c.mp2 stays in slot 40, and d.mp2 finds no room.
    QCOMPARE(Slot(f.doc, 0), QString("A.MP2|A001|1"));
    QCOMPARE(Slot(f.doc, 1), QString("OTHER.MP2|A002|2"));
    QCOMPARE(Slot(f.doc, 2), QString("B.MP2|A003|3"));
    QCOMPARE(Slot(f.doc, 39), QString("C.MP2|A040|40"));
    for (int i = 0; i < 128; ++i)
        QVERIFY(f.doc.WorkSetting.Slots[std::size_t(i)].FileName != "D.MP2");
    // The number error depends on how many files the folder holds, here 4 against 128 slots.
    // Running out of free slots drops the rest silently.
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceTable::EnterAndScrollMoveTheFocus() {
    SentenceFixture f;
    f.UseSlots(512);
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    t.FocusBox(5);
    t.BoxTextChanged(5, "e.mp2");
    t.EnterKey(5);
    QCOMPARE(t.Focus(), 6);
    QCOMPARE(Slot(f.doc, 5), QString("E.MP2|A006|6"));
    // Enter in the last box commits it and keeps the focus there.
    t.FocusBox(511);
    t.BoxTextChanged(511, "z.mp2");
    t.EnterKey(511);
    QCOMPARE(t.Focus(), 511);
    QCOMPARE(Slot(f.doc, 511), QString("Z.MP2|A512|512"));
    // One scroll step is sixteen boxes, 28 x 16 = 448, and the focus goes to the first box of that
    // row.
    t.Scroll(28);
    QCOMPARE(t.Focus(), 448);
    t.Scroll(0);
    QCOMPARE(t.Focus(), 0);
}

void TestSentenceTable::Drop_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name"); // "" ignored
    QTest::newRow("short") << "/home/user/music/bell.mp2"
                           << "bell.mp2";
    QTest::newRow("twelve characters") << "/x/abcdefgh.mp2"
                                       << "abcdefgh.mp2";
    QTest::newRow("thirteen characters") << "/x/abcdefghi.mp2"
                                         << "";
    QTest::newRow("no folder") << "bell.mp2"
                               << "bell.mp2";
    // A path ending in a slash has no name part, so there is nothing to take.
    QTest::newRow("a folder") << "/home/user/"
                              << "";
}

void TestSentenceTable::Drop() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(DroppedFileName(path).value_or(QString()), name);

    // A dropped file is copied from where it lies, and kept when the commit finds no such
    // file in the sentence folder.
    SentenceFixture f;
    // Only the name comes from the row. The file itself is put inside the fixture's own directory,
    // outside the sentence folder.
    const QString elsewhere = f.dir.path() + "/elsewhere/" + FileNamePart(path);
    if (!name.isEmpty())
        f.Write(elsewhere, "dropped");
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    t.Drop(3, elsewhere);
    const bool taken = !name.isEmpty();
    // The focus begins at box 0, so finding it there afterwards shows that an ignored drop did not
    // move it.
    QCOMPARE(t.Focus(), taken ? 3 : 0);
    QCOMPARE(t.BoxText(3), taken ? name : QString());
    t.FocusBox(4);
    QCOMPARE(f.Names(f.Work()), taken ? QStringList{name} : QStringList{});
    if (taken) {
        // The dropped file keeps its letter case in the work folder, while the slot holds the name
        // in capitals: bell.mp2 on disk, BELL.MP2 in the table.
        QCOMPARE(f.Read(f.Work() + name), QByteArray("dropped"));
        QCOMPARE(Slot(f.doc, 3), name.toUpper() + "|A004|4");
    }
}

void TestSentenceTable::PathSet() {
    SentenceFixture f;
    const QString other = f.dir.path() + "/other";
    QDir().mkpath(other);
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    QString openedOn;
    t.PathSet([&](const QString& initial) {
        openedOn = initial;
        return other;
    });
    // The picker is given the folder without its closing slash, and the slash is put back on
    // whatever it returns.
    QCOMPARE(openedOn, f.sentences.chopped(1));
    QCOMPARE(f.doc.SentenceFolder, other + "/");
    // Cancel gives back the folder it was opened on.
    t.PathSet([](const QString& initial) { return initial; });
    QCOMPARE(f.doc.SentenceFolder, other + "/");
    QCOMPARE(t.PathLabel(), SentencePathLabel(other + "/"));

    // A drive that cannot be read: back to the program folder, no picker.
    DriveInfo card;
    card.name = f.dir.path() + "/card";
    f.drives.drives << card;
    // The folder lies below the drive's name, which is what ties it to the unreadable card.
    f.doc.SentenceFolder = card.name + "/sounds/";
    bool picked = false;
    t.PathSet([&](const QString& initial) {
        picked = true;
        return initial;
    });
    QVERIFY(!picked);
    QCOMPARE(f.doc.SentenceFolder, f.program + "/");
    QVERIFY(f.prompter.All().isEmpty());

    QCOMPARE(SentencePathLabel("/media/user/KR471/"), QString("Path :/media/user/KR471/"));
    QCOMPARE(SentencePathLabel("/home/user/Music/voice/announce/"), // 38 characters in all
             QString("Path :/home/user/Music/voice/announce/"));
    // One character more makes 39, so the text is cut to 35 and three dots are added, which again
    // gives 38.
    QCOMPARE(SentencePathLabel("/home/user/Music/voice/announcer/"),
             QString("Path :/home/user/Music/voice/announ..."));
}

void TestSentenceTable::ApplyAndClose() {
    SentenceFixture f;
    f.Write(f.sentences + "BELL.MP2", "bell");
    f.Write(f.sentences + "GONG.MP2", "gong");
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    TypeAndLeave(t, 0, "bell.mp2", 1);
    TypeAndLeave(t, 1, "gong.mp2", 2);
    // This name has no file in the sentence folder. Apply passes over it without complaint, and
    // Close has to report it.
    TypeAndLeave(t, 2, "gone.mp2", 3);
    t.LeaveBox(3);
    QVERIFY(t.ApplyEnabled());
    t.Apply();
    QVERIFY(!t.ApplyEnabled());
    QVERIFY(f.doc.EditsEqual(SecTables));
    QCOMPARE(f.doc.CurrentSetting.Slots[1].FileName, QString("GONG.MP2"));
    QCOMPARE(f.Names(f.Project()), (QStringList{"BELL.MP2", "GONG.MP2"}));
    QCOMPARE(f.Read(f.Project() + "GONG.MP2"), QByteArray("gong"));

    // Nothing to ask, but the missing file is listed and the work folder emptied.
    int shown = 0;
    // Close calls the function it is given only when there are missing files to list, and it still
    // returns true, so the list does not keep the dialog open.
    QVERIFY(t.Close([&] { ++shown; }));
    QCOMPARE(shown, 1);
    QCOMPARE(t.Files().MissingSentenceFiles(), QStringList{"GONE.MP2"});
    QCOMPARE(f.Names(f.Work()), QStringList{});
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceTable::CloseAsksAboutUnappliedEdits() {
    const QString question =
        QStringLiteral("Updating the contents of edit has not been continued. Does close it?");
    SentenceFixture f;
    f.Write(f.sentences + "BELL.MP2");
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    TypeAndLeave(t, 0, "bell.mp2", 1);
    // The answer is set beforehand because the prompt comes up inside Close. Cancel must leave the
    // slots and the work folder untouched.
    f.prompter.Answer(PromptAnswer::Cancel);
    QVERIFY(!t.Close([] { QFAIL("nothing is listed while the dialog stays"); }));
    QCOMPARE(f.doc.WorkSetting.Slots[0].FileName, QString("BELL.MP2"));
    QCOMPARE(f.Names(f.Work()), QStringList{"BELL.MP2"});

    f.prompter.Answer(PromptAnswer::Ok);
    // Ok throws the edits away before the missing files are looked for, so the reverted table has
    // none to list.
    QVERIFY(t.Close([] { QFAIL("the reverted table misses nothing"); }));
    QCOMPARE(f.prompter.Texts(), (QStringList{question, question}));
    QVERIFY(f.doc.EditsEqual(SecTables));
    QCOMPARE(f.doc.WorkSetting.Slots[0].FileName, QString());
    QCOMPARE(f.Names(f.Work()), QStringList{});
}

void TestSentenceTable::CloseWithUnreadableSentenceFolder() {
    SentenceFixture f;
    f.Write(f.Work() + "LEFT.MP2");
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    TypeAndLeave(t, 0, "left.mp2", 1);
    // The folder is changed after the commit, so that Close is the first to meet the unreadable
    // one.
    f.doc.SentenceFolder = f.dir.path() + "/gone/";
    QVERIFY(t.Close([] { QFAIL("no list when the folder cannot be read"); }));
    // The slot has an unapplied edit, yet the single prompt is the notice about the folder and not
    // the question about closing.
    QCOMPARE(f.prompter.All().size(), 1);
    QCOMPARE(f.prompter.All()[0].Icon, PromptIcon::Information);
    QCOMPARE(f.doc.SentenceFolder, f.program + "/");
    // The work folder is emptied on a normal close, but here its file is left in place.
    QCOMPARE(f.Names(f.Work()), QStringList{"LEFT.MP2"});
}

void TestSentenceTable::LetterCaseFromFolderToSavedFile() {
    SentenceFixture f;
    f.Write(f.sentences + "chime.mp2", "chime");
    f.Write(f.sentences + "Gong.Mp2", "gong");
    SentenceTable t(f.doc, f.fs, f.prompter, f.drives);
    TypeAndLeave(t, 0, "CHIME.MP2", 1);
    TypeAndLeave(t, 1, "gong.mp2", 2);
    t.Apply();
    QCOMPARE(f.Read(f.Project() + "CHIME.MP2"), QByteArray("chime"));
    QCOMPARE(f.Read(f.Project() + "GONG.MP2"), QByteArray("gong"));
    QVERIFY(t.Files().SentenceFilesPresent());

    const QString saved = f.dir.path() + "/station.stf";
    QVERIFY(SaveSettingFile(f.doc, saved, f.fs).Ok);
    const QByteArray bytes = f.Read(saved);
    // Names are padded with blanks to eight characters and written without the extension. Lines of
    // one kind stand together, slot after slot, so both controls come before the file names.
    QVERIFY(bytes.contains("SNTCTTL,A001    ,\r\nSNTCTTL,A002    ,\r\n"));
    QVERIFY(bytes.contains("FILENAME,CHIME   ,\r\nFILENAME,GONG    ,\r\n"));
    QVERIFY(bytes.contains("AUTOLVL,000,\r\nAUTOLVL,000,\r\nAUTOLVL,000,\r\n"));
    QVERIFY(bytes.contains("PRGSORT,0000,\r\nPRGSORT,0001,\r\nPRGSORT,0002,\r\n"));
    // The check above would also pass if more lines followed, so the end of the numbering is
    // tested separately.
    QVERIFY(!bytes.contains("PRGSORT,0003,"));

    Document reopened(f.program);
    QCOMPARE(ReadSettingFile(reopened, saved, f.fs).Outcome, ReadOutcome::Read);
    // All slots are compared, the empty ones too. The saved names carry no extension, so equality
    // also shows that .MP2 is back after reading.
    for (int i = 0; i < SlotCount; ++i)
        QCOMPARE(reopened.WorkSetting.Slots[std::size_t(i)],
                 f.doc.CurrentSetting.Slots[std::size_t(i)]);
}

// No GUI application is started, so the table must go on working without widgets or a display.
QTEST_GUILESS_MAIN(TestSentenceTable)
#include "tst_sentence_table.moc"
