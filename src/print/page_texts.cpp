/*
 * Turns the setting data and the file path into the strings the printed pages show, without
 * drawing anything. Labels and values are matched by array index, and an empty string stands for a
 * cell that stays blank. Slot and program indexes come in from 0 and are printed from 1.
 */
#include "print/page_texts.h"

#include "data/fixed_texts.h"
#include "data/program_numbers.h"
#include "data/program_option.h"

namespace kr471 {

namespace {

QString ThreeDigits(int n) {
    return QStringLiteral("%1").arg(n, 3, 10, QChar('0'));
}

// Without a "/" this gives 0: the whole path is then the name and the folder is empty.
qsizetype NameStart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? 0 : slash + 1;
}

} // namespace

QString SettingFileNameText(const QString& path) {
    if (path == NewFileMarker())
        return path;
    return path.mid(NameStart(path));
}

QString SettingFolderText(const QString& path) {
    if (path == NewFileMarker())
        return {};
    const QString folder = path.left(NameStart(path));
    // The shortened form has 28 + 3 + 28 = 59 characters; a folder of 60 still prints whole.
    if (folder.size() >= 61)
        return folder.left(28) + QStringLiteral("...") + folder.right(28);
    return folder;
}

std::array<InfoRow, InfoRowCount> InfoPageRows(const SettingData& data, const QString& path) {
    return {{
        {QStringLiteral("Setting file name :"), SettingFileNameText(path)},
        {QStringLiteral("Setting file path :"), SettingFolderText(path)},
        {QStringLiteral("Project name :"), data.Project.Name},
        {QStringLiteral("Creator :"), data.Project.Creator},
        {QStringLiteral("Explanation :"), data.Project.Explanation},
    }};
}

int SentenceRows(const SettingData& data) {
    // With 8 slots to a row, 32 rows hold 256 slots, half of a 512-slot card, and 16 rows hold all
    // 128 of the small one.
    return data.SlotCountUsed() == 512 ? 32 : 16;
}

QString SentenceRowLabel(int firstSlot, int row) {
    // Row 31 of the page from slot 256 starts at 256 + 248 + 1 = 505 and reads "A505-A512".
    const int first = firstSlot + 8 * row + 1;
    return QLatin1Char('A') + ThreeDigits(first) + QStringLiteral("-A") + ThreeDigits(first + 7);
}

QString SentenceCellText(const QString& fileName) {
    // The extension is taken to be four characters with its dot: "KICK.WAV" gives "KICK". qMax
    // matters for shorter names, because left() with a negative length returns the whole string.
    const QString name = fileName.left(qMax<qsizetype>(0, fileName.size() - 4));
    return name.size() > 8 ? QString() : name;
}

std::array<QString, ProgramRowCount> ProgramLabels() {
    return {QStringLiteral("Program No."),     QStringLiteral("Program Name."),
            QStringLiteral("Playback method"), QStringLiteral("Repeat count"),
            QStringLiteral("Repeat interval"), QStringLiteral("Interval busy output"),
            QStringLiteral("Output Level")};
}

std::array<QString, ProgramRowCount> ProgramValues(const SettingData& data, int programIndex) {
    const ProgramRecord& p = data.Programs[programIndex];
    const uint32_t method = p.Option & MethodMask;
    // Entries follow the order of ProgramLabels. Those that do not apply to the playback method
    // stay empty: MethodContinuous fills only 0, 1, 2 and 6.
    std::array<QString, ProgramRowCount> v;
    v[0] = ProgramNoText(programIndex + 1);
    v[1] = p.Name;
    v[2] = MethodPrintText(p.Option);
    if (method == MethodRepeat)
        v[3] = RepeatCountText(p.RepeatCount);
    // An endless program shows its endless-play text in the interval row instead of an interval.
    if (method == MethodEndless)
        v[4] = EndlessPlayPrintText(p.Option);
    else if (method != MethodContinuous)
        v[4] = RepeatIntervalPrintText(p.RepeatInterval);
    if (method == MethodSingleProgram || method == MethodRepeat)
        v[5] = BusyOutput(p) ? QStringLiteral("ON") : QStringLiteral("OFF");
    v[6] = QString::number(OutputLevel(p));
    return v;
}

QString StepRowLabel(int row) {
    return ThreeDigits(16 * row + 1) + QLatin1Char('-') + ThreeDigits(16 * row + 16);
}

} // namespace kr471
