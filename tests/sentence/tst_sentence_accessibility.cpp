// Screen readers and GUI test tools find the controls of the sentence windows by what the user
// sees: an input answers its label's caption (or the name it has where no label stands beside
// it), a button its caption.
#include "helpers/find_child.h"
#include "sentence/dlg_ca_pc.h"
#include "sentence/dlg_err_log.h"
#include "sentence/dlg_pc_ca.h"
#include "sentence/frm_set_path.h"
#include "sentence_fixture.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>

using namespace kr471;
using kr471::test::Child;
using kr471::test::SentenceFixture;

namespace {

// The windows, built the way the table editor builds them.
struct Windows : SentenceFixture {
    QWidget editor;
    std::unique_ptr<QDialog> window;

    void Build(const QString& name, int slotCount = 512) {
        UseSlots(slotCount);
        if (name == QLatin1String("dlgPcCa"))
            window = std::make_unique<dlgPcCa>(doc, fs, prompter, drives, &editor);
        else if (name == QLatin1String("dlgCaPc"))
            window = std::make_unique<dlgCaPc>(doc, fs, prompter, drives);
        else if (name == QLatin1String("frmSetPath"))
            window = std::make_unique<frmSetPath>(doc, fs, prompter, drives);
        else
            window = std::make_unique<dlgErrLog>(QStringList{"ONE.MP2", "TWO.MP2"});
        QCOMPARE(window->objectName(), name);
    }
};

QString AccessibleName(QWidget* w) {
    // On Linux Qt answers a list's current entry as its name and tells its caption through a
    // label's relation; the name it is given is what the other platforms read.
    if (qobject_cast<QComboBox*>(w))
        return w->accessibleName();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

bool IsInput(QWidget* w) {
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
        return false; // the edit inside an editable list is named through the list
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
        return false; // the parts Qt builds into a view, such as its scroll bars
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSlider*>(w);
}

} // namespace

class TestSentenceAccessibility : public QObject {
    Q_OBJECT
private slots:
    void ControlNames_data();
    void ControlNames();
    void SlotBoxesAnswerTheirSlotNumber_data();
    void SlotBoxesAnswerTheirSlotNumber();
    void EveryInputIsNamed_data();
    void EveryInputIsNamed();
};

void TestSentenceAccessibility::ControlNames_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    const QList<std::pair<const char*, const char*>> table = {
        {"cmdsentPath", "Path set"}, {"cmdPcCaAll", "All file"},     {"cmdPcCaDel", "Delete"},
        {"cmdPcCaIns", "Insert"},    {"cmdPcCaMov", "Move forward"}, {"cmdPcCaApp", "Apply"},
        {"cmdPcCaOk", "OK"},         {"cmdPcCaClose", "Cancel"},     {"hscCaPc", "Slot columns"},
    };
    for (const auto& [control, name] : table)
        QTest::addRow("dlgPcCa %s", control) << "dlgPcCa" << control << name;
    const QList<std::pair<const char*, const char*>> copyTable = {
        {"cmdCaPcDir", "Path Set"},
        {"txtCaPcAllInp", "Folder name"},
        {"txtCaPcAll", "All sentence file being copied"},
        {"cmdCaPcAll", "All sentence Start"},
        {"txtCaPcSelInp", "Filename"},
        {"txtCaPcSel", "Selected file being copied"},
        {"cmdCaPcSel", "Sentence selection Start"},
        {"cmdCaPcClose", "Exit"},
    };
    for (const auto& [control, name] : copyTable)
        QTest::addRow("dlgCaPc %s", control) << "dlgCaPc" << control << name;
    QTest::newRow("frmSetPath drives") << "frmSetPath"
                                       << "drvSetPath"
                                       << "Drive";
    QTest::newRow("frmSetPath folders") << "frmSetPath"
                                        << "dirSetPath"
                                        << "Folder";
    QTest::newRow("frmSetPath files") << "frmSetPath"
                                      << "filSentSel"
                                      << "Files";
    QTest::newRow("frmSetPath OK") << "frmSetPath"
                                   << "OKButton"
                                   << "OK";
    QTest::newRow("frmSetPath Cancel") << "frmSetPath"
                                       << "CancelButton"
                                       << "Cancel";
    QTest::newRow("dlgErrLog list") << "dlgErrLog"
                                    << "listErr"
                                    << "Not find file list";
    QTest::newRow("dlgErrLog Ok") << "dlgErrLog"
                                  << "OKButton"
                                  << "Ok";
}

void TestSentenceAccessibility::ControlNames() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    Windows w;
    w.Build(window);
    QCOMPARE(AccessibleName(Child<QWidget>(w.window.get(), control)), name);
}

void TestSentenceAccessibility::SlotBoxesAnswerTheirSlotNumber_data() {
    QTest::addColumn<int>("slotCount");
    QTest::newRow("128") << 128;
    QTest::newRow("512") << 512;
}

// Each box of the card's slots, also those scrolled out of sight, is named by its slot number
// as the label beside it shows it; the label points at its box.
void TestSentenceAccessibility::SlotBoxesAnswerTheirSlotNumber() {
    QFETCH(int, slotCount);
    Windows w;
    w.Build("dlgPcCa", slotCount);
    for (int i = 0; i < slotCount; ++i) {
        const QString number = QStringLiteral("%1").arg(i + 1, 3, 10, QChar(u'0'));
        auto* box = Child<QLineEdit>(w.window.get(), QStringLiteral("TxtPcCa_%1").arg(i));
        auto* label = Child<QLabel>(w.window.get(), QStringLiteral("lblPcCa_%1").arg(i));
        QCOMPARE(AccessibleName(box), "Slot " + number);
        QCOMPARE(label->text(), number + ':');
        QCOMPARE(label->buddy(), box);
    }
}

void TestSentenceAccessibility::EveryInputIsNamed_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("dlgPcCa") << "dlgPcCa";
    QTest::newRow("dlgCaPc") << "dlgCaPc";
    QTest::newRow("frmSetPath") << "frmSetPath";
    QTest::newRow("dlgErrLog") << "dlgErrLog";
}

// A control added later without a name shows here.
void TestSentenceAccessibility::EveryInputIsNamed() {
    QFETCH(QString, window);
    Windows w;
    w.Build(window);
    QStringList unnamed;
    int seen = 0;
    for (QWidget* input : w.window->findChildren<QWidget*>()) {
        if (!IsInput(input) || !input->isVisibleTo(w.window.get()))
            continue;
        ++seen;
        if (AccessibleName(input).trimmed().isEmpty())
            unnamed << input->objectName() + u' ' + input->metaObject()->className();
    }
    QVERIFY(seen > 0);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
}

QTEST_MAIN(TestSentenceAccessibility)
#include "tst_sentence_accessibility.moc"
