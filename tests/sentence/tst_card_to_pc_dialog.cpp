#include "card/test_card.h"
#include "helpers/fake_file_system.h"
#include "helpers/find_child.h"
#include "helpers/hung_volume.h"
#include "helpers/queued_input.h"
#include "helpers/scripted_modals.h"
#include "helpers/window_thread.h"
#include "platform/call_unless_stopped.h"
#include "platform/file_names.h"
#include "platform/ui/job_progress_window.h"
#include "sentence/dlg_ca_pc.h"
#include "sentence/frm_set_path.h"
#include "sentence_fixture.h"
#include "widgets/check_line_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

using namespace kr471;
using kr471::test::Child;
using kr471::test::FakeFileSystem;
using kr471::test::OnWindowThread;
using kr471::test::SentenceFixture;
using kr471::test::WaitOnWindowThread;

namespace {

const QString Incorrect = QStringLiteral("Incorrect value has been entered.");
const QString Complete = QStringLiteral("File copy complete");

// The dialog over whatever file system a test hands it, with the controls a user touches.
struct CopyDialog {
    std::unique_ptr<dlgCaPc> dialog;

    CopyDialog(Document& doc, FileSystem& fs, Prompter& prompter, DriveList& drives)
        : dialog(std::make_unique<dlgCaPc>(doc, fs, prompter, drives)) {
        dialog->Open();
    }
    QLineEdit* Box(const char* name) const { return Child<QLineEdit>(dialog.get(), name); }
    void Click(const char* name) const {
        QTest::mouseClick(Child<QPushButton>(dialog.get(), name), Qt::LeftButton);
    }
    // An empty folder name copies into the destination itself; a name makes a folder below it.
    void All(const QString& folder = {}) {
        Box("txtCaPcAllInp")->setText(folder);
        Click("cmdCaPcAll");
    }
    void Select(const QString& name) {
        Box("txtCaPcSelInp")->setText(name);
        Click("cmdCaPcSel");
    }
};

// A card in a real folder: its setting file, and sentence files in the spellings a card may
// hold, beside a file that is no sentence. The destination is the program folder.
struct CardFixture : SentenceFixture {
    QString card = dir.path() + QStringLiteral("/card");
    // copy is built before the constructor body runs, so the dialog opens while the card slot is
    // not yet set; the copies work because the slot is read when a button is clicked. As a member
    // of the derived class, copy is destroyed before the document and file system it uses.
    CopyDialog copy{doc, fs, prompter, drives};

    CardFixture(bool withContents = true) {
        Write(card + "/KR471.CSV", "card setting\r\n");
        // Not found by name: a hidden file, and a folder named like a setting file.
        QDir().mkpath(card + "/OLD.CSV");
        // Without these files there is no CONTENTS folder either, since Write makes the folder
        // along with the first file. Each file holds its own name as bytes.
        if (withContents)
            for (const char* name : {"A.MP2", "b.mp2", "X.Mp2", "NOTE.TXT", ".H.MP2"})
                Write(card + "/CONTENTS/" + name);
        doc.CardSlot = card;
        doc.CardSlotReady = true;
    }
    QString Pc(const QString& name = {}) const { return program + '/' + name; }
};

// A file system in memory whose reads of a file let the test act while they run, on whichever
// thread reads.
class WatchedFileSystem : public FakeFileSystem {
public:
    std::function<void(const QString& path)> duringRead;

    FsValue<QByteArray> ReadFile(const QString& path, qint64 maxBytes) const override {
        if (duringRead)
            duringRead(path);
        return FakeFileSystem::ReadFile(path, maxBytes);
    }
    FsResult CopyFile(const QString& source, const QString& target, const CopyProgress& progress,
                      CopySync sync) override {
        if (duringRead)
            duringRead(source);
        return FakeFileSystem::CopyFile(source, target, progress, sync);
    }
};

// The Cancel button of the running copy's progress window, once that shows; on the window's
// thread.
QPushButton* ShownCancel(dlgCaPc& dialog) {
    JobProgressWindow* window = dialog.Runner().ProgressWindow();
    return window && window->isVisible() ? window->findChild<QPushButton*>("cmdCancel") : nullptr;
}

// A card of three sentence files in memory, and a PC destination.
struct MemoryFixture {
    WatchedFileSystem fs;
    Document doc{QStringLiteral("/pc")};
    kr471::test::ScriptedPrompter prompter;
    kr471::test::FakeDriveList drives;
    std::unique_ptr<CopyDialog> copy;

