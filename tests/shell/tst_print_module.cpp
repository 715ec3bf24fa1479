// "Print Setting" lives in the printing module, which holds Qt PrintSupport: the window program
// names no PrintSupport among its libraries, the real Application loads the module only when the
// dialog is first asked for, and the dialog then shown is the module's own.
#include "data/document.h"
#include "helpers/fake_file_system.h"
#include "helpers/find_child.h"
#include "helpers/scripted_file_dialogs.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "helpers/sound_fixtures.h"
#include "platform/module_loader.h"
#include "print/print_module.h"
#include "print/ui/frm_print_page.h"
#include "shell/application.h"
#include "shell/frm_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

namespace {

// Whether a library whose file name holds name is mapped into this process.
bool Mapped(const QString& name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLocal8Bit(maps.readAll()).contains(name);
}

// The module in the first folder the program looks in.
QString ModuleFile() {
    for (const QString& folder : ModuleFolders()) {
        const QString path = folder + QStringLiteral("/libkr471_printing.so");
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// Windows that count how often they are asked to show.
class CountedWindows : public PrintWindows {
public:
    explicit CountedWindows(int& shown) : shown_(shown) {}
    void ShowPrintSetting(const PrintContext&, PrintKind, int, QWidget*) override { ++shown_; }

private:
    int& shown_;
};

} // namespace

class TestPrintModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowProgramNeedsNoPrintSupport();
    void printSettingIsLoadedWhenFirstAsked();
    void aModuleThatCannotBeLoadedIsTold();

private:
    QTemporaryDir home_;
};

void TestPrintModule::initTestCase() {
    EndStrayModals();
    // The Application's per-user folders: its lock, its recovery copy and its settings.
    QVERIFY(home_.isValid());
    for (const char* d : {"run", "state", "config", "data"})
        QVERIFY(QDir().mkpath(home_.filePath(QLatin1String(d))));
    QFile::setPermissions(home_.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home_.filePath("run").toLocal8Bit());
    qputenv("XDG_STATE_HOME", home_.filePath("state").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home_.filePath("data").toLocal8Bit());
}

void TestPrintModule::windowProgramNeedsNoPrintSupport() {
    const QString program = RunTool(QStringLiteral("ldd"), {QStringLiteral(KR471_APP)});
    QVERIFY2(program.contains("libQt6Widgets"), qPrintable(program));
    QVERIFY2(!program.contains("libQt6PrintSupport"), qPrintable(program));
    const QString module = ModuleFile();
    QVERIFY2(!module.isEmpty(), qPrintable(ModuleFolders().join(", ")));
    const QString needs = RunTool(QStringLiteral("ldd"), {module});
    QVERIFY2(needs.contains("libQt6PrintSupport"), qPrintable(needs));
    QVERIFY2(!needs.contains("not found"), qPrintable(needs));
}

// The real Application, as kr471 starts it: the module is not there after the start, and the
// print dialog the main window shows is the module's frmPrintPage (a class of the same name, not
// this program's), which Cancel closes.
void TestPrintModule::printSettingIsLoadedWhenFirstAsked() {
    QVERIFY(!Mapped(QStringLiteral("libkr471_printing")));
    Application app;
    QVERIFY(app.Start());
    QVERIFY(!Mapped(QStringLiteral("libkr471_printing")));
    for (PrintKind kind : {PrintKind::FileInformation, PrintKind::AllSettingData}) {
        QString shown;
        bool theModules = false;
        WhenShown<QDialog>([&](QDialog* d) {
            shown = d->objectName() + u' ' + QLatin1String(d->metaObject()->className());
            theModules = d->metaObject() != &frmPrintPage::staticMetaObject;
            Child<QPushButton>(d, "cmdCancel")->click();
        });
        app.Main().ShowPrintDialog(kind, 0);
        QCOMPARE(shown, QStringLiteral("frmPrintPage kr471::frmPrintPage"));
        QVERIFY(theModules);
        QVERIFY(Mapped(QStringLiteral("libkr471_printing")));
    }
}

// A module that cannot be loaded: the user is told why, nothing opens, and the next request
// tries again (a module installed meanwhile is used).
void TestPrintModule::aModuleThatCannotBeLoadedIsTold() {
    int loads = 0;
    int shown = 0;
    PrintModule module([&](QString* error) -> std::unique_ptr<PrintWindows> {
        if (++loads == 1) {
            *error = QStringLiteral("libkr471_printing.so is not installed");
            return nullptr;
        }
        return std::make_unique<CountedWindows>(shown);
    });
    Document doc(QDir::tempPath());
    ScriptedPrompter prompter;
    QWidget owner;
    ScriptedFileDialogs dialogs;
    FakeFileSystem fs;
    const PrintContext context{doc, prompter, dialogs, fs};
    module.ShowPrintSetting(context, PrintKind::AllPrograms, 0, &owner);
    QCOMPARE(shown, 0);
    QVERIFY(!module.Loaded());
    QCOMPARE(prompter.All().size(), 1);
    QCOMPARE(prompter.All()[0].Text, QStringLiteral("Print Setting cannot be opened."));
    QCOMPARE(prompter.All()[0].Detail,
             QStringLiteral("The printing module cannot be loaded: libkr471_printing.so is not "
                            "installed"));
    QCOMPARE(prompter.All()[0].Icon, PromptIcon::Critical);
    module.ShowPrintSetting(context, PrintKind::AllPrograms, 0, &owner);
    module.ShowPrintSetting(context, PrintKind::AllPrograms, 0, &owner);
    QCOMPARE(loads, 2);
    QCOMPARE(shown, 2);
    QCOMPARE(prompter.All().size(), 1);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kr471"));
    TestPrintModule test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_print_module.moc"
