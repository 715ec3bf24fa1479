#include "data/setting_reader.h"

#include "data/document.h"
#include "data/explanation_record.h"
#include "data/setting_lines.h"
#include "data/text_checks.h"
#include "data/upper_code_page.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

#include <QDir>
#include <array>
#include <optional>

namespace kr471 {

using namespace Qt::StringLiterals;

namespace {

// Ends a read from anywhere inside it; never leaves this file.
struct ReadStop {
    ReadOutcome Outcome;
    QString Reason;
};

// A value as the reason line quotes it: long values are cut, so that the line stays readable.
QString Quoted(QStringView value) {
    constexpr qsizetype Shown = 40;
    if (value.size() <= Shown)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return QLatin1Char('"') + value.left(Shown).toString() +
           QStringLiteral("\"... (%1 characters)").arg(value.size());
}

// A whole number as the file holds it: blanks around it allowed, an optional sign, decimal
// digits, and a value that fits 16 bits.
std::optional<int> ToInteger(QStringView t) {
    while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t'))
        t = t.mid(1);
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t'))
        t.chop(1);
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'+' || t.front() == u'-')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    long value = 0;
    for (QChar c : t) {
        if (!IsAsciiDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > 32768)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 32767)
        return std::nullopt;
    return int(value);
}

bool NamesAPath(QStringView text) {
    for (const QChar c : text) {
        if (c == u'/' || c == u'\\')
            return true;
    }
    return false;
}

// The blocks of the file; each may come once.
enum Block { Controls, FileNames, Numbers, StepLists, Options, Counts, Intervals, Names, Blocks };

class Reader {
public:
    Reader(Document& doc, SettingLines& lines) : doc_(doc), w_(doc.WorkSetting), lines_(lines) {}

    // Reads to the end of the file or to the early end mark; anything else throws.
    void Run() {
        if (lines_.AtEnd())
            throw ReadStop{ReadOutcome::FormatError, QStringLiteral("the file is empty")};
        if (const int line = lines_.FirstLongLine())
            throw ReadStop{ReadOutcome::FormatError,
                           QStringLiteral("line %1: longer than %2 characters")
                               .arg(line)
                               .arg(MaxSettingLineLength)};
        while (!lines_.AtEnd()) {
            if (Record(lines_.Next()))
                return;
        }
        if (seen_[Controls] && !seen_[Numbers])
            Format(QStringLiteral("the sentence blocks end without a PRGSORT block"));
    }

    const QString& SentencePath() const { return sentencePath_; }

private:
    [[noreturn]] void Format(const QString& what) const {
        throw ReadStop{ReadOutcome::FormatError,
                       QStringLiteral("line %1: %2").arg(lines_.LineNo()).arg(what)};
    }
    [[noreturn]] void Fail(const QString& what) const {
        throw ReadStop{ReadOutcome::Failed,
                       QStringLiteral("line %1: %2").arg(lines_.LineNo()).arg(what)};
    }

    // The next line inside a block; the file must not end here.
    QStringView Next() {
        if (lines_.AtEnd())
            Fail(QStringLiteral("the file ends inside a block"));
        return lines_.Next();
    }

    QStringView NextOfBlock(QLatin1StringView keyAndComma) {
        const QStringView line = Next();
        if (!line.startsWith(keyAndComma))
            Format(QStringLiteral("a %1 line is expected").arg(keyAndComma.chopped(1)));
        return line;
    }

    int Integer(QStringView text, const char* what) const {
        const std::optional<int> value = ToInteger(text);
        if (!value)
            Fail(QStringLiteral("%1 %2 is not a whole number")
                     .arg(QLatin1String(what), Quoted(text)));
        return *value;
    }

    // Each block comes once: a second one would overwrite the first, and a block with more
    // entries than the slot count would run on into a second one.
    void Begin(Block block, const char* key) {
        if (seen_[block])
            Format(QStringLiteral("a second %1 block").arg(QLatin1String(key)));
        seen_[block] = true;
    }

