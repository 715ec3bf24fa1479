// Every dialog shows its buttons in the order the platform's message boxes show them: under each
// dialog button layout the style offers (Windows, KDE, GNOME, macOS), OK and Cancel stand in the
// dialogs as in a message box.
#include "open_windows.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <algorithm>

using namespace kr471;
using namespace kr471::test;

namespace {

// Stands in for a desktop's style by answering one hint itself and passing the other hints to
// QProxyStyle. Qt's button boxes and message boxes place their buttons by that hint, so one number
// switches the order without the desktop in question being there.
class LayoutStyle : public QProxyStyle {
public:
    explicit LayoutStyle(int layout) : layout_(layout) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_DialogButtonLayout)
            return layout_;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    int layout_;
};

// True where OK stands left of Cancel in a message box under the style now set.
bool MessageBoxOkFirst() {
    // The order is read off a message box that has been laid out, not taken from a table of
    // expected layouts. It is shown without exec(), so the function doesn't wait for an answer,
    // and it goes away with the function's return.
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.show();
    return box.button(QMessageBox::Ok)->x() < box.button(QMessageBox::Cancel)->x();
}

// The button's left edge in the coordinates of the window w. Mapping to w makes buttons comparable
// even where they sit in different containers, whose own x values would each start from 0.
int X(QWidget* w, const QString& name) {
    QWidget* b = Child<QPushButton>(w, name);
    return b->mapTo(w, QPoint(0, 0)).x();
}

} // namespace

class TestButtonOrder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EndStrayModals(); }
    // Setting Fusion by name makes QApplication delete the LayoutStyle of the finished row, so
    // that no row inherits the layout of the one before.
    void cleanup() {
        EndStrayModals();
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    void dialogsFollowTheMessageBoxes_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("apply");
        const struct {
            const char* name;
            int layout;
        } layouts[] = {{"Windows", QDialogButtonBox::WinLayout},
                       {"KDE", QDialogButtonBox::KdeLayout},
                       {"GNOME", QDialogButtonBox::GnomeLayout},
                       {"macOS", QDialogButtonBox::MacLayout}};
        // Four layouts times five windows give 20 rows. A row with an empty "apply" is for a
        // window checked on two buttons; the test then skips the Apply rules.
        for (const auto& l : layouts) {
            const QString n = QString::fromLatin1(l.name);
            QTest::newRow(qPrintable(n + ", project name")) << l.layout << "frmPjName"
                                                            << "OKButton"
                                                            << "cmdCancel"
                                                            << "";
            QTest::newRow(qPrintable(n + ", card image")) << l.layout << "dlgExportImage"
                                                          << "cmdOK"
                                                          << "cmdCancel"
                                                          << "";
            QTest::newRow(qPrintable(n + ", sentences")) << l.layout << "dlgPcCa"
                                                         << "cmdPcCaOk"
                                                         << "cmdPcCaClose"
                                                         << "cmdPcCaApp";
            QTest::newRow(qPrintable(n + ", program")) << l.layout << "frmProg"
                                                       << "cmdProgOk"
                                                       << "cmdProgClose"
                                                       << "cmdProgSave";
            QTest::newRow(qPrintable(n + ", steps")) << l.layout << "frmStep"
                                                     << "cmdStepOk"
                                                     << "cmdStpClose"
                                                     << "cmdStpSave";
        }
    }

    void dialogsFollowTheMessageBoxes() {
        QFETCH(int, layout);
        QFETCH(QString, window);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        QFETCH(QString, apply);
        // The style is set before the message box and the Shell's windows are made, so that both
        // are laid out under the same hint. QApplication takes ownership of the style.
        QApplication::setStyle(new LayoutStyle(layout));
        const bool okFirst = MessageBoxOkFirst();
        Shell s;
        OpenWindows windows(s);
        QWidget* w = windows.Open(window);
        QVERIFY(w);
        QCOMPARE(X(w, ok) < X(w, cancel), okFirst);
        // With three buttons the KDE rule asks for OK, Apply, Cancel from left to right, while
        // GNOME and macOS want Apply left of both others.
        if (!apply.isEmpty()) {
            // Apply keeps the place the layout gives it: first under Windows, as drawn.
            if (layout == QDialogButtonBox::WinLayout)
                QVERIFY(X(w, apply) < X(w, ok));
            else if (layout == QDialogButtonBox::KdeLayout)
                QVERIFY(X(w, ok) < X(w, apply) && X(w, apply) < X(w, cancel));
            else
                QVERIFY(X(w, apply) < X(w, cancel) && X(w, apply) < X(w, ok));
        }
        // The keyboard goes through them in the order they stand.
        QList<QWidget*> row;
        for (const QString& name : {ok, cancel, apply})
            if (!name.isEmpty())
                row << Child<QPushButton>(w, name);
        // Sorted by position on the window, not by the order of the names, so the focus check
        // below holds for whichever layout the row sets.
        std::sort(row.begin(), row.end(), [w](QWidget* a, QWidget* b) {
            return a->mapTo(w, QPoint(0, 0)).x() < b->mapTo(w, QPoint(0, 0)).x();
        });
        // Each button must hand the focus directly to its right neighbour: three buttons give two
        // comparisons, two give one. A widget between them in the focus chain fails the row.
        for (int i = 1; i < row.size(); ++i)
            QCOMPARE(row[i - 1]->nextInFocusChain(), row[i]);
    }
};

QTEST_MAIN(TestButtonOrder)
#include "tst_button_order.moc"
