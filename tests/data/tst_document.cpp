/*
 * Tests how the setting document keeps its copies apart. An edit goes into WorkSetting, ApplyEdits
 * carries it section by section into CurrentSetting, and RevertEdits goes the other way;
 * EditsEqual compares these two. SnapshotEqual looks at the applied copy, so it notices an edit
 * only once that is applied, until TakeSnapshot is called. Further tests cover the defaults that
 * NewSetting restores, values that take no part in the comparisons, and the splitting of a path
 * into name and folder.
 */
#include "data/document.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace kr471;

// A test table stores its values in QVariant, which needs the type declared, and the macro has to
// stand outside any namespace. Edit below is only another name for this type, so the one
// declaration serves its column.
Q_DECLARE_METATYPE(std::function<void(SettingData&)>)

namespace {
using Edit = std::function<void(SettingData&)>;
}

class TestDocument : public QObject {
    Q_OBJECT
private slots:
    void newSettingDefaults() {
        Document doc("/prog/kr471");
        // Make every copy differ first, so NewSetting has to restore them all.
        doc.WorkSetting.Project.Name = "x";
        doc.WorkSetting.Steps[3][7] = "0001";
        doc.ApplyEdits(SecAll);
        doc.SetSurveillanceOn(false);
        doc.EditorOpen = true;
        doc.NewSetting();

        const SettingData& w = doc.WorkSetting;
        QCOMPARE(w.Project.Name, QString());
        QCOMPARE(w.Project.Creator, QString());
        QCOMPARE(w.Project.Explanation, QString());
        QCOMPARE(w.Card.Name, QString());
        QCOMPARE(w.Card.SettingFileName, QString("KR471.CSV"));
        // 166 is 0xA6, the attribute of a 128-slot card; the 230 (0xE6) used further down differs
        // from it only in bit 0x40.
        QCOMPARE(w.Card.Attribute, 166);
        QCOMPARE(w.SlotCountUsed(), 128);
        for (const SentenceSlot& slot : w.Slots) {
            QVERIFY(slot.FileName.isEmpty() && slot.Control.isEmpty());
            QCOMPARE(slot.SentenceNo, 0);
        }
        QCOMPARE(w.Programs[0].Name, QString("P001"));
        QCOMPARE(w.Programs[63].Name, QString("P064"));
        for (int p = 0; p < ProgramCount; ++p) {
            QCOMPARE(w.Programs[p].Name, QString("P%1").arg(p + 1, 3, 10, QChar('0')));
            QCOMPARE(w.Programs[p].Option, 0x2D01u);
            QCOMPARE(w.Programs[p].RepeatCount, 1);
            QCOMPARE(w.Programs[p].RepeatInterval, 0);
            // The first step defaults to the program's own number in four digits, so p = 2 holds
            // 0003; the other 127 stay empty.
            QCOMPARE(w.Steps[p][0], QString("%1").arg(p + 1, 4, 10, QChar('0')));
            for (int s = 1; s < StepCount; ++s)
                QVERIFY(w.Steps[p][s].isEmpty());
        }
        QVERIFY(doc.SurveillanceOn());
        QCOMPARE(doc.SettingFilePath, QString("/prog/kr471"));
        QCOMPARE(doc.SettingFileName, QString("New File"));
        QCOMPARE(doc.SettingFileFolder, QString("/prog/kr471"));
        QCOMPARE(doc.SentenceFolder, QString("/prog/kr471/"));
        QVERIFY(!doc.EditorOpen);
        // Together these two checks show that all copies agree: the first compares working with
        // applied, the second applied with snapshot.
        QVERIFY(doc.EditsEqual(SecAll));
        QVERIFY(doc.SnapshotEqual());
    }

