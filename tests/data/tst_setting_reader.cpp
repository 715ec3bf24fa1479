/*
 * Feeds files to the setting reader and checks the outcome, the fields of WorkSetting and the
 * reason given when a file is refused. Many cases start from the lines of the Station fixture,
 * change a few with Replaced or Until, join them again with FileOf and look at single fields
 * through Probe. FormatError and Failed are distinct outcomes, and a refused file may leave behind
 * the fields read before the fault. The tests after the table deal with size limits, line ends,
 * the sentence folder, signals and files that cannot be read.
 */
#include "data/setting_lines.h"
#include "data/setting_reader.h"
#include "data/setting_writer.h"
#include "helpers/fake_file_system.h"
#include "setting_test_util.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kr471;
using namespace kr471::test;

Q_DECLARE_METATYPE(kr471::ReadOutcome)

namespace {

// The golden Station file, line by line.
QStringList Station() {
    return LinesOf(FixtureBytes("station.stf"));
}

// Swaps the first line equal to from for the lines in to; an empty list just removes it. A line
// that is not found stops the run, since the case would otherwise read the unchanged file and test
// nothing.
QStringList Replaced(QStringList lines, const QString& from, const QStringList& to) {
    const qsizetype at = lines.indexOf(from);
    if (at < 0)
        qFatal("line %s is not in the file", qPrintable(from));
    lines.removeAt(at);
    for (qsizetype i = 0; i < to.size(); ++i)
        lines.insert(at + i, to[i]);
    return lines;
}

QStringList Replaced(const QStringList& lines, const QString& from, const QString& to) {
    return Replaced(lines, from, QStringList{to});
}

// Includes the line last itself. If it is absent, indexOf gives -1 and the result is an empty
// list.
QStringList Until(const QStringList& lines, const QString& last) {
    return lines.mid(0, lines.indexOf(last) + 1);
}

// One field of the read document, by a short name: "name", "exple", "slot:5" (file|control|
// number), "step:1:0" (program 1, step index 0), "opt:1", "cnt:1", "itv:1", "pname:1", "attr",
// "card", "sv", "folder".
QString Probe(const Document& doc, const QString& what) {
    // Looks at the working copy, which the reader fills, so a case needs no ApplyEdits and also
    // sees what a refused file left behind.
    const SettingData& w = doc.WorkSetting;
    const QStringList part = what.split(':');
    // Program and slot numbers in a probe count from 1 and the arrays from 0: opt:3 reads
    // Programs[2]. A program probe without its number would give index -1.
    const auto program = [&] { return part.value(1).toInt() - 1; };
    if (what == "name")
        return w.Project.Name;
    if (what == "creator")
        return w.Project.Creator;
    if (what == "exple")
        return w.Project.Explanation;
    if (what == "card")
        return w.Card.Name;
    if (what == "attr")
        return QString::number(w.Card.Attribute, 16);
    if (what == "sv")
        return doc.SurveillanceOn() ? "on" : "off";
    if (what == "folder")
        return doc.SentenceFolder;
    if (part[0] == "slot") {
        const SentenceSlot& s = w.Slots[part[1].toInt() - 1];
        return QString("%1|%2|%3").arg(s.FileName, s.Control).arg(s.SentenceNo);
    }
    if (part[0] == "used") { // the used slots, by number
        QStringList used;
        for (int i = 0; i < SlotCount; ++i)
            if (!w.Slots[i].FileName.isEmpty() || !w.Slots[i].Control.isEmpty() ||
                w.Slots[i].SentenceNo != 0)
                used << QString::number(i + 1);
        return used.join(' ');
    }
    if (part[0] == "step")
        return w.Steps[program()][part[2].toInt()];
    if (part[0] == "steps") {
        QStringList steps;
        // Leaves out empty steps, so the result shows their order but not a gap; a step probe
        // reads one exact place.
        for (const QString& s : w.Steps[program()])
            if (!s.isEmpty())
                steps << s;
        return steps.join(' ');
    }
    if (part[0] == "opt")
        return QString::number(w.Programs[program()].Option, 16);
    if (part[0] == "cnt")
        return QString::number(w.Programs[program()].RepeatCount);
    if (part[0] == "itv")
        return QString::number(w.Programs[program()].RepeatInterval);
    if (part[0] == "pname")
        return w.Programs[program()].Name;
    qFatal("unknown probe %s", qPrintable(what));
}

} // namespace

