/*
 * Runs kr471ctl print as a child process and reads the PDF it wrote back, checking page counts,
 * words and their positions. All tests share one temporary folder: initTestCase puts station.stf
 * there, and Ctl makes it the working directory, so relative names in the argument tables resolve
 * inside it. Refusals are checked by exit code, by message and by the absence of a file. Two tests
 * need more of the system: one watches the system calls through strace, the other gives the child
 * a font setup of its own.
 */
#include "../print/own_device.h"
#include "../print/pdf_words.h"
#include "helpers/strace_log.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471::test;

// kr471ctl print: the dialog's pages written into a PDF file from a script.
class TestPrintCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void prints_data();
    void prints();
    void refuses_data();
    void refuses();
    void namesTheFile();
    void footer();
    void onlyFilesAreTargets_data();
    void onlyFilesAreTargets();
    void syncsBeforeReplacing();
    void refusesAStandInFace();
    void optionsAsTyped_data();
    void optionsAsTyped();

private:
    struct Run {
        int Code = -1;
        QString Out;
        QString Err;
    };
    // The program can be replaced so that strace can be started in the same environment, with
    // kr471ctl among its arguments.
    Run Ctl(const QStringList& args, const QStringList& env = {},
            const QString& program = QStringLiteral(KR471_CTL));
    QTemporaryDir dir_;
};

TestPrintCommand::Run TestPrintCommand::Ctl(const QStringList& args, const QStringList& extra,
                                            const QString& program) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& e : extra)
        env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
    // Set after the caller's entries, so these folders win over anything in extra and the child
    // stays out of the user's own data.
    env.insert("XDG_DATA_HOME", dir_.filePath("xdg"));
    env.remove("QT_QPA_PLATFORM"); // the command picks the offscreen platform itself
    env.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir_.path());
    p.start(program, args);
    p.waitForFinished(60000);
    Run r;
    // A crash gives -1, which no test expects, so it cannot pass for a refusal.
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestPrintCommand::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(QFile::copy(KR471_FIXTURES "/setting/station.stf", dir_.filePath("station.stf")));
    QVERIFY(QDir().mkpath(dir_.filePath("run")));
    // Qt warns on the error stream about a runtime folder whose permissions are not 0700, and
    // prints() expects that stream to be empty.
    QFile::setPermissions(dir_.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestPrintCommand::prints_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("firstWord"); // a word of the first page
    QTest::newRow("one program") << QStringList{"--kind", "4", "--program", "12"} << 1 << "P012";
    QTest::newRow("program 1 by default") << QStringList{"--kind", "4"} << 1 << "P001";
    // In this printout page n is program n, so 3-5 gives three sheets, the first of them for P003.
    QTest::newRow("all programs range")
        << QStringList{"--kind", "2", "--pages", "3-5"} << 3 << "P003";
    // The 64 programs come first, so the information page is number 65 and, printed alone, is the
    // first page of the PDF.
    QTest::newRow("information page of all data")
        << QStringList{"--kind", "0", "--pages", "65-65"} << 1 << "infomation";
    QTest::newRow("file information, 128 slots") << QStringList{"--kind", "1"} << 2 << "infomation";
}

void TestPrintCommand::prints() {
    QFETCH(QStringList, args);
    QFETCH(int, pages);
    QFETCH(QString, firstWord);
    const QString pdf = dir_.filePath("out.pdf");
    // The rows share one path; without this, a run that wrote nothing could be judged by the PDF
    // of the row before.
    QFile::remove(pdf);
    const Run r = Ctl(QStringList{"print", "station.stf"} + args + QStringList{"--pdf", pdf});
    // Compared before the exit code, so that a failing run shows its message in the test log.
    QCOMPARE(r.Err, QString());
    QCOMPARE(r.Code, 0);
    const PdfText text = ReadPdfText(pdf);
    QCOMPARE(text.Pages, pages);
    QVERIFY(text.Has(0, firstWord));
}

