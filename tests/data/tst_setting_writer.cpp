/*
 * Compares the text that WriteSettingLines and WriteCardRecords form from a Document with expected
 * lines, and checks what SaveSettingFile leaves on disk and in the document. The writers read
 * CurrentSetting, so a test either fills that directly or edits WorkSetting and calls ApplyEdits
 * before writing. Results are split with LinesOf and mostly searched by record key through
 * OnlyLine and CountLines. The explanation and code page tests also use ReadBytes, which puts its
 * values into WorkSetting, to prove that text survives the way between file and document.
 */
#include "data/setting_writer.h"
#include "setting_test_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace kr471;
using namespace kr471::test;

namespace {

// The one line of the card part that begins with key, or "" when there is none or several.
QString OnlyLine(const QByteArray& bytes, const QString& key) {
    // All matches are collected before deciding, because none and several both give a null string.
    // A test that expects a real line therefore also fails when the record is written twice.
    QStringList found;
    for (const QString& line : LinesOf(bytes))
        if (line.startsWith(key))
            found << line;
    return found.size() == 1 ? found.first() : QString();
}

// Matches by prefix, so a key given without its comma also counts longer keys: EXPLE takes in
// EXPLESC. Use it where the number of records matters, since OnlyLine does not tell none from
// several.
int CountLines(const QByteArray& bytes, const QString& prefix) {
    int n = 0;
    for (const QString& line : LinesOf(bytes))
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

} // namespace

// Each test function builds its own Document, so no setting carries over from one test or data row
// to the next. A function ending in _data supplies the rows for the function of the same name
// without that ending.
class TestSettingWriter : public QObject {
    Q_OBJECT
private slots:
    void stationMatchesTheGoldenFile() {
        Document doc("/prog");
        MakeStation(doc);
        // Compared byte for byte, so a change in record order, padding or line ends fails here.
        QCOMPARE(WriteSettingLines(doc), FixtureBytes("station.stf"));
    }

    void cardPartIsTheFileWithoutItsProjectPart() {
        Document doc("/prog");
        MakeStation(doc);
        const QByteArray card = WriteCardRecords(doc);
        QVERIFY(card.startsWith("CARDNAME,,\r\n"));
        QStringList golden = LinesOf(FixtureBytes("station.stf"));
        // The project part is five lines in the golden file because its explanation is empty and
        // takes one line. A fixture with a longer explanation would need a larger cut.
        golden.erase(golden.begin(), golden.begin() + 5);
        QCOMPARE(card, FileOf(golden));
        // The keys carry no comma, so an escaped explanation under EXPLESC would be found as well.
        for (const char* key : {"PJNAME", "CREATOR", "EXPLE", "SNTPATH", "SVFILE"})
            QCOMPARE(CountLines(card, key), 0);
    }

    void writesFromCurrentSettingOnly() {
        Document doc("/prog");
        MakeStation(doc);
        // Both edits stay in WorkSetting because ApplyEdits is not called. If the writer looked
        // there, the name and the first step would differ from the fixture.
        doc.WorkSetting.Project.Name = "Unapplied";
        doc.WorkSetting.Steps[0][0] = "0005";
        QCOMPARE(WriteSettingLines(doc), FixtureBytes("station.stf"));
    }

