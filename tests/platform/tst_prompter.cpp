#include "helpers/scripted_modals.h"
#include "platform/ui/prompter.h"

#include <QMessageBox>
#include <QTest>

using namespace kr471;

// The message box the application shows.
class TestPrompter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::EndStrayModals(); }

    void detailStandsUnderTheText() {
        QtPrompter prompter;
        QString title, text, detail;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        test::WhenShown<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            detail = box->informativeText();
            icon = box->icon();
            box->accept();
        });
        prompter.MessageWithDetail("Filesystem error :STEREO.MP2", "stereo");
        QCOMPARE(title, QStringLiteral("KR471pcsoft"));
        QCOMPARE(text, QStringLiteral("Filesystem error :STEREO.MP2"));
        QCOMPARE(detail, QStringLiteral("stereo"));
        QCOMPARE(icon, QMessageBox::NoIcon);
    }
};

QTEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
