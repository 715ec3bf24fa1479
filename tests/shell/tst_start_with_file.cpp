// kr471 started as a desktop starts it: with a setting file, a second time with a file while it
// runs, and with the options that answer without a window. The programs run offscreen on
// temporary per-user folders; what they opened shows in the folder Open remembers.
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

class Home {
public:
    Home() {
        for (const char* d : {"data", "config", "run", "files"})
            QDir().mkpath(dir_.filePath(d));
        QFile::setPermissions(dir_.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Path(const QString& relative) const { return dir_.filePath(relative); }
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", Path("data"));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.insert("XDG_RUNTIME_DIR", Path("run"));
        env.insert("XDG_STATE_HOME", Path("state"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
    // The folder of the last file opened, as Open keeps it.
    QString LastFolder() const {
        return QSettings(Path("config/kr471/kr471.conf"), QSettings::IniFormat)
            .value("Files/LastFolder")
            .toString();
    }
    // A setting file in a folder of its own, so that each open shows as its folder.
    QString Project(const QString& folder) const {
        QDir().mkpath(Path("files/" + folder));
        const QString file = Path("files/" + folder + "/station.stf");
        QFile::copy(KR471_FIXTURES "/setting/station.stf", file);
        return file;
    }

private:
    QTemporaryDir dir_;
};

// A kr471 of the test's own, ended when the test ends however it ends.
class Running {
public:
    explicit Running(const Home& home, const QStringList& args = {}) {
        process_.setProcessEnvironment(home.Environment());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(KR471_APP, args);
    }
    ~Running() {
        process_.kill();
        process_.waitForFinished(30000);
    }
    QProcess& Process() { return process_; }

private:
    QProcess process_;
};

struct Result {
    int status = -1;
    QString out;
    QString err;
};

Result RunToEnd(const QProcessEnvironment& env, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(KR471_APP, args);
    Result r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

class TestStartWithFile : public QObject {
    Q_OBJECT
private slots:
    void opensTheFileItIsStartedWith();
    void aSecondStartHandsItsFileOver();
    void answersWithoutAWindow_data();
    void answersWithoutAWindow();
};

void TestStartWithFile::opensTheFileItIsStartedWith() {
    Home home;
    const QString file = home.Project("first");
    Running kr471(home, {file});
    QTRY_COMPARE_WITH_TIMEOUT(home.LastFolder(), home.Path("files/first"), 120000);
    QCOMPARE(kr471.Process().state(), QProcess::Running);
}

void TestStartWithFile::aSecondStartHandsItsFileOver() {
    Home home;
    Running first(home);
    // Running once it takes files: its hand-over socket is there.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.Path("run/kr471.socket")), 120000);
    QVERIFY(home.LastFolder().isEmpty());

    // Named relative to where the second start runs: the running one gets the whole path.
    const QString file = home.Project("second");
    QProcessEnvironment env = home.Environment();
    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(home.Path("files/second"));
    second.start(KR471_APP, {"station.stf"});
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(home.LastFolder(), home.Path("files/second"), 120000);
    QCOMPARE(first.Process().state(), QProcess::Running);
}

void TestStartWithFile::answersWithoutAWindow_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the first line
    QTest::addColumn<QString>("err"); // a part of it
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "kr471 1.01"
                               << "";
    QTest::newRow("-v") << QStringList{"-v"} << 0 << "kr471 1.01"
                        << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "usage: kr471 [FILE.stf]"
                            << "";
    QTest::newRow("--help after a file")
        << QStringList{"x.stf", "--help"} << 0 << "usage: kr471 [FILE.stf]"
        << "";
    QTest::newRow("two files") << QStringList{"a.stf", "b.stf"} << 64 << ""
                               << "one file at most";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 64 << ""
                                    << "Unknown option 'frobnicate'";
    QTest::newRow("missing file") << QStringList{"/nonexistent/x.stf"} << 1 << ""
                                  << "/nonexistent/x.stf: No such file or directory";
    // Opening a pipe would wait for a writer before any window: only a file is opened.
    QTest::newRow("a pipe") << QStringList{"PIPE"} << 1 << ""
                            << "Not a regular file (a folder, device or pipe): ";
    QTest::newRow("a folder") << QStringList{"/"} << 1 << ""
                              << "Not a regular file (a folder, device or pipe): /";
}

// Also where there is no display at all: these end before the window system is asked for.
void TestStartWithFile::answersWithoutAWindow() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    Home home;
    QProcessEnvironment env = home.Environment();
    const bool needsNoDisplay = status == 0;
    if (needsNoDisplay) {
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
    }
    if (args == QStringList{"PIPE"}) {
        args = {home.Path("files/pipe.stf")};
        QCOMPARE(mkfifo(QFile::encodeName(args[0]).constData(), 0600), 0);
    }
    const Result r = RunToEnd(env, args);
    QCOMPARE(r.status, status);
    QCOMPARE(r.out.section('\n', 0, 0), out);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestStartWithFile)
#include "tst_start_with_file.moc"
