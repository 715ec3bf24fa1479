#include "data/document.h"
#include "helpers/scripted_prompter.h"
#include "pdf_words.h"
#include "platform/linux_file_system.h"
#include "print/print_pages.h"
#include "print/ui/printers.h"
#include "print_fixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

using namespace kr471;
using namespace kr471::test;

namespace {

const char* const Queue = "kr471test";
const char* const Other = "kr471other";
// Set for the run of this program as an ordinary user that the test starts itself.
const char* const AsUser = "KR471_PRINT_AS_USER";

// Where cups-pdf puts the files of root's jobs: its Out folder with ${HOME} of the user.
QString CupsPdfFolder() {
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly))
        for (const QByteArray& line : conf.readAll().split('\n'))
            if (line.startsWith("Out "))
                out = QString::fromUtf8(line.mid(4).trimmed());
    const passwd* root = getpwuid(0);
    return out.replace(QStringLiteral("${HOME}"), QString::fromLocal8Bit(root->pw_dir));
}

} // namespace

// A real printer: a cupsd of the test's own, on its own socket and folders, with a cups-pdf
// queue; the program page goes through QPrinter to that queue, and the PDF that CUPS writes is
// read back.
class TestCupsPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void printsThroughCups();
    void userDefaultIsTheUsersOwn();

private:
    bool Run(const QString& program, const QStringList& args);
    QTemporaryDir dir_;
    QProcess cupsd_;
    QString socket_;
    QString written_;
};

bool TestCupsPrinting::Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return false;
    }
    return true;
}

void TestCupsPrinting::initTestCase() {
    if (qEnvironmentVariableIsSet(AsUser))
        return; // the private cupsd is the parent's, named by CUPS_SERVER
    if (geteuid() != 0)
        QSKIP("a private cupsd needs root: skipped when not run as root");
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin"});
    const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    if (cupsd.isEmpty() || !QFile::exists(ppd) ||
        !QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")))
        QSKIP("cupsd or cups-pdf is not installed (packages cups, printer-driver-cups-pdf)");
    QVERIFY(dir_.isValid());
    // cupsd drops to the user lp: its folders must be reachable by it.
    QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7755));
    const QString d = dir_.path();
    socket_ = d + QStringLiteral("/cups.sock");
    for (const char* sub : {"conf", "cache", "spool", "state", "tmp", "log"})
        QVERIFY(QDir(d).mkpath(QLatin1String(sub)));
    for (const char* sub : {"cache", "spool", "state", "tmp", "log"})
        QVERIFY(Run(QStringLiteral("chown"), {QStringLiteral("lp:lp"), d + '/' + sub}));
    QFile conf(d + QStringLiteral("/conf/cupsd.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(("Listen " + socket_ +
                "\nLogLevel warn\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
                "<Location /admin>\n Order allow,deny\n Allow all\n</Location>\n"
                "<Policy default>\n <Limit All>\n  Order deny,allow\n  Allow all\n </Limit>\n"
                "</Policy>\n")
                   .toUtf8());
    conf.close();
    QFile files(d + QStringLiteral("/conf/cups-files.conf"));
    QVERIFY(files.open(QIODevice::WriteOnly));
    files.write(QStringLiteral("ServerRoot %1/conf\nCacheDir %1/cache\nStateDir %1/state\n"
                               "RequestRoot %1/spool\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                               "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                               "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nUser lp\n"
                               "Group lp\nSystemGroup root\nSandboxing Relaxed\n")
                    .arg(d)
                    .toUtf8());
    files.close();
    cupsd_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), conf.fileName(),
                         QStringLiteral("-s"), files.fileName()});
    QVERIFY(cupsd_.waitForStarted(10000));
    QDeadlineTimer up(20000);
    while (!QFile::exists(socket_) && !up.hasExpired() && cupsd_.state() == QProcess::Running)
        QTest::qWait(100);
    QVERIFY2(QFile::exists(socket_), "the private cupsd did not start");
    QVERIFY(Run(QStringLiteral("lpadmin"),
                {QStringLiteral("-h"), socket_, QStringLiteral("-p"), QLatin1String(Queue),
                 QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                 QStringLiteral("-P"), ppd}));
    QVERIFY(Run(QStringLiteral("lpadmin"),
                {QStringLiteral("-h"), socket_, QStringLiteral("-p"), QLatin1String(Other),
                 QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                 QStringLiteral("-P"), ppd}));
    QVERIFY(Run(QStringLiteral("lpadmin"),
                {QStringLiteral("-h"), socket_, QStringLiteral("-d"), QLatin1String(Queue)}));
    // Qt asks CUPS through libcups, which follows CUPS_SERVER.
    qputenv("CUPS_SERVER", socket_.toLocal8Bit());
}

