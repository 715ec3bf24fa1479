// Every window and dialog on a screen of 1600x1000 pixels at a scale of 200 %: each fits the
// free area whole, its title bar included (a subwindow the document area), its buttons are in
// view at once, and what scrolls (a table, the tabs) comes into view with the focus.
#include "helpers/scaled_screen.h"
#include "open_windows.h"

#include <QMdiArea>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

using namespace kr471;
using namespace kr471::test;

namespace {

QString Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Wholly shown: inside each widget that holds it, up to the window.
bool InView(QWidget* w, QWidget* window) {
    if (!w->isVisible())
        return false;
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (!QRect(p->mapTo(window, QPoint(0, 0)), p->size()).contains(r))
            return false;
        if (p == window)
            break;
    }
    return true;
}

} // namespace

class TestWindowsScaled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    void cleanup() { EndStrayModals(); }

    void everyWindowFitsWhole_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("inView");
        QTest::addColumn<QString>("reached");
        const auto row = [](const char* name, const char* window, const QStringList& inView,
                            const char* reached) {
            QTest::newRow(name) << QString::fromLatin1(window) << inView
                                << QString::fromLatin1(reached);
        };
        row("main window", "frmMain", {}, "");
        row("project editor", "frmEdit", {"cmdSave", "cmdClose", "cmdEditApp", "cmdCaWrite"},
            "txtNo");
        row("program", "frmProg",
            {"cmdProgStep", "cmdProgSave", "cmdProgOk", "cmdProgClose", "cmdPrint", "txtAutoVol"},
            "txtProgName");
        row("steps", "frmStep",
            {"cmdStpDelte", "cmdStpSave", "cmdStepOk", "cmdStpClose", "hscStep"}, "txtStpIdx_63");
        row("sentences", "dlgPcCa",
            {"cmdsentPath", "cmdPcCaApp", "cmdPcCaOk", "cmdPcCaClose", "hscCaPc"}, "TxtPcCa_15");
        row("Card -> PC", "dlgCaPc", {"cmdCaPcDir", "cmdCaPcAll", "cmdCaPcSel", "cmdCaPcClose"},
            "");
        row("Path Setting", "frmSetPath", {"OKButton", "CancelButton"}, "");
        row("project name", "frmPjName", {"OKButton", "cmdCancel"}, "");
        row("card image", "dlgExportImage", {"cmdOK", "cmdCancel"}, "");
        row("print", "frmPrintPage", {"cmdPreview", "cmdPrint", "cmdCancel"}, "");
        row("converter", "dlgConvert", {"cmdConvert", "cmdClose"}, "");
        row("about", "frmAbout", {"cmdOK"}, "");
    }

    void everyWindowFitsWhole() {
        QFETCH(QString, window);
        QFETCH(QStringList, inView);
        QFETCH(QString, reached);
        Shell s;
        OpenWindows windows(s);
        QWidget* w = windows.Open(window);
        QVERIFY(w);
        QCOMPARE(w->screen()->availableGeometry().size(), QSize(800, 500));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            QMdiArea* area = sub->mdiArea();
            QVERIFY(area);
            const QRect room = area->viewport()->rect();
            QVERIFY2(room.contains(sub->geometry()),
                     qPrintable(Text(sub->geometry()) + " in " + Text(room)));
            // Its content fills the frame.
            QTRY_COMPARE(sub->widget()->geometry(), sub->contentsRect());
        } else {
            QRect frame = w->frameGeometry();
            // The offscreen screen draws no frame: the window manager's title bar is added.
            if (frame == w->geometry())
                frame.setTop(frame.top() - w->style()->pixelMetric(QStyle::PM_TitleBarHeight));
            const QRect room = w->screen()->availableGeometry();
            QVERIFY2(room.contains(frame), qPrintable(Text(frame) + " on " + Text(room)));
        }
        // The buttons are there at once, without scrolling to them.
        for (const QString& name : inView)
            QVERIFY2(InView(Child<QWidget>(w, name), w),
                     qPrintable(name + " " +
                                Text(QRect(Child<QWidget>(w, name)->mapTo(w, QPoint(0, 0)),
                                           Child<QWidget>(w, name)->size())) +
                                " in " + Text(w->geometry())));
        if (reached.isEmpty())
            return;
        // What scrolls comes into view with the focus.
        auto* box = Child<QWidget>(w, reached);
        box->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QTRY_VERIFY2(InView(box, w),
                     qPrintable(reached + " " +
                                Text(QRect(box->mapTo(w, QPoint(0, 0)), box->size())) + " in " +
                                Text(w->rect())));
    }
};

int main(int argc, char** argv) {
    return kr471::test::RunOnScaledScreen<TestWindowsScaled>(argc, argv);
}

#include "tst_windows_scaled.moc"
