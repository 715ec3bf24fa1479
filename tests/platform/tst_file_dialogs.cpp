// The open and save dialogs as the application sets them up. Offscreen there is no platform
// theme, so these run Qt's own dialog, through the same code that hands a desktop its own.
#include "helpers/queued_input.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/qt_prompter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <fnmatch.h>

using namespace kr471;
using namespace kr471::test;

namespace {

const QByteArray OldContent = "kept";

void MakeFile(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(OldContent);
}

QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types name into the dialog and presses its Save or Open button.
void Choose(QFileDialog* d, const QString& name) {
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    edit->setText(name);
    static_cast<QDialog*>(d)->accept(); // QFileDialog hides it, and checks the name
}

QString TypedName(QFileDialog* d) {
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    return edit ? edit->text() : QString();
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    void setUp_data();
    void setUp();
    void typedNameGetsTheExtension_data();
    void typedNameGetsTheExtension();
    void replacingAsksOnceOnTheSavedName_data();
    void replacingAsksOnceOnTheSavedName();
    void enterOnTheQuestionKeepsTheFile();
    void openListsEveryLetterCase();
};

void TestFileDialogs::setUp_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::newRow("open") << false << "Open";
    QTest::newRow("save") << true << "Save as";
}

// The dialogs say what they are for, not the application's name, start in the folder given,
// show the filter by its label, and leave the desktop free to show its own dialog.
void TestFileDialogs::setUp() {
    QFETCH(bool, save);
    QFETCH(QString, title);
    QTemporaryDir dir;
    QString shown, folder, filterShown;
    bool forcedQt = true;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        shown = d->windowTitle();
        folder = d->directory().absolutePath();
        forcedQt = d->testOption(QFileDialog::DontUseNativeDialog);
        if (auto* types = d->findChild<QComboBox*>("fileTypeCombo"))
            filterShown = types->itemText(0);
        d->reject();
    });
    ScriptedPrompter prompter;
    QtFileDialogs dialogs(prompter);
    const QString answer =
        save ? dialogs.SaveFileName(nullptr, SaveSettingFilters(), dir.path(), "stf")
             : dialogs.OpenFileName(nullptr, OpenSettingFilters(), dir.path());
    QCOMPARE(answer, QString()); // cancelled
    QCOMPARE(shown, title);
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
    QCOMPARE(filterShown, QStringLiteral("*.stf"));
    QVERIFY(!forcedQt);
    QVERIFY(prompter.All().isEmpty());
}

void TestFileDialogs::typedNameGetsTheExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "plan"
                                  << "plan.stf";
    QTest::newRow("a bare dot") << "plan."
                                << "plan.stf";
    QTest::newRow("with .stf") << "plan.stf"
                               << "plan.stf";
    QTest::newRow("an extension of its own") << "plan.txt"
                                             << "plan.txt";
}

// A new name is taken without a question.
void TestFileDialogs::typedNameGetsTheExtension() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    WhenShown<QFileDialog>([&](QFileDialog* d) { Choose(d, typed); });
    ScriptedPrompter prompter;
    QtFileDialogs dialogs(prompter);
    const QString answer = dialogs.SaveFileName(nullptr, SaveSettingFilters(), dir.path(), "stf");
    QCOMPARE(answer, dir.path() + '/' + saved);
    QVERIFY(prompter.All().isEmpty());
}

void TestFileDialogs::replacingAsksOnceOnTheSavedName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<PromptAnswer>("answer");
    for (const char* typed : {"plan", "plan.", "plan.stf"}) {
        QTest::addRow("%s, Yes", typed) << typed << PromptAnswer::Yes;
        QTest::addRow("%s, No", typed) << typed << PromptAnswer::No;
    }
}

