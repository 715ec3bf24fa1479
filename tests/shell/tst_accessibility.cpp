// Screen readers and GUI test tools find every input control by the caption the user sees: each
// text box, list, option and spinner of the open windows must answer a non-empty accessible name.
#include "shell_fixture.h"

#include "editor/frm_edit.h"
#include "editor/program_tab.h"
#include "program/frm_prog.h"
#include "program/frm_step.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

using namespace kr471;
using namespace kr471::test;

namespace {

bool IsInput(QWidget* w) {
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
        return false; // the edit inside an editable list is named through the list
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QTextEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QRadioButton*>(w) ||
           (qobject_cast<QAbstractSlider*>(w) && !w->objectName().startsWith("qt_"));
}

// The inputs under root that are visible and answer no accessible name; counts the inputs seen.
QStringList Unnamed(QWidget* root, int& seen) {
    QStringList missing;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!IsInput(w) || !w->isVisibleTo(root) || w->objectName().isEmpty())
            continue;
        ++seen;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
            missing << w->objectName();
    }
    return missing;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    void everyInputOfTheOpenWindowsIsNamed();
};

void TestAccessibility::everyInputOfTheOpenWindowsIsNamed() {
    Shell s;
    QVERIFY(s.Start());
    s.main.show();
    NewProject(s, QStringLiteral("Alpha"));
    QTRY_VERIFY(s.main.Editor());
    frmEdit* editor = s.main.Editor();
    ProgramTab* tab = editor->Programs();
    QVERIFY(tab);

    auto* mainTab = editor->findChild<QTabWidget*>(QStringLiteral("MainTab"));
    QVERIFY(mainTab);
    int seen = 0;
    QStringList missing = Unnamed(editor, seen); // Data information
    const int dataTabInputs = seen;
    mainTab->setCurrentIndex(1);
    missing << Unnamed(editor, seen);
    QVERIFY(seen > dataTabInputs); // the Program tab's boxes were looked at too

    auto* open = tab->findChild<QPushButton*>(QStringLiteral("cmdTPrgNo"));
    QVERIFY(open);
    open->click();
    QTRY_VERIFY(tab->ProgramWindow(0));
    frmProg* program = tab->ProgramWindow(0);
    missing << Unnamed(program, seen);
    QPushButton* step = program->findChild<QPushButton*>(QStringLiteral("cmdProgStep"));
    QVERIFY(step);
    step->click();
    QTRY_VERIFY(program->StepWindow() && program->StepWindow()->isVisible());
    const int beforeSteps = seen;
    missing << Unnamed(program->StepWindow(), seen);
    QVERIFY(seen - beforeSteps >= 8); // at least the first column of step boxes

    QVERIFY2(missing.isEmpty(), qPrintable("no accessible name: " + missing.join(", ")));
    tab->CloseAllProgramWindows();
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
