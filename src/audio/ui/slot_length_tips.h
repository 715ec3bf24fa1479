#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLineEdit;

namespace kr471 {

class FileSystem;
class LengthReader;
class SoundLengths;

// Each sentence slot box's tool tip tells the length of its file ("Length: 2.345 s"). The files
// are read off the window's thread; until the answer comes a changed box says "Length: …". A box
// that carries the mark of a file the unit will not play keeps the mark's reason as its tip.
class SlotLengthTips : public QObject {
    Q_OBJECT
public:
    explicit SlotLengthTips(const FileSystem& fs, QObject* parent = nullptr);
    ~SlotLengthTips() override;

    // box(i) and name(i) for the slots 0 to count - 1; the files are looked for in folders.
    void Update(int count, std::function<QLineEdit*(int)> box,
                const std::function<QString(int)>& name, const QStringList& folders);

    // The tip for a file of this length text: "Length: 2.345 s", "Length: ? why".
    static QString TipText(const QString& length);

private:
    void Show(const QStringList& names, const QStringList& tips);

    std::shared_ptr<SoundLengths> lengths_;
    LengthReader* reader_;
    std::function<QLineEdit*(int)> box_;
    QStringList shown_; // the names whose tips the boxes show
};

} // namespace kr471
