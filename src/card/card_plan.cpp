#include "card/card_plan.h"

#include "card/card_mp2.h"
#include "card/card_writer.h"
#include "data/document.h"
#include "data/project_folder_path.h"
#include "data/setting_writer.h"
#include "data/upper_code_page.h"
#include "platform/file_names.h"
#include "platform/file_system.h"

namespace kr471 {

namespace {

// One file of the project folder: the first listed one whose upper-case name is the slot's.
QString MatchingFile(const QStringList& listed, const QString& slotName) {
    for (const QString& name : listed)
        if (UpperCodePage(name) == slotName)
            return name;
    return {};
}

} // namespace

CardPlan PlanCardWrite(const Document& doc, const FileSystem& fs, const QString& projectFolder) {
    CardPlan plan;
    plan.Records = WriteCardRecords(doc);
    if (doc.SurveillanceOn()) {
        const QString tone = doc.ProgramFolderSlash() + QString::fromLatin1(TestToneName);
        if (fs.FileExists(tone))
            if (const FsValue<qint64> size = fs.FileSize(tone)) {
                plan.Tone = true;
                plan.ToneSource = tone;
                plan.ToneSize = size.Value;
            }
    }
    QStringList listed;
    if (fs.FolderExists(projectFolder)) {
        FsValue<QStringList> files = fs.ListFiles(projectFolder, QStringLiteral("*"));
        if (!files) {
            plan.Error = files.ErrorText;
            return plan;
        }
        listed = std::move(files.Value);
    }
    const int used = doc.CurrentSetting.SlotCountUsed();
    const auto& table = doc.CurrentSetting.Slots;
    plan.Sources = QStringList(used);
    plan.Sizes = QList<qint64>(used);
    for (int slot = 0; slot < used; ++slot) {
        const QString& name = table[std::size_t(slot)].FileName;
        if (name.isEmpty())
            continue;
        const QString found = MatchingFile(listed, name);
        if (found.isEmpty()) {
            plan.Missing << name;
            continue;
        }
        const QString source = JoinPath(projectFolder, found);
        if (!fs.FileExists(source))
            continue;
        const FsValue<qint64> size = fs.FileSize(source);
        if (!size) {
            plan.Error = size.ErrorText;
            return plan;
        }
        plan.Total += size.Value;
        plan.Sources[slot] = source;
        plan.Sizes[slot] = size.Value;
    }
    return plan;
}

SoundJudgement JudgeCardSound(const FileSystem& fs, const QString& source, const QString& name) {
    SoundJudgement judged;
    const FsValue<QByteArray> head = fs.ReadFile(source, 4);
    if (!head)
        judged.Error = head.ErrorText;
    else if (head.Value.size() < 4)
        judged.Error = QStringLiteral("The file %1 ends before its first frame header.").arg(name);
    else
        judged.Refusal = CardMp2Refusal(head.Value);
    judged.Plays = judged.Error.isEmpty() && judged.Refusal.isEmpty();
    return judged;
}

CardContents ContentsOfCardWrite(const CardPlan& plan, const Document& doc, const FileSystem& fs) {
    CardContents contents;
    contents.Missing = plan.Missing;
    if (!plan.Error.isEmpty()) {
        contents.Error = plan.Error;
        return contents;
    }
    contents.Files.append({QString::fromLatin1(CardSettingName), {}, plan.Records});
    const QString folder = QString::fromLatin1(CardContentsName) + '/';
    // A later copy of the same card name replaces the earlier one, as on the card.
    const auto put = [&](const QString& name, const QString& source) {
        const QString path = folder + name;
        for (CardFile& file : contents.Files)
            if (file.Path.compare(path, Qt::CaseInsensitive) == 0) {
                file.Source = source;
                return;
            }
        contents.Files.append({path, source, {}});
    };
    const auto judge = [&](const QString& source, const QString& name) {
        const SoundJudgement judged = JudgeCardSound(fs, source, name);
        if (!judged.Error.isEmpty() && contents.Error.isEmpty())
            contents.Error = judged.Error;
        if (!judged.Refusal.isEmpty())
            contents.Refused.append({name, judged.Refusal});
        return judged.Plays;
    };
    if (plan.Tone && judge(plan.ToneSource, QString::fromLatin1(TestToneName)))
        put(QString::fromLatin1(TestToneName), plan.ToneSource);
    const auto& table = doc.CurrentSetting.Slots;
    for (int slot = 0; slot < plan.Sources.size(); ++slot) {
        const QString& source = plan.Sources[slot];
        const QString& name = table[std::size_t(slot)].FileName;
        if (!source.isEmpty() && judge(source, name))
            put(name, source);
    }
    return contents;
}

} // namespace kr471
