#include "audio/ui/sound_player.h"
#include "card/card_mp2.h"
#include "helpers/find_child.h"
#include "helpers/sound_fixtures.h"
#include "sentence/dlg_pc_ca.h"
#include "sentence_fixture.h"
#include "widgets/check_line_edit.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace kr471;
using kr471::test::Child;
using kr471::test::FolderEntries;
using kr471::test::MakeSound;
using kr471::test::SentenceFixture;

namespace {

// Shown both for a refused character and for a name refused on leaving the box. The tests compare
// whole message lists, so a changed text or one extra message fails them.
const QString Incorrect = QStringLiteral("Incorrect value has been entered.");
// The first frame header of a one-channel 44.1 kHz 64 kbit/s Layer II file.
const QByteArray UnitReady("\xFF\xFD\x40\xC0", 4);

struct DialogFixture : SentenceFixture {
    QWidget editor;
    std::unique_ptr<dlgPcCa> dialog;
    // Only the number of entries is checked later. The pointers are not followed once the handler
    // has returned, which is why the handler copies the texts it needs.
    QList<QDialog*> modals; // what the dialog showed modally, in order
    QStringList missingListed;
    QString missingLabel;
    QString missingTitle;

    void Open(int slotCount = 128) {
        UseSlots(slotCount);
        editor.show();
        dialog = std::make_unique<dlgPcCa>(doc, fs, prompter, drives, &editor);
        dialog->SetShowModal([this](QDialog& d) {
            modals << &d;
            if (auto* list = d.findChild<QListWidget*>("listErr")) {
                for (int i = 0; i < list->count(); ++i)
                    missingListed << list->item(i)->text();
                missingLabel = Child<QLabel>(&d, "lblErr")->text();
                missingTitle = d.windowTitle();
            }
        });
        dialog->Open();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }
    CheckLineEdit* Box(int i) const {
        return Child<CheckLineEdit>(dialog.get(), QStringLiteral("TxtPcCa_%1").arg(i));
    }
    QPushButton* Button(const char* name) const { return Child<QPushButton>(dialog.get(), name); }
    void Click(const char* name) const { QTest::mouseClick(Button(name), Qt::LeftButton); }
    QWidget* Focused() const { return QApplication::focusWidget(); }
    // Types into box i and leaves it with Tab.
    void Type(int i, const QString& text) {
        Box(i)->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(Box(i), text);
        QTest::keyClick(Box(i), Qt::Key_Tab);
    }
    QString Slot(int i) const {
        const SentenceSlot& s = doc.WorkSetting.Slots[std::size_t(i)];
        return QStringLiteral("%1|%2|%3").arg(s.FileName, s.Control).arg(s.SentenceNo);
    }
    // Drops the URLs on box i as a file manager does, offering actions (with Shift held, a move
    // is proposed); answers whether the drop was taken, and how.
    bool DropOn(int i, const QList<QUrl>& urls, const QString& text = {},
                Qt::DropActions offered = Qt::CopyAction, Qt::DropAction* taken = nullptr,
                Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        const QPoint at = Box(i)->rect().center();
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(Box(i), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(Box(i), &drop);
        if (taken)
            *taken = drop.dropAction();
        return drop.isAccepted();
    }
};

} // namespace

class TestSentenceDialog : public QObject {
    Q_OBJECT
private slots:
    void Opening_data();
    void Opening();
    void TypedNameIsStoredOnLeaving();
    void Refusals();
    void Enter();
    void ScrollBarPagesByColumns();
    void Drops();
    void DropIsACopy();
    void DroppedNameOutsideTheCodePage();
    void DroppedRecordingConvertedOnYes();
    void DroppedFileAsTheDropRulesSayOnNo_data();
    void DroppedFileAsTheDropRulesSayOnNo();
    void DroppedFileThatCannotBeConverted();
    void ListenWithoutSoundDevice();
    void ApplyCopiesIntoTheProjectFolder();
    void ClosingQuestion();
    void ClosingListsMissingFilesAndEmptiesTheWorkFolder();
    void CloseBoxCommitsTheBoxWithTheFocus();
};

// The scroll bar counts columns of 16 boxes, with four columns in view. 128 slots make 8 columns,
// so the last position is 8 - 4 = 4; 512 slots make 32 columns, which gives 28.
void TestSentenceDialog::Opening_data() {
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("maximum");
    QTest::newRow("128") << 128 << 4;
    QTest::newRow("512") << 512 << 28;
}

void TestSentenceDialog::Opening() {
    QFETCH(int, slotCount);
    QFETCH(int, maximum);
    DialogFixture f;
    f.doc.SettingFilePath = "/home/user/station.stf";
    f.Place(2, "BELL.MP2");
    f.Open(slotCount);
    dlgPcCa& d = *f.dialog;
    QCOMPARE(d.windowTitle(),
             QString("Card creation Sentence data copy PC -> Card : /home/user/station.stf"));
    QVERIFY(!f.editor.isEnabled());
    QVERIFY(d.isEnabled());
    QCOMPARE(f.Focused(), f.Box(0));
    QCOMPARE(f.Box(2)->text(), QString("BELL.MP2"));
    QVERIFY(!f.Button("cmdPcCaApp")->isEnabled());
    // The temporary folder makes the path long: it is cut.
    QCOMPARE(Child<QLabel>(&d, "lblsentPath")->text(), ("Path :" + f.sentences).left(35) + "...");
    QCOMPARE(Child<QScrollBar>(&d, "hscCaPc")->maximum(), maximum);
    // It fits the screen as it is: no scroll area around it.
    QVERIFY(!d.findChild<QScrollArea*>("screenFit"));
    QCOMPARE(Child<QLabel>(&d, "lblPcCa_0")->text(), QString("001:"));
    QCOMPARE(f.Box(0)->accessibleName(), QString("Slot 001"));
    QCOMPARE(f.Box(511)->accessibleName(), QString("Slot 512"));
    QCOMPARE(f.Box(0)->maxLength(), 12);
    for (int i : {127, 128, 511}) {
        const bool shown = i < slotCount;
        QCOMPARE(f.Box(i)->isEnabled(), shown);
        QCOMPARE(f.Box(i)->isVisibleTo(&d), shown);
        QCOMPARE(Child<QLabel>(&d, QStringLiteral("lblPcCa_%1").arg(i))->isVisibleTo(&d), shown);
    }
    // The row of buttons from left to right.
    QStringList row;
    for (const char* name : {"cmdPcCaAll", "cmdPcCaDel", "cmdPcCaIns", "cmdPcCaMov", "cmdPcCaApp",
                             "cmdPcCaOk", "cmdPcCaClose"})
        row << f.Button(name)->text();
    QCOMPARE(row, (QStringList{"All file", "Delete", "Insert", "Move forward", "Apply", "OK",
                               "Cancel"}));
    for (int i = 1; i < 7; ++i)
        QVERIFY(f.Button(std::array{"cmdPcCaAll", "cmdPcCaDel", "cmdPcCaIns", "cmdPcCaMov",
                                    "cmdPcCaApp", "cmdPcCaOk", "cmdPcCaClose"}[i])
                    ->x() > f.Button("cmdPcCaAll")->x());
}

void TestSentenceDialog::TypedNameIsStoredOnLeaving() {
    DialogFixture f;
    f.Write(f.sentences + "abc.mp2");
    f.Open();
    f.Type(2, "abc.mp2");
    // Leaving the box turns the name into capitals and derives the other two fields from the
    // position: index 2 becomes A003 and 3. The copy in the work folder takes the capital name
    // too, though the source is abc.mp2.
    QCOMPARE(f.Slot(2), QString("ABC.MP2|A003|3"));
    QCOMPARE(f.Box(2)->text(), QString("ABC.MP2"));
    QCOMPARE(f.Focused(), f.Box(3));
    QVERIFY(f.Button("cmdPcCaApp")->isEnabled());
    QCOMPARE(f.Names(f.Work()), QStringList{"ABC.MP2"});
    // A button takes the focus: the box is committed before the command runs.
    f.Box(5)->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(f.Box(5), "bell.mp2");
    f.Click("cmdPcCaMov");
    // Moving forward closes the gaps. ABC.MP2 goes from index 2 to 0 and gets the control and
    // number of its new place, while BELL.MP2 goes from box 5 to box 1.
    QCOMPARE(f.Slot(0), QString("ABC.MP2|A001|1"));
    QCOMPARE(f.Slot(2), QString("||0"));
    QCOMPARE(f.Slot(5), QString("||0"));
    // The last entry moved is committed when the user leaves its box.
    QCOMPARE(f.Focused(), f.Box(1));
    QCOMPARE(f.Box(1)->text(), QString("BELL.MP2"));
    QTest::keyClick(f.Box(1), Qt::Key_Tab);
    QCOMPARE(f.Slot(1), QString("BELL.MP2|A002|2"));
    // No bell.mp2 was written anywhere, yet its name was stored without a message: a missing file
    // is reported at closing, not at typing.
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceDialog::Refusals() {
    DialogFixture f;
    f.Place(127, "LAST.MP2");
    f.Open();
    // A refused character: the message at once, the box emptied.
    f.Box(0)->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(f.Box(0), "a;");
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
    QCOMPARE(f.Box(0)->text(), QString());
    // A wrong extension: refused on leaving, the focus back in the box, the slot empty.
    QTest::keyClicks(f.Box(0), "ABCD.WAV");
    QTest::keyClick(f.Box(0), Qt::Key_Tab);
    QCOMPARE(f.prompter.Texts(), (QStringList{Incorrect, Incorrect}));
    QCOMPARE(f.Focused(), f.Box(0));
    QCOMPARE(f.Box(0)->text(), QString());
    // The refused name leaves no trace in the slot, neither a control nor a number.
    QCOMPARE(f.Slot(0), QString("||0"));
    // A 13th character cannot be typed.
    QTest::keyClicks(f.Box(0), "abcdefgh.mp23");
    QCOMPARE(f.Box(0)->text(), QString("abcdefgh.mp2"));
    // Empties the record so that the next comparison sees only the message of Insert.
    f.prompter.Clear();
    // Insert with the last slot used.
    f.Click("cmdPcCaIns");
    QCOMPARE(f.prompter.Texts(), QStringList{"128 step is programmed. Can not insert"});
    QCOMPARE(f.Box(127)->text(), QString("LAST.MP2"));
    // The name typed above was never left with a key. The click on Insert took the focus and
    // committed it, although the insertion itself was refused because slot 128 is in use.
    QCOMPARE(f.Slot(0), QString("ABCDEFGH.MP2|A001|1"));
}

void TestSentenceDialog::Enter() {
    DialogFixture f;
    f.Open();
    f.Box(4)->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(f.Box(4), "e.mp2");
    QTest::keyClick(f.Box(4), Qt::Key_Return);
    QCOMPARE(f.Focused(), f.Box(5));
    QCOMPARE(f.Slot(4), QString("E.MP2|A005|5"));
    // In the last box Enter commits it and keeps the focus there, in view.
    f.Box(127)->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(f.Box(127), "z.mp2");
    QTest::keyClick(f.Box(127), Qt::Key_Return);
    QCOMPARE(f.Focused(), f.Box(127));
    QCOMPARE(f.Slot(127), QString("Z.MP2|A128|128"));
    // Position 4 shows columns 4 to 7, that is boxes 64 to 127, so the last box is in view.
    QCOMPARE(Child<QScrollBar>(f.dialog.get(), "hscCaPc")->value(), 4);
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceDialog::ScrollBarPagesByColumns() {
    DialogFixture f;
    f.Open(512);
    auto* bar = Child<QScrollBar>(f.dialog.get(), "hscCaPc");
    QWidget* frame = Child<QWidget>(f.dialog.get(), "fraPcCa");
    // Compares in the coordinates of the frame and asks for the whole box, so one cut off at the
    // edge counts as out of view.
    const auto inView = [&](int i) {
        const QRect r(f.Box(i)->mapTo(frame, QPoint(0, 0)), f.Box(i)->size());
        return frame->rect().contains(r);
    };
    QVERIFY(inView(0) && inView(63) && !inView(64));
    bar->setValue(28);
    // Moving the bar also moves the focus to the first box in view: 28 * 16 = 448.
    QCOMPARE(f.Focused(), f.Box(448));
    QVERIFY(inView(448) && inView(511) && !inView(447));
    bar->setValue(4);
    QCOMPARE(f.Focused(), f.Box(64));
    QVERIFY(inView(64) && inView(127) && !inView(63) && !inView(128));
}

void TestSentenceDialog::Drops() {
    DialogFixture f;
    const QString shortName = f.dir.path() + "/elsewhere/bell.mp2";
    const QString longName = f.dir.path() + "/elsewhere/longername.mp2";
    // Frame headers the unit plays: no question about converting them.
    f.Write(shortName, UnitReady + "dropped");
    f.Write(longName, UnitReady);
    f.Open();
    // Anything but local files: no drop.
    QVERIFY(!f.DropOn(3, {}, "bell.mp2"));
    QVERIFY(!f.DropOn(3, {QUrl("https://example.org/bell.mp2")}));
    QCOMPARE(f.Box(3)->text(), QString());
    // A name longer than twelve characters: taken, but nothing happens.
    QVERIFY(f.DropOn(3, {QUrl::fromLocalFile(longName)}));
    QCOMPARE(f.Box(3)->text(), QString());
    QCOMPARE(f.Focused(), f.Box(0));
    // Only the first of several files counts.
    QVERIFY(f.DropOn(3, {QUrl::fromLocalFile(shortName), QUrl::fromLocalFile(longName)}));
    // The file is checked and copied off the window's thread, once the drop has ended.
    QTRY_COMPARE(f.Box(3)->text(), QString("bell.mp2"));
    QCOMPARE(f.Focused(), f.Box(3));
    QCOMPARE(f.Read(f.Work() + "bell.mp2"), UnitReady + "dropped");
    QTest::keyClick(f.Box(3), Qt::Key_Tab);
    QCOMPARE(f.Slot(3), QString("BELL.MP2|A004|4"));
    f.Click("cmdPcCaApp");
    QCOMPARE(f.Read(f.Project() + "BELL.MP2"), UnitReady + "dropped");
    QVERIFY(f.prompter.All().isEmpty());
}

// The file is copied, never moved: the file manager must not delete it after the drop, whatever
// it proposed.
void TestSentenceDialog::DropIsACopy() {
    DialogFixture f;
    const QString file = f.dir.path() + "/elsewhere/bell.mp2";
    f.Write(file, UnitReady);
    f.Open();
    Qt::DropAction taken = Qt::IgnoreAction;
    QVERIFY(f.DropOn(3, {QUrl::fromLocalFile(file)}, {}, Qt::MoveAction | Qt::CopyAction, &taken,
                     Qt::ShiftModifier));
    QCOMPARE(taken, Qt::CopyAction);
    QTRY_COMPARE(f.Box(3)->text(), QString("bell.mp2"));
    // A drag that can only move the file is no drop here.
    QVERIFY(!f.DropOn(4, {QUrl::fromLocalFile(file)}, {}, Qt::MoveAction));
    QCOMPARE(f.Box(4)->text(), QString());
    QVERIFY(QFile::exists(file));
}

// A name the setting file cannot hold is refused as it is when typed: it would come back from
// the file with "?" in it, and its sound file would then not be found.
void TestSentenceDialog::DroppedNameOutsideTheCodePage() {
    DialogFixture f;
    const QString file = f.dir.path() + QString::fromUtf8("/elsewhere/\u0141\u00d3D\u0179.mp2");
    f.Write(file, UnitReady);
    f.Open();
    QVERIFY(f.DropOn(3, {QUrl::fromLocalFile(file)}));
    QTRY_COMPARE(f.prompter.Texts(), QStringList{Incorrect});
    QCOMPARE(f.Box(3)->text(), QString());
    QCOMPARE(f.Names(f.Work()), QStringList());
    QTest::keyClick(f.Box(3), Qt::Key_Tab);
    QCOMPARE(f.Slot(3), QString("||0"));

    // Typed, the same name is refused too; a name the code page holds is taken.
    // (As a keyboard layout would type it: QTest types ASCII only.)
    const auto type = [&](int i, const QString& text) {
        f.Box(i)->setFocus(Qt::MouseFocusReason);
        f.Box(i)->insert(text);
        QTest::keyClick(f.Box(i), Qt::Key_Tab);
    };
    f.prompter.Clear();
    type(5, QString::fromUtf8("\u0141\u00d3D\u0179.MP2"));
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
    QCOMPARE(f.Slot(5), QString("||0"));
    f.prompter.Clear();
    type(6, QString::fromUtf8("\u00d3D.MP2"));
    QCOMPARE(f.prompter.Texts(), QStringList());
    QCOMPARE(f.Slot(6), QString::fromUtf8("\u00d3D.MP2|A007|7"));
}

void TestSentenceDialog::DroppedRecordingConvertedOnYes() {
    DialogFixture f;
    const QString recording = f.dir.path() + "/phone/Welcome Message.wav";
    QDir().mkpath(f.dir.path() + "/phone");
    QVERIFY(MakeSound(recording, "sine=f=440:d=2", {"-ac", "2", "-ar", "48000"}));
    f.Place(0, "WELCOMEM.MP2"); // a name another slot has already
    f.Open();
    // The conversion's progress window has the keyboard for a while, as on a busy machine, and
    // is gone when the conversion ends.
    QWidget progress;
    f.prompter.AnswerAfter(PromptAnswer::Yes, [&] {
        progress.show();
        progress.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&progress));
        progress.hide();
    });
    QVERIFY(f.DropOn(3, {QUrl::fromLocalFile(recording)}));
    QTRY_COMPARE(f.Box(3)->text(), QString("WELCOM~1.MP2"));
    // The dialog takes the keyboard back; the window system tells it when it has.
    QTRY_COMPARE(f.Focused(), f.Box(3));
    QCOMPARE(f.prompter.Texts(),
             QStringList{"Welcome Message.wav is not a sound file the unit plays (not MPEG "
                         "audio).\r\nConvert it into one?"});
    QCOMPARE(f.prompter.All().front().Icon, PromptIcon::Question);
    QCOMPARE(f.Focused(), f.Box(3));
    QCOMPARE(f.Names(f.Work()), QStringList{"WELCOM~1.MP2"});
    QVERIFY(IsCardMp2(f.Read(f.Work() + "WELCOM~1.MP2").left(4)));
    QTest::keyClick(f.Box(3), Qt::Key_Tab);
    QCOMPARE(f.Slot(3), QString("WELCOM~1.MP2|A004|4"));
    f.Click("cmdPcCaApp");
    QCOMPARE(f.Read(f.Project() + "WELCOM~1.MP2"), f.Read(f.Work() + "WELCOM~1.MP2"));
    QCOMPARE(FolderEntries(f.dir.path() + "/phone"), QStringList{"Welcome Message.wav"});
}

void TestSentenceDialog::DroppedFileAsTheDropRulesSayOnNo_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QStringList>("messages");
    const QString question = " is not a sound file the unit plays (%1).\r\nConvert it into one?";
    // The WAV name gets into the box after No, and is refused only when the box is left. That is
    // why this row expects two messages and an empty slot.
    QTest::newRow("WAV: refused as a name")
        << "gate.wav"
        << "||0" << QStringList{"gate.wav" + question.arg("not MPEG audio"), Incorrect};
    QTest::newRow("stereo 48 kHz MP2: taken as it is")
        << "STEREO.MP2"
        << "STEREO.MP2|A004|4"
        << QStringList{"STEREO.MP2" +
                       question.arg("48 kHz; the unit plays 44.1 or 32 kHz. stereo; the unit plays "
                                    "single-channel (mono) files only")};
}

