#include "data/document.h"
#include "editor/card_tab.h"
#include "editor/editor_host.h"
#include "editor/frm_edit.h"
#include "helpers/editor_parts.h"
#include "helpers/find_child.h"
#include "helpers/scripted_prompter.h"
#include "platform/linux_file_system.h"
#include "sentence/dlg_ca_pc.h"
#include "sentence/dlg_pc_ca.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace kr471;
using kr471::test::Child;
using kr471::test::EditorParts;
using kr471::test::ScriptedPrompter;

namespace {

// Takes the place of the main window: it counts card write requests and ignores the others.
class QuietHost : public EditorHost {
public:
    int cardWrites = 0;
    void ShowProjectMenus(bool) override {}
    void EnableProjectButtons(bool) override {}
    void AskProjectName() override {}
    void SaveCommand() override {}
    void CardWriteCommand() override { ++cardWrites; }
};

// A loaded project editor of a saved 512-slot project, on its Card Edit tab.
struct Editor {
    QTemporaryDir dir;
    Document doc{dir.path()};
    ScriptedPrompter prompter;
    LinuxFileSystem fs;
    QuietHost host;
    EditorParts parts{doc};
    QMdiArea mdi;
    frmEdit* edit = nullptr;

    explicit Editor(int attribute = DefaultCardAttribute | CardAttr512Slots,
                    const QList<int>& usedSlots = {}, const QString& cardName = "STATION") {
        doc.NewSetting();
        for (SettingData* copy : {&doc.WorkSetting, &doc.CurrentSetting}) {
            copy->Project.Name = "Station";
            copy->Card.Name = cardName;
            copy->Card.Attribute = attribute;
            for (int slot : usedSlots)
                copy->Slots[std::size_t(slot)] =
                    SentenceSlot{QStringLiteral("S%1.MP2").arg(slot),
                                 QStringLiteral("A%1").arg(slot + 1, 3, 10, QChar('0')), slot + 1};
        }
        doc.TakeSnapshot();
        doc.SettingFilePath = "New File";
        QDir(dir.path()).mkdir("Station");
        edit = new frmEdit(parts.Services(doc, prompter, fs, host), &mdi);
        loaded = edit->Load("New File");
        edit->show();
        Child<QTabWidget>(edit, "MainTab")->setCurrentIndex(2);
    }
    ~Editor() {
        // What a test changed is kept: closing asks nothing.
        doc.ApplyEdits(SecAll);
        doc.TakeSnapshot();
        edit->close();
        delete edit;
    }
    template <typename T> T* Get(const char* name) { return Child<T>(edit, name); }
    bool loaded = false;
};

} // namespace

class TestCardTab : public QObject {
    Q_OBJECT
private slots:
    void StartOpensTheSentenceTableEditor();
    void ClosingTheProjectClosesIt();
    void LoadingShowsTheCardAsStored();
    void GoingDownTo128Slots_data();
    void GoingDownTo128Slots();
    void CardButtonsFollowTheCard();
    void CardNameBox();
    void LongStoredCardNameShownWhole();
    void CardWriteAsksTheMainWindow();
    void SentenceWindowsShowTheListedDrives();
};