    // The sentence blocks rely on the slot count and the surveillance flag read before them,
    // and come in the writer's order, all three.
    void BeginSentences(Block block, const char* key, Block before) {
        if (!cardAttributeRead_)
            Format(QStringLiteral("a %1 line before the CARDATB line").arg(QLatin1String(key)));
        if (block != Controls && !seen_[before])
            Format(
                QStringLiteral("a %1 block without the block before it").arg(QLatin1String(key)));
        Begin(block, key);
    }

    void BeforeSentences(const char* key) const {
        if (seen_[Controls])
            Format(QStringLiteral("a %1 line after the sentence blocks began")
                       .arg(QLatin1String(key)));
    }

    // Handles one record; true when reading stops here with success.
    bool Record(QStringView line) {
        const qsizetype comma = line.left(11).indexOf(u',');
        if (comma < 0)
            Format(QStringLiteral("no comma within the first 11 characters"));
        const QStringView key = line.left(comma);
        const QStringView valueText = line.mid(comma + 1);
        const bool explanation = key == QLatin1StringView(ExplanationKey);
        if (explanation && valueText.isEmpty())
            return false; // a bare "EXPLE," line
        // The value without its closing comma; a missing closing comma is allowed.
        const QStringView value = valueText.endsWith(u',') ? valueText.chopped(1) : valueText;

        if (key == u"PJNAME") {
            // The name becomes the project folder's name.
            if (NamesAPath(value) || value == u"." || value == u"..")
                Format(QStringLiteral("the project name %1 is no folder name").arg(Quoted(value)));
            w_.Project.Name = value.toString();
        } else if (key == u"CREATOR") {
            w_.Project.Creator = value.toString();
        } else if (explanation) {
            Explanation(valueText);
        } else if (key == QLatin1StringView(EscapedExplanationKey)) {
            EscapedExplanation(value);
        } else if (key == u"SNTPATH") {
            sentencePath_ = value.toString();
        } else if (key == u"SVFILE") {
            BeforeSentences("SVFILE");
            doc_.SetSurveillanceOn(value != u"NONE");
        } else if (key == u"CARDNAME") {
            w_.Card.Name = value.toString();
        } else if (key == u"CARDATB") {
            BeforeSentences("CARDATB");
            CardAttribute(value);
        } else if (key == u"SNTCTTL") {
            BeginSentences(Controls, "SNTCTTL", Controls);
            ControlBlock(line);
        } else if (key == u"FILENAME") {
            BeginSentences(FileNames, "FILENAME", Controls);
            FileNameBlock(line);
        } else if (key == u"AUTOLVL") {
            // the unit sets the level itself
        } else if (key == u"PRGDATA") {
            Begin(StepLists, "PRGDATA");
            StepBlock(valueText);
        } else if (key == u"PRGOPT") {
            Begin(Options, "PRGOPT");
            OptionBlock(value);
        } else if (key == u"RPTCNT") {
            Begin(Counts, "RPTCNT");
            CountBlock(value, "RPTCNT,", false);
        } else if (key == u"RPTITV") {
            Begin(Intervals, "RPTITV");
            CountBlock(value, "RPTITV,", true);
        } else if (key == u"PRGNAME") {
            Begin(Names, "PRGNAME");
            NameBlock(value);
        } else if (key == u"PRGSORT") {
            BeginSentences(Numbers, "PRGSORT", FileNames);
            return NumberBlock(value);
        } else {
            Format(QStringLiteral("unknown key %1").arg(Quoted(key)));
        }
        return false;
    }

    void Explanation(QStringView valueText) {
        const PlainExplanation read = ReadPlainExplanation(valueText, lines_);
        if (read.State == PlainExplanation::PastEnd)
            Fail(QStringLiteral("the file ends inside the explanation"));
        if (read.State == PlainExplanation::FormatError)
            Format(QStringLiteral("the explanation has no closing comma within 12 lines"));
        w_.Project.Explanation = read.Text;
    }

