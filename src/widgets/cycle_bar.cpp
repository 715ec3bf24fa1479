/*
 * Turns a vertical scroll bar into a spinner that wraps round. Values 1 to count_ stand for the
 * indexes in reverse, so the upper arrow raises the index. The values 0 and count_ + 1 are there
 * only to be stepped onto and exchanged for the opposite end.
 */
#include "widgets/cycle_bar.h"

#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

namespace kr471 {

CycleBar::CycleBar(int count, QWidget* parent) : QScrollBar(Qt::Vertical, parent), count_(1) {
    setSingleStep(1);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QScrollBar::valueChanged, this, &CycleBar::OnValueChanged);
    SetCount(count);
    SetIndex(0);
}

void CycleBar::SetCount(int count) {
    const int index = Index();
    count_ = std::max(count, 1);
    // A change made from code stays silent: OnValueChanged does not run.
    const QSignalBlocker block(this);
    setRange(0, count_ + 1);
    // An index that no longer fits becomes the last: index 4 cut to 3 entries gives index 2, value
    // 1.
    setValue(count_ - std::clamp(index, 0, count_ - 1));
}

void CycleBar::SetIndex(int index) {
    const QSignalBlocker block(this);
    setValue(count_ - std::clamp(index, 0, count_ - 1));
}

QSize CycleBar::sizeHint() const {
    // Just the two arrows: the bar is a spinner, not a scroller.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {extent, 2 * extent + 2};
}

void CycleBar::OnValueChanged(int value) {
    // With count_ at 5, a step from 1 to 0 lands on 5, and one from 5 to 6 lands on 1.
    if (value <= 0 || value > count_) {
        // Without the blocker, setValue would enter this slot again and the index would be
        // reported twice.
        const QSignalBlocker block(this);
        setValue(value <= 0 ? count_ : 1);
    }
    emit IndexChanged(Index());
}

} // namespace kr471
