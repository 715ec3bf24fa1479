// Unsaved work survives the end of the program: a signal, a kill after the interval's copy and
// the session manager's request each leave a recovery copy that the next start offers back
// exactly, and that Save removes; a project without unsaved work leaves nothing. The program
// ended by a signal is this test program run again as the application (the same Application
// that kr471's main() starts), so that it can make its edit by input into its own windows.
#include "helpers/find_child.h"
#include "helpers/scripted_modals.h"
#include "platform/linux_file_system.h"
#include "platform/recovery_store.h"
#include "shell/application.h"
#include "shell/frm_main.h"

#include "editor/frm_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>

using namespace kr471;
using namespace kr471::test;

namespace {

const char* const ChildFile = "KR471_TEST_CHILD_FILE";
const char* const ChildCreator = "KR471_TEST_CHILD_CREATOR";
const char* const ChildExplanation = "KR471_TEST_CHILD_EXPLANATION";

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the file as Open does and types into the creator box and the explanation box; the
// explanation box keeps the focus, so its text is not stored yet.
void OpenAndEdit(frmMain& main, const QString& file, const QString& creator,
                 const QString& explanation) {
    main.OpenAtStart(file);
    frmEdit* editor = main.Editor();
    if (!editor)
        return;
    if (!creator.isEmpty())
        QTest::keyClicks(Child<QLineEdit>(editor, "txtNo"), creator);
    if (!explanation.isEmpty())
        QTest::keyClicks(Child<QPlainTextEdit>(editor, "txtExp"), explanation);
}

// The program as the child: started, a file opened and edited, then the event loop until the
// test ends it.
int RunChild() {
    QApplication::setApplicationName(QStringLiteral("kr471"));
    Application app;
    if (!app.Start())
        return 3;
    QTimer::singleShot(0, &app.Main(), [&app] {
        OpenAndEdit(app.Main(), qEnvironmentVariable(ChildFile), qEnvironmentVariable(ChildCreator),
                    qEnvironmentVariable(ChildExplanation));
        std::puts(app.Main().Editor() ? "ready" : "no editor");
        std::fflush(stdout);
    });
    return QApplication::exec();
}

// Per-user folders of one run of the program (and of the run after it).
class Home {
public:
    Home() {
        for (const char* d : {"data", "config", "run", "state", "files", "saved"})
            QDir().mkpath(dir_.filePath(d));
        QFile::setPermissions(dir_.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::copy(KR471_FIXTURES "/setting/station.stf", File());
        QFile::setPermissions(File(), QFile::ReadOwner | QFile::WriteOwner);
    }
    QString Path(const QString& relative) const { return dir_.filePath(relative); }
    QString File() const { return Path("files/station.stf"); }
    QString Copy() const { return Path("state/kr471/recovery.stf"); }
    QStringList StateFiles() const {
        return QDir(Path("state/kr471")).entryList(QDir::Files | QDir::Hidden);
    }
    // For the test's own Application, as for a child.
    void Enter() const {
        for (const auto& [name, value] : Variables())
            qputenv(name, value.toUtf8());
    }
    QProcessEnvironment ChildEnvironment(int intervalMs, const QString& creator,
                                         const QString& explanation) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : Variables())
            env.insert(QString::fromLatin1(name), value);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KR471_RECOVERY_INTERVAL_MS", QString::number(intervalMs));
        env.insert(ChildFile, File());
        env.insert(ChildCreator, creator);
        env.insert(ChildExplanation, explanation);
        return env;
    }

private:
    QList<std::pair<const char*, QString>> Variables() const {
        return {{"XDG_DATA_HOME", Path("data")},
                {"XDG_CONFIG_HOME", Path("config")},
                {"XDG_RUNTIME_DIR", Path("run")},
                {"XDG_STATE_HOME", Path("state")}};
    }
    QTemporaryDir dir_;
};

