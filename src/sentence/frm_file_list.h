#pragma once

#include "platform/file_system.h"

#include <QString>
#include <QStringList>

namespace kr471 {

// The hidden file list: the files of one folder, sorted by name, hidden files left out. No window
// is needed since none is ever shown.
class frmFileList {
public:
    explicit frmFileList(const FileSystem& fs) : fs_(fs) {}

    // Every file by default, as "*.*" lists them where names need no dot.
    void SetPattern(const QString& pattern) { pattern_ = pattern; }
    // Lists the folder; a folder that cannot be read leaves the list empty and says why.
    FsResult SetFolder(const QString& folder);

    int ListCount() const { return int(names_.size()); }
    QString List(int index) const { return names_.value(index); }
    const QStringList& Names() const { return names_; }

private:
    const FileSystem& fs_;
    QString pattern_ = QStringLiteral("*");
    QStringList names_;
};

} // namespace kr471