// plan.stf exists and the user types a name that is saved as plan.stf: one question, about
// plan.stf, whatever the dialog would have asked about the typed name. Yes takes the name; No
// goes back to the dialog with the name in it, and cancelling there leaves the file alone.
void TestFileDialogs::replacingAsksOnceOnTheSavedName() {
    QFETCH(QString, typed);
    QFETCH(PromptAnswer, answer);
    QTemporaryDir dir;
    const QString existing = dir.filePath("plan.stf");
    MakeFile(existing);
    bool shownAgain = false;
    QString typedAgain;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        if (answer == PromptAnswer::No) {
            WhenShown<QFileDialog>([&](QFileDialog* again) {
                shownAgain = true;
                typedAgain = TypedName(again);
                again->reject();
            });
        }
        Choose(d, typed);
    });
    ScriptedPrompter prompter;
    prompter.Answer(answer);
    QtFileDialogs dialogs(prompter);
    const QString saved = dialogs.SaveFileName(nullptr, SaveSettingFilters(), dir.path(), "stf");

    QCOMPARE(prompter.All().size(), 1);
    const ScriptedPrompter::Shown& question = prompter.All().constFirst();
    QCOMPARE(question.Text, QStringLiteral("plan.stf already exists.\nDo you want to replace it?"));
    QCOMPARE(question.Id, PromptId::ReplaceFile);
    QCOMPARE(question.Icon, PromptIcon::Warning);
    if (answer == PromptAnswer::Yes) {
        QCOMPARE(saved, existing);
        QVERIFY(!shownAgain);
    } else {
        QCOMPARE(saved, QString());
        QVERIFY(shownAgain);
        QCOMPARE(typedAgain, QStringLiteral("plan.stf"));
    }
    QCOMPARE(Content(existing), OldContent); // the dialogs never write
}

// The question's default is the answer that keeps the file: Enter goes back to the dialog.
void TestFileDialogs::enterOnTheQuestionKeepsTheFile() {
    QTemporaryDir dir;
    const QString existing = dir.filePath("plan.stf");
    MakeFile(existing);
    QString defaultButton, text;
    bool shownAgain = false;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            QTRY_VERIFY(box->focusWidget() && box->focusWidget() == box->defaultButton());
            defaultButton = box->defaultButton()->text().remove(u'&');
            WhenShown<QFileDialog>([&](QFileDialog* again) {
                shownAgain = true;
                again->reject();
            });
            QueuedInput::Key(box, Qt::Key_Return).Post();
        });
        Choose(d, "plan");
    });
    QtPrompter prompter;
    QtFileDialogs dialogs(prompter);
    QCOMPARE(dialogs.SaveFileName(nullptr, SaveSettingFilters(), dir.path(), "stf"), QString());
    QCOMPARE(text, QStringLiteral("plan.stf already exists.\nDo you want to replace it?"));
    QCOMPARE(defaultButton, QStringLiteral("No"));
    QVERIFY(shownAgain);
}

// The Open dialog lists setting files in any letter case under its "*.stf" filter, and only
// those, in Qt's dialog and in a desktop's, and opens one typed in upper case.
void TestFileDialogs::openListsEveryLetterCase() {
    QTemporaryDir dir;
    for (const char* name : {"plan.stf", "OLD.STF", "Mixed.Stf", "notes.txt"})
        MakeFile(dir.filePath(name));
    const QStringList settingFiles = {"Mixed.Stf", "OLD.STF", "plan.stf"};
    QStringList listed;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        auto* list = d->findChild<QListView*>("listView");
        QVERIFY(list);
        // The folder is read on a thread of the model's own, its few files at once.
        const auto shown = [list] {
            QStringList names;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                names << list->model()->index(row, 0, list->rootIndex()).data().toString();
            names.sort();
            return names;
        };
        QTRY_VERIFY_WITH_TIMEOUT((listed = shown()) == settingFiles, 2000);
        // Qt's own dialog matches in any case by itself; a desktop's matches the globs it is
        // handed as they are written (GTK's way).
        QString filter = d->nameFilters().constFirst();
        filter = filter.mid(filter.indexOf('(') + 1).chopped(1);
        QStringList globbed;
        for (const char* name : {"plan.stf", "OLD.STF", "Mixed.Stf", "notes.txt"})
            for (const QString& glob : filter.split(' '))
                if (fnmatch(glob.toUtf8().constData(), name, 0) == 0)
                    globbed << name;
        globbed.sort();
        QCOMPARE(globbed, settingFiles);
        Choose(d, "OLD.STF");
    });
    ScriptedPrompter prompter;
    QtFileDialogs dialogs(prompter);
    const QString opened = dialogs.OpenFileName(nullptr, OpenSettingFilters(), dir.path());
    QCOMPARE(listed, settingFiles);
    QCOMPARE(opened, dir.filePath("OLD.STF"));
    QVERIFY(prompter.All().isEmpty());
}

// The dialogs are widgets and need a QApplication, which the guiless main used by the file system
// tests does not create.
QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
