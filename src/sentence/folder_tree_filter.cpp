/*
 * Hides chosen folders and their contents from a view of a file system model by testing each row's
 * path against leftOut_; changing that list filters the rows again.
 */
#include "sentence/folder_tree_filter.h"

#include <QFileSystemModel>

namespace kr471 {

FolderTreeFilter::FolderTreeFilter(QFileSystemModel* folders, QObject* parent)
    : QSortFilterProxyModel(parent), folders_(folders) {
    setSourceModel(folders);
    setRecursiveFilteringEnabled(false);
}

void FolderTreeFilter::SetLeftOut(const QStringList& folders) {
    if (folders == leftOut_)
        return;
    leftOut_ = folders;
    invalidateFilter();
}

bool FolderTreeFilter::IsLeftOut(const QString& path) const {
    for (const QString& folder : leftOut_) {
        if (folder == QLatin1String("/"))
            continue; // the root folder holds every other
        // The added slash keeps "/media/x2" visible when "/media/x" is left out.
        if (path == folder || path.startsWith(folder + u'/'))
            return true;
    }
    return false;
}

QModelIndex FolderTreeFilter::IndexOf(const QString& path) const {
    // The index is invalid for a folder that the filter hides.
    return mapFromSource(folders_->index(path));
}

QString FolderTreeFilter::PathOf(const QModelIndex& index) const {
    return folders_->filePath(mapToSource(index));
}

bool FolderTreeFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    return !IsLeftOut(folders_->filePath(folders_->index(row, 0, parent)));
}

} // namespace kr471