class TestSettingReader : public QObject {
    Q_OBJECT
private slots:
    void readsTheGoldenFile() {
        Document doc("/prog");
        const ReadResult read = ReadBytes(doc, FixtureBytes("station.stf"));
        QCOMPARE(read.Outcome, ReadOutcome::Read);
        doc.ApplyEdits(SecAll);
        // MakeStation builds the same project in code, so the fixture is compared with values that
        // do not come from the reader.
        Document expected("/prog");
        MakeStation(expected);
        QVERIFY(SectionEqual(SecAll, doc.CurrentSetting, expected.CurrentSetting));
        QVERIFY(doc.SurveillanceOn());
        QCOMPARE(doc.SentenceFolder, QString("/prog/")); // C:\App\ is no folder here
    }

    // Each row: the file's lines, the outcome, and the fields it must leave as stated.
    void cases_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<ReadOutcome>("outcome");
        QTest::addColumn<QStringList>("expect");
        // Each expect entry is field=value for Probe and is checked for refused files too.
        const auto row = [](const char* name, const QStringList& lines, ReadOutcome outcome,
                            const QStringList& expect = {}) {
            QTest::newRow(name) << lines << outcome << expect;
        };
        const ReadOutcome ok = ReadOutcome::Read;
        const ReadOutcome format = ReadOutcome::FormatError;
        const ReadOutcome failed = ReadOutcome::Failed;
        const QStringList s = Station();

        // Keys and values
        row("name without closing comma", Replaced(s, "PJNAME,Station,", "PJNAME,Station"), ok,
            {"name=Station"});
        // One closing comma is taken off the end and the others belong to the value: a,b,, gives
        // a,b, here.
        row("value keeps inner commas", Replaced(s, "CREATOR,,", "CREATOR,a,b,,"), ok,
            {"creator=a,b,"});
        // The name was read before the faulty line, and it stays in the working copy although the
        // file is refused.
        row("key of ten characters unknown", Replaced(s, "CREATOR,,", "ABCDEFGHIJ,x,"), format,
            {"name=Station"});
        row("key of eleven characters", Replaced(s, "CREATOR,,", "ABCDEFGHIJK,x,"), format);
        row("empty line", Replaced(s, "CREATOR,,", ""), format);
        row("line without comma", Replaced(s, "CREATOR,,", "CREATOR"), format);
        row("lower-case key", Replaced(s, "CREATOR,,", "creator,x,"), format);
        row("empty file", {}, format);
        row("only a bare EXPLE line", {"EXPLE,"}, ok, {"exple="});
        row("sv nomal", Replaced(s, "SVFILE,NOMAL,", "SVFILE,nomal,"), ok, {"sv=on"});
        row("sv lower-case none is on", Replaced(s, "SVFILE,NOMAL,", "SVFILE,none,"), ok,
            {"sv=on"});
        // Only the exact text NONE turns surveillance off; nomal, none and xyz all leave it on.
        row("sv other text is on", Replaced(s, "SVFILE,NOMAL,", "SVFILE,xyz,"), ok, {"sv=on"});
        row("sv NONE", {"SVFILE,NONE,"}, ok, {"sv=off"});
        row("AUTOLVL ignored whatever it holds", {"AUTOLVL,abc", "AUTOLVL,"}, ok);

        // Card attribute
        row("attribute e6", Replaced(s, "CARDATB,A6,", "CARDATB,e6,"), ok, {"attr=e6"});
        // A digit that is not hexadecimal is a format error, while the values of more than four
        // digits below fail, even 000000A6, which would fit in 16 bits; an empty value reads as 0.
        row("attribute G6", Replaced(s, "CARDATB,A6,", "CARDATB,G6,"), format);
        row("attribute empty", {"CARDATB,,"}, ok, {"attr=0"});
        row("attribute of 16 bits", {"CARDATB,FFFF,"}, ok, {"attr=ffff"});
        row("attribute over 16 bits", {"CARDATB,10000,"}, failed);
        row("attribute of eight digits", {"CARDATB,000000A6,"}, failed);

