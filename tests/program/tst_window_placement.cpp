/*
 * Checks two placement functions on plain numbers: one staggers windows diagonally below a row of
 * controls, the other moves a single window back inside an area. Both take only numbers, points,
 * sizes and rectangles, so no window or application object is needed.
 */
#include "program/window_placement.h"

#include <QTest>

using namespace kr471;

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void cascadeStartsBelowTheControls();
    void cascadeKeepsTheLastTitleBarInTheArea_data();
    void cascadeKeepsTheLastTitleBarInTheArea();
    void fitInside_data();
    void fitInside();
};

void TestWindowPlacement::cascadeStartsBelowTheControls() {
    const QSize area(820, 540);
    const QRect controls(20, 90, 460, 60); // bottom at 149
    // QRect's bottom is y + height - 1 = 149, so slot 0 starts at y 150. Slot 7 lies 7 * 30 = 210
    // further both ways, at 20 + 210 = 230 and 150 + 210 = 360.
    QCOMPARE(CascadePosition(0, 8, area, controls, 30), QPoint(20, 150));
    QCOMPARE(CascadePosition(7, 8, area, controls, 30), QPoint(230, 360));
    // Controls outside the area (the tab stands elsewhere): the cascade starts at the corner.
    QCOMPARE(CascadePosition(0, 8, area, QRect(-500, -300, 100, 50), 30), QPoint(0, 0));
    QCOMPARE(CascadePosition(3, 8, area, QRect(), 30), QPoint(90, 90));
}

void TestWindowPlacement::cascadeKeepsTheLastTitleBarInTheArea_data() {
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("controls");
    QTest::addColumn<int>("step");
    QTest::newRow("room enough") << QSize(820, 540) << QRect(20, 90, 460, 60) << 30;
    QTest::newRow("short area") << QSize(820, 400) << QRect(20, 90, 460, 60) << 30;
    // Starting at 150 would already be outside. The last bar may start at 120 - 30 = 90 at most,
    // so eight bars need steps smaller than 30.
    QTest::newRow("very short area") << QSize(820, 120) << QRect(20, 90, 460, 60) << 30;
    // Seven steps of 30 reach x 210, past the width of 200.
    QTest::newRow("narrow area") << QSize(200, 540) << QRect(0, 0, 100, 40) << 30;
}

void TestWindowPlacement::cascadeKeepsTheLastTitleBarInTheArea() {
    QFETCH(QSize, area);
    QFETCH(QRect, controls);
    QFETCH(int, step);
    QPoint previous(-1, -1);
    for (int slot = 0; slot < 8; ++slot) {
        const QPoint p = CascadePosition(slot, 8, area, controls, step);
        QVERIFY(p.x() >= 0 && p.y() >= 0);
        // One step is taken as the height of a title bar, which must fit whole above the lower
        // edge.
        QVERIFY2(p.y() + step <= area.height(), qPrintable(QString::number(slot)));
        QVERIFY(p.x() < area.width());
        // Each window stands lower than the one before, so no title bar hides another.
        QVERIFY(p.y() > previous.y());
        previous = p;
    }
}

void TestWindowPlacement::fitInside_data() {
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("fits where wanted") << QPoint(10, 20) << QSize(400, 300) << QPoint(10, 20);
    QTest::newRow("too far right") << QPoint(600, 20) << QSize(400, 300) << QPoint(420, 20);
    QTest::newRow("too low") << QPoint(0, 400) << QSize(818, 324) << QPoint(0, 216);
    QTest::newRow("left of the area") << QPoint(-30, 10) << QSize(400, 300) << QPoint(0, 10);
    // 820 - 900 = -80 would put the left end of the window outside, so x stops at 0.
    QTest::newRow("wider than the area") << QPoint(50, 10) << QSize(900, 300) << QPoint(0, 10);
}

void TestWindowPlacement::fitInside() {
    QFETCH(QPoint, wanted);
    QFETCH(QSize, size);
    QFETCH(QPoint, placed);
    QCOMPARE(FitInside(wanted, size, QSize(820, 540)), placed);
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
