/*
 * Runs CardImageJob on a small project and checks its progress, its prompts and the files it
 * leaves. The fixture builds one program folder and document, which the job tests share, and each
 * of these builds its own job, progress and prompter. The jobs write to one temporary folder, and
 * Left() lists the images there, so an image left by one test changes what a later one sees. The
 * label rules are checked apart from the job, from a table.
 */
#include "card/card_image.h"
#include "card/card_sounds.h"
#include "data/document.h"
#include "data/setting_writer.h"
#include "helpers/file_bytes.h"
#include "helpers/scripted_prompter.h"
#include "platform/linux_file_system.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

namespace {

// Counts what the job tells, and asks it to stop once stopAfter files are done.
struct CountingProgress : JobProgress {
    // -1 lets the job run to its end; 0 would ask for a stop before the first file.
    int stopAfter = -1;
    // No real total is negative, so -1 shows that Begin was not called.
    int files = -1;
    qint64 bytes = -1;
    QStringList started;
    qint64 finished = 0;
    int done = 0;
    void Begin(int f, qint64 b) override {
        files = f;
        bytes = b;
    }
    void StartFile(const QString& name) override { started << name; }
    void Advance(qint64) override {}
    // With stopAfter = 2, StopWanted() turns true on the second call of this.
    void FinishFile(qint64 size) override {
        finished += size;
        ++done;
    }
    bool StopWanted() const override { return stopAfter >= 0 && done >= stopAfter; }
};

} // namespace

// The card image as a job: what it tells, how it stops, what it leaves when it fails.
class TestCardImage : public QObject {
    Q_OBJECT
private:
    // Declared before doc_, so it is destroyed after it: the folder outlives the document that
    // uses it.
    QTemporaryDir tmp_;
    std::unique_ptr<Document> doc_;
    LinuxFileSystem fs_;

    QString Project() const { return tmp_.filePath("program/Hall"); }
    // Hidden names count too, so a partial image under a dotted name would show. Subfolders are
    // not searched.
    QStringList Left() const {
        return QDir(tmp_.path()).entryList({"*.img*", ".*.img*"}, QDir::Files | QDir::Hidden);
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        // A skip here skips every test of the class, the label table too.
        if (QStandardPaths::findExecutable("mcopy").isEmpty())
            QSKIP("mtools is not installed");
        // Makes the program folder as well, which the copy of the tone below needs.
        QDir().mkpath(Project());
        doc_ = std::make_unique<Document>(tmp_.filePath("program"));
        doc_->NewSetting();
        QVERIFY(QFile::copy(KR471_SOURCE_DIR "/resources/SIN1KHZ.MP2",
                            tmp_.filePath("program/SIN1KHZ.MP2")));
        const QStringList names{"ONE.MP2", "TWO.MP2", "THREE.MP2"};
        for (int slot = 0; slot < names.size(); ++slot) {
            // Slot 0 becomes ONE.MP2 with control "A001" and number 1, slot 2 THREE.MP2 with
            // "A003" and 3. The payloads of 1000, 2000 and 3000 bytes give each file a size of its
            // own.
            doc_->WorkSetting.Slots[std::size_t(slot)] = SentenceSlot{
                names[slot], QStringLiteral("A%1").arg(slot + 1, 3, 10, QChar('0')), slot + 1};
            WriteBytes(Project() + '/' + names[slot], Sentence(QByteArray(1000 * (slot + 1), 'x')));
        }
        doc_->ApplyEdits(SecAll);
    }

    void tellsEveryFileItPuts() {
        CardImageJob job(SourceOfCardWrite(*doc_, Project()), fs_, tmp_.filePath("told.img"));
        QCOMPARE(job.Title(), QStringLiteral("Export card image"));
        QVERIFY(job.CanStop());
        CountingProgress progress;
        ScriptedPrompter prompter;
        job.Run(progress, prompter);
        // Compared before Made(), so that a failing run shows the text of its prompt.
        QCOMPARE(prompter.Texts(), QStringList());
        QVERIFY(job.Made());
        QCOMPARE(progress.started,
                 (QStringList{"KR471.CSV", "SIN1KHZ.MP2", "ONE.MP2", "TWO.MP2", "THREE.MP2"}));
        QCOMPARE(progress.files, 5);
        const qint64 tone = QFileInfo(tmp_.filePath("program/SIN1KHZ.MP2")).size();
        // Each sentence file counts as one tone's length plus its payload, hence three tones and
        // 6000 bytes.
        const qint64 sentences = 3 * tone + 1000 + 2000 + 3000;
        QCOMPARE(progress.bytes, WriteCardRecords(*doc_).size() + tone + sentences);
        // The sizes told file by file must add up to the total told at the start.
        QCOMPARE(progress.finished, progress.bytes);
        // The next test expects Left() to be empty.
        QVERIFY(QFile::remove(tmp_.filePath("told.img")));
    }

