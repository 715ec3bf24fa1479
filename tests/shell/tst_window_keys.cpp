// The keys of the buttons, alike in every window: Return presses the button with the focus, and
// Escape presses Cancel where the window has one. Keys come as the window system hands them over.
#include "helpers/queued_input.h"
#include "open_windows.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTreeView>

using namespace kr471;
using namespace kr471::test;

// Runs the shell's real windows and sends them keys through the event queue. The table test opens
// one window for each row in a fresh Shell, gives a widget the focus and counts the clicked
// signals of the button that should answer. The picker test builds its dialog itself, because it
// also looks at the folder held after the dialog has closed. Both wait for the window to become
// active before they set the focus and send the key.
class TestWindowKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    void cleanup() { EndStrayModals(); }

    // In the Return and Enter rows focus and pressed name the same button; in the Escape rows they
    // differ, as the key has to find its way from another widget to the closing button.
    void theKeyPressesItsButton_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pressed");
        // Plain ints, because a value streamed into a row must have exactly the type of its
        // column, and "key" is declared int.
        const int ret = Qt::Key_Return, enter = Qt::Key_Enter, esc = Qt::Key_Escape;
        QTest::newRow("Card -> PC, Return on Start") << "dlgCaPc"
                                                     << "cmdCaPcAll" << ret << "cmdCaPcAll";
        QTest::newRow("Card -> PC, Enter on Start") << "dlgCaPc"
                                                    << "cmdCaPcSel" << enter << "cmdCaPcSel";
        QTest::newRow("Path Setting, Escape") << "frmSetPath"
                                              << "dirSetPath" << esc << "CancelButton";
        // The window has an OKButton too: if that took Return as the default button, the count for
        // CancelButton would stay 0.
        QTest::newRow("Path Setting, Return on Cancel") << "frmSetPath"
                                                        << "CancelButton" << ret << "CancelButton";
        QTest::newRow("program, Escape") << "frmProg"
                                         << "txtProgName" << esc << "cmdProgClose";
        QTest::newRow("program, Return on Step input") << "frmProg"
                                                       << "cmdProgStep" << ret << "cmdProgStep";
        QTest::newRow("steps, Escape") << "frmStep"
                                       << "txtStpIdx_0" << esc << "cmdStpClose";
        QTest::newRow("steps, Return on Insert") << "frmStep"
                                                 << "cmdStpIns" << ret << "cmdStpIns";
        QTest::newRow("sentences, Escape") << "dlgPcCa"
                                           << "TxtPcCa_1" << esc << "cmdPcCaClose";
        QTest::newRow("sentences, Return on Move forward") << "dlgPcCa"
                                                           << "cmdPcCaMov" << ret << "cmdPcCaMov";
        QTest::newRow("project name, Escape") << "frmPjName"
                                              << "txtPj" << esc << "cmdCancel";
        QTest::newRow("project name, Return on Cancel") << "frmPjName"
                                                        << "cmdCancel" << ret << "cmdCancel";
        QTest::newRow("card image, Escape") << "dlgExportImage"
                                            << "cmdBrowse" << esc << "cmdCancel";
        QTest::newRow("project editor, Return on Apply") << "frmEdit"
                                                         << "cmdEditApp" << ret << "cmdEditApp";
        QTest::newRow("print, Return on Exit") << "frmPrintPage"
                                               << "cmdCancel" << ret << "cmdCancel";
        QTest::newRow("converter, Return on Close") << "dlgConvert"
                                                    << "cmdClose" << ret << "cmdClose";
        QTest::newRow("about, Return on OK") << "frmAbout"
                                             << "cmdOK" << ret << "cmdOK";
    }

    void theKeyPressesItsButton() {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, pressed);
        Shell s;
        OpenWindows windows(s);
        QWidget* w = windows.Open(window);
        QVERIFY(w);
        auto* target = Child<QWidget>(w, focus);
        auto* button = Child<QPushButton>(w, pressed);
        // A disabled widget takes no focus and a disabled button gives no click, so this fails at
        // once instead of after a timeout.
        QVERIFY(target->isEnabled() && button->isEnabled());
        // Activation belongs to top-level windows, and the widget opened may be a subwindow inside
        // one, hence window().
        target->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(target->window()));
        target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // Watches the button and not the window: one that closed on Escape without clicking its
        // button would fail. The spy exists before the key is posted, so no click is missed.
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QueuedInput::Key(target, Qt::Key(key)).Post();
        QTRY_COMPARE(clicks.count(), 1);
    }

    // Escape goes back to the folder the picker was opened on, as Cancel does; the close box
    // keeps the folder navigated to.
    void escapeInPathSettingGoesBack() {
        Shell s;
        OpenWindows windows(s);
        QVERIFY(windows.Project());
        // A copy, so the last comparison uses the folder as it was before the picker ran.
        const QString start = s.doc.SentenceFolder;
        QVERIFY(QDir().mkpath(start + QStringLiteral("/other")));
        // Declared after s and so destroyed before it: the picker leaves its parent s.main before
        // that deletes its children, which must not include an object on the stack.
        frmSetPath picker(s.doc, s.fs, s.prompter, s.drives, &s.main);
        picker.SetFolder(start);
        // show() returns at once, where exec() would hold the test until the dialog closed.
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        auto* tree = Child<QTreeView>(&picker, "dirSetPath");
        // The folder held is open, its folders listed below it.
        const QModelIndexList found =
            tree->model()->match(tree->model()->index(0, 0, tree->currentIndex()), Qt::DisplayRole,
                                 QStringLiteral("other"), 1, Qt::MatchExactly);
        // The search covers only the rows directly under the current folder and stops at the first
        // exact match.
        QCOMPARE(found.size(), 1);
        const QModelIndex other = found.first();
        tree->setCurrentIndex(other);
        // Proves that the picker has left start; without this the final comparison could pass with
        // nothing to go back from.
        QTRY_COMPARE(QFileInfo(picker.PickedFolder()).fileName(), QStringLiteral("other"));
        tree->setFocus();
        QueuedInput::Key(tree, Qt::Key_Escape).Post();
        QTRY_VERIFY(!picker.isVisible());
        // Rejected is 0, which is also the result of a dialog not yet finished, so this tells
        // something only after the wait for the picker to close.
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        // canonicalPath() resolves links and "..", so two spellings of one folder compare equal.
        // It is empty for a missing folder, but start exists since the mkpath above.
        QCOMPARE(QDir(picker.PickedFolder()).canonicalPath(), QDir(start).canonicalPath());
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_window_keys.moc"