// The err column is a part of the message, not the whole. 64 stands for arguments that do not fit,
// 2 for a project that cannot be read and 3 for a PDF that cannot be written.
void TestPrintCommand::refuses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    const QString usage = "usage: kr471ctl print";
    QTest::newRow("no kind") << QStringList{"station.stf", "--pdf", "x.pdf"} << 64 << usage;
    QTest::newRow("kind 3") << QStringList{"station.stf", "--kind", "3", "--pdf", "x.pdf"} << 64
                            << usage;
    QTest::newRow("no pdf") << QStringList{"station.stf", "--kind", "0"} << 64 << usage;
    QTest::newRow("program 65") << QStringList{"station.stf", "--kind", "4",    "--program",
                                               "65",          "--pdf",  "x.pdf"}
                                << 64 << usage;
    QTest::newRow("pages for the file information")
        << QStringList{"station.stf", "--kind", "1", "--pages", "1-2", "--pdf", "x.pdf"} << 64
        << usage;
    // The three rows on page ranges also give 64, but are told the range that exists instead of
    // the usage.
    QTest::newRow("start after end")
        << QStringList{"station.stf", "--kind", "2", "--pages", "10-3", "--pdf", "x.pdf"} << 64
        << "this printout has pages 1-64";
    QTest::newRow("page 0") << QStringList{"station.stf", "--kind", "2",    "--pages",
                                           "0-5",         "--pdf",  "x.pdf"}
                            << 64 << "this printout has pages 1-64";
    // The range starts inside the printout and must still be refused, not cut to 60-64. Page 65
    // exists for kind 0, not for kind 2.
    QTest::newRow("beyond the last page")
        << QStringList{"station.stf", "--kind", "2", "--pages", "60-65", "--pdf", "x.pdf"} << 64
        << "this printout has pages 1-64";
    QTest::newRow("missing file") << QStringList{"none.stf", "--kind", "0", "--pdf", "x.pdf"} << 2
                                  << "No such file";
    QTest::newRow("unwritable pdf")
        << QStringList{"station.stf", "--kind", "4", "--pdf", "no/such/folder/x.pdf"} << 3
        << "x.pdf: No such file or directory";
}

void TestPrintCommand::refuses() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    const Run r = Ctl(QStringList{"print"} + args);
    QCOMPARE(r.Code, code);
    QVERIFY2(r.Err.contains(err), qPrintable(r.Err));
    // Relative names land in the shared folder, so a refused run that had already begun x.pdf
    // would show here.
    QVERIFY(!QFile::exists(dir_.filePath("x.pdf")));
}

// The information page names the file printed and its folder, as the application does.
void TestPrintCommand::namesTheFile() {
    const QString pdf = dir_.filePath("info.pdf");
    const Run r = Ctl({"print", "station.stf", "--kind", "0", "--pages", "65-65", "--pdf", pdf});
    QCOMPARE(r.Code, 0);
    const PdfText text = ReadPdfText(pdf);
    const PdfWord label = text.Find(0, "name");
    const PdfWord name = text.Find(0, "station.stf");
    // Label and file name must stand on the same line; 0.3 leaves room for rounding in the
    // positions read from the PDF.
    QVERIFY(qAbs(name.Top - label.Top) < 0.3);
    // The path is expected with symbolic links resolved, which matters where the temporary folder
    // is reached through one. The line below it checks that the folder stands 10 units from the
    // file name.
    const PdfWord folder = text.Find(0, QDir(dir_.path()).canonicalPath() + '/');
    QVERIFY(qAbs(folder.Top - name.Top - 10) < 0.3);
}

// Every sheet says what it belongs to; --no-footer prints the sheet without it.
void TestPrintCommand::footer() {
    const QString pdf = dir_.filePath("footer.pdf");
    QCOMPARE(Ctl({"print", "station.stf", "--kind", "2", "--pages", "3-4", "--pdf", pdf}).Code, 0);
    PdfText text = ReadPdfText(pdf);
    QCOMPARE(text.Pages, 2);
    // Looked for on the second sheet, since a footer drawn only once would still be found on the
    // first.
    QVERIFY(text.Has(1, "Page") && text.Has(1, "programs"));
    QCOMPARE(
        Ctl({"print", "station.stf", "--kind", "2", "--pages", "3-4", "--no-footer", "--pdf", pdf})
            .Code,
        0);
    text = ReadPdfText(pdf);
    // The second run replaces the PDF of the first; leaving out the footer must not change the
    // number of sheets.
    QCOMPARE(text.Pages, 2);
    QVERIFY(!text.Has(0, "Page") && !text.Has(1, "Page"));
}

// A device would take a part of the file, a pipe without a reader would never return.
void TestPrintCommand::onlyFilesAreTargets_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("device") << "full";
    QTest::newRow("pipe") << "fifo";
}

void TestPrintCommand::onlyFilesAreTargets() {
    QFETCH(QString, target);
    // The pipe is made once and kept. Nobody reads from it, so a command that opened it for
    // writing would block until Ctl stops waiting after 60 seconds.
    if (target == "fifo" && !QFile::exists(dir_.filePath(target)))
        QCOMPARE(QProcess::execute("mkfifo", {dir_.filePath(target)}), 0);
    // A device node of the test's own: a fault that renames over it harms nothing.
    QString why;
    // An empty answer means there is no such device to test with, and the row is skipped with the
    // reason in why.
    if (target == "full" && OwnFullDevice(dir_.path(), why).isEmpty())
        QSKIP(qPrintable(why));
    const Run r = Ctl({"print", "station.stf", "--kind", "4", "--pdf", target});
    QCOMPARE(r.Code, 3);
    QVERIFY2(r.Err.contains("Not a regular file"), qPrintable(r.Err));
    // If the command had renamed a finished PDF over the target, a regular file would now stand
    // there.
    QVERIFY(!QFileInfo(dir_.filePath(target)).isFile());
}