void TestSentenceDialog::DroppedFileAsTheDropRulesSayOnNo() {
    QFETCH(QString, file);
    QFETCH(QString, slot);
    QFETCH(QStringList, messages);
    DialogFixture f;
    const QString path = f.dir.path() + "/" + file;
    QVERIFY(MakeSound(path, "sine=f=440:d=1", {"-ac", "2", "-ar", "48000", "-b:a", "64k"}));
    f.Open();
    f.prompter.Answer(PromptAnswer::No);
    QVERIFY(f.DropOn(3, {QUrl::fromLocalFile(path)}));
    QTRY_COMPARE(f.Box(3)->text(), file);
    QCOMPARE(f.Read(f.Work() + file), f.Read(path)); // copied as a dropped file is
    // Only the row whose slot stays empty brings a second message on leaving, so only that one
    // needs another answer.
    if (slot == "||0")
        f.prompter.Answer(PromptAnswer::Ok);
    QTest::keyClick(f.Box(3), Qt::Key_Tab);
    QCOMPARE(f.Slot(3), slot);
    QCOMPARE(f.prompter.Texts(), messages);
}

void TestSentenceDialog::DroppedFileThatCannotBeConverted() {
    DialogFixture f;
    const QString path = f.dir.path() + "/broken.wav";
    f.Write(path, QByteArray("RIFF and nothing a player could use").repeated(20));
    f.Open();
    f.prompter.Answer(PromptAnswer::Yes);
    QVERIFY(f.DropOn(3, {QUrl::fromLocalFile(path)}));
    // The failure is reported after the question, so two messages mark the end of the attempt.
    // Checking the box and the work folder sooner would prove nothing.
    QTRY_COMPARE(f.prompter.Texts().size(), 2);
    QCOMPARE(f.prompter.Texts().last(),
             QString("broken.wav: not a sound file this program can read"));
    QCOMPARE(f.prompter.All().last().Icon, PromptIcon::Information);
    QCOMPARE(f.Box(3)->text(), QString());
    QCOMPARE(f.Names(f.Work()), QStringList{});
}