    MemoryFixture() {
        fs.AddFolder("/pc");
        fs.AddVolume("/card", 64 * 1024 * 1024);
        fs.AddFile("/card/KR471.CSV", "setting");
        // 1000 bytes per sentence file and 7 for the setting file make 3007, the total behind the
        // sizes shown during the copy.
        for (const char* name : {"A.MP2", "B.MP2", "C.MP2"})
            fs.AddFile(QStringLiteral("/card/CONTENTS/") + name, QByteArray(1000, name[0]));
        doc.CardSlot = QStringLiteral("/card");
        doc.CardSlotReady = true;
        copy = std::make_unique<CopyDialog>(doc, fs, prompter, drives);
    }
};

} // namespace

class TestCardToPcDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kr471::test::EndStrayModals(); }
    void opening();
    void allSentence_data();
    void allSentence();
    void allSentenceTwiceCopiesNothingNew();
    void allSentenceKeepsWhatThePcHolds();
    void selection_data();
    void selection();
    void selectionOfNameOnThePc_data();
    void selectionOfNameOnThePc();
    void cardWithoutContents();
    void displayEmptyUnderTheMessage();
    void noCardSlot_data();
    void noCardSlot();
    void refusedCharacters();
    void pathSet();
    void failedCopyShowsSystemText();
    void windowDuringCopy();
    void closedWhileCopying();
    void queuedInputReachesNothingDuringCopy();
    void cancelWhileTheCardHangsInARead();
    void hungCardLeavesTheWindowAnswering();
    void fuseCard();
};

void TestCardToPcDialog::opening() {
    CardFixture f;
    dlgCaPc* d = f.copy.dialog.get();
    QCOMPARE(d->windowTitle(), QString("Card creation Sentence data copy Card -> PC : "));
    // The program folder of a temporary folder is longer than the label takes.
    const QString path = "Path :" + f.program + '/';
    // A path of up to 38 characters would be shown whole, so this makes sure that the shortened
    // form is the one tested: 35 characters and three dots.
    QVERIFY(path.size() > 38);
    QCOMPARE(Child<QLabel>(d, "lblCaPcPath")->text(), path.left(35) + "...");
    QCOMPARE(f.copy.dialog->Copy().Destination(), f.program + '/');
    for (const auto& [name, caption] :
         {std::pair{"cmdCaPcDir", "Path Set"}, std::pair{"cmdCaPcAll", "Start"},
          std::pair{"cmdCaPcSel", "Start"}, std::pair{"cmdCaPcClose", "Exit"}})
        QCOMPARE(Child<QPushButton>(d, name)->text(), QString(caption));
    QCOMPARE(Child<QLabel>(d, "lblCaPcAll")->text(), QString("Folder name"));
    QCOMPARE(Child<QLabel>(d, "lblCaPcSel")->text(), QString("Filename"));
    QCOMPARE(f.copy.Box("txtCaPcAllInp")->maxLength(), 10);
    QCOMPARE(f.copy.Box("txtCaPcSelInp")->maxLength(), 12);
    // The boxes ending in Inp take the input; their namesakes without it are read-only, and
    // txtCaPcAll shows the file being copied.
    QVERIFY(f.copy.Box("txtCaPcAll")->isReadOnly());
    QVERIFY(f.copy.Box("txtCaPcSel")->isReadOnly());
}

void TestCardToPcDialog::allSentence_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("target");
    QTest::newRow("into the destination") << ""
                                          << "";
    QTest::newRow("into a new folder") << "TEST"
                                       << "TEST/";
}