        // Explanation
        row("explanation of two lines", Replaced(s, "EXPLE,,", {"EXPLE,a", "b,"}), ok,
            {"exple=a\r\nb"});
        // Both lists are built in one pass: twelve stops at 12 and is accepted, thirteen has one
        // line more and is refused. The comma added to the last line afterwards closes the text.
        QStringList twelve{"EXPLE,1"}, thirteen{"EXPLE,1"};
        QString text12 = "1";
        for (int i = 2; i <= 13; ++i) {
            if (i <= 12) {
                twelve << QString::number(i);
                text12 += "\r\n" + QString::number(i);
            }
            thirteen << QString::number(i);
        }
        twelve.last() += ',';
        thirteen.last() += ',';
        row("explanation of 12 lines", Replaced(s, "EXPLE,,", twelve), ok, {"exple=" + text12});
        row("explanation of 13 lines", Replaced(s, "EXPLE,,", thirteen), format);
        row("explanation anywhere", s + QStringList{"EXPLE,late,"}, ok, {"exple=late"});
        // The comma after a closes the text, so the next line is read as a record of its own, with
        // b as an unknown key.
        row("explanation line ending with comma ends it",
            Replaced(s, "EXPLE,,", {"EXPLE,a,", "b,"}), format, {"exple=a"});
        // Running out of lines before the closing comma is Failed, not FormatError.
        row("file ends inside explanation", {"PJNAME,x,", "EXPLE,a", "b"}, failed);
        // Once the compiler has halved the backslashes, the value reads as CR, LF, a, comma,
        // backslash, euro sign and LF. The inner comma stays part of the text, and only the last
        // one closes the record.
        row("escaped explanation", Replaced(s, "EXPLE,,", "EXPLESC,\\r\\na,\\\\\\u20ac\\n,"), ok,
            {QString("exple=\r\na,\\\u20AC\n")});
        row("escaped explanation with unknown escape", Replaced(s, "EXPLE,,", "EXPLESC,a\\tb,"),
            format);
        row("escaped explanation cut short", Replaced(s, "EXPLE,,", "EXPLESC,a\\u12,"), format);
        row("escaped explanation ending in backslash", Replaced(s, "EXPLE,,", "EXPLESC,a\\,"),
            format);

        // Names that would leave their folder
        row("project name with slash", Replaced(s, "PJNAME,Station,", "PJNAME,a/b,"), format);
        row("project name with backslash", Replaced(s, "PJNAME,Station,", "PJNAME,a\\b,"), format);
        row("project name dot", Replaced(s, "PJNAME,Station,", "PJNAME,.,"), format);
        row("project name dot dot", Replaced(s, "PJNAME,Station,", "PJNAME,..,"), format);
        row("project name three dots", Replaced(s, "PJNAME,Station,", "PJNAME,...,"), ok,
            {"name=..."});
        row("file name with slash", Replaced(s, "FILENAME,CHIME   ,", "FILENAME,../x    ,"),
            format);
        row("file name with backslash", Replaced(s, "FILENAME,CHIME   ,", "FILENAME,A\\B     ,"),
            format);

