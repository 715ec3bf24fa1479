// The recovery copy follows the project: written while it holds work not saved (the working
// copy, what the explanation box holds included), removed once it holds none, and a copy an
// earlier run left is never touched.
#include "data/document.h"
#include "data/setting_reader.h"
#include "helpers/fake_file_system.h"
#include "platform/linux_file_system.h"
#include "platform/recovery_store.h"
#include "shell/recovery_keeper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace kr471;

namespace {

// Members are built in the order declared, and that order matters: the program folder is made
// before doc is given its path, and keeper comes last because it is given doc, store and a lambda
// reading typed. Destruction runs backwards, so the temporary folder goes last. The lambda holds
// this, so a Setup has to stay where it was built.
struct Setup {
    QTemporaryDir dir;
    bool made = QDir().mkpath(dir.filePath("program"));
    Document doc{dir.filePath("program")};
    LinuxFileSystem fs;
    RecoveryStore store{fs, dir.filePath("state/kr471")};
    std::optional<QString> typed; // the explanation box; none while no editor is open
    RecoveryKeeper keeper{doc, store, [this] { return typed; }};

    // A project as Open leaves it: read, applied, snapshot taken.
    void Open() {
        // The edits go into the working copy, are applied, and only then is the snapshot taken;
        // with this order the project starts with nothing unsaved.
        doc.NewSetting();
        doc.WorkSetting.Project.Name = "Station";
        doc.WorkSetting.Project.Explanation = "Platform 1";
        doc.ApplyEdits(SecAll);
        doc.TakeSnapshot();
        // Only the path is set; no file is created there, which unsavedWorkComesBack relies on at
        // its end.
        doc.SettingFilePath = dir.filePath("station.stf");
        doc.EditorOpen = true;
        // The same text as Explanation above, or the box would count as unsaved work from the
        // start.
        typed = "Platform 1";
    }
    bool CopyThere() const { return QFile::exists(store.CopyPath()); }
};

using Change = std::function<void(Setup&)>;
using Check = std::function<bool(const SettingData&)>;

} // namespace

// QFETCH passes columns through QVariant, which needs both function types known as metatypes; the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Check)

class TestRecoveryKeeper : public QObject {
    Q_OBJECT
private slots:
    void unsavedWorkComesBack_data();
    void unsavedWorkComesBack();
    void nothingUnsavedLeavesNothing();
    void savedOrDroppedRemovesTheCopy_data();
    void savedOrDroppedRemovesTheCopy();
    void earlierCopyIsLeftAlone();
    void failedWriteIsTriedAgain();
    void intervalFromTheEnvironment_data();
    void intervalFromTheEnvironment();
};

void TestRecoveryKeeper::unsavedWorkComesBack_data() {
    QTest::addColumn<Change>("edit");
    QTest::addColumn<Check>("restored");
    // Applied, but no new snapshot is taken, so the change still counts as unsaved.
    QTest::newRow("applied, not saved") << Change([](Setup& s) {
        s.doc.WorkSetting.Project.Creator = "Anna";
        s.doc.ApplyEdits(SecProject);
    }) << Check([](const SettingData& d) { return d.Project.Creator == "Anna"; });
    // ApplyEdits is not called, so the change exists only in the working copy.
    QTest::newRow("program edit not applied") << Change([](Setup& s) {
        s.doc.WorkSetting.Programs[4].Name = "EVENING";
        s.doc.WorkSetting.Steps[4][1] = "0007";
    }) << Check([](const SettingData& d) {
        return d.Programs[4].Name == "EVENING" && d.Steps[4][1] == "0007";
    });
    // The document still holds "Platform 1"; the new text can reach the copy only through the
    // keeper's callback.
    QTest::newRow("explanation typed, box not left")
        << Change([](Setup& s) { s.typed = "Platform 1\r\nand 2"; })
        << Check(
               [](const SettingData& d) { return d.Project.Explanation == "Platform 1\r\nand 2"; });
    // An empty string is still a value: the box is open and blank, so it replaces "Platform 1". An
    // optional without a value would mean that no editor is open.
    QTest::newRow("explanation box emptied")
        << Change([](Setup& s) { s.typed = ""; })
        << Check([](const SettingData& d) { return d.Project.Explanation.isEmpty(); });
}

void TestRecoveryKeeper::unsavedWorkComesBack() {
    QFETCH(Change, edit);
    QFETCH(Check, restored);
    Setup s;
    s.Open();
    edit(s);
    QVERIFY(s.keeper.Unsaved());
    QVERIFY(s.keeper.UpdateNow());
    const auto found = s.store.Find();
    QVERIFY(found);
    QCOMPARE(found->Origin, s.dir.filePath("station.stf"));

    // A fresh document, so the values checked below can only come from the bytes of the copy.
    Document back(s.dir.filePath("program"));
    QCOMPARE(ReadSettingBytes(back, s.store.Read().Value, s.fs).Outcome, ReadOutcome::Read);
    QVERIFY(restored(back.WorkSetting));
    QCOMPARE(back.WorkSetting.Project.Name, QString("Station"));
    // The user's file is never the copy.
    QVERIFY(!QFile::exists(s.dir.filePath("station.stf")));
}

