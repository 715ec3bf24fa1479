/*
 * Turns CurrentSetting into the text of a setting file, one record per CR LF line, and encodes it
 * in the code page. The project records come first, then the card records, which can also be had
 * alone. The order is fixed by the reader: SVFILE and CARDATB must precede the sentence blocks,
 * whose entries are paired by position. Saving updates the document only after the file is
 * written.
 */
#include "data/setting_writer.h"

#include "data/document.h"
#include "data/explanation_record.h"
#include "data/upper_code_page.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace kr471 {

namespace {

const QLatin1String LineEnd("\r\n");

void Line(QString& out, const QString& text) {
    out += text;
    out += LineEnd;
}

// The reader takes off one closing comma, so a value that ends in a comma itself survives: the
// name "A," becomes "PRGNAME,A,,".
void Record(QString& out, const char* key, const QString& value) {
    out += QLatin1String(key);
    out += ',';
    out += value;
    out += ',';
    out += LineEnd;
}

// A key and a comma followed by a blank field of eight characters, overwritten by the value but
// never made longer: a longer value is cut where the blank line ends.
QString PaddedField(const char* key, const QString& value, bool commaInField) {
    QString line = QLatin1String(key) + ',' + QString(8, ' ');
    // This comma lies inside the field, so a value of nine characters would overwrite it; "A001"
    // leaves it in place after four blanks.
    if (commaInField)
        line += ',';
    const qsizetype start = qsizetype(qstrlen(key)) + 1;
    for (qsizetype i = 0; i < value.size() && start + i < line.size(); ++i)
        line[start + i] = value[i];
    return line;
}

// Pads but never cuts: 5 in three digits gives "005", 1000 stays "1000". The reader takes counts
// and intervals from three columns after the first program.
QString Decimal(int value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 10, QChar('0'));
}

QString AttributeText(int attribute) {
    const QString hex = QString::number(uint(attribute) & 0xFFFFu, 16).toUpper();
    // Zeros are added only when the hex text has no letter: 0x40 gives "040", the default 166
    // gives "A6".
    for (QChar c : hex)
        if (!c.isDigit())
            return hex;
    return hex.rightJustified(3, '0');
}

// Four digits, also for a word without a playback method (below 1000 hex): the reader takes
// the following programs' words from four fixed columns.
QString OptionText(uint32_t option) {
    return QString::number(option, 16).toUpper().rightJustified(4, '0').right(4);
}

QString CardRecords(const Document& doc) {
    const SettingData& d = doc.CurrentSetting;
    const bool s = doc.SurveillanceOn();
    const int n = d.SlotCountUsed();
    QString out;
    Record(out, "CARDNAME", d.Card.Name);
    Record(out, "CARDATB", AttributeText(d.Card.Attribute));
    // With surveillance on, each sentence block must open with this extra entry, because the
    // reader then skips one record per block.
    if (s)
        Line(out, QStringLiteral("SNTCTTL,SIN1KHZ ,"));
    // Unused slots are left out. With only slots 1 and 5 used, each block has two entries, and the
    // numbers 0001 and 0005 in PRGSORT put them back.
    for (int i = 0; i < n; ++i)
        if (!d.Slots[i].Control.isEmpty())
            Line(out, PaddedField("SNTCTTL", d.Slots[i].Control, true));
    if (s)
        Line(out, QStringLiteral("FILENAME,SIN1KHZ ,"));
    for (int i = 0; i < n; ++i) {
        const QString& name = d.Slots[i].FileName;
        // Drops the four characters of ".MP2", which the reader adds again; qMax covers shorter
        // names.
        if (!name.isEmpty())
            Line(out,
                 PaddedField("FILENAME",
                             UpperCodePage(name.left(qMax<qsizetype>(0, name.size() - 4))), false) +
                     ',');
    }
    if (s)
        Line(out, QStringLiteral("AUTOLVL,000,"));
    for (int i = 0; i < n; ++i)
        if (!d.Slots[i].FileName.isEmpty())
            Line(out, QStringLiteral("AUTOLVL,000,"));
    for (int p = 0; p < ProgramCount; ++p) {
        QString steps;
        // Empty steps are skipped, so later ones move up; a program without steps still writes the
        // end mark 3000, which the reader requires.
        for (const QString& step : d.Steps[p])
            if (!step.isEmpty())
                steps += step + ',';
        Record(out, "PRGDATA", steps + QLatin1String("3000"));
    }
    for (const ProgramRecord& prog : d.Programs)
        Record(out, "PRGOPT", OptionText(prog.Option));
    for (const ProgramRecord& prog : d.Programs)
        Record(out, "RPTCNT", Decimal(prog.RepeatCount, 3));
    for (const ProgramRecord& prog : d.Programs)
        Record(out, "RPTITV", Decimal(prog.RepeatInterval, 3));
    for (const ProgramRecord& prog : d.Programs)
        Record(out, "PRGNAME", prog.Name);
    if (s)
        Line(out, QStringLiteral("PRGSORT,0000,"));
    for (int i = 0; i < n; ++i)
        if (d.Slots[i].SentenceNo != 0)
            Record(out, "PRGSORT", Decimal(d.Slots[i].SentenceNo, 4));
    return out;
}

} // namespace

QByteArray WriteCardRecords(const Document& doc) {
    return EncodeCodePage(CardRecords(doc));
}

QByteArray WriteSettingLines(const Document& doc) {
    const ProjectInfo& project = doc.CurrentSetting.Project;
    QString out;
    Record(out, "PJNAME", project.Name);
    Record(out, "CREATOR", project.Creator);
    Line(out, ExplanationRecord(project.Explanation));
    Record(out, "SNTPATH", doc.SentenceFolder);
    // The reader takes any value but NONE as on.
    Line(out,
         doc.SurveillanceOn() ? QStringLiteral("SVFILE,NOMAL,") : QStringLiteral("SVFILE,NONE,"));
    out += CardRecords(doc);
    return EncodeCodePage(out);
}

SaveResult SaveSettingFile(Document& doc, const QString& path, FileSystem& fs) {
    SaveResult result;
    // A failed write returns here, leaving the document's file name and snapshot as they were.
    if (const FsResult written = fs.WriteFileAtomic(path, WriteSettingLines(doc)); !written) {
        result.ErrorText = written.ErrorText;
        return result;
    }
    doc.SetFileNameParts(path);
    doc.TakeSnapshot();
    result.Ok = true;
    return result;
}

} // namespace kr471