    // Which comparisons see a change made to WorkSetting alone.
    void sectionsSeeTheirFields_data() {
        // A bool is the answer expected from EditsEqual for that section after the edit, so false
        // marks the section that must notice the change. Each row needs exactly one false, because
        // sectionsSeeTheirFields picks the section to apply by it.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("tables");
        QTest::addColumn<bool>("steps");
        // Taking e as Edit turns the lambda into the std::function the column is declared with;
        // QtTest stops on a value of another type. The values must be streamed in the order of the
        // columns.
        const auto row = [](const char* name, Edit e, bool p, bool t, bool s) {
            QTest::newRow(name) << e << p << t << s;
        };
        row(
            "project name", [](SettingData& d) { d.Project.Name = "A"; }, false, true, true);
        row(
            "creator", [](SettingData& d) { d.Project.Creator = "A"; }, false, true, true);
        row(
            "explanation", [](SettingData& d) { d.Project.Explanation = "a\r\nb"; }, false, true,
            true);
        row(
            "card name", [](SettingData& d) { d.Card.Name = "C"; }, true, false, true);
        row(
            "card attribute", [](SettingData& d) { d.Card.Attribute = 230; }, true, false, true);
        row(
            "card file name", [](SettingData& d) { d.Card.SettingFileName = "X"; }, true, false,
            true);
        row(
            "slot 512 file", [](SettingData& d) { d.Slots[511].FileName = "A.MP2"; }, true, false,
            true);
        row(
            "slot control", [](SettingData& d) { d.Slots[3].Control = "A004"; }, true, false, true);
        row(
            "slot number", [](SettingData& d) { d.Slots[3].SentenceNo = 4; }, true, false, true);
        row(
            "program name letter case", [](SettingData& d) { d.Programs[0].Name = "p001"; }, true,
            false, true);
        row(
            "option", [](SettingData& d) { d.Programs[63].Option = 0x6D01; }, true, false, true);
        row(
            "count", [](SettingData& d) { d.Programs[5].RepeatCount = 0; }, true, false, true);
        row(
            "interval", [](SettingData& d) { d.Programs[5].RepeatInterval = 7; }, true, false,
            true);
        row(
            "a step", [](SettingData& d) { d.Steps[10][127] = "2005"; }, true, true, false);
        // Program 64 starts with 0064 by default; 0063 has the same length, so a comparison of
        // lengths would miss the change.
        row(
            "a step's code, the same length", [](SettingData& d) { d.Steps[63][0] = "0063"; }, true,
            true, false);
    }
    // Steps are told equal by their text: the same codes made anew, not copied, are equal.
    void stepsEqualByTheirText() {
        Document doc("/prog");
        // Building a QString from pointer and length copies the characters, while a plain
        // assignment would share the buffer and leave nothing to test.
        for (int p = 0; p < ProgramCount; ++p)
            for (int s = 0; s < StepCount; ++s)
                doc.WorkSetting.Steps[p][s] = QString(doc.CurrentSetting.Steps[p][s].constData(),
                                                      doc.CurrentSetting.Steps[p][s].size());
        doc.WorkSetting.Steps[7][5] = QStringLiteral("1234");
        doc.CurrentSetting.Steps[7][5] = QString::fromLatin1("1234");
        // Guards the test itself: with a shared buffer, equal addresses would already decide the
        // comparison and the text would not matter.
        QVERIFY(doc.WorkSetting.Steps[0][0].constData() !=
                doc.CurrentSetting.Steps[0][0].constData());
        QVERIFY(doc.EditsEqual(SecSteps));
        QVERIFY(doc.EditsEqual(SecAll));
        doc.WorkSetting.Steps[7][5] = QStringLiteral("1235");
        QVERIFY(!doc.EditsEqual(SecSteps));
    }
    void sectionsSeeTheirFields() {
        QFETCH(Edit, edit);
        QFETCH(bool, project);
        QFETCH(bool, tables);
        QFETCH(bool, steps);
        Document doc("/prog");
        edit(doc.WorkSetting);
        QCOMPARE(doc.EditsEqual(SecProject), project);
        QCOMPARE(doc.EditsEqual(SecTables), tables);
        QCOMPARE(doc.EditsEqual(SecSteps), steps);
        QVERIFY(!doc.EditsEqual(SecAll));
        QVERIFY(doc.EditsEqual(SectionCode(7))); // unknown codes compare equal
        QVERIFY(doc.SnapshotEqual());

        // Applying one section applies exactly that section.
        const SectionCode section = !project ? SecProject : !tables ? SecTables : SecSteps;
        // The two sections the edit does not belong to are applied first; if either carried the
        // change over, SecAll would already compare equal.
        for (SectionCode other : {SecProject, SecTables, SecSteps})
            if (other != section) {
                doc.ApplyEdits(other);
                QVERIFY(!doc.EditsEqual(SecAll));
            }
        doc.ApplyEdits(section);
        QVERIFY(doc.EditsEqual(SecAll));
        QVERIFY(!doc.SnapshotEqual());
        doc.TakeSnapshot();
        QVERIFY(doc.SnapshotEqual());

        // Reverting brings the applied copy back into the working copy.
        Document fresh("/prog");
        edit(fresh.WorkSetting);
        // Only this section was edited, so reverting it alone must make all sections equal again.
        fresh.RevertEdits(section);
        QVERIFY(fresh.EditsEqual(SecAll));
    }