// The new file reaches the disk before it takes the old one's name.
void TestPrintCommand::syncsBeforeReplacing() {
    if (QStandardPaths::findExecutable("strace").isEmpty())
        QSKIP("strace is not installed");
    const QString pdf = dir_.filePath("replaced.pdf");
    // Puts a PDF of one page in place first, so that the traced run below has something to
    // replace.
    QCOMPARE(Ctl({"print", "station.stf", "--kind", "4", "--pdf", pdf}).Code, 0);
    const QString trace = dir_.filePath("trace");
    // -f follows threads and child processes too, and the filter keeps only the calls that sync or
    // rename.
    const Run r = Ctl({"-f", "-o", trace, "-e", "trace=fsync,fdatasync,rename,renameat,renameat2",
                       KR471_CTL, "print", "station.stf", "--kind", "1", "--pdf", pdf},
                      {}, QStandardPaths::findExecutable("strace"));
    QCOMPARE(r.Code, 0);
    QFile f(trace);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString calls = StraceCalls(f.readAll()).join(u'\n');
    // Matches a successful rename whose last argument is the PDF. Its position must be above 0, as
    // a sync has to stand before it.
    const qsizetype rename = calls.indexOf(QRegularExpression("rename.*replaced\\.pdf\"\\) *= 0"));
    QVERIFY2(rename > 0, qPrintable(calls));
    // Searches backwards from the rename, so a sync that came only after it does not count.
    const qsizetype sync =
        calls.lastIndexOf(QRegularExpression("f(data)?sync\\(\\d+\\) *= 0"), rename);
    QVERIFY2(sync >= 0, qPrintable(calls));
    // Kind 1 prints two pages and kind 4 one, so two pages show that the new content is in place.
    QCOMPARE(ReadPdfText(pdf).Pages, 2);
}

// Where the system offers another face for the one the layout was measured in (DejaVu Sans for
// DejaVu Sans Condensed), printing stops with the printer error and says why; no file is left.
void TestPrintCommand::refusesAStandInFace() {
    // This folder becomes the only one fontconfig knows, and it holds the regular face alone. That
    // makes the condensed face missing for the child even where the system has it installed.
    const QString fonts = dir_.filePath("fonts");
    QVERIFY(QDir().mkpath(fonts));
    const QString wide = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!QFile::exists(wide))
        QSKIP("DejaVu Sans is not installed (fonts-dejavu-core)");
    QFile::copy(wide, fonts + "/DejaVuSans.ttf");
    QFile conf(dir_.filePath("fonts.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // The cache goes into the temporary folder too, so nothing is kept from the user's fonts or
    // left among them.
    conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir>"
                              "<cachedir>%2</cachedir></fontconfig>\n")
                   .arg(fonts, dir_.filePath("fontcache"))
                   .toUtf8());
    // Closing writes out what is buffered; the child would otherwise find an empty or partial
    // file.
    conf.close();
    const QString pdf = dir_.filePath("standin.pdf");
    const Run r = Ctl({"print", "station.stf", "--kind", "4", "--pdf", pdf},
                      {"FONTCONFIG_FILE=" + conf.fileName()});
    QCOMPARE(r.Code, 3);
    // The general printer error has to come first and the reason after it.
    QVERIFY2(r.Err.startsWith("Print error! Can not print out.\n"), qPrintable(r.Err));
    QVERIFY2(r.Err.contains("\"DejaVu Sans Condensed\" is not installed"), qPrintable(r.Err));
    QVERIFY(!QFile::exists(pdf));
}

// Values after "=", the file after the options, and --verbose before the command or among its
// options: the log of the printout on the error stream, and nothing of it without.
void TestPrintCommand::optionsAsTyped_data() {
    // The told column says whether the log line of the printout is expected on the error stream.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("told");
    QTest::newRow("values after =")
        << QStringList{"print", "--kind=4", "--program=2", "--pdf=typed.pdf", "station.stf"}
        << false;
    QTest::newRow("--verbose before the command")
        << QStringList{"--verbose", "print", "station.stf", "--kind", "4", "--pdf", "typed.pdf"}
        << true;
    QTest::newRow("--verbose among the options")
        << QStringList{"print", "station.stf", "--kind", "4", "--verbose", "--pdf", "typed.pdf"}
        << true;
}

void TestPrintCommand::optionsAsTyped() {
    QFETCH(QStringList, args);
    QFETCH(bool, told);
    const QString pdf = dir_.filePath("typed.pdf");
    QFile::remove(pdf);
    // The empty value clears logging rules inherited from the caller, so that --verbose alone
    // decides what is logged.
    const Run r = Ctl(args, {"QT_LOGGING_RULES="});
    QCOMPARE(r.Code, 0);
    QCOMPARE(ReadPdfText(pdf).Pages, 1);
    // Compared with told in both directions: the line must be there with --verbose and missing
    // without it.
    QCOMPARE(r.Err.contains("kr471.print: printing 1 pages into"), told);
}

// The test itself needs no display, as the pages are drawn in the child process.
QTEST_GUILESS_MAIN(TestPrintCommand)
#include "tst_print_command.moc"