void TestCardTab::StartOpensTheSentenceTableEditor() {
    QTemporaryDir dir;
    Document doc(dir.path());
    doc.NewSetting();
    doc.SettingFilePath = "New File";
    ScriptedPrompter prompter;
    LinuxFileSystem fs;
    QuietHost host;
    EditorParts parts(doc);
    QWidget editor;
    auto* tab = new CardTab(parts.Services(doc, prompter, fs, host), &editor, &editor);
    (new QVBoxLayout(&editor))->addWidget(tab);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    QCOMPARE(Child<QGroupBox>(tab, "frmTCaCpy")->title(), QString("Sentence data copy"));
    QCOMPARE(Child<QLabel>(tab, "lblTCaPc")->text(), QString("PC -> Card"));
    auto* start = Child<QPushButton>(tab, "cmdTPcCa");
    QCOMPARE(start->text(), QString("Start"));
    QVERIFY(start->isEnabled());

    start->click();
    QPointer<dlgPcCa> dialog = tab->SentenceDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isEnabled());
    QVERIFY(!editor.isEnabled());
    QCOMPARE(dialog->windowTitle(),
             QString("Card creation Sentence data copy PC -> Card : New File"));

    // The project closing closes it through its closing steps. The project is dropped first:
    // what a box still shows is not stored into the new document, so nothing is asked.
    auto* box = dialog->findChild<QLineEdit*>("TxtPcCa_0");
    QVERIFY(box);
    box->setText("BELL.MP2");
    doc.NewSetting();
    tab->CloseSentenceDialog();
    QTRY_VERIFY(!dialog);
    QVERIFY(editor.isEnabled());
    QVERIFY(prompter.All().isEmpty());

    // It opens afresh the next time.
    start->click();
    QVERIFY(tab->SentenceDialog());
    QVERIFY(tab->SentenceDialog() != nullptr && tab->SentenceDialog()->isVisible());
    tab->CloseSentenceDialog();
    QTRY_VERIFY(!tab->SentenceDialog());
}

void TestCardTab::ClosingTheProjectClosesIt() {
    QTemporaryDir dir;
    Document doc(dir.path());
    doc.NewSetting();
    doc.CurrentSetting.Project.Name = "Station";
    doc.WorkSetting.Project.Name = "Station";
    doc.TakeSnapshot();
    doc.SettingFilePath = "New File";
    ScriptedPrompter prompter;
    LinuxFileSystem fs;
    QuietHost host;
    EditorParts parts(doc);
    QMdiArea mdi;
    auto* edit = new frmEdit(parts.Services(doc, prompter, fs, host), &mdi);
    QVERIFY(edit->Load("New File"));
    // In the main window's document area, as the application places it.
    mdi.addSubWindow(edit);
    mdi.show();
    edit->show();
    Child<QTabWidget>(edit, "MainTab")->setCurrentIndex(2);
    Child<QPushButton>(edit, "cmdTPcCa")->click();
    QPointer<dlgPcCa> dialog = edit->Cards()->SentenceDialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!edit->isEnabled());
    QVERIFY(dialog->isEnabled());
    // Held over the window the editor lies in, so that the window manager never lifts that one
    // over it.
    QCOMPARE(dialog->windowHandle()->transientParent(), mdi.windowHandle());
    QVERIFY(edit->close());
    QTRY_VERIFY(!dialog);
    QVERIFY(prompter.All().isEmpty());
    delete edit;
}

// The captions, the hidden write protection, and the attribute kept as it was loaded: with the
// protection bit set it still says 512 slots, and nothing counts as edited.
void TestCardTab::LoadingShowsTheCardAsStored() {
    const int attribute = DefaultCardAttribute | CardAttr512Slots | CardAttrWriteProtect;
    // Index 300 lies beyond the first 128 slots, so a load that took the card for the smaller size
    // would have a used slot to ask about.
    Editor e(attribute, {0, 300});
    QVERIFY(e.loaded);
    QVERIFY(e.prompter.All().isEmpty());
    QCOMPARE(e.doc.WorkSetting.Card.Attribute, attribute);
    QCOMPARE(e.doc.CurrentSetting.Card.Attribute, attribute);
    QVERIFY(e.doc.EditsEqual(SecAll));
    QVERIFY(e.doc.SnapshotEqual());
    QVERIFY(e.Get<QRadioButton>("optSize_0")->isChecked());
    QCOMPARE(e.Get<QLineEdit>("txtTCaName")->text(), QString("STATION"));
    const QList<std::pair<const char*, const char*>> captions = {
        {"lblTCa", "Slot"},
        {"lblTCaFormat_0", "512 sentence"},
        {"lblTCaFormat_1", "128 sentence"},
        {"lblTCaPc", "PC -> Card"},
        {"lblTCaCa", "Card -> PC"},
        {"lblTCaName", "Card name:"},
        {"lblTCaProtect", "Software write protect"}};
    for (const auto& [name, text] : captions)
        QCOMPARE(e.Get<QLabel>(name)->text(), QString(text));
    QCOMPARE(e.Get<QGroupBox>("frmTCaFormat")->title(), QString("Card format"));
    QCOMPARE(e.Get<QGroupBox>("frmTCaName")->title(), QString("Card name"));
    QCOMPARE(e.Get<QGroupBox>("frmTcaProtect")->title(), QString("Write protect"));
    QVERIFY(!e.Get<QGroupBox>("frmTcaProtect")->isVisible());
    // No card is ready, so the buttons that need one are disabled, while PC -> Card below works
    // without one.
    for (const char* name :
         {"cmdTCaProtOn", "cmdTCaProtOff", "cmdTCaPc", "cmdTCaFormat", "cmdCaWrite"})
        QVERIFY2(!e.Get<QPushButton>(name)->isEnabled(), name);
    QVERIFY(e.Get<QPushButton>("cmdTPcCa")->isEnabled());

    // A 128-slot project shows its size, again without a question.
    Editor small(DefaultCardAttribute & ~CardAttr512Slots, {5});
    QVERIFY(small.Get<QRadioButton>("optSize_1")->isChecked());
    QVERIFY(small.prompter.All().isEmpty());
    QVERIFY(small.doc.EditsEqual(SecAll));
}

