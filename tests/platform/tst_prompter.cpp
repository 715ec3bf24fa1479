#include "helpers/scripted_modals.h"
#include "platform/ui/qt_prompter.h"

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

    // The window manager cuts a title that is wider than the box ("KR4...csoft").
    void aShortMessageLeavesRoomForTheTitle() {
        QtPrompter prompter;
        int width = 0, titleWidth = 0;
        test::WhenShown<QMessageBox>([&](QMessageBox* box) {
            width = box->width();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            box->accept();
        });
        prompter.Message("OK?");
        QVERIFY2(width > titleWidth + 100,
                 qPrintable(QString("box %1 px, title %2 px").arg(width).arg(titleWidth)));
    }
};

QTEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