// The child program, ended when the test ends however it ends.
class ChildRun {
public:
    ChildRun(const Home& home, int intervalMs, const QString& creator, const QString& explanation) {
        process_.setProcessEnvironment(home.ChildEnvironment(intervalMs, creator, explanation));
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setReadChannel(QProcess::StandardOutput);
        process_.start(QCoreApplication::applicationFilePath(), {});
    }
    ~ChildRun() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    bool Ready() {
        output_ += process_.readAllStandardOutput();
        return output_.contains("ready\n");
    }
    QByteArray Output() const { return output_; }
    QProcess& Process() { return process_; }

private:
    QProcess process_;
    QByteArray output_;
};

QMessageBox* Box() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

void Press(QMessageBox* box, QMessageBox::StandardButton which) {
    if (QAbstractButton* button = box->button(which))
        button->click();
    else
        QTest::qFail("the box has not the button", __FILE__, __LINE__);
}

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void endedWorkComesBack_data();
    void endedWorkComesBack();
    void workWithoutChangesLeavesNothing_data();
    void workWithoutChangesLeavesNothing();
    void sessionEndAsksWhereItMay_data();
    void sessionEndAsksWhereItMay();
    void ctrlQAsksAsExit();
    void declinedCopyIsSetAside_data();
    void declinedCopyIsSetAside();
    void unreadableCopyIsKeptAside_data();
    void unreadableCopyIsKeptAside();
};

void TestSessionEnd::initTestCase() {
    EndStrayModals();
    qunsetenv("KR471_RECOVERY_INTERVAL_MS"); // the test's own program keeps the minute
}

void TestSessionEnd::cleanup() {
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

void TestSessionEnd::endedWorkComesBack_data() {
    QTest::addColumn<QString>("end"); // a signal's name, or "session"
    QTest::newRow("SIGTERM") << "SIGTERM";
    QTest::newRow("SIGHUP") << "SIGHUP";
    QTest::newRow("SIGINT") << "SIGINT";
    QTest::newRow("SIGKILL after the interval's copy") << "SIGKILL";
    QTest::newRow("session ends, no interaction allowed") << "session";
}

void TestSessionEnd::endedWorkComesBack() {
    QFETCH(QString, end);
    Home home;
    const QString creator = "Night shift";
    const QString explanation = "Typed, box not left";
    const QByteArray original = Bytes(home.File());

    if (end == "session") {
        home.Enter();
        Application app;
        QVERIFY(app.Start());
        OpenAndEdit(app.Main(), home.File(), creator, explanation);
        QVERIFY(app.Main().Editor());
        // The session manager's request, as Qt hands it on: here the platform's manager allows
        // no interaction, so nothing may be asked.
        auto* manager = qApp->findChild<QSessionManager*>();
        QVERIFY(manager);
        QVERIFY(!manager->allowsInteraction());
        emit qApp->commitDataRequest(*manager);
        QVERIFY(QFile::exists(home.Copy()));
        // The session manager ends the program by a signal or by force after this.
    } else {
        const bool kill = end == "SIGKILL";
        // Signals are caught with an interval far away; the kill comes after the interval's copy.
        ChildRun child(home, kill ? 50 : 3600 * 1000, creator, explanation);
        QTRY_VERIFY2_WITH_TIMEOUT(child.Ready(), child.Output().constData(), 60000);
        const int signal = end == "SIGTERM"  ? SIGTERM
                           : end == "SIGHUP" ? SIGHUP
                           : end == "SIGINT" ? SIGINT
                                             : SIGKILL;
        if (kill)
            QTRY_VERIFY_WITH_TIMEOUT(Bytes(home.Copy()).contains("EXPLE," + explanation.toUtf8()),
                                     60000);
        else
            QVERIFY(!QFile::exists(home.Copy()));
        QCOMPARE(::kill(pid_t(child.Process().processId()), signal), 0);
        QVERIFY(child.Process().waitForFinished(60000));
        if (kill) {
            QCOMPARE(child.Process().exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(child.Process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.Process().exitCode(), 0);
        }
    }
    // The user's file is as it was.
    QCOMPARE(Bytes(home.File()), original);
    QVERIFY(Bytes(home.Copy()).contains("CREATOR," + creator.toUtf8() + ",\r\n"));

    // The next start offers it back.
    home.Enter();
    Application next;
    QString question;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        Press(box, QMessageBox::Yes);
    });
    QVERIFY(next.Start());
    QTRY_VERIFY(next.Main().Editor());
    QVERIFY2(question.contains("\"Station\"") && question.contains(home.File()),
             qPrintable(question));
    frmEdit* editor = next.Main().Editor();
    QCOMPARE(Child<QLineEdit>(editor, "txtNo")->text(), creator);
    QCOMPARE(Child<QPlainTextEdit>(editor, "txtExp")->toPlainText(), explanation);
    // An unsaved project: Save asks for a name, starting beside the original file.
    QCOMPARE(editor->windowTitle(), QString("KR-471 Setting Software : New File"));

    // Unsaved: closing asks as for any unsaved project, and Cancel keeps it.
    QString asked;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        asked = box->text();
        Press(box, QMessageBox::Cancel);
    });
    QVERIFY(!next.Main().close());
    QCOMPARE(asked, QString("Updating the setting data has not been continued. Does close it?"));
    QVERIFY(next.Main().Editor());

    const QString saved = home.Path("saved/night.stf");
    QString startedIn;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        startedIn = dialog->directory().absolutePath();
        dialog->setDirectory(QFileInfo(saved).absolutePath());
        Child<QLineEdit>(dialog, "fileNameEdit")->setText(QFileInfo(saved).fileName());
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it, and checks the name
    });
    next.Main().SaveCommand();
    QCOMPARE(startedIn, QFileInfo(home.File()).absolutePath());
    QVERIFY(Bytes(saved).contains("CREATOR," + creator.toUtf8() + ",\r\n"));
    QVERIFY(Bytes(saved).contains("EXPLE," + explanation.toUtf8() + ",\r\n"));
    QTRY_COMPARE(home.StateFiles(), QStringList());
    QCOMPARE(Bytes(home.File()), original);
    // Saved: Exit asks nothing and leaves nothing.
    QVERIFY(next.Main().close());
}

