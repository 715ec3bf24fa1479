/*
 * Opens the sentence dialogs on a small simulated screen and fails when one does not fit or a
 * control cannot be reached. The row number selects the dialog, which is shown without blocking
 * and, once exposed, handed to Unreachable. That function returns the reason as text, or an empty
 * string when all is well, and the text becomes the failure message.
 */
#include "helpers/find_child.h"
#include "helpers/scaled_screen.h"
#include "sentence/dlg_ca_pc.h"
#include "sentence/dlg_err_log.h"
#include "sentence/dlg_pc_ca.h"
#include "sentence/frm_set_path.h"
#include "sentence_fixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace kr471;
using kr471::test::SentenceFixture;

namespace {

// What keeps a user from a window: it is larger than the screen's free area, or a control lies
// outside it where no scroll area can bring it into view.
QString Unreachable(QWidget& window) {
    // Room for the window manager's frame, which the offscreen screen does not draw.
    const QRect free = window.screen()->availableGeometry().adjusted(
        0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
    // Only the height gives up room for the title bar: if that takes 24 pixels, a screen of
    // 800x500 leaves 800x476.
    if (window.width() > free.width() || window.height() > free.height())
        return QStringLiteral("%1 is %2x%3, the screen has %4x%5")
            .arg(window.objectName())
            .arg(window.width())
            .arg(window.height())
            .arg(free.width())
            .arg(free.height());
    const QRect inside = window.rect();
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Controls that are hidden or never take the focus, such as plain labels, are not held
        // against the window.
        if (!control->isVisibleTo(&window) || control->focusPolicy() == Qt::NoFocus)
            continue;
        bool scrolled = false;
        // The search goes up through all parents because a control may sit several containers deep
        // inside the scroll area.
        for (QWidget* p = control->parentWidget(); p && p != &window; p = p->parentWidget())
            if (qobject_cast<QScrollArea*>(p))
                scrolled = true;
        const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
        if (!scrolled && !inside.contains(at))
            return QStringLiteral("%1 of %2 lies outside the window")
                .arg(control->objectName(), window.objectName());
    }
    return {};
}

} // namespace

// The sentence windows on a screen of 1600x1000 pixels at a scale of 200 %: 800x500 to lay out.
class TestSentenceWindowsScaled : public QObject {
    Q_OBJECT
private slots:
    void everyWindowFitsAndEveryControlIsReached_data() {
        QTest::addColumn<int>("window");
        QTest::newRow("dlgPcCa, 128 slots") << 0;
        QTest::newRow("dlgPcCa, 512 slots") << 1;
        QTest::newRow("dlgCaPc") << 2;
        QTest::newRow("frmSetPath") << 3;
        QTest::newRow("dlgErrLog") << 4;
    }
    void everyWindowFitsAndEveryControlIsReached() {
        QFETCH(int, window);
        // Without this size the later checks would prove nothing, so a scale that did not take
        // effect fails here first.
        QCOMPARE(QApplication::primaryScreen()->availableGeometry().size(), QSize(800, 500));
        SentenceFixture f;
        // Declared after the fixture and so destroyed before it, while the document and prompter
        // the dialog was given still exist.
        std::unique_ptr<QDialog> dialog;
        switch (window) {
        case 0:
        case 1: {
            f.UseSlots(window == 0 ? 128 : 512);
            // The typed pointer is kept for Open, which QDialog does not have. Ownership passes to
            // dialog at once.
            auto* d = new dlgPcCa(f.doc, f.fs, f.prompter, f.drives, nullptr);
            dialog.reset(d);
            d->Open();
            break;
        }
        case 2:
            dialog = std::make_unique<dlgCaPc>(f.doc, f.fs, f.prompter, f.drives);
            static_cast<dlgCaPc*>(dialog.get())->Open();
            break;
        case 3:
            dialog = std::make_unique<frmSetPath>(f.doc, f.fs, f.prompter, f.drives);
            dialog->show();
            break;
        case 4:
            dialog = std::make_unique<dlgErrLog>(QStringList{"A.MP2", "B.MP2"});
            dialog->show();
            break;
        }
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QString why = Unreachable(*dialog);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
};

int main(int argc, char** argv) {
    return kr471::test::RunOnScaledScreen<TestSentenceWindowsScaled>(argc, argv);
}

#include "tst_sentence_windows_scaled.moc"
