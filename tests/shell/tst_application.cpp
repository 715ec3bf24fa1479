// The application as main() runs it, on temporary per-user folders.
#include "shell_fixture.h"

#include "shell/application.h"

#include <QMessageBox>

using namespace kr471;
using namespace kr471::test;

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void earlyEndIsAFailure();
};

void TestApplication::initTestCase() {
    EndStrayModals();
    static QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QApplication::setApplicationName("kr471");
}

// Another instance runs: the second start says so and ends with a status that tells a script
// or a desktop launcher that it did not start.
void TestApplication::earlyEndIsAFailure() {
    SingleInstance first;
    QVERIFY(first.TryLock());
    QString shown;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    Application second;
    QCOMPARE_NE(second.Exec(), 0);
    QCOMPARE(shown, QString("KR-471 Setting soft is starting already"));
    QVERIFY(!second.Main().isVisible());
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