void TestSessionEnd::workWithoutChangesLeavesNothing_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("SIGTERM") << "SIGTERM";
    QTest::newRow("session ends") << "session";
}

void TestSessionEnd::workWithoutChangesLeavesNothing() {
    QFETCH(QString, end);
    Home home;
    if (end == "session") {
        home.Enter();
        Application app;
        QVERIFY(app.Start());
        OpenAndEdit(app.Main(), home.File(), {}, {});
        QVERIFY(app.Main().Editor());
        QVERIFY(app.EndSession(false));
        QVERIFY(app.EndSession(true)); // nothing to ask either
        QVERIFY(app.Main().isVisible());
    } else {
        ChildRun child(home, 50, {}, {});
        QTRY_VERIFY2_WITH_TIMEOUT(child.Ready(), child.Output().constData(), 60000);
        QCOMPARE(::kill(pid_t(child.Process().processId()), SIGTERM), 0);
        QVERIFY(child.Process().waitForFinished(60000));
        QCOMPARE(child.Process().exitStatus(), QProcess::NormalExit);
    }
    QCOMPARE(home.StateFiles(), QStringList());
}

void TestSessionEnd::sessionEndAsksWhereItMay_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("Cancel: the logout is cancelled") << false;
    QTest::newRow("OK: the program ends") << true;
}

// With interaction allowed, the session's end asks as Exit asks; nothing is written aside.
void TestSessionEnd::sessionEndAsksWhereItMay() {
    QFETCH(bool, ok);
    Home home;
    home.Enter();
    {
        Application app;
        QVERIFY(app.Start());
        OpenAndEdit(app.Main(), home.File(), "Anna", {});
        QString asked;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            asked = box->text();
            Press(box, ok ? QMessageBox::Ok : QMessageBox::Cancel);
        });
        QCOMPARE(app.EndSession(true), ok);
        QCOMPARE(asked,
                 QString("Updating the setting data has not been continued. Does close it?"));
        QCOMPARE(app.Main().isVisible(), !ok);
        QCOMPARE(app.Main().Editor() != nullptr, !ok);
        QCOMPARE(home.StateFiles(), QStringList());
    }
    // Cancelled, the program runs on; ending it here with the work unsaved keeps a copy.
    if (ok)
        QCOMPARE(home.StateFiles(), QStringList());
}