void TestSentenceDialog::ListenWithoutSoundDevice() {
    // With a sound device the file could be played and the expected message would not come.
    if (HasSoundDevice())
        QSKIP("this machine has a sound device");
    DialogFixture f;
    QVERIFY(MakeSound(f.sentences + "bell.mp2", "sine=f=880:d=1", {"-ac", "1", "-c:a", "mp2"}));
    f.Open();
    // An empty slot: nothing to hear, nothing said.
    QTest::keyClick(f.Box(0), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(f.prompter.All().isEmpty());
    f.Type(1, "BELL.MP2"); // found in the work folder, whatever its letter case
    // Type left box 1 with Tab, so the focus has to go back before the shortcut is pressed there.
    f.Box(1)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(f.Box(1), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(f.prompter.Texts(), QStringList{NoSoundDeviceText()});
    QCOMPARE(f.prompter.All().front().Icon, PromptIcon::Information);
    QCOMPARE(f.Slot(1), QString("BELL.MP2|A002|2")); // listening changes nothing
}

void TestSentenceDialog::ApplyCopiesIntoTheProjectFolder() {
    DialogFixture f;
    f.Write(f.sentences + "chime.mp2", "chime");
    f.Write(f.sentences + "Gong.Mp2", "gong");
    f.Open();
    f.Type(0, "CHIME.MP2");
    f.Type(1, "gong.mp2");
    f.Click("cmdPcCaApp");
    QVERIFY(!f.Button("cmdPcCaApp")->isEnabled());
    // After Apply the edited and the current tables agree, which is also why the button is
    // disabled again until the next edit.
    QVERIFY(f.doc.EditsEqual(SecTables));
    QCOMPARE(f.doc.CurrentSetting.Slots[1].FileName, QString("GONG.MP2"));
    QCOMPARE(f.Names(f.Project()), (QStringList{"CHIME.MP2", "GONG.MP2"}));
    QCOMPARE(f.Read(f.Project() + "GONG.MP2"), QByteArray("gong"));
    // OK applies too and closes without a question.
    f.Type(2, "chime.mp2");
    f.Click("cmdPcCaOk");
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.doc.CurrentSetting.Slots[2].FileName, QString("CHIME.MP2"));
    QVERIFY(f.editor.isEnabled());
    QVERIFY(f.modals.isEmpty());
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceDialog::ClosingQuestion() {
    const QString question =
        QStringLiteral("Updating the contents of edit has not been continued. Does close it?");
    DialogFixture f;
    f.Open();
    f.Type(0, "bell.mp2");
    f.prompter.Answer(PromptAnswer::Cancel);
    f.Click("cmdPcCaClose");
    QVERIFY(f.dialog->isVisible());
    QVERIFY(!f.editor.isEnabled());
    QCOMPARE(f.doc.WorkSetting.Slots[0].FileName, QString("BELL.MP2"));
    // The close box asks the same.
    f.prompter.Answer(PromptAnswer::Ok);
    f.dialog->close();
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.prompter.Texts(), (QStringList{question, question}));
    // Closing with OK drops the unapplied edit: the slot is back to the empty name it had on
    // opening. Cancel above kept both the window and the edit.
    QCOMPARE(f.doc.WorkSetting.Slots[0].FileName, QString());
    QVERIFY(f.editor.isEnabled());
}

void TestSentenceDialog::ClosingListsMissingFilesAndEmptiesTheWorkFolder() {
    DialogFixture f;
    f.Place(0, "ONE.MP2");
    f.Place(4, "TWO.MP2");
    f.Place(9, "THREE.MP2");
    f.Place(12, "HERE.MP2");
    // Differs from the slot's HERE.MP2 only in letter case, which is enough to be found: the name
    // is absent from the list below.
    f.Write(f.Project() + "here.mp2");
    f.Write(f.Work() + "LEFT.MP2");
    f.Write(f.Work() + "keep.txt");
    f.Open();
    f.Click("cmdPcCaClose");
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.modals.size(), 1);
    QCOMPARE(f.missingTitle, QString(" Not find file list"));
    QCOMPARE(f.missingListed, (QStringList{"ONE.MP2", "TWO.MP2", "THREE.MP2"}));
    QCOMPARE(f.missingLabel, QString(" Not find file count:  3"));
    // Closing removes the leftover sentence file but keeps a file of another kind.
    QCOMPARE(f.Names(f.Work()), QStringList{"keep.txt"});
    QVERIFY(f.prompter.All().isEmpty());
}

void TestSentenceDialog::CloseBoxCommitsTheBoxWithTheFocus() {
    DialogFixture f;
    f.Open();
    f.Box(6)->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(f.Box(6), "bell.mp2");
    f.prompter.Answer(PromptAnswer::Cancel);
    // No key or click takes the focus from box 6 here, so closing itself has to commit the typed
    // name. It must do so before it looks for unapplied edits, or the question would not be asked
    // and the name would be lost.
    f.dialog->close();
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.Slot(6), QString("BELL.MP2|A007|7"));
    QCOMPARE(f.prompter.Texts(),
             QStringList{"Updating the contents of edit has not been continued. Does close it?"});
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it; without that the program does not link.
QTEST_MAIN(TestSentenceDialog)
#include "tst_sentence_dialog.moc"
