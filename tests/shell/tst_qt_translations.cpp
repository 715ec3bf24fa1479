// Qt's own dialogs follow the user's language once the program has installed the system's
// translations of Qt; the program's own texts stay as they are.
#include "shell/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kr471;

namespace {

struct DialogTexts {
    QString lookIn, fileName, open, cancel;
};

// The Open dialog as the program shows it where the desktop offers none of its own.
DialogTexts OpenDialogTexts() {
    QFileDialog dialog(nullptr, QStringLiteral("Open"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.show();
    DialogTexts texts;
    if (auto* label = dialog.findChild<QLabel*>("lookInLabel"))
        texts.lookIn = label->text();
    if (auto* label = dialog.findChild<QLabel*>("fileNameLabel"))
        texts.fileName = label->text();
    if (auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox")) {
        if (QPushButton* b = box->button(QDialogButtonBox::Open))
            texts.open = b->text();
        if (QPushButton* b = box->button(QDialogButtonBox::Cancel))
            texts.cancel = b->text();
    }
    return texts;
}

} // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void openDialogFollowsTheLocale();
};

void TestQtTranslations::openDialogFollowsTheLocale() {
    QCOMPARE(QLocale().name(), QString("de_DE")); // from LANG, as a desktop session sets it
    const DialogTexts before = OpenDialogTexts();
    QCOMPARE(before.lookIn, QString("Look in:"));
    QCOMPARE(before.cancel, QString("Cancel"));

    QVERIFY(InstallQtTranslations(*qApp));
    const DialogTexts after = OpenDialogTexts();
    QCOMPARE(after.lookIn, QString("Suchen in:"));
    QCOMPARE(after.fileName, QString("Datei&name:"));
    QCOMPARE(after.open, QString("&Öffnen"));
    QCOMPARE(after.cancel, QString("Abbrechen"));
}

int main(int argc, char** argv) {
    // The locale of a German desktop session; Qt reads it when it first asks.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("LANG", "de_DE.UTF-8");
    QApplication app(argc, argv);
    TestQtTranslations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qt_translations.moc"
