#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QLineEdit;

namespace kr471 {

class FileSystem;

// Why the unit will not play the file named name, looked for in folders in this order (letter
// case ignored); "" when it plays, or when no folder holds it (*found tells which).
// listing answers a folder's file names.
QString SlotSoundRefusal(const FileSystem& fs, const QString& name, const QStringList& folders,
                         const std::function<QStringList(const QString& folder)>& listing,
                         bool* found = nullptr);

// Marks the boxes of sentence slots whose file the unit will not play, where the user looks:
// a warning icon in the box, and the judge's reason as its tool tip (and accessible
// description). No box whose file was found is judged again while its name stays; Forget makes
// it so after its file was replaced.
class SlotSoundMarks {
public:
    explicit SlotSoundMarks(const FileSystem& fs) : fs_(fs) {}

    // box(i) and name(i) for the slots 0 to count - 1; each folder is listed at most once.
    void Update(int count, const std::function<QLineEdit*(int)>& box,
                const std::function<QString(int)>& name, const QStringList& folders);
    void Forget(int slot) { judged_.remove(slot); }

    // The text of the mark of a box, the reason on one line; "" when it has none.
    static QString MarkText(const QLineEdit* box);

private:
    void Mark(QLineEdit* box, const QString& refusal);

    const FileSystem& fs_;
    QHash<int, QString> judged_; // the name each slot was last judged by
};

} // namespace kr471