    void everyLineEndsWithCrLf() {
        Document doc("/prog");
        MakeStation(doc);
        // The line break inside the text becomes a real one in the file, so this input could bring
        // in a line end of its own.
        doc.CurrentSetting.Project.Explanation = "a\r\nb";
        const QByteArray bytes = WriteSettingLines(doc);
        QVERIFY(bytes.endsWith("\r\n"));
        // A pair holds one carriage return and one line feed. A lone one of either kind would make
        // its own count larger than the count of pairs, so the two comparisons together rule out
        // both.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    }

    // One record as the writer forms it from one value.
    void recordFormats_data() {
        // The field column selects which member recordFormats sets, key is the prefix by which the
        // record is found, and line is the complete record expected.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line");
        // 166 is A6 in hexadecimal and is written with two digits, as is E6. The rows for 0, 6,
        // 0x10, 0x40 and 0x50 are filled with zeros to three digits, and 0x1234 keeps its four.
        QTest::newRow("attribute 166") << "attr" << 166 << "CARDATB"
                                       << "CARDATB,A6,";
        QTest::newRow("attribute E6") << "attr" << 0xE6 << "CARDATB"
                                      << "CARDATB,E6,";
        QTest::newRow("attribute 0x40") << "attr" << 0x40 << "CARDATB"
                                        << "CARDATB,040,";
        QTest::newRow("attribute 0x10") << "attr" << 0x10 << "CARDATB"
                                        << "CARDATB,010,";
        QTest::newRow("attribute 0x50") << "attr" << 0x50 << "CARDATB"
                                        << "CARDATB,050,";
        QTest::newRow("attribute 6") << "attr" << 6 << "CARDATB"
                                     << "CARDATB,006,";
        QTest::newRow("attribute 0") << "attr" << 0 << "CARDATB"
                                     << "CARDATB,000,";
        QTest::newRow("attribute 0x1234") << "attr" << 0x1234 << "CARDATB"
                                          << "CARDATB,1234,";
        QTest::newRow("option 2D01") << "opt" << 0x2D01 << "PRGOPT"
                                     << "PRGOPT,2D01,";
        QTest::newRow("option c101") << "opt" << 0xC101 << "PRGOPT"
                                     << "PRGOPT,C101,";
        // The value has five hexadecimal digits, 16F01. The leading 1 is dropped and 6F01 remains.
        QTest::newRow("option last four") << "opt" << 0x16F01 << "PRGOPT"
                                          << "PRGOPT,6F01,";
        // Counts and intervals are decimal, unlike attribute and option, and are filled to three
        // digits: 7 becomes 007 and 0 becomes 000.
        QTest::newRow("count endless") << "cnt" << 0 << "RPTCNT"
                                       << "RPTCNT,000,";
        QTest::newRow("count 128") << "cnt" << 128 << "RPTCNT"
                                   << "RPTCNT,128,";
        QTest::newRow("count 7") << "cnt" << 7 << "RPTCNT"
                                 << "RPTCNT,007,";
        QTest::newRow("interval 104") << "itv" << 104 << "RPTITV"
                                      << "RPTITV,104,";
        QTest::newRow("interval 6") << "itv" << 6 << "RPTITV"
                                    << "RPTITV,006,";
        // Sentence numbers take four decimal digits, so even 512 gets a leading zero. That is why
        // the key can end in 0 for both rows.
        QTest::newRow("sentence 512") << "no" << 512 << "PRGSORT,0"
                                      << "PRGSORT,0512,";
        QTest::newRow("sentence 7") << "no" << 7 << "PRGSORT,0"
                                    << "PRGSORT,0007,";
    }
    void recordFormats() {
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(QString, key);
        QFETCH(QString, line);
        Document doc("/prog");
        // With surveillance on there would be a further block with PRGSORT,0000, which also
        // matches the key of the sentence rows.
        doc.SetSurveillanceOn(false);
        SettingData& c = doc.CurrentSetting;
        // Sentence 512 sits at index 511 and is written only if the attribute gives that many
        // slots. The attribute rows replace this value but fill no slot, so the slot count does
        // not matter to them.
        c.Card.Attribute = field == "attr" ? value : 0x40; // 512 slots
        if (field == "opt")
            c.Programs[0].Option = uint32_t(value);
        else if (field == "cnt")
            c.Programs[0].RepeatCount = value;
        else if (field == "itv")
            c.Programs[0].RepeatInterval = value;
        else if (field == "no")
            c.Slots[value - 1] = {"A.MP2", "A001", value};
        const QByteArray card = WriteCardRecords(doc);
        // The option, count and interval went into Programs[0], so the first line with the key is
        // compared. OnlyLine would return nothing if later programs write the same key.
        QString got;
        for (const QString& l : LinesOf(card))
            if (l.startsWith(key)) {
                got = l;
                break;
            }
        QCOMPARE(got, line);
    }

    void paddedFields_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("nameLine");
        QTest::addColumn<QString>("controlLine");
        // The extension is dropped and both fields are filled with blanks to eight characters:
        // CHIME gets three and A001 gets four.
        QTest::newRow("chime") << "CHIME.MP2"
                               << "A001"
                               << "FILENAME,CHIME   ,"
                               << "SNTCTTL,A001    ,";
        QTest::newRow("lower case is raised") << "chime.mp2"
                                              << "A001"
                                              << "FILENAME,CHIME   ,"
                                              << "SNTCTTL,A001    ,";
        QTest::newRow("eight fill the field") << "ABCDEFGH.MP2"
                                              << "A001"
                                              << "FILENAME,ABCDEFGH,"
                                              << "SNTCTTL,A001    ,";
        QTest::newRow("longer name is cut") << "ABCDEFGHIJ.MP2"
                                            << "A001"
                                            << "FILENAME,ABCDEFGH,"
                                            << "SNTCTTL,A001    ,";
        // The control field takes a ninth character, which lands where the closing comma would
        // stand. The record then ends in 9 without a comma, and a reader of this line cannot count
        // on one.
        QTest::newRow("nine overwrite the comma") << "A.MP2"
                                                  << "123456789"
                                                  << "FILENAME,A       ,"
                                                  << "SNTCTTL,123456789";
        QTest::newRow("ten are cut after nine") << "A.MP2"
                                                << "1234567890"
                                                << "FILENAME,A       ,"
                                                << "SNTCTTL,123456789";
        // Padding counts characters: three letters get five blanks, and both accented letters are
        // raised along with the t.
        QTest::newRow("latin-1 letter raised")
            << QString::fromLatin1("\xe9t\xe9.MP2") << "A001"
            << QString::fromLatin1("FILENAME,\xc9T\xc9     ,") << "SNTCTTL,A001    ,";
        // Upper case inside the code page: y with diaeresis, s and z with caron and oe have
        // their capitals in it; micro's capital (Greek Mu) is not, and it stays.
        QTest::newRow("capitals beyond latin-1")
            << QString("\u00FF\u0161\u017E\u0153.MP2") << "A001"
            << QString("FILENAME,\u0178\u0160\u017D\u0152    ,") << "SNTCTTL,A001    ,";
        QTest::newRow("micro stays") << QString("\u00B5s.MP2") << "A001"
                                     << QString("FILENAME,\u00B5S      ,") << "SNTCTTL,A001    ,";
    }
    void paddedFields() {
        QFETCH(QString, fileName);
        QFETCH(QString, control);
        QFETCH(QString, nameLine);
        QFETCH(QString, controlLine);
        Document doc("/prog");
        // Surveillance would add its own FILENAME and SNTCTTL lines. Without it the single slot
        // gives one of each, which OnlyLine needs.
        doc.SetSurveillanceOn(false);
        doc.CurrentSetting.Slots[0] = {fileName, control, 1};
        const QByteArray card = WriteCardRecords(doc);
        QCOMPARE(OnlyLine(card, "FILENAME,"), nameLine);
        QCOMPARE(OnlyLine(card, "SNTCTTL,"), controlLine);
    }