        // Sentence blocks
        row("file name field with blanks", s, ok, {"slot:1=CHIME.MP2|A001|1", "used=1"});
        // A slot without a name is empty in all three fields, so that the next save writes
        // blocks of one length.
        row("file name field beginning with blank",
            Replaced(s, "FILENAME,CHIME   ,", "FILENAME, CHIME  ,"), ok, {"slot:1=||0", "used="});
        row("empty file name field", Replaced(s, "FILENAME,CHIME   ,", "FILENAME,"), ok,
            {"slot:1=||0", "used="});
        // The letters come back in upper case as far as the code page has them: U+00FF becomes
        // U+0178, which Windows-1252 holds, while U+00B5 stays, because its upper-case form U+039C
        // is not in that code page.
        row("file name in upper case as it is saved",
            Replaced(s, "FILENAME,CHIME   ,", "FILENAME,chime\u00B5\u00FF ,"), ok,
            {"slot:1=CHIME\u00B5\u0178.MP2|A001|1"});
        // The control string takes four characters, so A1 is filled up with two blanks.
        row("short control line padded with blanks", Replaced(s, "SNTCTTL,A001    ,", "SNTCTTL,A1"),
            ok, {"slot:1=CHIME.MP2|A1  |1"});
        // The field is eight characters wide; the name ends at its first blank and .MP2 is added,
        // so AB CD gives AB.MP2.
        row("file name up to its first blank",
            Replaced(s, "FILENAME,CHIME   ,", "FILENAME,AB CD   ,"), ok, {"slot:1=AB.MP2|A001|1"});
        const QStringList off = Replaced(s, "SVFILE,NOMAL,", "SVFILE,NONE,");
        QStringList offNoSurveillance = off;
        // Takes the surveillance record out of each sentence block. removeOne drops just the first
        // match, so further lines of the same text stay.
        for (const char* line :
             {"SNTCTTL,SIN1KHZ ,", "FILENAME,SIN1KHZ ,", "AUTOLVL,000,", "PRGSORT,0000,"})
            offNoSurveillance.removeOne(line);
        row("surveillance off stores the first entry", offNoSurveillance, ok,
            {"sv=off", "slot:1=CHIME.MP2|A001|1", "used=1"});
        // With the flag off nothing is skipped, so the surveillance record's 0000 is taken for a
        // sentence number, and 0 fails.
        row("surveillance off reads the surveillance record as a sentence", off, failed);
        // Each block gets a second sentence in the same order: the first is FIVE with A005 and
        // number 5. It has to land in slot 5 because of its number, not in slot 1 by its position.
        const QStringList twoSlots = Replaced(
            Replaced(Replaced(s, "SNTCTTL,A001    ,", {"SNTCTTL,A005    ,", "SNTCTTL,A002    ,"}),
                     "FILENAME,CHIME   ,", {"FILENAME,FIVE    ,", "FILENAME,TWO     ,"}),
            "PRGSORT,0001,", {"PRGSORT,0005,", "PRGSORT,0002,"});
        row("sentence numbers choose the slots",
            Replaced(twoSlots, "AUTOLVL,000,", {"AUTOLVL,000,", "AUTOLVL,000,"}), ok,
            {"slot:5=FIVE.MP2|A005|5", "slot:2=TWO.MP2|A002|2", "used=2 5"});
        // The control-string block ends early at its first FILENAME line and sets the number
        // of entries for the blocks after it; a number block can hold fewer entries than that
        // only after full control-string and file-name blocks.
        const auto fullTable = [](const QStringList& numbers) {
            // Builds a table for a 128-slot card: 128 control strings and 128 names, each block
            // with the surveillance record in front, then that record's number 0000 and the
            // numbers given.
            QStringList lines{"CARDATB,A6,", "SNTCTTL,SIN1KHZ ,"};
            for (int i = 1; i <= 128; ++i)
                lines << QString("SNTCTTL,A%1    ,").arg(i, 3, 10, QChar('0'));
            lines << "FILENAME,SIN1KHZ ,";
            for (int i = 1; i <= 128; ++i)
                lines << QString("FILENAME,F%1    ,").arg(i, 3, 10, QChar('0'));
            return lines + QStringList{"PRGSORT,0000,"} + numbers;
        };
        // Only the first of 128 sentences gets a number, which leaves the number block open for an
        // end mark.
        const QStringList numbersOnly = fullTable({"PRGSORT,0001,"});
        row("early end mark ends reading", numbersOnly + QStringList{"1", "nonsense"}, ok,
            {"slot:1=F001.MP2|A001|1", "used=1"});
        row("end mark with blanks", numbersOnly + QStringList{" 1 "}, ok);
        // Where the end mark may stand, another number is a format error, and text that is no
        // number fails.
        row("other number ends with a format error", numbersOnly + QStringList{"2"}, format);
        row("text in the number block fails", numbersOnly + QStringList{"xyz"}, failed);
        // The single sentence has its number, so the block is complete and 1 is read as an
        // ordinary record without a comma.
        row("a 1 after a complete block is no end mark",
            Replaced(s, "PRGSORT,0001,", {"PRGSORT,0001,", "1"}), format);
        row("sentence number 0", Replaced(s, "PRGSORT,0001,", "PRGSORT,0000,"), failed);
        // 513 is beyond the largest card and fails; 129 on a 128-slot card, tested below, is a
        // format error instead.
        row("sentence number 513", Replaced(s, "PRGSORT,0001,", "PRGSORT,0513,"), failed);
        row("sentence number not a number", Replaced(s, "PRGSORT,0001,", "PRGSORT,00a1,"), failed);
        row("control block with a stray line",
            Replaced(s, "SNTCTTL,A001    ,", {"SNTCTTL,A001    ,", "AUTOLVL,000,"}), format);
        // The extra control string raises the number of entries to three with the surveillance
        // record, so a third FILENAME line is due where another record stands.
        row("file name block with a stray line",
            Replaced(s, "SNTCTTL,A001    ,", {"SNTCTTL,A001    ,", "SNTCTTL,A002    ,"}), format);
        QStringList full128 = Until(s, "CARDATB,A6,");
        full128 << "SNTCTTL,SIN1KHZ ,";
        for (int i = 1; i <= 127; ++i)
            full128 << QString("SNTCTTL,A%1    ,").arg(i, 3, 10, QChar('0'));
        // With the surveillance record and 127 strings the block lacks one of its 129 lines, and
        // the end of the file there fails. One line more completes it, and the missing names are
        // then a format error.
        row("file ends inside the control block", full128, failed);
        full128 << "SNTCTTL,A128    ,";
        row("file ends after a full control block", full128, format);
        // The n-th sentence gets the number 129 - n, so the first name lands in slot 128 and the
        // last in slot 1.
        QStringList descending;
        for (int i = 128; i >= 1; --i)
            descending << QString("PRGSORT,%1,").arg(i, 4, 10, QChar('0'));
        row("a full 128-slot table", fullTable(descending), ok,
            {"slot:128=F001.MP2|A001|128", "slot:1=F128.MP2|A128|1"});