// Only ".MP2" and ".mp2" are sentence files to All sentence: X.Mp2 and NOTE.TXT stay behind.
void TestCardToPcDialog::allSentence() {
    QFETCH(QString, folder);
    QFETCH(QString, target);
    CardFixture f;
    f.copy.All(folder);
    QCOMPARE(f.prompter.Texts(), QStringList{Complete});
    QCOMPARE(f.Read(f.Pc(target + "KR471.CSV")), QByteArray("card setting\r\n"));
    // Names lists hidden files too, so this also shows that .H.MP2 was left on the card; b.mp2
    // keeps the card's spelling.
    QCOMPARE(f.Names(f.Pc(target + "CONTENTS")), (QStringList{"A.MP2", "b.mp2"}));
    QCOMPARE(f.Read(f.Pc(target + "CONTENTS/A.MP2")), QByteArray("A.MP2"));
    // The display box is empty again when the copy ends, while the folder name stays for another
    // run.
    QCOMPARE(f.copy.Box("txtCaPcAll")->text(), QString());
    QCOMPARE(f.copy.Box("txtCaPcAllInp")->text(), folder);
}

void TestCardToPcDialog::allSentenceTwiceCopiesNothingNew() {
    CardFixture f;
    f.copy.All("TEST");
    // What the user changed on the PC after the first copy survives the second.
    f.Write(f.Pc("TEST/KR471.CSV"), "edited on the PC");
    f.Write(f.Pc("TEST/CONTENTS/A.MP2"), "edited on the PC");
    // One file is taken away between the runs: the second copy skips the two that exist and brings
    // back the missing one, so repeating it completes a folder without overwriting.
    QFile::remove(f.Pc("TEST/CONTENTS/b.mp2"));
    f.copy.All("TEST");
    QCOMPARE(f.prompter.Texts(), (QStringList{Complete, Complete}));
    QCOMPARE(f.Read(f.Pc("TEST/KR471.CSV")), QByteArray("edited on the PC"));
    QCOMPARE(f.Read(f.Pc("TEST/CONTENTS/A.MP2")), QByteArray("edited on the PC"));
    QCOMPARE(f.Read(f.Pc("TEST/CONTENTS/b.mp2")), QByteArray("b.mp2"));
}

// A file on the PC whose name differs only in letter case is the same file to Windows and to
// the card: it is kept, and no second one appears beside it.
void TestCardToPcDialog::allSentenceKeepsWhatThePcHolds() {
    CardFixture f;
    f.Write(f.Pc("Kr471.csv"), "PC setting");
    f.Write(f.Pc("CONTENTS/a.Mp2"), "PC sound");
    // Read-only, to show that keeping the file needs no write access to it.
    QVERIFY(QFile(f.Pc("CONTENTS/a.Mp2"))
                .setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
    f.copy.All();
    QCOMPARE(f.prompter.Texts(), QStringList{Complete});
    QCOMPARE(f.Names(f.Pc()), QStringList{"Kr471.csv"});
    // A.MP2 on the card matches a.Mp2 here and is skipped; b.mp2 has no counterpart and is copied.
    QCOMPARE(f.Names(f.Pc("CONTENTS")), (QStringList{"a.Mp2", "b.mp2"}));
    QCOMPARE(f.Read(f.Pc("Kr471.csv")), QByteArray("PC setting"));
    QCOMPARE(f.Read(f.Pc("CONTENTS/a.Mp2")), QByteArray("PC sound"));
}

void TestCardToPcDialog::selection_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("copied"); // the file on the PC afterwards, "" for none
    QTest::addColumn<QByteArray>("bytes");
    // A completed copy leaves the typed name in the box; the refusals and the failure in these
    // rows empty it.
    QTest::addColumn<QString>("inputAfter");
    QTest::newRow("sentence file")
        << "A.MP2" << Complete << "A.MP2" << QByteArray("A.MP2") << "A.MP2";
    QTest::newRow("spelling All sentence leaves out")
        << "X.Mp2" << Complete << "X.Mp2" << QByteArray("X.Mp2") << "X.Mp2";
    // The PC file gets the name as typed, with the bytes of the card's b.mp2.
    QTest::newRow("card file found ignoring letter case")
        << "B.MP2" << Complete << "B.MP2" << QByteArray("b.mp2") << "B.MP2";
    QTest::newRow("setting file") << "KR471.CSV" << Complete << "KR471.CSV"
                                  << QByteArray("card setting\r\n") << "KR471.CSV";
    QTest::newRow("setting file in lower case")
        << "kr471.csv" << Complete << "kr471.csv" << QByteArray("card setting\r\n") << "kr471.csv";
    QTest::newRow("empty") << "" << Incorrect << "" << QByteArray() << "";
    QTest::newRow("neither MP2 nor CSV") << "NOTE.TXT" << Incorrect << "" << QByteArray() << "";
    QTest::newRow("not on the card") << "Z.MP2" << Incorrect << "" << QByteArray() << "";
    QTest::newRow("hidden file") << ".H.MP2" << Incorrect << "" << QByteArray() << "";
    // The name is found on the card and passes the checks; the copy itself then fails, so the
    // message is the system's text for EISDIR instead of the refusal.
    QTest::newRow("folder named like a setting file")
        << "OLD.CSV" << QString::fromLocal8Bit(std::strerror(EISDIR)) << "" << QByteArray() << "";
    QTest::newRow("setting file is no sentence file")
        << "KR471.MP2" << Incorrect << "" << QByteArray() << "";
}