// The lists hold indexes from 0: 199 is slot 200, 511 is slot 512, and 127 is slot 128, the last
// one that the smaller size keeps.
void TestCardTab::GoingDownTo128Slots_data() {
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<PromptAnswer>("answer");
    QTest::addColumn<bool>("down");
    QTest::newRow("slot 200 used, Cancel")
        << QList<int>{5, 199} << true << PromptAnswer::Cancel << false;
    QTest::newRow("slot 200 used, OK") << QList<int>{5, 199} << true << PromptAnswer::Ok << true;
    QTest::newRow("slot 512 used, OK") << QList<int>{511} << true << PromptAnswer::Ok << true;
    QTest::newRow("129 to 512 empty") << QList<int>{5, 127} << false << PromptAnswer::Ok << true;
}

void TestCardTab::GoingDownTo128Slots() {
    QFETCH(QList<int>, used);
    QFETCH(bool, asked);
    QFETCH(PromptAnswer, answer);
    QFETCH(bool, down);
    Editor e(DefaultCardAttribute | CardAttr512Slots, used);
    // With nothing to delete no question is expected, so the Ok in the last row is not used.
    if (asked)
        e.prompter.Answer(answer);
    e.Get<QRadioButton>("optSize_1")->click();
    QCOMPARE(e.prompter.Texts(),
             asked ? QStringList{"Delete message file 129 - 512"} : QStringList{});
    // The click moves the choice to 128 before any answer is given, so after Cancel it has to be
    // back at 512. Both buttons are checked for that reason.
    QCOMPARE(e.Get<QRadioButton>("optSize_1")->isChecked(), down);
    QCOMPARE(e.Get<QRadioButton>("optSize_0")->isChecked(), !down);
    for (const SettingData* copy : {&e.doc.WorkSetting, &e.doc.CurrentSetting}) {
        // Compared as bool, since the masked value is the bit itself and not 1.
        QCOMPARE(bool(copy->Card.Attribute & CardAttr512Slots), !down);
        // The other bits stay.
        QCOMPARE(copy->Card.Attribute & ~CardAttr512Slots,
                 DefaultCardAttribute & ~CardAttr512Slots);
        for (int slot : used) {
            // Index 5 survives in each row that uses it, while 199 survives just when the answer
            // is Cancel.
            const bool kept = slot < 128 || !down;
            const SentenceSlot& s = copy->Slots[std::size_t(slot)];
            // A deleted slot loses all three parts together: file name, control and sentence
            // number, where 0 stands for none.
            QCOMPARE(s.FileName.isEmpty(), !kept);
            QCOMPARE(s.Control.isEmpty(), !kept);
            QCOMPARE(s.SentenceNo == 0, !kept);
        }
    }

    // And back up: no question, the bit in both copies.
    e.prompter.Clear();
    QTest::mouseClick(e.Get<QLabel>("lblTCaFormat_0"), Qt::LeftButton); // the caption chooses too
    QVERIFY(e.Get<QRadioButton>("optSize_0")->isChecked());
    QVERIFY(e.prompter.All().isEmpty());
    QVERIFY(e.doc.WorkSetting.Card.Attribute & CardAttr512Slots);
    QVERIFY(e.doc.CurrentSetting.Card.Attribute & CardAttr512Slots);
}