        // The record order the sentence blocks rely on; a card file has no SVFILE at all.
        row("sentence lines before the attribute",
            {"SNTCTTL,SIN1KHZ ,", "SNTCTTL,A001    ,", "FILENAME,SIN1KHZ ,", "PRGSORT,0000,"},
            format);
        // The flag decides whether the first entry of a block is skipped, so it must not change
        // once a block has been read.
        row("surveillance record after a sentence block",
            Replaced(s, "PRGSORT,0000,", "SVFILE,NONE,"), format);
        // The attribute sets how many slots the blocks may fill, so it too has to come before
        // them.
        row("attribute after a sentence block",
            Replaced(s, "PRGSORT,0000,", QStringList{"CARDATB,E6,", "PRGSORT,0000,"}), format);
        QStringList controls129{"CARDATB,A6,", "SNTCTTL,SIN1KHZ ,"};
        for (int i = 1; i <= 129; ++i)
            controls129 << QString("SNTCTTL,A%1    ,").arg(i, 3, 10, QChar('0'));
        row("a block with more entries than slots",
            controls129 + QStringList{"FILENAME,SIN1KHZ ,", "PRGSORT,0000,"}, format);
        row("a second control block",
            Replaced(s, "FILENAME,CHIME   ,",
                     QStringList{"FILENAME,CHIME   ,", "SNTCTTL,SIN1KHZ ,", "SNTCTTL,A002    ,"}),
            format);
        QStringList namesOnly = Until(s, "CARDATB,A6,") + QStringList{"FILENAME,SIN1KHZ ,"};
        for (int i = 1; i <= 128; ++i)
            namesOnly << QString("FILENAME,F%1    ,").arg(i, 3, 10, QChar('0'));
        row("file names without control strings",
            namesOnly + QStringList{"PRGSORT,0000,", "PRGSORT,0001,", "1"}, format);
        row("numbers without file names",
            Until(s, "CARDATB,A6,") + QStringList{"PRGSORT,0000,", "PRGSORT,0001,"}, format);
        row("sentence number beyond a 128-slot card",
            Replaced(Replaced(s, "PRGSORT,0001,", "PRGSORT,0129,"), "SNTCTTL,A001    ,",
                     "SNTCTTL,A129    ,"),
            format);
        // E6 differs from A6 only in bit 0x40, and that alone lets number 129 through.
        row("sentence number 129 on a 512-slot card",
            Replaced(Replaced(s, "PRGSORT,0001,", "PRGSORT,0129,"), "CARDATB,A6,", "CARDATB,E6,"),
            ok, {"slot:129=CHIME.MP2|A001|129", "used=129"});
        // Each line goes in directly before the first PRGOPT line, hence after those inserted
        // earlier, and together they make a second full block of 64 programs. The refusal must
        // come before 0009 replaces the first program's step.
        QStringList secondSteps = s;
        secondSteps.insert(secondSteps.indexOf("PRGOPT,2D01,"), "PRGDATA,0009,3000,");
        for (int p = 2; p <= 64; ++p)
            secondSteps.insert(secondSteps.indexOf("PRGOPT,2D01,"), "PRGDATA,3000,");
        row("a second program block", secondSteps, format, {"steps:1=0001"});