void TestCardToPcDialog::selection() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, copied);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, inputAfter);
    CardFixture f;
    f.copy.Select(name);
    QCOMPARE(f.prompter.Texts(), QStringList{message});
    QCOMPARE(f.Names(f.Pc()), copied.isEmpty() ? QStringList() : QStringList{copied});
    if (!copied.isEmpty())
        QCOMPARE(f.Read(f.Pc(copied)), bytes);
    // Into the destination itself, never into a CONTENTS below it.
    QVERIFY(!QFile::exists(f.Pc("CONTENTS")));
    QCOMPARE(f.copy.Box("txtCaPcSelInp")->text(), inputAfter);
    QCOMPARE(f.copy.Box("txtCaPcSel")->text(), QString());
}

void TestCardToPcDialog::selectionOfNameOnThePc_data() {
    QTest::addColumn<QString>("onPc");
    QTest::addColumn<QString>("typed");
    QTest::newRow("same name") << "A.MP2"
                               << "A.MP2";
    QTest::newRow("other letter case") << "a.mp2"
                                       << "A.MP2";
    QTest::newRow("setting file") << "KR471.CSV"
                                  << "KR471.CSV";
}

void TestCardToPcDialog::selectionOfNameOnThePc() {
    QFETCH(QString, onPc);
    QFETCH(QString, typed);
    CardFixture f;
    f.Write(f.Pc(onPc), "kept on the PC");
    f.copy.Select(typed);
    // Where All sentence passes over an existing file in silence, Selection refuses and names the
    // file as typed. The two spaces are part of the message.
    QCOMPARE(f.prompter.Texts(), QStringList{"Filesystem Error  File:" + typed});
    QCOMPARE(f.Names(f.Pc()), QStringList{onPc});
    QCOMPARE(f.Read(f.Pc(onPc)), QByteArray("kept on the PC"));
    // The typed name stays here, unlike after an incorrect value.
    QCOMPARE(f.copy.Box("txtCaPcSelInp")->text(), typed);
}

void TestCardToPcDialog::cardWithoutContents() {
    CardFixture f(false);
    // KR471.CSV lies beside CONTENTS and exists, yet Selection wants the folder to be there and
    // copies nothing.
    f.copy.Select("KR471.CSV");
    QCOMPARE(f.prompter.Texts(), QStringList{"The card has no CONTENTS folder."});
    QCOMPARE(f.Names(f.Pc()), QStringList());

    f.prompter.Clear();
    // All sentence takes the same card: the setting file is copied, and no empty CONTENTS appears
    // on the PC.
    f.copy.All();
    QCOMPARE(f.prompter.Texts(), QStringList{Complete});
    QCOMPARE(f.Names(f.Pc()), QStringList{"KR471.CSV"});
    QVERIFY(!QFile::exists(f.Pc("CONTENTS")));
}

void TestCardToPcDialog::noCardSlot_data() {
    QTest::addColumn<bool>("slotChosen");
    QTest::newRow("no slot chosen") << false;
    QTest::newRow("card taken out") << true;
}