    void sentenceBlocks_data() {
        QTest::addColumn<bool>("surveillance");
        QTest::addColumn<bool>("withSlot");
        QTest::addColumn<int>("count");
        // The count is one block for surveillance plus one for the filled slot, so the four
        // combinations give 0, 1, 1 and 2.
        QTest::newRow("off, no slot") << false << false << 0;
        QTest::newRow("on, no slot") << true << false << 1;
        QTest::newRow("off, one slot") << false << true << 1;
        QTest::newRow("on, one slot") << true << true << 2;
    }
    void sentenceBlocks() {
        QFETCH(bool, surveillance);
        QFETCH(bool, withSlot);
        QFETCH(int, count);
        Document doc("/prog");
        doc.SetSurveillanceOn(surveillance);
        if (withSlot)
            doc.CurrentSetting.Slots[4] = {"GONG.MP2", "A005", 5};
        const QByteArray card = WriteCardRecords(doc);
        // A block holds one record of each of these four kinds, so all four counts must agree with
        // the number of blocks.
        for (const char* key : {"SNTCTTL,", "FILENAME,", "AUTOLVL,", "PRGSORT,"})
            QCOMPARE(CountLines(card, key), count);
        if (surveillance) {
            // SIN1KHZ has seven letters and so one blank before the comma. Its block carries
            // number 0000, which cannot clash with a slot because slots are numbered from 1.
            QCOMPARE(CountLines(card, "SNTCTTL,SIN1KHZ ,"), 1);
            QCOMPARE(CountLines(card, "FILENAME,SIN1KHZ ,"), 1);
            QCOMPARE(CountLines(card, "PRGSORT,0000,"), 1);
        }
        // SVFILE belongs to the project part, so the card records are not enough and the whole
        // file is written.
        const QByteArray whole = WriteSettingLines(doc);
        QCOMPARE(OnlyLine(whole, "SVFILE,"),
                 surveillance ? QString("SVFILE,NOMAL,") : QString("SVFILE,NONE,"));
    }