    // The writer puts the text back in its own escapes, in which a CR before an LF takes two
    // characters ("\r") where the file may hold it as one: the record it writes must fit too.
    void EscapedExplanation(QStringView value) {
        const std::optional<QString> text = UnescapeExplanation(value);
        if (!text)
            Format(QStringLiteral("the explanation holds an unknown escape"));
        const QString record = ExplanationRecord(*text);
        for (QStringView line : QStringView(record).split(u"\r\n")) {
            if (line.size() - (line.endsWith(u',') ? 1 : 0) > MaxSettingLineLength)
                Format(QStringLiteral("the explanation would be saved longer than %1 characters")
                           .arg(MaxSettingLineLength));
        }
        w_.Project.Explanation = *text;
    }

    void CardAttribute(QStringView value) {
        const QString text = value.toString();
        if (!IsHexText(text))
            Format(QStringLiteral("the card attribute %1 is not hexadecimal").arg(Quoted(value)));
        const std::optional<int32_t> attribute = HexValue(text);
        if (!attribute || *attribute > 0xFFFF)
            Fail(QStringLiteral("the card attribute %1 is larger than 16 bits").arg(Quoted(value)));
        w_.Card.Attribute = *attribute;
        entries_ = (*attribute & CardAttr512Slots) ? 512 : 128;
        cardAttributeRead_ = true;
    }

    // The first record of a sentence block is the surveillance sentence when the flag is on;
    // answers the next entry number k after the block's first line.
    int FirstEntry() const { return doc_.SurveillanceOn() ? 1 : 2; }

    // Columns 9 to 12; a short line gives blanks for the missing columns, as the writer's
    // padded field would read back.
    static QString ControlField(QStringView line) {
        return line.mid(8, 4).toString().leftJustified(4, u' ');
    }

    void ControlBlock(QStringView first) {
        int k = FirstEntry();
        if (k == 2)
            entryControls_[0] = ControlField(first);
        while (k <= entries_) {
            const QStringView line = Next();
            if (line.startsWith(u"SNTCTTL,")) {
                entryControls_[k - 1] = ControlField(line);
                ++k;
            } else if (line.startsWith(u"FILENAME,")) {
                // Fewer sentences than slots: the blocks that follow hold as many.
                entries_ = k - 1;
                Begin(FileNames, "FILENAME");
                FileNameBlock(line);
                return;
            } else {
                Format(QStringLiteral("a SNTCTTL or FILENAME line is expected"));
            }
        }
    }

    // Columns 10 to 17 up to the first blank, with ".MP2", in upper case as the writer puts
    // it; "" when the field is empty or begins with a blank.
    QString FileNameField(QStringView line) const {
        const QStringView field = line.mid(9, 8);
        if (NamesAPath(field))
            Format(QStringLiteral("the file name %1 names a path").arg(Quoted(field.trimmed())));
        const qsizetype blank = field.indexOf(u' ');
        const QStringView name = blank < 0 ? field : field.left(blank);
        if (name.isEmpty())
            return {};
        return UpperCodePage(name) + QLatin1String(".MP2");
    }

    void FileNameBlock(QStringView first) {
        int k = FirstEntry();
        if (k == 2)
            entryNames_[0] = FileNameField(first);
        for (; k <= entries_; ++k)
            entryNames_[k - 1] = FileNameField(NextOfBlock("FILENAME,"_L1));
    }

    void NumberEntry(int k, QStringView text) {
        const int number = Integer(text, "the sentence number");
        if (number < 1 || number > SlotCount)
            Fail(QStringLiteral("the sentence number %1 lies outside 1..512").arg(number));
        if (number > w_.SlotCountUsed())
            Format(QStringLiteral("the sentence number %1 lies beyond the card's %2 slots")
                       .arg(number)
                       .arg(w_.SlotCountUsed()));
        SentenceSlot& slot = slots_[number - 1];
        // An entry without a file name is no sentence: its slot is empty.
        if (entryNames_[k - 1].isEmpty())
            slot = SentenceSlot{};
        else
            slot = {entryNames_[k - 1], entryControls_[k - 1], number};
    }