void TestCardToPcDialog::noCardSlot() {
    QFETCH(bool, slotChosen);
    CardFixture f;
    if (!slotChosen)
        f.doc.CardSlot.clear();
    // The files stay in place in the temporary folder, so the refusal in the second row can come
    // from this flag alone.
    f.doc.CardSlotReady = false;
    f.copy.All("TEST");
    f.copy.Select("A.MP2");
    const QString notReady = "The setting slot is not ready";
    QCOMPARE(f.prompter.Texts(), (QStringList{notReady, notReady}));
    // Nothing at all was made, not even the TEST folder, so the slot has to be checked before
    // folders are created.
    QCOMPARE(QDir(f.program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestCardToPcDialog::refusedCharacters() {
    CardFixture f;
    // The checks hang on key and focus events, which need an active window.
    QVERIFY(QTest::qWaitForWindowActive(f.copy.dialog.get()));
    // Checked as it is typed.
    QLineEdit* sel = f.copy.Box("txtCaPcSelInp");
    sel->setFocus();
    // The semicolon brings the message at once, and the whole entry is dropped, the valid A too.
    QTest::keyClicks(sel, "A;");
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
    QCOMPARE(sel->text(), QString());

    // Checked as the focus leaves it.
    f.prompter.Clear();
    QLineEdit* all = f.copy.Box("txtCaPcAllInp");
    all->setFocus();
    // This box lets the colon pass while typing; the message comes when sel takes the focus.
    QTest::keyClicks(all, "A:B");
    QCOMPARE(f.prompter.Texts(), QStringList());
    sel->setFocus();
    QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
    QCOMPARE(all->text(), QString());

    // A name that would leave the destination is refused even where no check ran before.
    for (const QString& name : {QString(".."), QString("A/B")}) {
        f.prompter.Clear();
        f.copy.All(name);
        QCOMPARE(f.prompter.Texts(), QStringList{Incorrect});
        QCOMPARE(all->text(), QString());
    }
    // The list would hold KR471.CSV or CONTENTS as well if the name .. had been followed out of
    // the program folder.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"card", "program", "sounds"}));
}

void TestCardToPcDialog::pathSet() {
    CardFixture f;
    const QString chosen = f.dir.path() + "/sounds";
    QString initial;
    // The handler stands in for showing the picker, so the test chooses a folder without user
    // input. The cast relies on the path button opening a frmSetPath.
    f.copy.dialog->SetShowModal([&](QDialog& d) {
        auto& picker = static_cast<frmSetPath&>(d);
        initial = picker.InitialFolder();
        picker.SetFolder(chosen);
        picker.accept();
    });
    f.copy.Click("cmdCaPcDir");
    QCOMPARE(initial, f.program);
    QCOMPARE(f.copy.dialog->Copy().Destination(), chosen + '/');
    const QString path = "Path :" + chosen + '/';
    // The length of the temporary path varies by system, so the expected text follows the same
    // 38-character rule as the label.
    QCOMPARE(Child<QLabel>(f.copy.dialog.get(), "lblCaPcPath")->text(),
             path.size() > 38 ? path.left(35) + "..." : path);

    f.copy.Select("A.MP2");
    QCOMPARE(f.Read(chosen + "/A.MP2"), QByteArray("A.MP2"));

    // A folder gone while the picker was open leaves the destination as it was.
    f.copy.dialog->SetShowModal([&](QDialog& d) {
        QVERIFY(QDir(chosen).removeRecursively());
        d.accept();
    });
    f.copy.Click("cmdCaPcDir");
    QCOMPARE(f.copy.dialog->Copy().Destination(), chosen + '/');
}

// A copy that fails shows the system's reason; what was copied before it stays, and nothing is
// said to be complete.
void TestCardToPcDialog::failedCopyShowsSystemText() {
    {
        MemoryFixture f;
        // The third of four files fails: the setting file, copied last, is not there, and the
        // message says how far the copy came.
        f.fs.FailWrite(3, ENOSPC);
        f.copy->All();
        QCOMPARE(f.prompter.Texts(), QStringList{QString::fromLocal8Bit(std::strerror(ENOSPC))});
        QCOMPARE(f.prompter.All().first().Icon, PromptIcon::Information);
        QCOMPARE(f.prompter.All().first().Detail,
                 QString("The copy stopped before its end: 2 of 4 files reached the PC."));
        QCOMPARE(f.fs.Files(), (QStringList{"/card/CONTENTS/A.MP2", "/card/CONTENTS/B.MP2",
                                            "/card/CONTENTS/C.MP2", "/card/KR471.CSV",
                                            "/pc/CONTENTS/A.MP2", "/pc/CONTENTS/B.MP2"}));
        QCOMPARE(f.copy->Box("txtCaPcAll")->text(), QString());
    }
    {
        MemoryFixture f;
        f.fs.FailWrite(1, EIO);
        f.copy->Select("B.MP2");
        QCOMPARE(f.prompter.Texts(), QStringList{QString::fromLocal8Bit(std::strerror(EIO))});
        QCOMPARE(f.prompter.All().first().Icon, PromptIcon::Information);
        QVERIFY(!f.fs.HasFile("/pc/B.MP2"));
        QCOMPARE(f.copy->Box("txtCaPcSelInp")->text(), QString());
        QCOMPARE(f.copy->Box("txtCaPcSel")->text(), QString());
    }
    {
        // The card stops answering before the copy.
        MemoryFixture f;
        f.fs.LoseVolume("/card", EIO);
        f.copy->All();
        QCOMPARE(f.prompter.Texts(), QStringList{QString::fromLocal8Bit(std::strerror(EIO))});
        QCOMPARE(f.fs.Files().filter("/pc/"), QStringList());
    }
}

// The display box and the progress window show the file being copied, with files and bytes.
void TestCardToPcDialog::windowDuringCopy() {
    MemoryFixture f;
    dlgCaPc& dialog = *f.copy->dialog;
    QStringList shown;
    f.fs.duringRead = [&](const QString& path) {
        const QString name = FileNamePart(path);
        WaitOnWindowThread([&] {
            JobProgressWindow* progress = dialog.Runner().ProgressWindow();
            const QString box = f.copy->Box("txtCaPcAll")->text();
            if (!progress || box != name || !progress->LabelText().startsWith(name))
                return false;
            shown << box + " | " + progress->LabelText();
            return true;
        });
    };
    f.copy->All();
    QCOMPARE(shown, (QStringList{"A.MP2 | A.MP2\nFile 1 of 4 - 0 bytes of 3.0 kB",
                                 "B.MP2 | B.MP2\nFile 2 of 4 - 1.0 kB of 3.0 kB",
                                 "C.MP2 | C.MP2\nFile 3 of 4 - 2.0 kB of 3.0 kB",
                                 "KR471.CSV | KR471.CSV\nFile 4 of 4 - 3.0 kB of 3.0 kB"}));
    QCOMPARE(f.prompter.Texts(), QStringList{Complete});
    QCOMPARE(f.copy->Box("txtCaPcAll")->text(), QString());
}

// A prompter that notes what the frame's display box held while each message stood.
class DisplayWatchingPrompter : public kr471::test::ScriptedPrompter {
public:
    std::function<QString()> display;
    QStringList seen;
    void Message(const QString& text, PromptIcon icon) override {
        seen << (display ? display() : QString());
        ScriptedPrompter::Message(text, icon);
    }
};

// "File copy complete" stands over an empty display box, also when the last file was shown
// only just before it; the same for a single file.
void TestCardToPcDialog::displayEmptyUnderTheMessage() {
    WatchedFileSystem fs;
    Document doc{QStringLiteral("/pc")};
    DisplayWatchingPrompter prompter;
    kr471::test::FakeDriveList drives;
    fs.AddFolder("/pc");
    fs.AddVolume("/card", 64 * 1024 * 1024);
    fs.AddFile("/card/KR471.CSV", "setting");
    fs.AddFile("/card/CONTENTS/A.MP2", QByteArray(1000, 'A'));
    doc.CardSlot = QStringLiteral("/card");
    doc.CardSlotReady = true;
    CopyDialog copy(doc, fs, prompter, drives);
    QLineEdit* all = copy.Box("txtCaPcAll");
    QLineEdit* sel = copy.Box("txtCaPcSel");
    // Each read waits until the window shows the file: the last name reached the box.
    fs.duringRead = [&](const QString& path) {
        WaitOnWindowThread(
            [&] { return all->text() == FileNamePart(path) || sel->text() == FileNamePart(path); });
    };
    prompter.display = [&] { return all->text(); };
    copy.All();
    prompter.display = [&] { return sel->text(); };
    copy.Select("A.MP2");
    QCOMPARE(prompter.Texts(), (QStringList{Complete, Complete}));
    QCOMPARE(prompter.seen, (QStringList{QString(), QString()}));
}

// Closing the dialog while it copies (the card slot went) stops the copy before the file being
// read reaches the PC, and closes once the copy has ended; nothing is said to be complete.
void TestCardToPcDialog::closedWhileCopying() {
    MemoryFixture f;
    QPointer<dlgCaPc> dialog = f.copy->dialog.get();
    int reads = 0;
    bool copyingWhenClosed = false, visibleAfterClose = false;
    f.fs.duringRead = [&](const QString&) {
        if (++reads == 2)
            OnWindowThread([&] {
                copyingWhenClosed = dialog->Copying();
                dialog->reject();
                visibleAfterClose = dialog->isVisible();
            });
    };
    f.copy->All();
    QCOMPARE(reads, 2);
    QVERIFY(copyingWhenClosed);
    QVERIFY(visibleAfterClose);
    QCOMPARE(f.prompter.Texts(),
             QStringList{"The copy stopped before its end: 1 of 4 files reached the PC."});
    QCOMPARE(f.fs.Files().filter("/pc/"), QStringList{"/pc/CONTENTS/A.MP2"});
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->Copying());
}

// A click on Path Set (the folder picker would open) and Escape (the dialog would close and
// the copy stop), both queued while the copy runs, reach nothing: the copy completes, the
// dialog stays, and nothing arrives late either. (Every other window lies under the dialog.)
void TestCardToPcDialog::queuedInputReachesNothingDuringCopy() {
    MemoryFixture f;
    dlgCaPc& dialog = *f.copy->dialog;
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QStringList handled;
    dialog.SetShowModal([&](QDialog&) { handled << "picker opened"; });
    connect(&dialog, &QDialog::rejected, [&] { handled << "dialog closed"; });
    const auto click = test::QueuedInput::Click(Child<QPushButton>(&dialog, "cmdCaPcDir"));
    const auto escape = test::QueuedInput::Key(&dialog, Qt::Key_Escape);
    QVERIFY(click.Aimed() && escape.Aimed());
    f.fs.duringRead = [&](const QString& path) {
        if (!path.endsWith("/A.MP2"))
            return;
        OnWindowThread([&] {
            click.Post();
            escape.Post();
        });
        // The window's thread takes the input before this call.
        OnWindowThread([] {});
    };
    f.copy->All();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(handled, QStringList());
    QCOMPARE(f.prompter.Texts(), QStringList{Complete});
    QVERIFY(dialog.isVisible());
    QVERIFY(f.fs.HasFile("/pc/CONTENTS/C.MP2"));

    // The same input without a copy reaches the dialog. (Path Set looks at the picked folder
    // off the window's thread, which takes the keys meanwhile: the key comes after.)
    click.Post();
    QTRY_COMPARE(handled, QStringList{"picker opened"});
    QTRY_VERIFY(!dialog.Runner().Running());
    escape.Post();
    QTRY_COMPARE(handled, (QStringList{"picker opened", "dialog closed"}));
}

// A card that stops answering inside a read: Cancel ends the copy at once although the read
// stays; nothing of the file reaches the PC, also when the read returns later.
void TestCardToPcDialog::cancelWhileTheCardHangsInARead() {
    MemoryFixture f;
    dlgCaPc& dialog = *f.copy->dialog;
    std::promise<void> cardAnswers;
    std::shared_future<void> answered = cardAnswers.get_future().share();
    f.fs.duringRead = [&, answered](const QString& path) {
        if (!path.endsWith("/B.MP2"))
            return;
        WaitOnWindowThread([&] { return ShownCancel(dialog) != nullptr; });
        OnWindowThread([&] { test::QueuedInput::Click(ShownCancel(dialog)).Post(); });
        answered.wait();
    };
    f.copy->All();
    QCOMPARE(f.prompter.Texts(),
             QStringList{"The copy stopped before its end: 1 of 4 files reached the PC."});
    QCOMPARE(f.prompter.All().first().Icon, PromptIcon::Information);
    QCOMPARE(f.fs.Files().filter("/pc/"), (QStringList{"/pc/CONTENTS/A.MP2"}));
    QCOMPARE(f.copy->Box("txtCaPcAll")->text(), QString());
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.Copying());
    QCOMPARE(CallsStillRunning(), 1);

    cardAnswers.set_value();
    QTRY_COMPARE(CallsStillRunning(), 0);
    QVERIFY(!f.fs.HasFile("/pc/CONTENTS/B.MP2"));
}

// The same with a FUSE volume whose read never ends: while the copy's read is inside the
// kernel, the window's thread handles what is queued to it, and Cancel ends the copy. The read
// ends when the volume goes.
void TestCardToPcDialog::hungCardLeavesTheWindowAnswering() {
    SentenceFixture f;
    {
        KR471_MOUNT_HUNG_VOLUME(hung, f.dir.path(), test::HungVolume::Hangs::OnRead);
        f.doc.CardSlot = hung.MountPoint();
        f.doc.CardSlotReady = true;
        CopyDialog copy(f.doc, f.fs, f.prompter, f.drives);
        bool answered = false;
        std::atomic<bool> ended{false};
        std::thread user([&] {
            for (; !hung.ReadBegun(); QThread::msleep(5))
                if (ended)
                    return; // the read never began: the checks below fail
            // The card is inside read() and stays there.
            OnWindowThread([&] { answered = copy.dialog->Copying(); });
            WaitOnWindowThread([&] { return ShownCancel(*copy.dialog) != nullptr; });
            OnWindowThread([&] { test::QueuedInput::Click(ShownCancel(*copy.dialog)).Post(); });
        });
        copy.All("TEST");
        ended = true;
        user.join();
        QVERIFY(answered);
        QCOMPARE(f.prompter.Texts(),
                 QStringList{"The copy stopped before its end: 0 of 1 files reached the PC."});
        QCOMPARE(f.Names(f.program + "/TEST/CONTENTS"), QStringList());
        QCOMPARE(copy.Box("txtCaPcAll")->text(), QString());
        QVERIFY(!copy.dialog->Copying());
        QCOMPARE(CallsStillRunning(), 1);
    }
    // The volume is gone, and with it the read.
    QTRY_COMPARE(CallsStillRunning(), 0);
    QCOMPARE(f.Names(f.program + "/TEST/CONTENTS"), QStringList());
}

// The same copy from a FAT card mounted through FUSE.
void TestCardToPcDialog::fuseCard() {
    if (const QString why = kr471::test::TestCardsUnusable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    SentenceFixture f;
    QByteArray sound(300 * 1024, '\0');
    // The zeros are replaced by a pattern, since a stretch that the copy failed to write could
    // read back as zeros and pass unnoticed.
    for (int i = 0; i < sound.size(); ++i)
        sound[i] = char(i * 7);
    {
        // The card is declared after f and in an inner block, so it is gone before the temporary
        // folder it was made in.
        kr471::test::TestCard card(f.dir.path(), "card", 16, 16, "KR471");
        QVERIFY2(card.Mounted(), qPrintable(card.Error()));
        QVERIFY(QDir(card.MountPoint()).mkdir("CONTENTS"));
        f.Write(card.MountPoint() + "/KR471.CSV", "card setting\r\n");
        f.Write(card.MountPoint() + "/CONTENTS/LONG.MP2", sound);
        f.Write(card.MountPoint() + "/CONTENTS/S.MP2");
        f.doc.CardSlot = card.MountPoint();
        f.doc.CardSlotReady = true;

        CopyDialog copy(f.doc, f.fs, f.prompter, f.drives);
        copy.All("TEST");
        copy.All("TEST");
        // The card's S.MP2 is found for s.mp2, and the PC file takes the typed spelling.
        copy.Select("s.mp2");
        QCOMPARE(f.prompter.Texts(), (QStringList{Complete, Complete, Complete}));
        QCOMPARE(f.Read(f.program + "/TEST/KR471.CSV"), QByteArray("card setting\r\n"));
        QCOMPARE(f.Names(f.program + "/TEST/CONTENTS"), (QStringList{"LONG.MP2", "S.MP2"}));
        QCOMPARE(f.Read(f.program + "/TEST/CONTENTS/LONG.MP2"), sound);
        QCOMPARE(f.Read(f.program + "/s.mp2"), QByteArray("S.MP2"));
        QVERIFY(card.Unmount());
    }
}

QTEST_MAIN(TestCardToPcDialog)
#include "tst_card_to_pc_dialog.moc"