    void slotCountDecidesWhichSlotsAreWritten() {
        Document doc("/prog");
        doc.SetSurveillanceOn(false);
        // Index 127 is the last slot written with the attribute of a new document, index 128 the
        // first one left out. Both hold data, so the slot count alone makes the difference.
        doc.CurrentSetting.Slots[127] = {"LAST.MP2", "A128", 128};
        doc.CurrentSetting.Slots[128] = {"BEYOND.MP2", "A129", 129};
        QByteArray card = WriteCardRecords(doc);
        QCOMPARE(OnlyLine(card, "FILENAME,"), QString("FILENAME,LAST    ,"));
        QCOMPARE(OnlyLine(card, "PRGSORT,"), QString("PRGSORT,0128,"));
        // The same slots are written again under an attribute with more room. Sentence 129 now
        // appears, which shows that leaving it out earlier did not remove it from the setting.
        doc.CurrentSetting.Card.Attribute = 0xE6;
        card = WriteCardRecords(doc);
        QCOMPARE(CountLines(card, "FILENAME,"), 2);
        QCOMPARE(CountLines(card, "PRGSORT,0129,"), 1);
    }

    void stepsCloseTheirGaps() {
        Document doc("/prog");
        auto& steps = doc.CurrentSetting.Steps;
        // Boxes 1 to 4 stay empty between the first step and this one. The record lists 0001 and
        // 0005 side by side, followed by the end mark 3000.
        steps[0][5] = "0005";
        // With its first step cleared this program has no steps, and its record consists of the
        // end mark alone.
        steps[1][0].clear();
        for (int s = 0; s < StepCount; ++s)
            steps[2][s] = "2215";
        const QStringList lines = LinesOf(WriteCardRecords(doc));
        QVERIFY(lines.contains("PRGDATA,0001,0005,3000,"));
        QVERIFY(lines.contains("PRGDATA,3000,"));
        // One record is written per program, with or without steps, which makes 64.
        QCOMPARE(lines.filter("PRGDATA,").size(), 64);
        const QString full = lines.filter("PRGDATA,2215").value(0);
        QCOMPARE(full.count("2215,"), 128);
        // The end mark comes after the 128 steps of a full program and does not take the place of
        // the last one.
        QVERIFY(full.endsWith(",3000,"));
    }