    void applyProjectLeavesProgramNameUnapplied() {
        Document doc("/prog");
        doc.WorkSetting.Project.Name = "Station";
        doc.WorkSetting.Programs[2].Name = "Gong";
        doc.ApplyEdits(SecProject);
        QCOMPARE(doc.CurrentSetting.Project.Name, QString("Station"));
        // A program's name belongs to SecTables, so it stays P003 here and the last check still
        // finds an unapplied edit.
        QCOMPARE(doc.CurrentSetting.Programs[2].Name, QString("P003"));
        QVERIFY(doc.EditsEqual(SecProject));
        QVERIFY(!doc.EditsEqual(SecAll));
    }

    void unknownSectionDoesNothing() {
        Document doc("/prog");
        doc.WorkSetting.Project.Name = "A";
        doc.WorkSetting.Steps[0][0] = "0002";
        // Neither 3 nor -1 is a section code: applying must leave CurrentSetting as it was, and
        // reverting must leave WorkSetting.
        doc.ApplyEdits(SectionCode(3));
        doc.RevertEdits(SectionCode(-1));
        QCOMPARE(doc.CurrentSetting.Project.Name, QString());
        QCOMPARE(doc.WorkSetting.Project.Name, QString("A"));
        QCOMPARE(doc.CurrentSetting.Steps[0][0], QString("0001"));
    }

    void applicationValuesAreNoPartOfTheDocument() {
        Document doc("/prog");
        QSignalSpy spy(&doc, &Document::SurveillanceChanged);
        doc.SetSurveillanceOn(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        doc.CardSlot = "/media/card";
        doc.CardSlotReady = true;
        doc.SentenceFolder = "/elsewhere/";
        QVERIFY(doc.EditsEqual(SecAll));
        QVERIFY(doc.SnapshotEqual());
    }

    void slotsBeyond128AreStillCopied() {
        Document doc("/prog");
        QCOMPARE(doc.WorkSetting.SlotCountUsed(), 128);
        // Index 300 is slot number 301. The card attribute is untouched, so the card still counts
        // as one of 128 slots, yet the entry must be compared and copied all the same.
        doc.WorkSetting.Slots[300] = {"LATE.MP2", "A301", 301};
        QVERIFY(!doc.EditsEqual(SecTables));
        doc.ApplyEdits(SecTables);
        QCOMPARE(doc.CurrentSetting.Slots[300].FileName, QString("LATE.MP2"));
        QVERIFY(!doc.SnapshotEqual());
    }

    void fileNameParts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("full path") << "/home/a/Station.stf"
                                   << "Station.stf"
                                   << "/home/a/";
        QTest::newRow("root") << "/x.stf"
                              << "x.stf"
                              << "/";
        // Without a slash the path is ignored, and the values set by the constructor remain.
        QTest::newRow("no slash keeps both") << "x.stf"
                                             << "New File"
                                             << "/prog";
    }
    void fileNameParts() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        Document doc("/prog");
        doc.SetFileNameParts(path);
        QCOMPARE(doc.SettingFileName, name);
        QCOMPARE(doc.SettingFileFolder, folder);
    }
};

// The guiless main runs the tests under a QCoreApplication, so no display is needed. The moc
// output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
