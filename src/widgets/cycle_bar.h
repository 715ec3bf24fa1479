#pragma once

#include <QScrollBar>

namespace kr471 {

// A vertical scroll bar used as an up/down control over a cycle of `count` values. Index 0 is
// the first value; the top arrow moves to the next index, the bottom arrow to the previous one,
// and both ends wrap around. The bar's value is count - index, with the two values beyond the
// ends (0 and count + 1) turned into the wrap at once.
class CycleBar : public QScrollBar {
    Q_OBJECT
public:
    explicit CycleBar(QWidget* parent = nullptr) : CycleBar(1, parent) {}
    CycleBar(int count, QWidget* parent);

    int Count() const { return count_; }
    int Index() const { return count_ - value(); }
    // Both without a signal: the caller shows and stores the value itself.
    void SetCount(int count);
    void SetIndex(int index);

    QSize sizeHint() const override;

signals:
    // The user moved to a new index (after any wrap).
    void IndexChanged(int index);

private:
    void OnValueChanged(int value);

    int count_;
};

} // namespace kr471