        // Programs
        row("step token padded", Replaced(s, "PRGDATA,0001,3000,", "PRGDATA,12,3000,"), ok,
            {"step:1:0=0012"});
        row("step token with a letter kept", Replaced(s, "PRGDATA,0002,3000,", "PRGDATA,12a,3000,"),
            ok, {"step:2:0=12a"});
        // A token of digits is read as a number and stored with four places: 00012 gives 12 and
        // then 0012. A token with a letter is kept as text.
        row("step token of five digits", Replaced(s, "PRGDATA,0002,3000,", "PRGDATA,00012,3000,"),
            ok, {"step:2:0=0012"});
        row("steps of a later line", Replaced(s, "PRGDATA,0002,3000,", "PRGDATA,2005,2215,3000"),
            ok, {"steps:2=2005 2215"});
        row("empty step", Replaced(s, "PRGDATA,0002,3000,", "PRGDATA,0001,,0002,3000,"), format);
        // 03000 would become 3000, the mark that ends a program's steps, and the next file written
        // would end the program there.
        row("step that reads as the end mark",
            Replaced(s, "PRGDATA,0002,3000,", "PRGDATA,03000,0002,3000,"), format);
        // A line with the end mark alone stores no step, so program 3 keeps the 0003 of the new
        // document.
        row("program without steps keeps its default",
            Replaced(s, "PRGDATA,0003,3000,", "PRGDATA,3000,"), ok, {"steps:3=0003"});
        const auto manySteps = [](int n) {
            QString line = "PRGDATA,";
            for (int i = 0; i < n; ++i)
                line += "0001,";
            return line + "3000,";
        };
        // 128 steps fill the array up to index 127; a 129th has no place and fails.
        row("128 steps", Replaced(s, "PRGDATA,0004,3000,", manySteps(128)), ok,
            {"step:4:127=0001"});
        row("129 steps", Replaced(s, "PRGDATA,0004,3000,", manySteps(129)), failed);
        row("first program without end mark", Replaced(s, "PRGDATA,0001,3000,", "PRGDATA,0001,"),
            failed);
        row("later program without end mark", Replaced(s, "PRGDATA,0005,3000,", "PRGDATA,0005"),
            failed);
        row("program block with a stray line",
            Replaced(s, "PRGDATA,0005,3000,", "PRGOPT,0005,3000,"), format);
        row(
            "option block with a stray line",
            [&] {
                // The option lines are alike and Replaced would hit the first; counting on from it
                // reaches the sixth, in the middle of the block.
                QStringList l = s;
                l[l.indexOf("PRGOPT,2D01,") + 5] = "RPTCNT,001,";
                return l;
            }(),
            format);
        row("count endless", Replaced(s, "RPTCNT,001,", "RPTCNT,000,"), ok, {"cnt:1=0"});
        row("count on a later line",
            [&] {
                QStringList l = s;
                l[l.indexOf("RPTCNT,001,") + 1] = "RPTCNT,128,";
                return l;
            }(),
            ok, {"cnt:2=128", "cnt:1=1"});
        row("count not a number", Replaced(s, "RPTCNT,001,", "RPTCNT,1x,"), failed);
        row(
            "interval of a later line not a number",
            [&] {
                QStringList l = s;
                l[l.indexOf("RPTITV,000,") + 3] = "RPTITV,a04,";
                return l;
            }(),
            failed);
        row("option of a later line",
            [&] {
                QStringList l = s;
                l[l.indexOf("PRGOPT,2D01,") + 2] = "PRGOPT,C139,";
                return l;
            }(),
            ok, {"opt:3=c139", "opt:1=2d01"});
        row("program name", Replaced(s, "PRGNAME,P002,", "PRGNAME,Gong,"), ok, {"pname:2=Gong"});
        row("program name without closing comma", Replaced(s, "PRGNAME,P002,", "PRGNAME,Gong"), ok,
            {"pname:2=Gong"});
        row("file ends inside the names", Until(s, "PRGNAME,P010,"), failed);

