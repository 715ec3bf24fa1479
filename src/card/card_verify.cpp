#include "card/card_verify.h"

#include "card/card_drives.h"
#include "card/card_writer.h"
#include "platform/file_names.h"
#include "platform/file_system.h"

namespace kr471 {

CardComparison CompareCard(const CardContents& contents, const QString& cardRoot,
                           const FileSystem& fs) {
    CardComparison result;
    const QString contentsName = QString::fromLatin1(CardContentsName);
    const QString contentsFolder = JoinPath(cardRoot, contentsName);
    const bool hasContents = fs.FolderExists(contentsFolder);
    for (const CardFile& file : contents.Files) {
        const qsizetype cut = file.Path.lastIndexOf('/');
        const QString folder = cut < 0 ? cardRoot : JoinPath(cardRoot, file.Path.left(cut));
        const QString name = file.Path.mid(cut + 1);
        if (cut >= 0 && !hasContents) {
            result.Differences.append({CardDifferenceKind::Missing, file.Path});
            continue;
        }
        const FsValue<QString> onCard = FindFileName(fs, folder, name);
        if (!onCard) {
            result.Error = onCard.ErrorText;
            return result;
        }
        const QString shown = cut < 0 ? onCard.Value : file.Path.left(cut + 1) + onCard.Value;
        if (onCard.Value.isEmpty()) {
            result.Differences.append({CardDifferenceKind::Missing, file.Path});
            continue;
        }
        FsValue<QByteArray> expected = FsValue<QByteArray>::Done(file.Bytes);
        if (!file.Source.isEmpty())
            expected = fs.ReadFile(file.Source, CardSizeLimit);
        if (!expected) {
            result.Error = expected.ErrorText;
            return result;
        }
        const FsValue<QByteArray> held =
            fs.ReadFromMedium(JoinPath(folder, onCard.Value), CardSizeLimit);
        if (!held) {
            result.Error = held.ErrorText;
            return result;
        }
        ++result.Compared;
        if (held.Value != expected.Value)
            result.Differences.append({CardDifferenceKind::Differs, shown});
    }
    if (!hasContents)
        return result;
    const FsValue<QStringList> listed = fs.ListFiles(contentsFolder, QStringLiteral("*"));
    if (!listed) {
        result.Error = listed.ErrorText;
        return result;
    }
    for (const QString& name : listed.Value) {
        const QString path = contentsName + '/' + name;
        bool expected = false;
        for (const CardFile& file : contents.Files)
            expected = expected || file.Path.compare(path, Qt::CaseInsensitive) == 0;
        if (!expected)
            result.Differences.append({CardDifferenceKind::Extra, path});
    }
    return result;
}

} // namespace kr471