void TestSessionEnd::ctrlQAsksAsExit() {
    Home home;
    home.Enter();
    Application app;
    QVERIFY(app.Start());
    OpenAndEdit(app.Main(), home.File(), "Anna", {});
    app.Main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app.Main()));
    QString asked;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        asked = box->text();
        Press(box, QMessageBox::Cancel);
    });
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &app.Main(),
                    Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(asked,
                 QString("Updating the setting data has not been continued. Does close it?"));
    QVERIFY(app.Main().isVisible());
    QVERIFY(app.Main().Editor());

    app.Main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app.Main()));
    WhenShown<QMessageBox>([&](QMessageBox* box) { Press(box, QMessageBox::Ok); });
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &app.Main(),
                    Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!app.Main().isVisible());
}

// No, Escape, or a signal while the question is open: the copy is set aside, offered no more.
void TestSessionEnd::declinedCopyIsSetAside_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("No") << "No";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("SIGTERM while asked") << "SIGTERM";
}

void TestSessionEnd::declinedCopyIsSetAside() {
    QFETCH(QString, answer);
    Home home;
    home.Enter();
    QDir().mkpath(home.Path("state/kr471"));
    QFile::copy(KR471_FIXTURES "/setting/station.stf", home.Copy());
    const QByteArray copy = Bytes(home.Copy());
    {
        Application app;
        QString question;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            if (answer == "No")
                Press(box, QMessageBox::No);
            else if (answer == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                ::raise(SIGTERM);
        });
        QVERIFY(app.Start());
        if (answer == "SIGTERM")
            QCOMPARE(QApplication::exec(), 0); // the signal ends the loop, the box's own first
        QTRY_VERIFY(!question.isEmpty());
        QVERIFY2(question.contains("a project never saved") &&
                     question.contains(home.Path("state/kr471")),
                 qPrintable(question));
        QTRY_COMPARE(home.StateFiles().size(), 1);
        QVERIFY(!app.Main().Editor());
    }
    const QStringList files = home.StateFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith("recovery.stf.declined-"), qPrintable(files.first()));
    QCOMPARE(Bytes(home.Path("state/kr471/") + files.first()), copy);

    Application next; // nothing is offered again: an unexpected box would fail the test
    QVERIFY(next.Start());
    QTest::qWait(0);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestSessionEnd::unreadableCopyIsKeptAside_data() {
    QTest::addColumn<bool>("cutShort"); // else empty
    QTest::newRow("cut short") << true;
    QTest::newRow("empty") << false;
}

void TestSessionEnd::unreadableCopyIsKeptAside() {
    QFETCH(bool, cutShort);
    Home home;
    home.Enter();
    QByteArray left = Bytes(home.File());
    {
        LinuxFileSystem fs;
        RecoveryStore store(fs, home.Path("state/kr471"));
        store.Write(left, home.File());
        QVERIFY(store.Finish());
    }
    // Cut after the card's records, the copy still reads as a setting file: of a project that
    // lost its sentence table and its programs.
    left = cutShort ? left.left(left.indexOf("SNTCTTL,")) : QByteArray();
    {
        QFile copy(home.Copy());
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write(left);
    }
    Application app;
    QString told;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        Press(box, QMessageBox::Ok);
    });
    QVERIFY(app.Start());
    QTRY_VERIFY(!told.isEmpty());
    const QStringList files = home.StateFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith("recovery.stf.broken-"), qPrintable(files.first()));
    QVERIFY2(told.contains(home.Path("state/kr471/") + files.first()), qPrintable(told));
    QCOMPARE(Bytes(home.Path("state/kr471/") + files.first()), left);
    QVERIFY(!app.Main().Editor());
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildFile))
        return RunChild();
    QApplication::setApplicationName(QStringLiteral("kr471"));
    TestSessionEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session_end.moc"
