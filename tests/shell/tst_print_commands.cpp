/*
 * Runs each print entry point of a started shell and checks what the dialog announces. Each data
 * row pairs a command with the kind and sheet count expected. The test opens a project, sets a
 * hook for the dialog, triggers the command and compares what the hook noted. The hook has to be
 * set before the trigger, because it is also what presses Cancel.
 */
#include "print/ui/frm_print_page.h"
#include "shell_fixture.h"

#include <QLabel>

using namespace kr471;
using namespace kr471::test;

// The File menu's print commands and the toolbar's print button open the print dialog for
// their kind.
class TestPrintCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    void opensTheDialog_data();
    void opensTheDialog();
};

void TestPrintCommands::opensTheDialog_data() {
    QTest::addColumn<QString>("command"); // "" for the toolbar button
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("sheets");
    // The 67 sheets here equal the 3 and the 64 of the next two rows together.
    QTest::newRow("All setting data copy") << "mnuAllInfo" << 0 << "67";
    QTest::newRow("File information copy") << "mnuInfCopy" << 1 << "3";
    QTest::newRow("All program copy") << "mnuAllProgram" << 2 << "64";
    QTest::newRow("toolbar print") << "" << 0 << "67";
}

void TestPrintCommands::opensTheDialog() {
    QFETCH(QString, command);
    QFETCH(int, kind);
    QFETCH(QString, sheets);
    Shell s;
    QVERIFY(s.Start());
    QVERIFY(!s.Button(3)->isEnabled());
    NewProject(s, QStringLiteral("Hall"));
    s.doc.CurrentSetting.Card.Attribute |= CardAttr512Slots;
    QVERIFY(s.Button(3)->isEnabled());

    // No row expects -1, so a dialog that never appears cannot pass as kind 0.
    int shownKind = -1;
    QString shownSheets;
    WhenShown<frmPrintPage>([&](frmPrintPage* d) {
        shownKind = int(d->Kind());
        shownSheets = Child<QLabel>(d, "lblSheet")->text();
        Child<QPushButton>(d, "cmdCancel")->click();
    });
    if (command.isEmpty())
        s.Button(3)->trigger();
    else
        s.Act(command)->trigger();
    QCOMPARE(shownKind, kind);
    QCOMPARE(shownSheets, "Number of Sheet :" + sheets);
}

QTEST_MAIN(TestPrintCommands)
#include "tst_print_commands.moc"