    // True when the block ends with the early end mark.
    bool NumberBlock(QStringView firstValue) {
        int k = FirstEntry();
        if (k == 2)
            NumberEntry(1, firstValue);
        while (k <= entries_) {
            const QStringView line = Next();
            if (line.startsWith(u"PRGSORT,")) {
                NumberEntry(k, line.mid(8, 4));
                ++k;
                continue;
            }
            if (Integer(line, "the line") != 1)
                Format(QStringLiteral("a PRGSORT line or the end mark 1 is expected"));
            w_.Slots = slots_;
            return true;
        }
        // Each listed sentence lands in the slot its sentence number names.
        w_.Slots = slots_;
        return false;
    }

    // A step code as it is stored: decimal digits as four digits with leading zeros, anything
    // else as it stands. The same code shares one string.
    QString StepCode(QStringView token, int program) {
        bool digits = !token.isEmpty();
        int value = 0;
        for (QChar c : token) {
            if (!IsAsciiDigit(c)) {
                digits = false;
                break;
            }
            value = value * 10 + (c.unicode() - '0');
        }
        if (!digits)
            return token.toString();
        if (value == 3000)
            Format(QStringLiteral("program %1 has a step that reads as the end mark 3000")
                       .arg(program + 1));
        const int at = CachedStep(value);
        if (at < 0)
            return FourDigits(value);
        QString& code = stepCodes_[at];
        if (code.isNull())
            code = FourDigits(value);
        return code;
    }

    // At least four digits, with leading zeros (QString::arg costs more than the read itself).
    static QString FourDigits(int value) {
        if (value >= 10000)
            return QString::number(value);
        QString text(4, Qt::Uninitialized);
        for (qsizetype i = 3; i >= 0; --i, value /= 10)
            text[i] = QChar(u'0' + value % 10);
        return text;
    }

    // Where the codes the step editor makes are kept: sentence steps 0001..0512, M steps
    // 2000..2127 and 2200..2299; -1 for any other.
    static int CachedStep(int value) {
        if (value <= SlotCount)
            return value;
        if (value >= 2000 && value < 2128)
            return SlotCount + 1 + (value - 2000);
        if (value >= 2200 && value < 2300)
            return SlotCount + 1 + 128 + (value - 2200);
        return -1;
    }
    static constexpr int CachedSteps = SlotCount + 1 + 128 + 100;

    void Steps(int program, QStringView text) {
        std::array<QString, StepCount>& steps = w_.Steps[program];
        const qsizetype size = text.size();
        qsizetype pos = 0;
        for (int s = 0;; ++s) {
            if (size - pos >= 4 && text[pos] == u'3' && text[pos + 1] == u'0' &&
                text[pos + 2] == u'0' && text[pos + 3] == u'0')
                return;
            if (s >= StepCount)
                Fail(QStringLiteral("program %1 has more than 128 steps").arg(program + 1));
            if (pos >= size)
                Fail(QStringLiteral("program %1 has no end mark 3000").arg(program + 1));
            // Up to the next comma, looking at most five characters ahead.
            qsizetype length = 0;
            while (length < 5 && pos + length < size && text[pos + length] != u',')
                ++length;
            if (length == 0)
                Format(QStringLiteral("program %1 has an empty step").arg(program + 1));
            steps[s] = StepCode(text.mid(pos, length), program);
            pos += length + 1;
        }
    }

    void StepBlock(QStringView firstValueText) {
        Steps(0, firstValueText);
        for (int p = 1; p < ProgramCount; ++p) {
            QStringView text = NextOfBlock("PRGDATA,"_L1).mid(8);
            if (text.endsWith(u','))
                text.chop(1);
            Steps(p, text);
        }
    }

    static uint32_t Option(QStringView text) { return uint32_t(*HexValue(text.toString())); }

