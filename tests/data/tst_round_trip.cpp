/*
 * Writes documents to setting-file bytes, reads the bytes into a fresh document and compares the
 * two. RandomDocument fills a writer's CurrentSetting and answers the setting a read must give,
 * since the format drops some things; the reader puts its result into WorkSetting, so ApplyEdits
 * has to run before CurrentSetting is compared. Other tests take a file of the largest size, files
 * at the edge of what the reader accepts, and a file saved to disk, and require that what was
 * saved is read again. FirstDifference only words the failure message.
 */
#include "data/setting_lines.h"
#include "data/setting_writer.h"
#include "setting_test_util.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kr471;
using namespace kr471::test;

namespace {

// The values come from one generator started with a fixed seed, so a failing round comes back on
// the next run. The order of the draws is part of that: one call more or less shifts the values
// that follow.
class RandomDocument {
public:
    explicit RandomDocument(quint32 seed) : rng_(seed) {}

    int Below(int n) { return int(rng_.bounded(quint32(n))); }
    bool Chance(int percent) { return Below(100) < percent; }

    // Printable characters of the setting file's code page (Latin-1 and the Windows-1252 ones
    // beyond it: euro, dashes, quotes), commas more often than chance would give.
    QString Text(int maxLength, bool withComma = true) {
        static const QString beyondLatin1 = QString::fromUtf16(
            u"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D"
            u"\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E"
            u"\u0178");
        QString t;
        const int n = Below(maxLength + 1);
        for (int i = 0; i < n; ++i) {
            if (withComma && Chance(10)) {
                t += ',';
                continue;
            }
            // Below(211) picks a band: 0 to 94 give U+0020 to U+007E, 95 to 190 give U+00A0 to
            // U+00FF, and the remaining 20 values draw from the list above. U+007F to U+009F never
            // occur.
            const int c = Below(95 + 96 + 20);
            if (c < 95)
                t += QChar(0x20 + c);
            else if (c < 95 + 96)
                t += QChar(0xA0 + (c - 95));
            else
                t += beyondLatin1[Below(int(beyondLatin1.size()))];
        }
        return t;
    }

    QString FromSet(const QString& set, int minLength, int maxLength) {
        QString t;
        const int n = minLength + Below(maxLength - minLength + 1);
        for (int i = 0; i < n; ++i)
            t += set[Below(int(set.size()))];
        return t;
    }

    // What the project editor accepts: at most 350 characters in at most 11 lines, empty lines
    // and lines ending with a comma included.
    QString Explanation() {
        QStringList lines;
        const int count = 1 + Below(11);
        // The CR LF pairs between lines count as characters: 11 lines need 10 pairs, which leaves
        // 330 characters for text.
        int room = 350 - 2 * (count - 1);
        for (int i = 0; i < count; ++i) {
            QString line = Chance(20) ? QString() : Text(qMin(room, 40));
            // A plain EXPLE record ends at a line with a trailing comma, so such a line inside the
            // text shows whether the writer keeps the text whole.
            if (Chance(20))
                line += ',';
            // Outside the code page (only a file can bring such a character in): it must come
            // back as itself, also from U+0100 to U+0FFF and before a hex digit.
            if (Chance(3))
                line += QChar(char16_t(0x100 + Below(0xD700))) + QString("b");
            // The cut keeps room from going below zero, which Text relies on for its length; it
            // can also take off the comma or the characters just added. The characters drawn above
            // end at 0x100 + 0xD6FF = U+D7FF, just before the surrogates.
            line.truncate(room);
            room -= int(line.size());
            lines << line;
        }
        return lines.join("\r\n");
    }

    QString Step(int slotTotal) {
        // Gives four digits in each case: 0001 up to the card's last slot, 2000 to 2127, or 2200
        // to 2299. None of them is 3000, which ends a program's steps in the file.
        switch (Below(3)) {
        case 0:
            return QString("%1").arg(1 + Below(slotTotal), 4, 10, QChar('0'));
        case 1:
            return QString::number(2000 + Below(128));
        default:
            return QString::number(2200 + Below(100));
        }
    }