    // The plain record wherever it reads back; the escaped one where it would not.
    void explanation_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{"EXPLE,,"};
        QTest::newRow("one line") << "Hello" << QStringList{"EXPLE,Hello,"};
        // Only the last line of a plain explanation gets the closing comma, and the line break is
        // written as it is.
        QTest::newRow("two lines") << "a\r\nb" << QStringList{"EXPLE,a", "b,"};
        QTest::newRow("commas inside") << "a,b\r\nc,d" << QStringList{"EXPLE,a,b", "c,d,"};
        // The last comma closes the record and the one before it belongs to the text, so a final
        // line may end in a comma and still be plain.
        QTest::newRow("last line ends with comma") << "a\r\nb," << QStringList{"EXPLE,a", "b,,"};
        QTest::newRow("empty line inside") << "a\r\n\r\nb" << QStringList{"EXPLE,a", "", "b,"};
        QTest::newRow("empty last line") << "a\r\n" << QStringList{"EXPLE,a", ","};
        QTest::newRow("backslash stays plain") << "C:\\x" << QStringList{"EXPLE,C:\\x,"};
        QStringList twelve{"EXPLE,1"};
        QString text = "1";
        for (int i = 2; i <= 12; ++i) {
            text += QString("\r\n%1").arg(i);
            twelve << QString::number(i);
        }
        twelve.last() += ',';
        QTest::newRow("twelve lines") << text << twelve;
        // Twelve lines are still plain. One more switches to EXPLESC, which puts the whole text on
        // one line with the breaks written as backslash sequences.
        QTest::newRow("thirteen lines")
            << text + "\r\n13"
            << QStringList{"EXPLESC,1\\r\\n2\\r\\n3\\r\\n4\\r\\n5\\r\\n6\\r\\n7\\r\\n8\\r\\n9\\r\\n"
                           "10\\r\\n11\\r\\n12\\r\\n13,"};
        QTest::newRow("empty first line") << "\r\nb" << QStringList{"EXPLESC,\\r\\nb,"};
        QTest::newRow("only line breaks") << "\r\n\r\n" << QStringList{"EXPLESC,\\r\\n\\r\\n,"};
        // An inner line ending in a comma looks like the end of a plain record, so the text is
        // escaped. The backslash is doubled here, while in the plain row above it stays single.
        QTest::newRow("inner line ends with comma")
            << "a,\r\nb\\c" << QStringList{"EXPLESC,a,\\r\\nb\\\\c,"};
        QTest::newRow("lone line feed") << "a\nb" << QStringList{"EXPLESC,a\\nb,"};
        // Beyond Latin-1 but in the code page: written as its byte, plain or escaped.
        QTest::newRow("euro and dashes plain")
            << QString("5 \u20AC \u2013 \u201Cq\u201D")
            << QStringList{"EXPLE,5 \u20AC \u2013 \u201Cq\u201D,"};
        QTest::newRow("euro escaped as it stands")
            << QString("\r\n\u20AC") << QStringList{"EXPLESC,\\r\\n\u20AC,"};
        // Outside the code page: four hex digits, also when a hex digit follows.
        QTest::newRow("L with stroke")
            << QString("\r\n\u0141") << QStringList{"EXPLESC,\\r\\n\\u0141,"};
        QTest::newRow("Zhe before a hex digit")
            << QString("\r\n\u0416b") << QStringList{"EXPLESC,\\r\\n\\u0416b,"};
        QTest::newRow("outside the code page on one line")
            << QString("\u0141\u00F3d\u017A") << QStringList{"EXPLESC,\\u0141\u00F3d\\u017A,"};
        QTest::newRow("lone carriage return escaped as it stands")
            << QString("\r\na\rb") << QStringList{"EXPLESC,\\r\\na\rb,"};
    }
    void explanation() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        Document doc("/prog");
        doc.CurrentSetting.Project.Explanation = text;
        const QByteArray file = WriteSettingLines(doc);
        const QStringList all = LinesOf(file);
        // The explanation starts at index 2, after the one-line records for project name and
        // creator. SNTPATH must follow directly, so an extra or missing line is noticed.
        QCOMPARE(all.mid(2, lines.size()), lines);
        QVERIFY(all.value(2 + lines.size()).startsWith("SNTPATH,"));