    void OptionBlock(QStringView firstValue) {
        w_.Programs[0].Option = Option(firstValue.left(4));
        for (int p = 1; p < ProgramCount; ++p)
            w_.Programs[p].Option = Option(NextOfBlock("PRGOPT,"_L1).mid(7, 4));
    }

    void CountBlock(QStringView firstValue, const char* keyAndComma, bool interval) {
        const char* what = interval ? "the repeat interval" : "the repeat count";
        auto store = [&](int p, QStringView text) {
            const int value = Integer(text, what);
            if (interval)
                w_.Programs[p].RepeatInterval = value;
            else
                w_.Programs[p].RepeatCount = value;
        };
        store(0, firstValue);
        for (int p = 1; p < ProgramCount; ++p)
            store(p, NextOfBlock(QLatin1StringView(keyAndComma)).mid(7, 3));
    }

    void NameBlock(QStringView firstValue) {
        w_.Programs[0].Name = firstValue.toString();
        for (int p = 1; p < ProgramCount; ++p) {
            QStringView name = NextOfBlock("PRGNAME,"_L1).mid(8);
            if (name.endsWith(u','))
                name.chop(1);
            w_.Programs[p].Name = name.toString();
        }
    }

    Document& doc_;
    SettingData& w_;
    SettingLines& lines_;
    int entries_ = 0; // sentence entries in each sentence block
    bool cardAttributeRead_ = false;
    std::array<bool, Blocks> seen_{};
    QString sentencePath_;
    // The entries of the sentence blocks in file order, and the slots they rebuild.
    std::array<QString, SlotCount> entryNames_;
    std::array<QString, SlotCount> entryControls_;
    std::array<SentenceSlot, SlotCount> slots_;
    std::array<QString, CachedSteps> stepCodes_;
};

// PATH_MAX with its closing zero: a longer folder cannot be saved back.
constexpr qsizetype MaxFolderLength = 4095;

void ApplySentencePath(Document& doc, const QString& path, const FileSystem& fs) {
    if (!path.isEmpty() && path.size() <= MaxFolderLength && QDir::isAbsolutePath(path) &&
        fs.FolderExists(path))
        doc.SentenceFolder = path.endsWith('/') ? path : path + '/';
    else
        doc.SentenceFolder = doc.ProgramFolderSlash();
}

ReadResult Stopped(ReadOutcome outcome, const QString& reason) {
    ReadResult result;
    result.Outcome = outcome;
    result.Reason = reason;
    return result;
}

ReadResult TooLarge() {
    return Stopped(
        ReadOutcome::FormatError,
        QStringLiteral("larger than any setting file (%1 bytes)").arg(MaxSettingFileBytes));
}

} // namespace

ReadResult ReadSettingBytes(Document& doc, const QByteArray& bytes, const FileSystem& fs) {
    if (bytes.size() > MaxSettingFileBytes)
        return TooLarge();
    SettingLines lines(DecodeCodePage(bytes));
    Reader reader(doc, lines);
    ReadResult result;
    try {
        reader.Run();
        result.Outcome = ReadOutcome::Read;
    } catch (const ReadStop& stop) {
        result.Outcome = stop.Outcome;
        result.Reason = stop.Reason;
        if (stop.Outcome == ReadOutcome::Failed)
            return result; // the read broke off: nothing more is set
    }
    ApplySentencePath(doc, reader.SentencePath(), fs);
    return result;
}

// The whole file is read at once and at most one byte past the bound, so that no file, however
// large, is held in memory.
ReadResult ReadSettingFile(Document& doc, const QString& path, const FileSystem& fs) {
    const FsValue<QByteArray> read = fs.ReadFile(path, MaxSettingFileBytes);
    if (!read)
        return Stopped(ReadOutcome::Failed,
                       QStringLiteral("cannot be opened: %1").arg(read.ErrorText));
    return ReadSettingBytes(doc, read.Value, fs);
}

} // namespace kr471