    // Fills doc's CurrentSetting; answers what reading the written file must give.
    SettingData Fill(Document& doc, bool wide, bool surveillance) {
        SettingData& d = doc.CurrentSetting;
        doc.SetSurveillanceOn(surveillance);
        QString name;
        // Draws again on . and .., which the reader refuses as project names; the character set
        // has neither slash nor backslash. An empty name is allowed.
        do
            name = FromSet(QString::fromLatin1("ABCxyz019 -_.()&\xe9\xfc"), 0, 16);
        while (name == "." || name == "..");
        d.Project.Name = name;
        d.Project.Creator = Text(30);
        d.Project.Explanation = Explanation();
        d.Card.Name = Text(20);
        // A 16-bit value is drawn, then the 512-slot bit is cleared and set to match wide;
        // otherwise the reader would reckon with another number of slots than this method does.
        d.Card.Attribute = (Below(0x10000) & ~CardAttr512Slots) | (wide ? CardAttr512Slots : 0);
        const int slotTotal = wide ? 512 : 128;
        for (int i = 0; i < SlotCount; ++i) {
            // On a 128-slot card a few slots past 128 are filled as well, to show that they do not
            // come back from the file. The three fields agree with the index: i = 4 gives A005 and
            // number 5.
            if (i < slotTotal ? Chance(30) : Chance(5))
                d.Slots[i] = {FromSet("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-", 1, 8) + ".MP2",
                              QString("A%1").arg(i + 1, 3, 10, QChar('0')), i + 1};
        }
        for (int p = 0; p < ProgramCount; ++p) {
            ProgramRecord& prog = d.Programs[p];
            static const uint32_t methods[] = {MethodContinuous, MethodSingleProgram, MethodRepeat,
                                               MethodEndless};
            prog.Name = Text(8);
            prog.Option = methods[Below(4)] | uint32_t(Below(0x2000));
            prog.RepeatCount = Below(129);
            prog.RepeatInterval = Below(105);
            std::array<QString, StepCount>& steps = d.Steps[p];
            steps.fill(QString());
            const int used = Chance(10) ? 0 : Chance(10) ? StepCount : Below(StepCount + 1);
            for (int s = 0; s < used; ++s)
                steps[Below(StepCount)] = Step(slotTotal); // leaves gaps, sometimes many
        }

        // What the format keeps: no slot beyond the card's size, no gaps between steps, and
        // the default step for a program without any.
        SettingData expected = d;
        for (int i = slotTotal; i < SlotCount; ++i)
            expected.Slots[i] = SentenceSlot{};
        for (int p = 0; p < ProgramCount; ++p) {
            // Steps move up in their order: steps at 5 and 9 land at 0 and 1. With none at all, p
            // = 2 gets 0003, the value a new document has there and the reader leaves in place.
            std::array<QString, StepCount> packed;
            int n = 0;
            for (const QString& s : expected.Steps[p])
                if (!s.isEmpty())
                    packed[n++] = s;
            if (n == 0)
                packed[0] = QString("%1").arg(p + 1, 4, 10, QChar('0'));
            expected.Steps[p] = packed;
        }
        return expected;
    }

private:
    QRandomGenerator rng_;
};

// Names the first field in which two documents differ, for a readable failure.
QString FirstDifference(const SettingData& a, const SettingData& b) {
    if (!SectionEqual(SecProject, a, b))
        return QString("project: [%1|%2|%3] vs [%4|%5|%6]")
            .arg(a.Project.Name, a.Project.Creator, a.Project.Explanation, b.Project.Name,
                 b.Project.Creator, b.Project.Explanation);
    for (int i = 0; i < SlotCount; ++i)
        if (a.Slots[i].FileName != b.Slots[i].FileName ||
            a.Slots[i].Control != b.Slots[i].Control ||
            a.Slots[i].SentenceNo != b.Slots[i].SentenceNo)
            return QString("slot %1: %2 vs %3")
                .arg(i + 1)
                .arg(a.Slots[i].FileName, b.Slots[i].FileName);
    for (int p = 0; p < ProgramCount; ++p) {
        if (a.Steps[p] != b.Steps[p])
            return QString("steps of program %1").arg(p + 1);
        if (a.Programs[p].Name != b.Programs[p].Name)
            return QString("name of program %1: %2 vs %3")
                .arg(p + 1)
                .arg(a.Programs[p].Name, b.Programs[p].Name);
    }
    // Card fields and a program's option, count and interval have no message of their own and end
    // up here; an empty string means that the documents are equal.
    return SectionEqual(SecAll, a, b) ? QString() : QString("card or program values");
}

} // namespace

class TestRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void writeThenRead_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("surveillance");
        QTest::newRow("128 slotTotal, surveillance on") << false << true;
        QTest::newRow("128 slotTotal, surveillance off") << false << false;
        QTest::newRow("512 slotTotal, surveillance on") << true << true;
        QTest::newRow("512 slotTotal, surveillance off") << true << false;
    }
    void writeThenRead() {
        QFETCH(bool, wide);
        QFETCH(bool, surveillance);
        QTemporaryDir sounds;
        RandomDocument random(471 + (wide ? 2 : 0) + (surveillance ? 1 : 0));
        for (int round = 0; round < 40; ++round) {
            Document writer("/prog");
            // The reader takes over a sentence folder only if it exists, so the folder check at
            // the end of the round needs a real one.
            writer.SentenceFolder = sounds.path() + "/";
            const SettingData expected = random.Fill(writer, wide, surveillance);

            Document reader("/prog");
            // Starts from the opposite state, so the flag can only come right through the file.
            reader.SetSurveillanceOn(!surveillance);
            const ReadResult read = ReadBytes(reader, WriteSettingLines(writer));
            QVERIFY2(read.Outcome == ReadOutcome::Read, qPrintable(read.Reason));
            reader.ApplyEdits(SecAll);
            QVERIFY2(SectionEqual(SecAll, reader.CurrentSetting, expected),
                     qPrintable(QString("round %1: %2")
                                    .arg(round)
                                    .arg(FirstDifference(reader.CurrentSetting, expected))));
            QCOMPARE(reader.SurveillanceOn(), surveillance);
            QCOMPARE(reader.SentenceFolder, writer.SentenceFolder);
        }
    }

    void cardFileReadsBackItsPart() {
        RandomDocument random(4710);
        for (const bool wide : {false, true}) {
            Document writer("/prog");
            SettingData expected = random.Fill(writer, wide, true);
            // A card file carries no project part, so the reader keeps its empty defaults there.
            // Nor does it carry the surveillance flag; the writer is filled with true because a
            // new document starts with it on.
            expected.Project = ProjectInfo{};
            Document reader("/prog");
            const ReadResult read = ReadBytes(reader, WriteCardRecords(writer));
            QVERIFY2(read.Outcome == ReadOutcome::Read, qPrintable(read.Reason));
            reader.ApplyEdits(SecAll);
            QVERIFY2(SectionEqual(SecAll, reader.CurrentSetting, expected),
                     qPrintable(FirstDifference(reader.CurrentSetting, expected)));
        }
    }

    // Every text as long as the longest line the reader takes, every slot used, every program
    // at 128 steps of five characters: the file stays within the size bound, with room for the
    // longest sentence folder, and reads back.
    void largestFileReadsBack() {
        const auto longest = [](qsizetype keyLength) {
            // For a key of 6 characters this gives MaxSettingLineLength - 8, so key, value and
            // both commas fill the line exactly.
            return QString(MaxSettingLineLength - keyLength - 2, 'x'); // key , value ,
        };
        Document writer("/prog");
        SettingData& d = writer.CurrentSetting;
        d.Project.Name = longest(6);
        d.Project.Creator = longest(7);
        d.Card.Name = longest(8);
        // Makes twelve lines, the most the reader takes: the first leaves 6 characters for EXPLE
        // and its comma, the last leaves one for the closing comma.
        QStringList lines{QString(MaxSettingLineLength - 6, 'e')};
        for (int i = 1; i < 11; ++i)
            lines << QString(MaxSettingLineLength, 'e');
        lines << QString(MaxSettingLineLength - 1, 'e');
        d.Project.Explanation = lines.join("\r\n");
        d.Card.Attribute = 0xE6;
        for (int i = 0; i < SlotCount; ++i)
            d.Slots[i] = {QString("S%1.MP2").arg(i + 1, 7, 10, QChar('0')),
                          QString("A%1").arg(i + 1, 3, 10, QChar('0')), i + 1};
        for (int p = 0; p < ProgramCount; ++p) {
            d.Programs[p].Name = longest(7);
            // The leading X matters: a step of digits only is brought to four digits (00012
            // becomes 0012), while one with a letter keeps its five characters.
            for (int st = 0; st < StepCount; ++st)
                d.Steps[p][st] = QString("X%1").arg(st, 4, 10, QChar('0'));
        }
        const QByteArray file = WriteSettingLines(writer);
        QVERIFY2(file.size() + MaxSettingLineLength + 2 <= MaxSettingFileBytes,
                 qPrintable(QString::number(file.size())));
        Document reader("/prog");
        const ReadResult read = ReadBytes(reader, file);
        QVERIFY2(read.Outcome == ReadOutcome::Read, qPrintable(read.Reason));
        reader.ApplyEdits(SecAll);
        QVERIFY2(reader.CurrentSetting == d, qPrintable(FirstDifference(reader.CurrentSetting, d)));
    }

    // Whatever the reader takes, the writer writes as a file the reader takes again, and
    // writes that one to the same bytes: Save never leaves a file that Open refuses.
    void acceptedFileSavesReadable_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Pads the key with v to MaxSettingLineLength + extra characters; the key's own length
        // counts, the tail does not.
        const auto at = [](const char* keyAndComma, qsizetype extra, const char* tail = "") {
            const QByteArray key(keyAndComma);
            return key + QByteArray(MaxSettingLineLength - key.size() + extra, 'v') + tail;
        };
        QTest::newRow("explanation ending in lone CRs, no closing comma")
            << FixtureBytes("grows-on-save.stf");
        QTest::newRow("name at the longest line, no closing comma") << at("PJNAME,", 0, "\r\n");
        QTest::newRow("name at the longest line, closing comma") << at("PJNAME,", 0, ",\r\n");
        QTest::newRow("creator at the longest line, last line")
            << "PJNAME,p,\r\n" + at("CREATOR,", 0);
        QTest::newRow("escaped explanation at the longest line, no closing comma")
            << at("EXPLESC,", 0, "\r\n");
        // The start has 13 characters, since the double backslash is one, and the filler brings
        // the line to MaxSettingLineLength - 1. Saving turns the raw CR into a two-character
        // escape, which makes it exactly the longest line.
        QTest::newRow("escaped explanation holding CR LF as CR and escape, longest saved")
            << "EXPLESC,a\r\\nb" + at("", -14, ",\r\n");
    }
    void acceptedFileSavesReadable() {
        QFETCH(QByteArray, bytes);
        Document doc("/prog");
        const ReadResult read = ReadBytes(doc, bytes);
        QVERIFY2(read.Outcome == ReadOutcome::Read, qPrintable(read.Reason));
        doc.ApplyEdits(SecAll);
        const QByteArray saved = WriteSettingLines(doc);
        Document again("/prog");
        const ReadResult reread = ReadBytes(again, saved);
        QVERIFY2(reread.Outcome == ReadOutcome::Read, qPrintable(reread.Reason));
        again.ApplyEdits(SecAll);
        QVERIFY2(again.CurrentSetting == doc.CurrentSetting,
                 qPrintable(FirstDifference(again.CurrentSetting, doc.CurrentSetting)));
        QCOMPARE(WriteSettingLines(again), saved);
    }

    void savedFileOpensAgain() {
        QTemporaryDir dir;
        RandomDocument random(47);
        Document writer("/prog");
        const SettingData expected = random.Fill(writer, true, false);
        LinuxFileSystem fs;
        const QString path = dir.filePath("Random.stf");
        QVERIFY(SaveSettingFile(writer, path, fs).Ok);
        Document reader("/prog");
        QCOMPARE(ReadSettingFile(reader, path, fs).Outcome, ReadOutcome::Read);
        reader.ApplyEdits(SecAll);
        QVERIFY(SectionEqual(SecAll, reader.CurrentSetting, expected));
        // Saving what was read gives the bytes of what the format kept.
        Document kept("/prog");
        // A document set to the expected values writes the bytes to compare with. The three
        // documents are all made with /prog, so their sentence folder is the same, whether or not
        // it exists.
        kept.CurrentSetting = expected;
        kept.SetSurveillanceOn(false);
        QCOMPARE(WriteSettingLines(reader), WriteSettingLines(kept));
    }
};

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_round_trip.moc"
