#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

class QFileSystemModel;

namespace kr471 {

// The folder tree of the picker without the folders it must not open: the mount point of a
// drive that did not answer the last drive listing, and folders that did not answer since the
// picker opened. The file system model reads a folder that is opened on a thread of its own,
// which a volume that hangs keeps for good (and the picker's closing waits for that thread).
class FolderTreeFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    FolderTreeFilter(QFileSystemModel* folders, QObject* parent = nullptr);

    // Folders left out, each with everything inside it.
    void SetLeftOut(const QStringList& folders);
    const QStringList& LeftOut() const { return leftOut_; }
    // Whether path is a folder left out or lies in one.
    bool IsLeftOut(const QString& path) const;

    QModelIndex IndexOf(const QString& path) const;
    QString PathOf(const QModelIndex& index) const;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QFileSystemModel* folders_;
    QStringList leftOut_;
};

} // namespace kr471