    // Stopped between two files, it leaves neither an image nor a part of one.
    void aStoppedImageLeavesNothing() {
        const QString image = tmp_.filePath("stopped.img");
        CardImageJob job(SourceOfCardWrite(*doc_, Project()), fs_, image);
        CountingProgress progress;
        // The setting file and the tone are finished; ONE.MP2 must not start.
        progress.stopAfter = 2;
        ScriptedPrompter prompter;
        job.Run(progress, prompter);
        QVERIFY(job.Stopped());
        QVERIFY(!job.Made());
        QCOMPARE(progress.started, (QStringList{"KR471.CSV", "SIN1KHZ.MP2"}));
        QCOMPARE(prompter.Texts(), QStringList());
        QCOMPARE(Left(), QStringList());
    }

    // A tool that fails is named with its own words; an image already there stays as it was.
    void aFailingToolKeepsTheOldImage() {
        const QString image = tmp_.filePath("kept.img");
        WriteBytes(image, "the image of yesterday");
        CardImageJob job(SourceOfCardWrite(*doc_, Project()), fs_, image);
        CardImageJob::Programs programs;
        // Nothing creates this path, so the program cannot be started.
        programs.mcopy = tmp_.filePath("no-such-mcopy");
        job.SetPrograms(programs);
        CountingProgress progress;
        ScriptedPrompter prompter;
        job.Run(progress, prompter);
        QVERIFY(!job.Made());
        // Checked first, because the lines below index entry 0.
        QCOMPARE(prompter.All().size(), 1);
        QCOMPARE(prompter.All()[0].Text, QStringLiteral("The card image cannot be made."));
        // Only the path and the colon are fixed here; the words after them are left open.
        QVERIFY2(prompter.All()[0].Detail.startsWith(tmp_.filePath("no-such-mcopy") + ": "),
                 qPrintable(prompter.All()[0].Detail));
        QCOMPARE(prompter.All()[0].Icon, PromptIcon::Information);
        QCOMPARE(ReadBytes(image), QByteArray("the image of yesterday"));
        // Exactly one name: the old image, with no partial one beside it.
        QCOMPARE(Left(), QStringList{"kept.img"});
    }

    // An empty problem means the label is accepted. "STATION 123" has exactly 11 characters and
    // "STATION 1234" one more. For "kr471" the message names the first character refused, "k". A
    // blank is allowed inside a label but not in front.
    void labels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("problem");
        QTest::newRow("plain") << "KR471"
                               << "";
        QTest::newRow("eleven") << "STATION 123"
                                << "";
        QTest::newRow("signs") << "A-B_C(1)~"
                               << "";
        QTest::newRow("twelve") << "STATION 1234"
                                << "a label has at most 11 characters";
        QTest::newRow("empty") << ""
                               << "the label is empty";
        QTest::newRow("lower case") << "kr471"
                                    << "a label holds upper-case letters, digits, "
                                       "blanks and !#$%&'()-@^_`{}~ only, not \"k\"";
        QTest::newRow("a slash") << "A/B"
                                 << "a label holds upper-case letters, digits, blanks "
                                    "and !#$%&'()-@^_`{}~ only, not \"/\"";
        QTest::newRow("beyond ASCII") << "ÄB"
                                      << "a label holds upper-case letters, digits, "
                                         "blanks and !#$%&'()-@^_`{}~ only, not \"Ä\"";
        QTest::newRow("leading blank") << " KR"
                                       << "a label does not begin with a blank";
    }
    void labels() {
        QFETCH(QString, label);
        QFETCH(QString, problem);
        QCOMPARE(CardLabelProblem(label), problem);
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCardImage)
#include "tst_card_image.moc"
