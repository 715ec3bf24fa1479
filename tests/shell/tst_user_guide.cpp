// The user guide in the build tree: every link of it leads somewhere, and F1 and the About box
// ask the desktop to show it.
#include "helpers/queued_input.h"
#include "open_windows.h"
#include "shell/user_guide.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

using namespace kr471;
using namespace kr471::test;

namespace {

// Checks the guide's page on disk and the two ways the shell asks for it. The link test reads the
// page at UserGuidePath() as plain text, finds links and ids by pattern and follows each link to a
// file or an anchor. The other tests put this object in the desktop's place: a handler for "file"
// URLs passes each request to openUrl, which adds it to a list. That list is emptied before each
// test row, so a size of 1 counts that row's requests alone.
QString Read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty page without ids, so a link with a #name into
    // it counts as broken.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QSet<QString> Anchors(const QString& page) {
    QSet<QString> ids;
    static const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]+)\""));
    for (const QRegularExpressionMatch& m : id.globalMatch(page))
        ids.insert(m.captured(1));
    return ids;
}

} // namespace

class TestUserGuide : public QObject {
    Q_OBJECT
public slots:
    // The desktop's side: what it was asked to open.
    void openUrl(const QUrl& url) { opened << url; }

private slots:
    void initTestCase() {
        EndStrayModals();
        // The slot is found by its name at run time, so renaming openUrl means changing this
        // string too. It is a public slot because QtTest runs private slots as tests.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init() { opened.clear(); }
    void cleanup() { EndStrayModals(); }

    void theGuideIsFoundBesideTheProgram() {
        const QString path = UserGuidePath();
        QVERIFY2(!path.isEmpty(), "no guide in share/doc/kr471/guide of the build tree");
        // absoluteFilePath() folds the "..": a program in /b/bin expects the guide in
        // /b/share/doc/kr471/guide.
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QFileInfo(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/doc/kr471/guide"))
                     .absoluteFilePath());
    }

    // Each href and src names a file of the guide, and each #name an id in the page it points to.
    void everyLinkResolves() {
        const QString path = UserGuidePath();
        QVERIFY(!path.isEmpty());
        const QString page = Read(path);
        QVERIFY(page.contains(QStringLiteral("kr471ctl")));
        const QDir dir = QFileInfo(path).dir();
        static const QRegularExpression link(QStringLiteral("\\b(?:href|src)=\"([^\"]*)\""));
        QStringList broken;
        int images = 0;
        for (const QRegularExpressionMatch& m : link.globalMatch(page)) {
            const QString target = m.captured(1);
            const QUrl url(target);
            // An empty target needs its own check: its path is empty too, so it would pass below
            // as a link to the page itself.
            if (!url.scheme().isEmpty() || target.isEmpty()) {
                broken << target + QStringLiteral(" (not a file of the guide)");
                continue;
            }
            // "#keys" has no path and stays on this page, while "img/a.png" is looked up from the
            // page's folder.
            const QString file = url.path().isEmpty() ? path : dir.filePath(url.path());
            if (!QFileInfo(file).isFile()) {
                broken << target;
                continue;
            }
            // Counts references, not different files: a picture both shown and linked counts
            // twice.
            if (file.endsWith(QStringLiteral(".png")))
                ++images;
            if (url.hasFragment() && !Anchors(Read(file)).contains(url.fragment()))
                broken << target;
        }
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("broken: ") + broken.join(", ")));
        QVERIFY(images >= 8);
    }

    void f1OpensTheGuide_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        QTest::newRow("main window") << "frmMain"
                                     << "";
        QTest::newRow("project editor") << "frmEdit"
                                        << "txtName";
        QTest::newRow("program window") << "frmProg"
                                        << "txtProgName";
        QTest::newRow("step editor") << "frmStep"
                                     << "txtStpIdx_0";
    }

    void f1OpensTheGuide() {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        Shell s;
        OpenWindows windows(s);
        QWidget* w = windows.Open(window);
        QVERIFY(w);
        // An empty focus sends the key to the window itself.
        QWidget* target = focus.isEmpty() ? w : Child<QWidget>(w, focus);
        target->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(target->window()));
        target->setFocus();
        // Taken once the window is open, so that messages from opening it do not count.
        const QStringList shown = s.prompter.Texts();
        QueuedInput::Key(target, Qt::Key_F1).Post();
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.front(), QUrl::fromLocalFile(UserGuidePath()));
        QCOMPARE(s.prompter.Texts(), shown); // nothing said: the desktop took it
    }

    void theAboutBoxLinksTheGuide() {
        Shell s;
        OpenWindows windows(s);
        QVERIFY(windows.Project());
        // Has to be in place before the menu action shows the box; accept() then closes it.
        WhenShown<frmAbout>([](frmAbout* about) {
            auto* link = Child<QLabel>(about, "lblGuide");
            QVERIFY(link->text().contains(QStringLiteral("User guide")));
            emit link->linkActivated(QStringLiteral("guide"));
            about->accept();
        });
        s.Act("mnuHelp")->trigger();
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.front(), QUrl::fromLocalFile(UserGuidePath()));
    }

private:
    QList<QUrl> opened;
};

QTEST_MAIN(TestUserGuide)
#include "tst_user_guide.moc"
