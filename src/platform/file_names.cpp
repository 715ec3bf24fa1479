/*
 * Handles paths separated by "/" and looks up files regardless of letter case. FindFileName tries
 * the exact name first and lists the folder only when that fails.
 */
#include "platform/file_names.h"

namespace kr471 {

QString FileNamePart(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString JoinPath(const QString& folder, const QString& name) {
    // An empty folder gets no "/", which would turn a relative name into an absolute path.
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

FsValue<QString> FindFileName(const FileSystem& fs, const QString& folder, const QString& name) {
    if (name.isEmpty())
        return FsValue<QString>::Done({});
    if (fs.FileExists(JoinPath(folder, name)))
        return FsValue<QString>::Done(name);
    const FsValue<QStringList> all = fs.ListFiles(folder, QStringLiteral("*"));
    if (!all)
        return FsValue<QString>::Failed(all.ErrorText);
    for (const QString& each : all.Value)
        if (each.compare(name, Qt::CaseInsensitive) == 0)
            return FsValue<QString>::Done(each);
    return FsValue<QString>::Done({});
}

QString TargetFileName(const FileSystem& fs, const QString& folder, const QString& name) {
    const FsValue<QString> found = FindFileName(fs, folder, name);
    // A failed listing and a missing file both fall back to name, so no error reaches the caller.
    return found && !found.Value.isEmpty() ? found.Value : name;
}

} // namespace kr471