// Within three seconds of the card going, Card -> PC, Card Write and the format's Start are
// disabled, and enabled again when it is back; PC -> Card stays enabled throughout.
void TestCardTab::CardButtonsFollowTheCard() {
    Editor e;
    auto* card = e.Get<QPushButton>("cmdTCaPc");
    auto* write = e.Get<QPushButton>("cmdCaWrite");
    auto* format = e.Get<QPushButton>("cmdTCaFormat");
    auto* toCard = e.Get<QPushButton>("cmdTPcCa");
    QVERIFY(e.edit->Cards()->CardTimerRunning());
    e.doc.CardSlot = "/media/u/KR471";
    e.doc.CardSlotReady = true;
    // The timer's three seconds, and room for a busy machine (a coarse timer may run 5 % late).
    const int within = 4000;
    QTRY_VERIFY_WITH_TIMEOUT(card->isEnabled() && write->isEnabled() && format->isEnabled(),
                             within);
    QVERIFY(toCard->isEnabled());
    auto* slot = e.Get<QLabel>("lblTCaSlot");
    QCOMPARE(slot->text(), QString("/media/u/KR471"));
    // The card was taken out; CardSlot keeps the drive, the label no longer names it.
    e.doc.CardSlotReady = false;
    QTRY_VERIFY_WITH_TIMEOUT(!card->isEnabled() && !write->isEnabled() && !format->isEnabled(),
                             within);
    QVERIFY(toCard->isEnabled());
    QCOMPARE(slot->text(), QString());

    // The main window disables the buttons at once when the card's drive goes.
    e.doc.CardSlotReady = true;
    QTRY_VERIFY_WITH_TIMEOUT(card->isEnabled() && slot->text() == "/media/u/KR471", within);
    e.edit->DisableCardButtons();
    QVERIFY(!card->isEnabled() && !write->isEnabled() && !format->isEnabled());
    QCOMPARE(slot->text(), QString());

    // The format stops the timer while it runs.
    e.edit->Cards()->StopCardTimer();
    QVERIFY(!e.edit->Cards()->CardTimerRunning());
    e.edit->Cards()->StartCardTimer();
    QVERIFY(e.edit->Cards()->CardTimerRunning());
}

void TestCardTab::CardNameBox() {
    Editor e;
    auto* box = e.Get<QLineEdit>("txtTCaName");
    box->clear();
    // Ten characters are typed; the last two, "34", find no room and are dropped without a
    // message.
    QTest::keyClicks(box, "HALL-B1234");
    QCOMPARE(box->text(), QString("HALL-B12")); // eight characters at most
    QCOMPARE(e.doc.WorkSetting.Card.Name, QString("HALL-B12"));
    QCOMPARE(e.doc.CurrentSetting.Card.Name, QString("HALL-B12"));
    QVERIFY(e.prompter.All().isEmpty());

    // A character the setting file cannot hold is refused; the name stays as it was.
    QTest::keyClick(box, Qt::Key_Backspace);
    // Two characters are removed, leaving "HALL-B", so that the next one is refused for what it is
    // and not for want of room.
    QTest::keyClick(box, Qt::Key_Backspace);
    box->insert(QString::fromUtf8("\u03A9")); // as typed or pasted
    // Exactly one message is expected, though the refused text also has to be taken out of the box
    // again.
    QCOMPARE(e.prompter.Texts(), QStringList{"Incorrect value has been entered."});
    QCOMPARE(box->text(), QString("HALL-B"));
    QCOMPARE(e.doc.WorkSetting.Card.Name, QString("HALL-B"));
    QCOMPARE(e.doc.CurrentSetting.Card.Name, QString("HALL-B"));
    // Shows that the refusal is not about being outside ASCII: this letter is accepted as the
    // seventh character.
    box->insert(QString::fromUtf8("\u00C9")); // in the code page
    QCOMPARE(e.doc.CurrentSetting.Card.Name, QString::fromUtf8("HALL-B\u00C9"));
}

