/*
 * Works out what a card write will put on the card, reading the PC's files and changing nothing.
 * SourceOfCardWrite copies the needed values out of the document, PlanCardWrite finds each slot's
 * file and size, and ContentsOfCardWrite takes that plan, drops the files JudgeCardSound finds
 * unplayable and lists the rest by card path. Names, Sources and Sizes share the slot number as
 * their index, so their lengths and order must stay in step.
 */
#include "card/card_plan.h"

#include "card/card_mp2.h"
#include "card/card_writer.h"
#include "data/document.h"
#include "data/project_folder_path.h"
#include "data/setting_writer.h"
#include "data/upper_code_page.h"
#include "platform/file_names.h"
#include "platform/file_system.h"

#include <QHash>

namespace kr471 {

CardSource SourceOfCardWrite(const Document& doc, const QString& projectFolder) {
    CardSource source;
    source.Records = WriteCardRecords(doc);
    if (doc.SurveillanceOn())
        source.Tone = doc.ProgramFolderSlash() + QString::fromLatin1(TestToneName);
    source.Project = projectFolder.isEmpty() ? AppliedFilesFolder(doc) : projectFolder;
    const int used = doc.CurrentSetting.SlotCountUsed();
    // Empty names are added too, since leaving one out would shift the index of each later slot.
    for (int slot = 0; slot < used; ++slot)
        source.Names << doc.CurrentSetting.Slots[std::size_t(slot)].FileName;
    return source;
}

CardPlan PlanCardWrite(const CardSource& source, const FileSystem& fs) {
    CardPlan plan;
    // A tone that is absent or whose size cannot be read leaves Tone false without setting Error.
    if (!source.Tone.isEmpty() && fs.FileExists(source.Tone))
        if (const FsValue<qint64> size = fs.FileSize(source.Tone)) {
            plan.Tone = true;
            plan.ToneSize = size.Value;
        }
    // A slot takes the first listed file whose upper-case name is the slot's.
    QHash<QString, QString> byUpperName;
    // A folder that does not exist is no error: the table stays empty and every named slot ends up
    // in Missing.
    if (fs.FolderExists(source.Project)) {
        const FsValue<QStringList> files = fs.ListFiles(source.Project, QStringLiteral("*"));
        if (!files) {
            plan.Error = files.ErrorText;
            return plan;
        }
        for (const QString& name : files.Value) {
            const QString upper = UpperCodePage(name);
            if (!byUpperName.contains(upper))
                byUpperName.insert(upper, name);
        }
    }
    const int used = int(source.Names.size());
    // Filled with "" and 0 up front, so a slot skipped below keeps its place.
    plan.Sources = QStringList(used);
    plan.Sizes = QList<qint64>(used);
    for (int slot = 0; slot < used; ++slot) {
        const QString& name = source.Names[slot];
        if (name.isEmpty())
            continue;
        const QString found = byUpperName.value(name);
        if (found.isEmpty()) {
            plan.Missing << name;
            continue;
        }
        const QString path = JoinPath(source.Project, found);
        // A file gone since the listing is skipped, and is put neither in Missing nor in Error.
        if (!fs.FileExists(path))
            continue;
        const FsValue<qint64> size = fs.FileSize(path);
        if (!size) {
            plan.Error = size.ErrorText;
            return plan;
        }
        // Two slots naming the same 1000-byte file add 2000 here.
        plan.Total += size.Value;
        plan.Sources[slot] = path;
        plan.Sizes[slot] = size.Value;
    }
    return plan;
}

SoundJudgement JudgeCardSound(const FileSystem& fs, const QString& source, const QString& name) {
    SoundJudgement judged;
    const FsValue<QByteArray> head = fs.ReadFile(source, 4);
    // A file under four bytes counts as an error, not a refusal, so ContentsOfCardWrite reports it
    // in Error instead of Refused.
    if (!head)
        judged.Error = head.ErrorText;
    else if (head.Value.size() < 4)
        judged.Error = QStringLiteral("The file %1 ends before its first frame header.").arg(name);
    else
        judged.Refusal = CardMp2Refusal(head.Value);
    judged.Plays = judged.Error.isEmpty() && judged.Refusal.isEmpty();
    return judged;
}

CardContents ContentsOfCardWrite(const CardSource& source, const FileSystem& fs) {
    const CardPlan plan = PlanCardWrite(source, fs);
    CardContents contents;
    contents.Missing = plan.Missing;
    if (!plan.Error.isEmpty()) {
        contents.Error = plan.Error;
        return contents;
    }
    contents.Files.append({QString::fromLatin1(CardSettingName), {}, source.Records});
    const QString folder = QString::fromLatin1(CardContentsName) + '/';
    // A later copy of the same card name replaces the earlier one, as on the card.
    const auto put = [&](const QString& name, const QString& from) {
        const QString path = folder + name;
        for (CardFile& file : contents.Files)
            if (file.Path.compare(path, Qt::CaseInsensitive) == 0) {
                // The entry keeps its place and its path. Slots A.MP2, B.MP2, A.MP2 give two
                // files, A then B, with A taken from the third slot.
                file.Source = from;
                return;
            }
        contents.Files.append({path, from, {}});
    };
    const auto judge = [&](const QString& from, const QString& name) {
        const SoundJudgement judged = JudgeCardSound(fs, from, name);
        if (!judged.Error.isEmpty() && contents.Error.isEmpty())
            contents.Error = judged.Error;
        // Judging goes on after an error or refusal, and a refused file named by two slots is
        // listed twice.
        if (!judged.Refusal.isEmpty())
            contents.Refused.append({name, judged.Refusal});
        return judged.Plays;
    };
    if (plan.Tone && judge(source.Tone, QString::fromLatin1(TestToneName)))
        put(QString::fromLatin1(TestToneName), source.Tone);
    for (int slot = 0; slot < plan.Sources.size(); ++slot)
        if (!plan.Sources[slot].isEmpty() && judge(plan.Sources[slot], source.Names[slot]))
            put(source.Names[slot], plan.Sources[slot]);
    return contents;
}

} // namespace kr471
