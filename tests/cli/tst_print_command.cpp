/*
 * Runs the print command of kr471ctl as a child process and checks the PDF files it writes and the
 * calls it refuses. Each data row is one run: prints() reads the finished PDF back for its page
 * count and a word, refuses() compares exit code and error text. initTestCase() has to fill the
 * temporary folder first, since the runs work inside it and name station.stf without a path.
 */
#include "../print/pdf_words.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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

private:
    // Code stays -1 when the program did not end normally, which no row expects.
    struct Run {
        int Code = -1;
        QString Out;
        QString Err;
    };
    Run Ctl(const QStringList& args);
    QTemporaryDir dir_;
};

// Data and runtime folders are redirected into the temporary folder, so a run does not depend on
// the user's own. The working directory is set there too, which is where relative names such as
// x.pdf end up.
TestPrintCommand::Run TestPrintCommand::Ctl(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dir_.filePath("xdg"));
    env.remove("QT_QPA_PLATFORM"); // the command picks the offscreen platform itself
    env.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir_.path());
    p.start(KR471_CTL, args);
    p.waitForFinished(60000);
    Run r;
    // The exit code has a meaning only after a normal exit, so a crash is mapped to -1.
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestPrintCommand::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(QFile::copy(KR471_FIXTURES "/setting/station.stf", dir_.filePath("station.stf")));
    QVERIFY(QDir().mkpath(dir_.filePath("run")));
    // The runtime folder is meant to be open to its owner alone. Qt can warn on stderr about other
    // permissions, and prints() demands an empty stderr.
    QFile::setPermissions(dir_.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestPrintCommand::prints_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("firstWord"); // a word of the first page
    QTest::newRow("one program") << QStringList{"--kind", "4", "--program", "12"} << 1 << "P012";
    QTest::newRow("program 1 by default") << QStringList{"--kind", "4"} << 1 << "P001";
    // The range includes both ends: 3-5 makes 3 pages, and the first of them is the page of P003.
    QTest::newRow("all programs range")
        << QStringList{"--kind", "2", "--pages", "3-5"} << 3 << "P003";
    // With kind 0 the information page follows the 64 program pages, so it is page 65. The word is
    // spelled as the PDF holds it.
    QTest::newRow("information page of all data")
        << QStringList{"--kind", "0", "--pages", "65-65"} << 1 << "infomation";
    QTest::newRow("file information, 128 slots") << QStringList{"--kind", "1"} << 2 << "infomation";
}

void TestPrintCommand::prints() {
    QFETCH(QStringList, args);
    QFETCH(int, pages);
    QFETCH(QString, firstWord);
    const QString pdf = dir_.filePath("out.pdf");
    // A PDF left by the previous row would otherwise be read as this row's result.
    QFile::remove(pdf);
    const Run r = Ctl(QStringList{"print", "station.stf"} + args + QStringList{"--pdf", pdf});
    QCOMPARE(r.Err, QString());
    QCOMPARE(r.Code, 0);
    const PdfText text = ReadPdfText(pdf);
    QCOMPARE(text.Pages, pages);
    // Pages count from 0 here, so this is the first page printed, not page 1 of the whole
    // printout: for 3-5 it holds P003.
    QVERIFY(text.Has(0, firstWord));
}

void TestPrintCommand::refuses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    const QString usage = "usage: kr471ctl print";
    QTest::newRow("no kind") << QStringList{"station.stf", "--pdf", "x.pdf"} << 64 << usage;
    QTest::newRow("kind 3") << QStringList{"station.stf", "--kind", "3", "--pdf", "x.pdf"} << 64
                            << usage;
    QTest::newRow("no pdf") << QStringList{"station.stf", "--kind", "0"} << 64 << usage;
    // 65 is one past the last program, 64.
    QTest::newRow("program 65") << QStringList{"station.stf", "--kind", "4",    "--program",
                                               "65",          "--pdf",  "x.pdf"}
                                << 64 << usage;
    QTest::newRow("pages for the file information")
        << QStringList{"station.stf", "--kind", "1", "--pages", "1-2", "--pdf", "x.pdf"} << 64
        << usage;
    // Bad ranges also end with 64, but the message names the valid pages instead of the usage.
    QTest::newRow("start after end")
        << QStringList{"station.stf", "--kind", "2", "--pages", "10-3", "--pdf", "x.pdf"} << 64
        << "this printout has pages 1-64";
    QTest::newRow("beyond the last page")
        << QStringList{"station.stf", "--kind", "2", "--pages", "60-65", "--pdf", "x.pdf"} << 64
        << "this printout has pages 1-64";
    // An input that cannot be read ends with 2, an output that cannot be written with 3.
    QTest::newRow("missing file") << QStringList{"none.stf", "--kind", "0", "--pdf", "x.pdf"} << 2
                                  << "No such file";
    QTest::newRow("unwritable pdf")
        << QStringList{"station.stf", "--kind", "4", "--pdf", "no/such/folder/x.pdf"} << 3
        << "cannot be written";
}

void TestPrintCommand::refuses() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    const Run r = Ctl(QStringList{"print"} + args);
    QCOMPARE(r.Code, code);
    QVERIFY2(r.Err.contains(err), qPrintable(r.Err));
    // A refused call must not leave a PDF behind, not even an empty one.
    QVERIFY(!QFile::exists(dir_.filePath("x.pdf")));
}

QTEST_GUILESS_MAIN(TestPrintCommand)
#include "tst_print_command.moc"
