#include "widgets/elided_label.h"

#include <QTest>
#include <QVBoxLayout>

using namespace kr471;

class TestElidedLabel : public QObject {
    Q_OBJECT
private slots:
    void longTextNeverWidensItsWindow();
};

// A reason of a hundred characters in a window laid out for its controls: the window keeps its
// size, the label shortens what it draws, and its text stays whole.
void TestElidedLabel::longTextNeverWidensItsWindow() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* label = new ElidedLabel(QStringLiteral("Length: 2.5 s"), &window);
    layout->addWidget(label);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize before = window.size();
    QVERIFY(!label->Elided());

    const QString reason = QStringLiteral("Length: ? step 5 (A004): STEREO.MP2: stereo; the unit "
                                          "plays single-channel (mono) files only + 1 M steps");
    label->setText(reason);
    layout->activate();
    QCOMPARE(window.size(), before);
    QCOMPARE(label->text(), reason);
    QVERIFY(label->Elided());
}

QTEST_MAIN(TestElidedLabel)
#include "tst_elided_label.moc"