        // Card file
        const QStringList card = s.mid(5);
        // Reading starts at the sixth line of the Station file here, so the project fields keep
        // their empty defaults and surveillance stays on.
        row("card file", card, ok, {"name=", "creator=", "exple=", "sv=on", "used=1"});
    }
    void cases() {
        QFETCH(QStringList, lines);
        QFETCH(ReadOutcome, outcome);
        QFETCH(QStringList, expect);
        Document doc("/prog");
        const ReadResult read = ReadBytes(doc, FileOf(lines));
        // QCOMPARE leaves the function when it fails, so the reason is logged first.
        if (read.Outcome != outcome)
            qWarning() << read.Reason;
        QCOMPARE(read.Outcome, outcome);
        if (outcome != ReadOutcome::Read)
            QVERIFY(!read.Reason.isEmpty());
        for (const QString& e : expect) {
            const qsizetype eq = e.indexOf('=');
            QCOMPARE(Probe(doc, e.left(eq)), e.mid(eq + 1));
        }
    }

    // No file larger than a legal one is read, and no line longer than the longest legal line.
    void sizeBounds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ReadOutcome>("outcome");
        const QByteArray name = "PJNAME,";
        // The closing comma does not count, so that the writer may add a missing one.
        QTest::newRow("longest line")
            << name + QByteArray(MaxSettingLineLength - name.size(), 'n') + ",\r\n"
            << ReadOutcome::Read;
        QTest::newRow("longest line without closing comma")
            << name + QByteArray(MaxSettingLineLength - name.size(), 'n') + "\r\n"
            << ReadOutcome::Read;
        QTest::newRow("one character longer")
            << name + QByteArray(MaxSettingLineLength - name.size() + 1, 'n') + ",\r\n"
            << ReadOutcome::FormatError;
        QTest::newRow("one character longer without closing comma")
            << name + QByteArray(MaxSettingLineLength - name.size() + 1, 'n') + "\r\n"
            << ReadOutcome::FormatError;
        // A CR before an escaped LF is written back as two escapes, one character longer.
        const QByteArray escaped = "EXPLESC,\r\\n";
        // The start has 11 characters and the filler brings the line to MaxSettingLineLength, in
        // itself allowed; saved, it would have one character more, so it is refused already on
        // reading.
        QTest::newRow("escaped explanation that would be saved longer")
            << escaped + QByteArray(MaxSettingLineLength - escaped.size(), 'e') + ",\r\n"
            << ReadOutcome::FormatError;
        QTest::newRow("long line after good ones")
            << FixtureBytes("station.stf") + "CREATOR," + QByteArray(MaxSettingLineLength, 'c')
            << ReadOutcome::FormatError;
        QTest::newRow("largest file") << QByteArray(MaxSettingFileBytes, '\n')
                                      << ReadOutcome::FormatError; // empty lines, not the size
        // Line feeds fill the file up to MaxSettingFileBytes + 1 bytes, so that the size alone
        // must refuse it although its first part is a good file.
        QTest::newRow("one byte larger")
            << FixtureBytes("station.stf") +
                   QByteArray(MaxSettingFileBytes - FixtureBytes("station.stf").size() + 1, '\n')
            << ReadOutcome::FormatError;
    }
    void sizeBounds() {
        QFETCH(QByteArray, bytes);
        QFETCH(ReadOutcome, outcome);
        Document doc("/prog");
        const ReadResult read = ReadBytes(doc, bytes);
        QCOMPARE(read.Outcome, outcome);
        // Tells the refusals apart by their reason: beyond the size bound it has to name the size,
        // even though the empty lines would be refused as well.
        if (bytes.size() > MaxSettingFileBytes)
            QVERIFY2(read.Reason.contains("larger than any setting file"), qPrintable(read.Reason));
        else if (outcome != ReadOutcome::Read)
            QVERIFY2(read.Reason.contains(QString("longer than %1").arg(MaxSettingLineLength)) ||
                         read.Reason.contains("no comma"),
                     qPrintable(read.Reason));
    }

    // A huge file is refused by its size, before a byte is read; a pipe is refused before it
    // is opened (opening it would wait for a writer).
    void filesThatAreNoSettingFile() {
        QTemporaryDir dir;
        LinuxFileSystem fs;
        Document doc("/prog");
        QFile huge(dir.filePath("huge.stf"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(qint64(1) << 30)); // sparse: no line break in a gigabyte
        huge.close();
        ReadResult read = ReadSettingFile(doc, huge.fileName(), fs);
        QCOMPARE(read.Outcome, ReadOutcome::FormatError);
        QVERIFY2(read.Reason.contains("larger than any setting file"), qPrintable(read.Reason));

        const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.stf"));
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
        read = ReadSettingFile(doc, QFile::decodeName(fifo), fs);
        QCOMPARE(read.Outcome, ReadOutcome::Failed);
        QVERIFY2(!read.Reason.isEmpty(), "no reason given");
    }

    void lineEndsOfEveryKind() {
        // A lone LF splits too; a file without its last line end still ends its last line.
        QByteArray bytes = FixtureBytes("station.stf");
        bytes.replace("\r\n", "\n");
        bytes.chop(1);
        Document doc("/prog");
        QCOMPARE(ReadBytes(doc, bytes).Outcome, ReadOutcome::Read);
        QCOMPARE(Probe(doc, "slot:1"), QString("CHIME.MP2|A001|1"));
    }

    void sentenceFolder_data() {
        QTest::addColumn<QString>("path"); // %1 is an existing folder
        QTest::addColumn<bool>("kept");
        QTest::newRow("existing folder") << "%1/" << true;
        QTest::newRow("existing folder without slash") << "%1" << true;
        QTest::newRow("missing folder") << "%1/none/" << false;
        QTest::newRow("windows path") << "C:\\App\\" << false;
        // This folder exists, but a relative path depends on the current directory and is not
        // taken over.
        QTest::newRow("relative path") << "." << false;
        QTest::newRow("empty") << "" << false;
    }
    void sentenceFolder() {
        QFETCH(QString, path);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        // arg is called only where %1 occurs, as Qt warns when it finds no place for the argument.
        const QString folder = path.contains("%1") ? path.arg(dir.path()) : path;
        // The folder has to follow the same rule when the file ends in a format error, which
        // BROKEN causes by having no comma.
        for (const bool formatError : {false, true}) {
            Document doc("/prog");
            QStringList lines =
                Replaced(Station(), "SNTPATH,C:\\App\\,", "SNTPATH," + folder + ",");
            if (formatError)
                lines << "BROKEN";
            ReadBytes(doc, FileOf(lines));
            QCOMPARE(doc.SentenceFolder, kept ? dir.path() + "/" : QString("/prog/"));
        }
    }

    void failureLeavesTheSentenceFolderAlone() {
        QTemporaryDir dir;
        Document doc("/prog");
        doc.SentenceFolder = "/before/";
        // The folder exists and its record comes first; the count x after it makes the read fail.
        // Unlike after a format error, the document's folder must then stay as it was.
        const QStringList lines{"SNTPATH," + dir.path() + "/,", "RPTCNT,x,"};
        QCOMPARE(ReadBytes(doc, FileOf(lines)).Outcome, ReadOutcome::Failed);
        QCOMPARE(doc.SentenceFolder, QString("/before/"));
    }

    void surveillanceCheckMarkFollowsAtOnce() {
        Document doc("/prog");
        QSignalSpy spy(&doc, &Document::SurveillanceChanged);
        // Two records give two signals in the file's order, so each state is passed on as it is
        // read and not just the final one.
        ReadBytes(doc, FileOf({"SVFILE,NONE,", "SVFILE,NOMAL,"}));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(spy.at(1).at(0).toBool(), true);
    }

    void cardFileWrittenWithSurveillanceOff() {
        // Read with the flag on (a card file has no SVFILE), the first entry is taken for the
        // surveillance record and skipped.
        Document writer("/prog");
        // With the flag off the writer puts no surveillance record in front, so ONE becomes the
        // first entry and is lost on reading.
        writer.SetSurveillanceOn(false);
        writer.CurrentSetting.Slots[0] = {"ONE.MP2", "A001", 1};
        writer.CurrentSetting.Slots[1] = {"TWO.MP2", "A002", 2};
        Document doc("/prog");
        QCOMPARE(ReadBytes(doc, WriteCardRecords(writer)).Outcome, ReadOutcome::Read);
        QCOMPARE(Probe(doc, "used"), QString("2"));
        QCOMPARE(Probe(doc, "slot:2"), QString("TWO.MP2|A002|2"));
    }

    void readsFromAPath() {
        QTemporaryDir dir;
        LinuxFileSystem fs;
        Document doc("/prog");
        const QString path = dir.filePath("Station.stf");
        QVERIFY(fs.WriteFileAtomic(path, FixtureBytes("station.stf")));
        QCOMPARE(ReadSettingFile(doc, path, fs).Outcome, ReadOutcome::Read);
        QCOMPARE(doc.WorkSetting.Project.Name, QString("Station"));
        const ReadResult missing = ReadSettingFile(doc, dir.filePath("none.stf"), fs);
        QCOMPARE(missing.Outcome, ReadOutcome::Failed);
        QVERIFY(missing.Reason.contains("No such file"));
        QCOMPARE(ReadSettingFile(doc, dir.path(), fs).Outcome, ReadOutcome::Failed);
    }

    // A card pulled before its setting file is read: the read fails with the system's text and
    // leaves the open document as it was.
    void readFromALostCard() {
        test::FakeFileSystem fs;
        fs.AddVolume("/media/card", 1 << 20);
        fs.AddFile("/media/card/KR471.CSV", WriteCardRecords(Document("/prog")));
        // The file is put on the card first and the card lost afterwards, so the expected reason
        // is the system's text for an input/output error and not the one for a missing file.
        fs.LoseVolume("/media/card");
        Document doc("/prog");
        // A name that differs from the default shows that the failed read did not reset the
        // working copy.
        doc.WorkSetting.Project.Name = "Kept";
        const ReadResult read = ReadSettingFile(doc, "/media/card/KR471.CSV", fs);
        QCOMPARE(read.Outcome, ReadOutcome::Failed);
        QCOMPARE(read.Reason, QString("cannot be opened: Input/output error"));
        QCOMPARE(doc.WorkSetting.Project.Name, QString("Kept"));
    }
};

QTEST_GUILESS_MAIN(TestSettingReader)
#include "tst_setting_reader.moc"
