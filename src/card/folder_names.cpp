#include "card/folder_names.h"

#include <QStringList>

namespace kr471 {

FsResult FolderNames::List(const FileSystem& fs, const QString& folder) {
    names_.clear();
    if (!fs.FolderExists(folder))
        return FsResult::Done();
    const FsValue<QStringList> listed = fs.ListFiles(folder, QStringLiteral("*"));
    if (!listed)
        return FsResult::Failed(listed.ErrorText);
    // Sorted by name, then by case: the first of two names that differ only in case is kept.
    for (const QString& name : listed.Value)
        if (!names_.contains(Key(name)))
            names_.insert(Key(name), name);
    return FsResult::Done();
}

QString FolderNames::Find(const QString& name) const {
    return names_.value(Key(name));
}

void FolderNames::Added(const QString& name) {
    names_.insert(Key(name), name);
}

void FolderNames::Removed(const QString& name) {
    names_.remove(Key(name));
}

} // namespace kr471
