// Qt's own open and save dialogs as the application sets them up.
#include "helpers/scripted_modals.h"
#include "platform/ui/file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace kr471;
using namespace kr471::test;

class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so that a dialog waiting for an answer cannot hang the run.
    void initTestCase() { EndStrayModals(); }
    void titles_data();
    void titles();
    void typedNameGetsTheExtension_data();
    void typedNameGetsTheExtension();
};

void TestFileDialogs::titles_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::newRow("open") << false << "Open";
    QTest::newRow("save") << true << "Save as";
}

// The dialogs say what they are for, not the application's name.
void TestFileDialogs::titles() {
    QFETCH(bool, save);
    QFETCH(QString, title);
    QTemporaryDir dir;
    QString shown;
    QString folder;
    // The handler is set up before the dialog opens, because the file name call returns only once
    // the dialog is closed. Title and folder are read before reject() ends it.
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        shown = d->windowTitle();
        folder = d->directory().absolutePath();
        d->reject();
    });
    QtFileDialogs dialogs;
    const QString answer =
        save ? dialogs.SaveFileName(nullptr, SaveSettingFilters(), dir.path(), "stf")
             : dialogs.OpenFileName(nullptr, OpenSettingFilters(), dir.path());
    QCOMPARE(answer, QString()); // cancelled
    QCOMPARE(shown, title);
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
}

void TestFileDialogs::typedNameGetsTheExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // The default extension is added only where the typed name has none: "plan" becomes
    // "plan.stf", while "plan.txt" stays as it is.
    QTest::newRow("no extension") << "plan"
                                  << "plan.stf";
    QTest::newRow("with .stf") << "plan.stf"
                               << "plan.stf";
    QTest::newRow("an extension of its own") << "plan.txt"
                                             << "plan.txt";
}

void TestFileDialogs::typedNameGetsTheExtension() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        // This is the object name inside Qt's own widget dialog; a native system dialog would have
        // no such child.
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        name->setText(typed);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // cast still reaches QFileDialog's version.
        static_cast<QDialog*>(d)->accept(); // QFileDialog hides it, and checks the name
    });
    QtFileDialogs dialogs;
    const QString answer = dialogs.SaveFileName(nullptr, SaveSettingFilters(), dir.path(), "stf");
    QCOMPARE(answer, dir.path() + '/' + saved);
}

// The dialogs are widgets and need a QApplication, which the guiless main used by the file system
// tests does not create.
QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
