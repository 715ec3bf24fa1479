#include "card/card_drives.h"
#include "card/card_writer.h"
#include "data/document.h"
#include "editor/card_write_command.h"
#include "helpers/fake_drive_list.h"
#include "helpers/file_bytes.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "platform/linux_file_system.h"

#include <QDir>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

// The card write as the window starts it: the question, the progress window and the boxes.
class TestCardWriteCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }

    // A progress window that came up while a question is open would stand over the box and
    // block it: it is out of the way while the user is asked.
    void progressWindowKeepsClearOfTheQuestions() {
        QTemporaryDir dir;
        const QString card = dir.filePath("card");
        QVERIFY(QDir().mkpath(card));
        WriteBytes(card + "/KR471.CSV", "old");
        Document doc(dir.filePath("program"));
        QDir().mkpath(dir.filePath("program"));
        doc.NewSetting();
        doc.CardSlot = card;
        FakeDriveList drives;
        drives.drives = {CardDrive(card)};
        CardDrives cards(doc, drives);
        LinuxFileSystem fs;
        ScriptedPrompter prompter;
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        bool shownDuringQuestion = true;
        prompter.Answer(PromptAnswer::Ok);
        prompter.AnswerAfter(PromptAnswer::Ok, [&] {
            // The user takes a while to answer.
            QTest::qWait(900);
            auto* progress = window.findChild<QProgressDialog*>("TransferProgress");
            shownDuringQuestion = progress && progress->isVisible();
        });
        QVERIFY(RunCardWrite(doc, cards, fs, prompter, &window));
        QCOMPARE(prompter.Texts(), (QStringList{WriteCardQuestion(card), OverwriteSettingQuestion,
                                                CardWriteCompleteText}));
        QVERIFY(!shownDuringQuestion);
    }
};

QTEST_MAIN(TestCardWriteCommand)
#include "tst_card_write_command.moc"
