#pragma once

#include "platform/file_system.h"

#include <QHash>
#include <QString>

namespace kr471 {

// The names of the files in one folder of the card, listed once and then kept as the write adds
// and removes files: a FAT card takes "hello.mp2" and "HELLO.MP2" for one file, and asking the
// card for every name costs a listing of the whole folder each time.
class FolderNames {
public:
    // Lists folder; a folder that does not exist yet holds no names.
    FsResult List(const FileSystem& fs, const QString& folder);
    // The listed name that equals name ignoring letter case; "" when there is none.
    QString Find(const QString& name) const;
    bool Contains(const QString& name) const { return !Find(name).isEmpty(); }
    void Added(const QString& name);
    void Removed(const QString& name);

private:
    static QString Key(const QString& name) { return name.toCaseFolded(); }
    QHash<QString, QString> names_; // case-folded -> as listed
};

} // namespace kr471