void TestCupsPrinting::cleanupTestCase() {
    if (!written_.isEmpty())
        QFile::remove(written_);
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000))
            cupsd_.kill();
    }
}

namespace {

// The header's date and the footer: Ghostscript's rewritten glyphs keep the ink but not always
// the narrow gaps between their short words, so each is held as one row, by its right end.
bool InWholeRow(const PdfWord& w, const PdfWord& title) {
    return (w.Top < title.Top - 2 && w.Left > 150) || w.Top > 250;
}

double RightEnd(const QList<PdfWord>& words, bool footer) {
    double right = 0;
    for (const PdfWord& w : words)
        if ((w.Top > 250) == footer)
            right = qMax(right, w.Right);
    return right;
}

} // namespace

void TestCupsPrinting::printsThroughCups() {
    if (qEnvironmentVariableIsSet(AsUser))
        QSKIP("run by the user's default test only");
    CupsPrinters printers;
    QVERIFY2(printers.Names().contains(QLatin1String(Queue)),
             qPrintable(printers.Names().join(", ")));

    auto doc = PrintDocument(dir_.path(), false);
    // A project name of this run only: the job is named after it, and cups-pdf names its file
    // after the job.
    const QString project = QStringLiteral("kr471test%1").arg(QCoreApplication::applicationPid());
    doc->CurrentSetting.Project.Name = project;
    doc->CurrentSetting.Programs[4].Name = QStringLiteral("Evening");
    for (int step = 0; step < StepCount; ++step)
        doc->CurrentSetting.Steps[4][step] = QStringLiteral("0%1").arg(step + 1, 3, 10, QChar('0'));
    ScriptedPrompter prompter;
    LinuxFileSystem fs;
    QPrinter printer(QPrinter::HighResolution);
    const Printout printout = MakePrintout(doc->CurrentSetting, PrintKind::OneProgram, 1, 1, 4);
    QVERIFY(printers.Print(QLatin1String(Queue), printer, *doc, prompter, printout));
    QCOMPARE(prompter.Texts(), QStringList());

    const QDir out(CupsPdfFolder());
    QDeadlineTimer done(60000);
    while (written_.isEmpty() && !done.hasExpired()) {
        for (const QString& name : out.entryList({project + '*'}, QDir::Files))
            if (!name.at(project.size()).isDigit()) // not the file of another run's pid
                written_ = out.filePath(name);
        if (written_.isEmpty())
            QTest::qWait(200);
    }
    QVERIFY2(!written_.isEmpty(), qPrintable("cups-pdf wrote nothing into " + out.path()));
    // The job carries the printout's name: CUPS logs it.
    const QString log = dir_.filePath(QStringLiteral("log/page_log"));
    QDeadlineTimer logged(30000);
    while (!QFile::exists(log) && !logged.hasExpired())
        QTest::qWait(100);
    QFile pageLog(log);
    QVERIFY(pageLog.open(QIODevice::ReadOnly));
    QVERIFY2(QString::fromUtf8(pageLog.readAll()).contains(printout.Name), qPrintable(log));

    QTest::qWait(500); // the backend may still be writing it
    // The queue's PDF keeps the glyphs but not their letters (Ghostscript writes its own
    // fonts), so it is held against the same page written by the PDF writer: as many words, at
    // the same places but for the printer's margins. Its glyph boxes are the ink's, so words are
    // held by their right ends, and by their tops within less than a row.
    const PdfText printedAll = ReadPdfText(written_);
    const QString own = dir_.filePath(QStringLiteral("own.pdf"));
    QCOMPARE(PrintPagesToPdf(own, fs, *doc, prompter, printout).Outcome, PdfOutcome::Written);
    const PdfText expectedAll = ReadPdfText(own);
    QCOMPARE(printedAll.Pages, 1);
    const PdfWord title = expectedAll.Find(0, QStringLiteral("Program"));
    QList<PdfWord> printed, expected, printedRows, expectedRows;
    for (const PdfWord& w : expectedAll.Words)
        (InWholeRow(w, title) ? expectedRows : expected).append(w);
    for (const PdfWord& w : printedAll.Words)
        (InWholeRow(w, title) ? printedRows : printed).append(w);
    QVERIFY(expected.size() > 100);
    QCOMPARE(printed.size(), expected.size());
    // The printer's margins: the middle of the shifts, as a few glyph boxes stray.
    QList<double> xs, ys;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        xs.append(printed[i].Right - expected[i].Right);
        ys.append(printed[i].Top - expected[i].Top);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    const double dx = xs[xs.size() / 2];
    const double dy = ys[ys.size() / 2];
    for (const PdfWord& b : expected) {
        const bool found = std::any_of(printed.begin(), printed.end(), [&](auto& a) {
            return qAbs(a.Right - dx - b.Right) < 0.5 && qAbs(a.Top - dy - b.Top) < 3;
        });
        QVERIFY2(found, qPrintable(QStringLiteral("\"%1\" is not where it belongs").arg(b.Text)));
    }
    QVERIFY(qAbs(RightEnd(printedRows, false) - dx - RightEnd(expectedRows, false)) < 0.5);
    // The footer stands against the foot and the right edge of the printer's own printable
    // area, which is not the PDF file's: it is there, below everything else.
    double lowest = 0;
    for (const PdfWord& w : printed)
        lowest = qMax(lowest, w.Bottom);
    bool footer = false;
    for (const PdfWord& w : printedRows)
        if (w.Top > 250) {
            footer = true;
            QVERIFY(w.Top > lowest);
            QVERIFY(w.Bottom < printedAll.Height);
        }
    QVERIFY(footer);
}

