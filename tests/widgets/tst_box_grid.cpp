/*
 * Checks a grid of text boxes that is filled column by column and shows a window of whole columns.
 * Every test builds its own fixture with the same small shape, so the expected numbers all follow
 * from 20 boxes, 3 rows and 2 visible columns: box i stands in column i / 3. The tests cover
 * naming and layout, Tab order, the index carried by signals, and paging.
 */
#include "widgets/box_grid.h"
#include "widgets/check_line_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace kr471;

namespace {

// 20 boxes in 3 rows (7 columns, the last one short), 2 columns in view.
BoxGrid::Shape SmallShape() {
    BoxGrid::Shape s;
    s.BoxName = QStringLiteral("txtBox");
    s.LabelName = QStringLiteral("lblBox");
    s.Count = 20;
    s.Rows = 3;
    s.VisibleColumns = 2;
    s.MinColumnWidth = 90;
    s.WidestBoxText = QStringLiteral("0000");
    s.WidestLabelText = QStringLiteral("00:");
    // Numbers start at 1 and are padded to two digits: index 0 gives "01:" and index 19 gives
    // "20:".
    s.LabelText = [](int i) { return QStringLiteral("%1:").arg(i + 1, 2, 10, QChar(u'0')); };
    s.AccessibleName = [](int i) { return QStringLiteral("Box %1").arg(i + 1); };
    return s;
}

// Shown and active, so that the focus moves as it does for a user.
struct Fixture {
    QWidget top;
    // The grid is a child of top, which deletes it.
    BoxGrid* grid = new BoxGrid(SmallShape(), &top);
    Fixture() {
        top.show();
        QApplication::setActiveWindow(&top);
    }
    // Tests that move the focus check this first, since widgets gain keyboard focus only in an
    // active window.
    bool Active() { return QTest::qWaitForWindowActive(&top); }
    // Whether box i lies inside the grid's visible area.
    bool InView(int i) const {
        // The box's rectangle is mapped to grid coordinates and must fit entirely, so a partly cut
        // off box counts as out of view.
        const QRect r(grid->Box(i)->mapTo(grid, QPoint(0, 0)), grid->Box(i)->size());
        return grid->rect().contains(r);
    }
};

} // namespace

class TestBoxGrid : public QObject {
    Q_OBJECT
private slots:
    void namesLabelsAndAccessibleNames();
    void tabOrderFollowsTheIndex();
    void signalsCarryTheIndex();
    void columnPaging();
};

void TestBoxGrid::namesLabelsAndAccessibleNames() {
    Fixture f;
    QCOMPARE(f.grid->Count(), 20);
    QCOMPARE(f.grid->ColumnCount(), 7);
    // The first box, one in the middle of a column (7 is row 1 of column 2) and the last.
    for (int i : {0, 7, 19}) {
        auto* box = f.top.findChild<CheckLineEdit*>(QStringLiteral("txtBox_%1").arg(i));
        auto* label = f.top.findChild<QLabel*>(QStringLiteral("lblBox_%1").arg(i));
        QVERIFY(box);
        QVERIFY(label);
        QCOMPARE(box, f.grid->Box(i));
        QCOMPARE(label->buddy(), box);
        QCOMPARE(label->text(), QStringLiteral("%1:").arg(i + 1, 2, 10, QChar(u'0')));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Box %1").arg(i + 1));
    }
    QVERIFY(!f.top.findChild<QWidget*>(QStringLiteral("txtBox_20")));
    // Filled column by column: box 4 stands below box 3's column top, beside box 1.
    QCOMPARE(f.grid->Box(4)->x(), f.grid->Box(3)->x());
    QCOMPARE(f.grid->Box(3)->x() - f.grid->Box(0)->x(), f.grid->ColumnWidth());
    QCOMPARE(f.grid->Box(1)->y(), f.grid->Box(4)->y());
    QVERIFY(f.grid->ColumnWidth() >= 90);
    QCOMPARE(f.grid->width(), 2 * f.grid->ColumnWidth());
}

void TestBoxGrid::tabOrderFollowsTheIndex() {
    Fixture f;
    QVERIFY(f.Active());
    f.grid->Box(0)->setFocus();
    for (int i = 1; i < 20; ++i) {
        // The key goes to whichever widget has the focus, which the previous pass has shown to be
        // box i - 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.grid->Box(i));
    }
}

void TestBoxGrid::signalsCarryTheIndex() {
    Fixture f;
    QVERIFY(f.Active());
    // Focused before the spies exist, so entering box 3 is not recorded but leaving it is.
    f.grid->Box(3)->setFocus();
    QSignalSpy entered(f.grid, &BoxGrid::FocusEntered);
    QSignalSpy left(f.grid, &BoxGrid::FocusLeft);
    QSignalSpy enter(f.grid, &BoxGrid::EnterPressed);
    QSignalSpy changed(f.grid, &BoxGrid::TextChanged);

    f.grid->Box(5)->setFocus();
    QTest::keyClicks(f.grid->Box(5), "ab");
    QTest::keyClick(f.grid->Box(5), Qt::Key_Return);
    f.grid->Box(12)->setFocus();

    QCOMPARE(entered.size(), 2);
    QCOMPARE(entered[0][0].toInt(), 5);
    QCOMPARE(entered[1][0].toInt(), 12);
    QCOMPARE(left.size(), 2);
    QCOMPARE(left[0][0].toInt(), 3);
    QCOMPARE(left[1][0].toInt(), 5);
    QCOMPARE(enter.size(), 1);
    QCOMPARE(enter[0][0].toInt(), 5);
    // One change for each typed letter; Return adds none.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[1][0].toInt(), 5);
}

void TestBoxGrid::columnPaging() {
    Fixture f;
    QVERIFY(f.InView(0));
    QVERIFY(f.InView(5));
    QVERIFY(!f.InView(6));

    f.grid->ShowColumns(3);
    QCOMPARE(f.grid->FirstColumn(), 3);
    // Columns 3 and 4 hold boxes 9 to 14, so 8 and 15 are the nearest ones outside.
    QVERIFY(!f.InView(8));
    QVERIFY(f.InView(9));
    QVERIFY(f.InView(14));
    QVERIFY(!f.InView(15));

    // Paging never leaves empty columns in view.
    f.grid->ShowColumns(99);
    // The last allowed first column is 7 - 2 = 5, which shows columns 5 and 6.
    QCOMPARE(f.grid->FirstColumn(), 5);
    QVERIFY(f.InView(19));
    f.grid->ShowColumns(-1);
    QCOMPARE(f.grid->FirstColumn(), 0);

    // Bringing a box into view moves as little as it can.
    QVERIFY(!f.grid->ShowColumnOf(4));
    // The result tells whether the grid had to page: box 4 in column 1 was already visible, so
    // that call returned false.
    QVERIFY(f.grid->ShowColumnOf(10)); // column 3: columns 2 and 3 in view
    QCOMPARE(f.grid->FirstColumn(), 2);
    QVERIFY(f.grid->ShowColumnOf(2)); // column 0
    QCOMPARE(f.grid->FirstColumn(), 0);
}

QTEST_MAIN(TestBoxGrid)
#include "tst_box_grid.moc"
