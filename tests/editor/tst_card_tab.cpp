#include "data/document.h"
#include "editor/card_tab.h"
#include "editor/editor_host.h"
#include "editor/frm_edit.h"
#include "helpers/fake_drive_list.h"
#include "helpers/find_child.h"
#include "helpers/scripted_prompter.h"
#include "platform/linux_file_system.h"
#include "sentence/dlg_pc_ca.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace kr471;
using kr471::test::Child;
using kr471::test::FakeDriveList;
using kr471::test::ScriptedPrompter;

namespace {

class QuietHost : public EditorHost {
public:
    void ShowProjectMenus(bool) override {}
    void EnableProjectButtons(bool) override {}
    void AskProjectName() override {}
    void SaveCommand() override {}
};

} // namespace

class TestCardTab : public QObject {
    Q_OBJECT
private slots:
    void StartOpensTheSentenceTableEditor();
    void ClosingTheProjectClosesIt();
};

void TestCardTab::StartOpensTheSentenceTableEditor() {
    QTemporaryDir dir;
    Document doc(dir.path());
    doc.NewSetting();
    doc.SettingFilePath = "New File";
    ScriptedPrompter prompter;
    LinuxFileSystem fs;
    FakeDriveList drives;
    QWidget editor;
    auto* tab = new CardTab(doc, prompter, fs, &editor, &editor);
    tab->SetDriveList(drives);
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
    QMdiArea mdi;
    auto* edit = new frmEdit(doc, prompter, fs, host, &mdi);
    QVERIFY(edit->Load("New File"));
    edit->show();
    Child<QTabWidget>(edit, "MainTab")->setCurrentIndex(2);
    Child<QPushButton>(edit, "cmdTPcCa")->click();
    QPointer<dlgPcCa> dialog = edit->Cards()->SentenceDialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!edit->isEnabled());
    QVERIFY(edit->close());
    QTRY_VERIFY(!dialog);
    QVERIFY(prompter.All().isEmpty());
    delete edit;
}

QTEST_MAIN(TestCardTab)
#include "tst_card_tab.moc"
