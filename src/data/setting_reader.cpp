#include "data/setting_reader.h"

#include "data/document.h"
#include "data/explanation_record.h"
#include "data/text_checks.h"
#include "platform/file_system.h"

#include <QDir>
#include <array>
#include <optional>

namespace kr471 {

namespace {

// Ends a read from anywhere inside it; never leaves this file.
struct ReadStop {
    ReadOutcome Outcome;
    QString Reason;
};

// A whole number as the file holds it: blanks around it allowed, an optional sign, decimal
// digits, and a value that fits 16 bits.
std::optional<int> ToInteger(const QString& text) {
    QString t = text;
    while (!t.isEmpty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == ' ' || t.back() == '\t'))
        t.chop(1);
    bool negative = false;
    if (!t.isEmpty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove(0, 1);
    }
    if (t.isEmpty() || !IsDigitText(t))
        return std::nullopt;
    long value = 0;
    for (QChar c : t) {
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

bool NamesAPath(const QString& text) {
    return text.contains('/') || text.contains('\\');
}

class Reader {
public:
    Reader(Document& doc, TextReader& in) : doc_(doc), w_(doc.WorkSetting), in_(in) {}

    // Reads to the end of the file or to the early end mark; anything else throws.
    void Run() {
        bool anyLine = false;
        while (!in_.AtEnd()) {
            const QString line = in_.ReadLine();
            ++lineNo_;
            anyLine = true;
            if (Record(line))
                return;
        }
        if (!anyLine)
            throw ReadStop{ReadOutcome::FormatError, QStringLiteral("the file is empty")};
    }

    const QString& SentencePath() const { return sentencePath_; }

private:
    [[noreturn]] void Format(const QString& what) const {
        throw ReadStop{ReadOutcome::FormatError,
                       QStringLiteral("line %1: %2").arg(lineNo_).arg(what)};
    }
    [[noreturn]] void Fail(const QString& what) const {
        throw ReadStop{ReadOutcome::Failed, QStringLiteral("line %1: %2").arg(lineNo_).arg(what)};
    }

    // The next line inside a block or an explanation; the file must not end here.
    QString Next() {
        if (in_.AtEnd())
            Fail(QStringLiteral("the file ends inside a block"));
        ++lineNo_;
        return in_.ReadLine();
    }

    QString NextOfBlock(const char* keyAndComma) {
        QString line = Next();
        if (!line.startsWith(QLatin1String(keyAndComma)))
            Format(
                QStringLiteral("a %1 line is expected").arg(QLatin1String(keyAndComma).chopped(1)));
        return line;
    }

    int Integer(const QString& text, const char* what) const {
        const std::optional<int> value = ToInteger(text);
        if (!value)
            Fail(QStringLiteral("%1 \"%2\" is not a whole number").arg(QLatin1String(what), text));
        return *value;
    }

    // Handles one record; true when reading stops here with success.
    bool Record(const QString& line) {
        const qsizetype comma = line.left(11).indexOf(',');
        if (comma < 0)
            Format(QStringLiteral("no comma within the first 11 characters"));
        const QString key = line.left(comma);
        QString valueText = line.mid(comma + 1);
        if (key != QLatin1String(ExplanationKey) && !valueText.endsWith(','))
            valueText += ',';
        if (valueText.isEmpty())
            return false;
        const QString value = valueText.chopped(1);

        if (key == QLatin1String("PJNAME")) {
            // The name becomes the project folder's name.
            if (NamesAPath(value) || value == QLatin1String(".") || value == QLatin1String(".."))
                Format(QStringLiteral("the project name \"%1\" is no folder name").arg(value));
            w_.Project.Name = value;
        } else if (key == QLatin1String("CREATOR")) {
            w_.Project.Creator = value;
        } else if (key == QLatin1String(ExplanationKey)) {
            Explanation(valueText);
        } else if (key == QLatin1String(EscapedExplanationKey)) {
            const std::optional<QString> text = UnescapeExplanation(value);
            if (!text)
                Format(QStringLiteral("the explanation holds an unknown escape"));
            w_.Project.Explanation = *text;
        } else if (key == QLatin1String("SNTPATH")) {
            sentencePath_ = value;
        } else if (key == QLatin1String("SVFILE")) {
            doc_.SetSurveillanceOn(value != QLatin1String("NONE"));
        } else if (key == QLatin1String("CARDNAME")) {
            w_.Card.Name = value;
        } else if (key == QLatin1String("CARDATB")) {
            CardAttribute(value);
        } else if (key == QLatin1String("SNTCTTL")) {
            ControlBlock(line);
        } else if (key == QLatin1String("FILENAME")) {
            FileNameBlock(line);
        } else if (key == QLatin1String("AUTOLVL")) {
            // the unit sets the level itself
        } else if (key == QLatin1String("PRGDATA")) {
            StepBlock(valueText);
        } else if (key == QLatin1String("PRGOPT")) {
            OptionBlock(value);
        } else if (key == QLatin1String("RPTCNT")) {
            CountBlock(value, "RPTCNT,", false);
        } else if (key == QLatin1String("RPTITV")) {
            CountBlock(value, "RPTITV,", true);
        } else if (key == QLatin1String("PRGNAME")) {
            NameBlock(value);
        } else if (key == QLatin1String("PRGSORT")) {
            return NumberBlock(value);
        } else {
            Format(QStringLiteral("unknown key \"%1\"").arg(key));
        }
        return false;
    }

    void Explanation(const QString& valueText) {
        // Count the lines the explanation takes, for the reasons given later.
        class Counting : public TextReader {
        public:
            Counting(TextReader& in, int& lineNo) : in_(in), lineNo_(lineNo) {}
            bool AtEnd() const override { return in_.AtEnd(); }
            QString ReadLine() override {
                ++lineNo_;
                return in_.ReadLine();
            }
            bool PastEnd() const override { return in_.PastEnd(); }

        private:
            TextReader& in_;
            int& lineNo_;
        } counting(in_, lineNo_);
        const PlainExplanation read = ReadPlainExplanation(valueText, counting);
        if (read.State == PlainExplanation::PastEnd)
            Fail(QStringLiteral("the file ends inside the explanation"));
        if (read.State == PlainExplanation::FormatError)
            Format(QStringLiteral("the explanation has no closing comma within 12 lines"));
        w_.Project.Explanation = read.Text;
    }

    void CardAttribute(const QString& value) {
        if (!IsHexText(value))
            Format(QStringLiteral("the card attribute \"%1\" is not hexadecimal").arg(value));
        const std::optional<int32_t> attribute = HexValue(value);
        if (!attribute || *attribute > 0xFFFF)
            Fail(QStringLiteral("the card attribute \"%1\" is larger than 16 bits").arg(value));
        w_.Card.Attribute = *attribute;
        entries_ = (*attribute & CardAttr512Slots) ? 512 : 128;
    }

    // The first record of a sentence block is the surveillance sentence when the flag is on;
    // answers the next entry number k after the block's first line.
    int FirstEntry() const { return doc_.SurveillanceOn() ? 1 : 2; }

    static QString ControlField(const QString& line) { return line.mid(8, 4); }

    void ControlBlock(const QString& first) {
        int k = FirstEntry();
        if (k == 2)
            w_.Slots[0].Control = ControlField(first);
        while (k <= entries_) {
            const QString line = Next();
            if (line.startsWith(QLatin1String("SNTCTTL,"))) {
                w_.Slots[k - 1].Control = ControlField(line);
                ++k;
            } else if (line.startsWith(QLatin1String("FILENAME,"))) {
                // Fewer sentences than slots: the blocks that follow hold as many.
                entries_ = k - 1;
                FileNameBlock(line);
                return;
            } else {
                Format(QStringLiteral("a SNTCTTL or FILENAME line is expected"));
            }
        }
    }

    QString FileNameField(const QString& line) const {
        const QString field = line.mid(9, 8);
        if (NamesAPath(field))
            Format(QStringLiteral("the file name \"%1\" names a path").arg(field.trimmed()));
        if (field.startsWith(' '))
            return {};
        const qsizetype blank = field.indexOf(' ');
        return (blank < 0 ? field : field.left(blank)) + QLatin1String(".MP2");
    }

    void FileNameBlock(const QString& first) {
        int k = FirstEntry();
        if (k == 2)
            w_.Slots[0].FileName = FileNameField(first);
        for (; k <= entries_; ++k)
            w_.Slots[k - 1].FileName = FileNameField(NextOfBlock("FILENAME,"));
    }

    void NumberEntry(int k, const QString& text) {
        const int number = Integer(text, "the sentence number");
        if (number < 1 || number > SlotCount)
            Fail(QStringLiteral("the sentence number %1 lies outside 1..512").arg(number));
        const int at = number - 1;
        tempNames_[at] = w_.Slots[k - 1].FileName;
        tempControls_[at] = w_.Slots[k - 1].Control;
        tempNumbers_[at] = number;
    }

    // True when the block ends with the early end mark.
    bool NumberBlock(const QString& firstValue) {
        int k = FirstEntry();
        if (k == 2)
            NumberEntry(1, firstValue);
        while (k <= entries_) {
            const QString line = Next();
            if (line.startsWith(QLatin1String("PRGSORT,"))) {
                NumberEntry(k, line.mid(8, 4));
                ++k;
                continue;
            }
            if (Integer(line, "the line") != 1)
                Format(QStringLiteral("a PRGSORT line or the end mark 1 is expected"));
            Rebuild();
            return true;
        }
        Rebuild();
        return false;
    }

    // Each listed sentence lands in the slot its sentence number names.
    void Rebuild() {
        for (int i = 0; i < SlotCount; ++i) {
            SentenceSlot& slot = w_.Slots[i];
            slot.FileName = tempNames_[i];
            slot.Control = tempControls_[i];
            slot.SentenceNo = tempNumbers_[i];
        }
    }

    void Steps(int program, const QString& text) {
        std::array<QString, StepCount>& steps = w_.Steps[program];
        qsizetype pos = 0;
        for (int s = 0;; ++s) {
            if (QStringView(text).mid(pos, 4) == u"3000")
                return;
            if (s >= StepCount)
                Fail(QStringLiteral("program %1 has more than 128 steps").arg(program + 1));
            if (pos >= text.size())
                Fail(QStringLiteral("program %1 has no end mark 3000").arg(program + 1));
            const QStringView window = QStringView(text).mid(pos, 5);
            const qsizetype comma = window.indexOf(u',');
            const QStringView token = comma < 0 ? window : window.left(comma);
            if (!token.isEmpty() && IsDigitText(token.toString()) && token.size() != 4)
                steps[s] = QString::number(token.toInt()).rightJustified(4, '0');
            else
                steps[s] = token.toString(); // four digits already, or kept as it stands
            pos += token.size() + 1;
        }
    }

    void StepBlock(const QString& firstValueText) {
        Steps(0, firstValueText);
        for (int p = 1; p < ProgramCount; ++p) {
            QString text = NextOfBlock("PRGDATA,").mid(8);
            if (!text.endsWith(','))
                text += ',';
            text.chop(1);
            Steps(p, text);
        }
    }

    void OptionBlock(const QString& firstValue) {
        w_.Programs[0].Option = uint32_t(*HexValue(firstValue.left(4)));
        for (int p = 1; p < ProgramCount; ++p)
            w_.Programs[p].Option = uint32_t(*HexValue(NextOfBlock("PRGOPT,").mid(7, 4)));
    }

    void CountBlock(const QString& firstValue, const char* keyAndComma, bool interval) {
        const char* what = interval ? "the repeat interval" : "the repeat count";
        auto store = [&](int p, const QString& text) {
            const int value = Integer(text, what);
            if (interval)
                w_.Programs[p].RepeatInterval = value;
            else
                w_.Programs[p].RepeatCount = value;
        };
        store(0, firstValue);
        for (int p = 1; p < ProgramCount; ++p)
            store(p, NextOfBlock(keyAndComma).mid(7, 3));
    }

    void NameBlock(const QString& firstValue) {
        w_.Programs[0].Name = firstValue;
        for (int p = 1; p < ProgramCount; ++p) {
            QString name = NextOfBlock("PRGNAME,").mid(8);
            if (name.endsWith(','))
                name.chop(1);
            w_.Programs[p].Name = name;
        }
    }

    Document& doc_;
    SettingData& w_;
    TextReader& in_;
    int lineNo_ = 0;
    int entries_ = 0; // sentence entries in each sentence block
    QString sentencePath_;
    std::array<QString, SlotCount> tempNames_;
    std::array<QString, SlotCount> tempControls_;
    std::array<int, SlotCount> tempNumbers_{};
};

void ApplySentencePath(Document& doc, const QString& path, const FileSystem& fs) {
    if (!path.isEmpty() && QDir::isAbsolutePath(path) && fs.FolderExists(path))
        doc.SentenceFolder = path.endsWith('/') ? path : path + '/';
    else
        doc.SentenceFolder = doc.ProgramFolderSlash();
}

} // namespace

ReadResult ReadSettingFile(Document& doc, TextReader& in, const FileSystem& fs) {
    Reader reader(doc, in);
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

ReadResult ReadSettingFile(Document& doc, const QString& path, FileSystem& fs) {
    const FsValue<std::unique_ptr<TextReader>> in = fs.OpenText(path);
    if (!in) {
        ReadResult result;
        result.Outcome = ReadOutcome::Failed;
        result.Reason = QStringLiteral("cannot be opened: %1").arg(in.ErrorText);
        return result;
    }
    return ReadSettingFile(doc, *in.Value, fs);
}

} // namespace kr471