// Print Setting makes the printer the user's own default (lpoptions -d), which the next dialog
// opens on; root's choice would be every user's (/etc/cups/lpoptions), so root changes nothing
// and the choice lives in the program's memory only (the print dialog's test shows that).
void TestCupsPrinting::userDefaultIsTheUsersOwn() {
    if (qEnvironmentVariableIsSet(AsUser)) {
        CupsPrinters printers;
        QCOMPARE(printers.DefaultName(), QLatin1String(Queue));
        // lpoptions runs beside the window, which does not wait for it.
        printers.MakeUserDefault(QLatin1String(Other));
        QTRY_COMPARE(printers.DefaultName(), QLatin1String(Other));
        return;
    }
    const QString system = QStringLiteral("/etc/cups/lpoptions");
    const QByteArray systemBefore = [&] {
        QFile f(system);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("none");
    }();
    CupsPrinters printers;
    QCOMPARE(printers.DefaultName(), QLatin1String(Queue));
    printers.MakeUserDefault(QLatin1String(Other));
    QCOMPARE(printers.DefaultName(), QLatin1String(Queue));
    QFile after(system);
    QCOMPARE(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray("none"), systemBefore);

    const passwd* nobody = getpwnam("nobody");
    if (!nobody || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("no user nobody or no setpriv to run as an ordinary user");
    const QString home = dir_.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(Run(QStringLiteral("chown"), {QString::number(nobody->pw_uid), home}));
    QProcess user;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(AsUser), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    user.setProcessEnvironment(env);
    user.start(QStringLiteral("setpriv"),
               {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                QCoreApplication::applicationFilePath(),
                QStringLiteral("userDefaultIsTheUsersOwn")});
    QVERIFY(user.waitForFinished(60000));
    QVERIFY2(user.exitCode() == 0, user.readAllStandardOutput().constData());
    QFile own(home + QStringLiteral("/.cups/lpoptions"));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QVERIFY(own.readAll().contains(QByteArray("Default ") + Other));
}

QTEST_MAIN(TestCupsPrinting)
#include "tst_cups_printing.moc"