void TestRecoveryKeeper::nothingUnsavedLeavesNothing() {
    Setup s;
    // True means that nothing failed, not that a copy exists: it is also the result when there is
    // nothing to write.
    QVERIFY(s.keeper.UpdateNow()); // no project
    s.Open();
    QVERIFY(!s.keeper.Unsaved());
    QVERIFY(s.keeper.UpdateNow());
    // The surveillance flag is not part of the compared data.
    s.doc.SetSurveillanceOn(false);
    QVERIFY(s.keeper.UpdateNow());
    QVERIFY(!s.CopyThere());
    QVERIFY(!QDir(s.store.Folder()).exists() || QDir(s.store.Folder()).isEmpty());
}

void TestRecoveryKeeper::savedOrDroppedRemovesTheCopy_data() {
    QTest::addColumn<Change>("end");
    // Applying and taking a new snapshot stands for the save; no setting file is written.
    QTest::newRow("saved") << Change([](Setup& s) {
        s.doc.ApplyEdits(SecAll);
        s.doc.TakeSnapshot();
    });
    QTest::newRow("project closed without saving") << Change([](Setup& s) {
        s.doc.NewSetting();
        s.typed.reset();
    });
}

void TestRecoveryKeeper::savedOrDroppedRemovesTheCopy() {
    QFETCH(Change, end);
    Setup s;
    s.Open();
    s.doc.WorkSetting.Card.Name = "NORTH";
    // A copy has to exist first, or its absence after the second update would prove nothing.
    QVERIFY(s.keeper.UpdateNow());
    QVERIFY(s.CopyThere());
    end(s);
    QVERIFY(s.keeper.UpdateNow());
    QVERIFY(!s.CopyThere());
    QVERIFY(!s.store.Find());
}

void TestRecoveryKeeper::earlierCopyIsLeftAlone() {
    Setup s;
    {
        // A second store on the same folder plays the earlier run; it is finished and gone before
        // the keeper's first update.
        RecoveryStore earlier(s.fs, s.store.Folder());
        earlier.Write("PJNAME,Before,\r\n", QString());
        QVERIFY(earlier.Finish());
    }
    QVERIFY(s.keeper.UpdateNow()); // nothing unsaved here, but the copy is not this run's
    QCOMPARE(s.store.Read().Value, QByteArray("PJNAME,Before,\r\n"));
    // Restored, the copy is this run's: once the work is saved it goes.
    s.keeper.Adopt();
    // The project is as it was at the first update, so Adopt alone makes the difference between
    // keeping the copy and removing it.
    QVERIFY(s.keeper.UpdateNow());
    QVERIFY(!s.CopyThere());
}

// A full disk at one interval: the next interval writes the unchanged project again.
void TestRecoveryKeeper::failedWriteIsTriedAgain() {
    QTemporaryDir dir;
    Document doc(dir.filePath("program"));
    test::FakeFileSystem fs;
    RecoveryStore store(fs, dir.filePath("state/kr471"));
    // Built without Setup, because the store needs the fake file system; the callback reports that
    // no editor is open.
    RecoveryKeeper keeper(doc, store, [] { return std::nullopt; });
    doc.WorkSetting.Project.Name = "Station";
    // One failure is armed: the first update meets it and returns false, the second goes through.
    fs.FailWrite(1, ENOSPC);
    QVERIFY(!keeper.UpdateNow());
    QVERIFY(!fs.FileExists(store.CopyPath()));
    QVERIFY(keeper.UpdateNow());
    QVERIFY(fs.FileExists(store.CopyPath()));
    // Counted after the successful write, so an equal count later shows that the third update
    // wrote nothing.
    const int writes = fs.WritesDone();
    QVERIFY(keeper.UpdateNow()); // written, unchanged: not written again
    QCOMPARE(fs.WritesDone(), writes);
}

void TestRecoveryKeeper::intervalFromTheEnvironment_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("ms");
    // A default QByteArray is null, which the test turns into removing the variable instead of
    // setting it to an empty value.
    QTest::newRow("unset") << QByteArray() << 60000;
    QTest::newRow("set") << QByteArray("250") << 250;
    QTest::newRow("not a number") << QByteArray("soon") << 60000;
    // Zero gets the default of 60000 ms, just as text that is no number does.
    QTest::newRow("zero") << QByteArray("0") << 60000;
}

void TestRecoveryKeeper::intervalFromTheEnvironment() {
    QFETCH(QByteArray, value);
    QFETCH(int, ms);
    if (value.isNull())
        qunsetenv("KR471_RECOVERY_INTERVAL_MS");
    else
        qputenv("KR471_RECOVERY_INTERVAL_MS", value);
    QCOMPARE(RecoveryKeeper::IntervalMs(), ms);
    // The environment belongs to the whole process, so the value is removed before anything else
    // runs.
    qunsetenv("KR471_RECOVERY_INTERVAL_MS");
}

QTEST_MAIN(TestRecoveryKeeper)
#include "tst_recovery_keeper.moc"