// A card name from a file longer than the box lets one type is shown whole and kept as it is;
// typing still cannot make it longer.
void TestCardTab::LongStoredCardNameShownWhole() {
    Editor e(DefaultCardAttribute | CardAttr512Slots, {}, "NORTH-HALL-12");
    auto* box = e.Get<QLineEdit>("txtTCaName");
    QCOMPARE(box->text(), QString("NORTH-HALL-12"));
    QCOMPARE(e.doc.WorkSetting.Card.Name, QString("NORTH-HALL-12"));
    QCOMPARE(e.doc.CurrentSetting.Card.Name, QString("NORTH-HALL-12"));
    QVERIFY(e.doc.EditsEqual(SecAll));
    QVERIFY(e.doc.SnapshotEqual());
    box->end(false);
    QTest::keyClicks(box, "X");
    QCOMPARE(box->text(), QString("NORTH-HALL-12"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(e.doc.CurrentSetting.Card.Name, QString("NORTH-HALL-1"));
}

void TestCardTab::CardWriteAsksTheMainWindow() {
    Editor e;
    auto* write = e.Get<QPushButton>("cmdCaWrite");
    QCOMPARE(write->text(), QString("Card Write"));
    // Enabled by hand, since no card is ready. The click follows at once, before the event loop
    // can run a timer tick that would disable the button again.
    write->setEnabled(true);
    write->click();
    // The tab passes the request on to its host once and leaves the writing to it.
    QCOMPARE(e.host.cardWrites, 1);
}

// The folder pickers of both sentence windows show the drives of the last list the window took:
// asking every volume again there would make the window wait for one that does not answer.
void TestCardTab::SentenceWindowsShowTheListedDrives() {
    Editor e;
    QVERIFY(e.loaded);
    e.parts.drives.Set({test::CardDrive("/media/card"), test::CardDrive("/media/second")});
    e.parts.cards.ListCardDrives(e.parts.drives.ListDrives());
    const int listings = e.parts.drives.Listings();
    // The volumes changed since; only a new list tells the windows.
    e.parts.drives.Set({test::CardDrive("/media/third")});

    QStringList shown;
    const auto readPicker = [&shown](QDialog& picker) {
        shown.clear();
        auto* drives = picker.findChild<QComboBox*>("drvSetPath");
        QVERIFY(drives);
        for (int i = 0; i < drives->count(); ++i)
            shown << drives->itemData(i).toString();
    };
    auto* tab = e.edit->Cards();
    e.Get<QPushButton>("cmdTPcCa")->click();
    QPointer<dlgPcCa> sentences = tab->SentenceDialog();
    QVERIFY(sentences);
    sentences->SetShowModal(readPicker);
    Child<QPushButton>(sentences, "cmdsentPath")->click();
    QCOMPARE(shown.mid(0, 2), (QStringList{"/media/card", "/media/second"}));
    QVERIFY(!shown.contains("/media/third"));
    tab->CloseSentenceDialog();
    QTRY_VERIFY(!sentences);

    // The card-to-PC button follows the card slot at the card timer's next turn.
    e.doc.CardSlot = "/media/card";
    e.doc.CardSlotReady = true;
    auto* cardToPc = e.Get<QPushButton>("cmdTCaPc");
    QTRY_VERIFY_WITH_TIMEOUT(cardToPc->isEnabled(), 30000);
    cardToPc->click();
    QPointer<dlgCaPc> toPc = tab->CardToPcDialog();
    QVERIFY(toPc);
    toPc->SetShowModal(readPicker);
    Child<QPushButton>(toPc, "cmdCaPcDir")->click();
    QCOMPARE(shown.mid(0, 2), (QStringList{"/media/card", "/media/second"}));
    QVERIFY(!shown.contains("/media/third"));
    toPc->close();
    QCOMPARE(e.parts.drives.Listings(), listings);
}

QTEST_MAIN(TestCardTab)
#include "tst_card_tab.moc"