        // A separate document reads the file, so the text can only come from the bytes just
        // written.
        Document reader("/prog");
        QCOMPARE(ReadBytes(reader, file).Outcome, ReadOutcome::Read);
        QCOMPARE(reader.WorkSetting.Project.Explanation, text);
    }

    // A Windows file with the euro, dashes, curly quotes and the five bytes Windows-1252 leaves
    // unassigned in its texts: read as those characters, saved back as the same bytes.
    void codePageKeepsTheBytes() {
        // The bytes 81, 8D, 8F, 90 and 9D at the end are the unassigned ones. They are expected
        // back as characters with the same number.
        const QByteArray texts = "\x80 \x96\x97 \x93q\x94 \x91s\x92 \x85\x81\x8d\x8f\x90\x9d";
        const QString read = QString("\u20AC \u2013\u2014 \u201Cq\u201D \u2018s\u2019 \u2026") +
                             QChar(0x81) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D);
        QTemporaryDir folder;
        // Each replace looks for exact fixture text and does nothing when it is not found, so
        // these strings must be kept in step with station.stf.
        QByteArray file = FixtureBytes("station.stf");
        file.replace("PJNAME,Station,", "PJNAME,Station \x80,");
        file.replace("CREATOR,,", "CREATOR," + texts + ",");
        file.replace("EXPLE,,", "EXPLE," + texts + "\r\n" + texts + ",");
        // Points the path at a folder that exists while the test runs, in place of the Windows
        // path in the fixture.
        file.replace("SNTPATH,C:\\App\\,", "SNTPATH," + QFile::encodeName(folder.path()) + "/,");
        file.replace("CARDNAME,,", "CARDNAME,\x80\x81,");
        file.replace("PRGNAME,P002,", "PRGNAME,\x93P2\x94\x9d,");
        Document doc("/prog");
        QCOMPARE(ReadBytes(doc, file).Outcome, ReadOutcome::Read);
        const SettingData& w = doc.WorkSetting;
        QCOMPARE(w.Project.Name, QString("Station \u20AC"));
        QCOMPARE(w.Project.Creator, read);
        QCOMPARE(w.Project.Explanation, read + "\r\n" + read);
        QCOMPARE(w.Card.Name, QString("\u20AC") + QChar(0x81));
        QCOMPARE(w.Programs[1].Name, QString("\u201CP2\u201D") + QChar(0x9D));
        // Reading filled WorkSetting, while the writer takes CurrentSetting. Without this call the
        // comparison below would write the old values.
        doc.ApplyEdits(SecAll);
        QCOMPARE(WriteSettingLines(doc), file);
    }

    void latin1BytesAreWrittenAsTheyAre() {
        Document doc("/prog");
        // These letters have the same number in Latin-1 and Windows-1252, so they leave as the
        // single bytes E9 and FF and not as UTF-8 pairs.
        doc.CurrentSetting.Project.Creator = QString::fromLatin1("Jos\xe9 \xff");
        QVERIFY(WriteSettingLines(doc).contains("CREATOR,Jos\xe9 \xff,\r\n"));
    }

    void saveWritesAndTakesTheSnapshot() {
        QTemporaryDir dir;
        Document doc("/prog");
        MakeStation(doc);
        // Sets the baseline. The edit applied next makes the document differ from it, so the later
        // equality can only come from the save taking a new snapshot.
        doc.TakeSnapshot();
        doc.WorkSetting.Project.Creator = "Me";
        doc.ApplyEdits(SecProject);
        QVERIFY(!doc.SnapshotEqual());
        LinuxFileSystem fs;
        const QString path = dir.filePath("Station.stf");
        const SaveResult saved = SaveSettingFile(doc, path, fs);
        QVERIFY(saved.Ok);
        QVERIFY(doc.SnapshotEqual());
        QCOMPARE(doc.SettingFileName, QString("Station.stf"));
        // The folder is stored with a closing slash, apart from the file name.
        QCOMPARE(doc.SettingFileFolder, dir.path() + "/");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), WriteSettingLines(doc));
    }

    void failedSaveKeepsOldFileAndState_data() {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("disk full") << true;
        QTest::newRow("missing folder") << false;
    }
    void failedSaveKeepsOldFileAndState() {
        QFETCH(bool, diskFull);
        QTemporaryDir dir;
        // The folder gone is not created, so the second row has no place to write to. The old file
        // lies in the upper folder in both rows and must stay as it is.
        const QString path = diskFull ? dir.filePath("P.stf") : dir.filePath("gone/P.stf");
        QFile old(dir.filePath("P.stf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous");
        old.close();
        Document doc("/prog");
        doc.WorkSetting.Project.Name = "Changed";
        // The applied change makes the document differ from its snapshot, which a failed save must
        // leave so.
        doc.ApplyEdits(SecAll);
        LinuxFileSystem fs;
        SaveResult saved;
        if (diskFull) {
            // Writes beyond 100 bytes fail as on a full disk.
            rlimit before{};
            getrlimit(RLIMIT_FSIZE, &before);
            // The default action of SIGXFSZ ends the process. When it is ignored, the write
            // returns an error that the save can report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = before;
            // Only the soft limit is lowered. The hard limit stays, which allows the process to
            // raise the soft one again afterwards.
            limit.rlim_cur = 100;
            setrlimit(RLIMIT_FSIZE, &limit);
            saved = SaveSettingFile(doc, path, fs);
            // Restored before the checks, because a failing check returns from the function at
            // once and would leave the limit on for the rest of the run.
            setrlimit(RLIMIT_FSIZE, &before);
        } else {
            saved = SaveSettingFile(doc, path, fs);
        }
        QVERIFY(!saved.Ok);
        QVERIFY(!saved.ErrorText.isEmpty());
        QVERIFY(!doc.SnapshotEqual());
        // Name and folder are still those of a new document, so the failed path was not taken
        // over.
        QCOMPARE(doc.SettingFileName, QString("New File"));
        QCOMPARE(doc.SettingFileFolder, QString("/prog"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("previous"));
        // Hidden files are counted too, so a temporary file left behind under a dot name would
        // make this two.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

// Runs with a QCoreApplication and no display. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettingWriter)
#include "tst_setting_writer.moc"
