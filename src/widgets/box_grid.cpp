#include "widgets/box_grid.h"

#include "widgets/check_line_edit.h"

#include <QLabel>
#include <algorithm>

namespace kr471 {

BoxGrid::BoxGrid(Shape shape, QWidget* parent)
    : QWidget(parent), shape_(std::move(shape)), sheet_(new QWidget(this)) {
    shape_.Rows = std::max(shape_.Rows, 1);
    shape_.VisibleColumns = std::max(shape_.VisibleColumns, 1);
    const QFontMetrics fm(font());
    const int labelWidth = fm.horizontalAdvance(shape_.WidestLabelText) + 4;
    const int boxWidth = fm.horizontalAdvance(shape_.WidestBoxText) + 18;
    columnWidth_ = std::max(shape_.MinColumnWidth, labelWidth + boxWidth + 14);

    boxes_.reserve(std::size_t(shape_.Count));
    labels_.reserve(std::size_t(shape_.Count));
    int boxHeight = 0;
    for (int i = 0; i < shape_.Count; ++i) {
        const QString labelText = shape_.LabelText ? shape_.LabelText(i) : QString::number(i);
        auto* label = new QLabel(labelText, sheet_);
        label->setObjectName(shape_.LabelName + u'_' + QString::number(i));
        auto* box = new CheckLineEdit(sheet_);
        box->setObjectName(shape_.BoxName + u'_' + QString::number(i));
        box->setAccessibleName(shape_.AccessibleName ? shape_.AccessibleName(i) : labelText);
        label->setBuddy(box);
        // Every box is of one kind, in one font: the first one's height is all of theirs.
        if (i == 0)
            boxHeight = box->sizeHint().height();
        boxes_.push_back(box);
        labels_.push_back(label);
        connect(box, &CheckLineEdit::FocusEntered, this, [this, i] { emit FocusEntered(i); });
        connect(box, &CheckLineEdit::FocusLeft, this, [this, i] { emit FocusLeft(i); });
        connect(box, &QLineEdit::returnPressed, this, [this, i] { emit EnterPressed(i); });
        connect(box, &QLineEdit::textChanged, this, [this, i] { emit TextChanged(i); });
    }
    const int rowHeight = boxHeight + 6;
    for (int i = 0; i < shape_.Count; ++i) {
        // Each column keeps a margin on both sides, so no part of a hidden column shows.
        const int x = (i / shape_.Rows) * columnWidth_ + 7;
        const int y = (i % shape_.Rows) * rowHeight + 5;
        labels_[std::size_t(i)]->setGeometry(x, y, labelWidth, boxHeight);
        boxes_[std::size_t(i)]->setGeometry(x + labelWidth, y, boxWidth, boxHeight);
    }
    for (int i = 1; i < shape_.Count; ++i)
        setTabOrder(boxes_[std::size_t(i - 1)], boxes_[std::size_t(i)]);
    const int height = shape_.Rows * rowHeight + 8;
    sheet_->setFixedSize(ColumnCount() * columnWidth_, height);
    setFixedSize(std::min(shape_.VisibleColumns, ColumnCount()) * columnWidth_, height);
}

void BoxGrid::ShowColumns(int first) {
    // With 20 columns and 8 in view, first stops at 12. The inner max keeps the upper bound from
    // falling below 0, which std::clamp does not allow.
    first_ = std::clamp(first, 0, std::max(ColumnCount() - shape_.VisibleColumns, 0));
    sheet_->move(-first_ * columnWidth_, 0);
}

bool BoxGrid::ShowColumnOf(int index) {
    const int column = index / shape_.Rows;
    if (column >= first_ && column < first_ + shape_.VisibleColumns)
        return false;
    // A column on the left becomes the first in view, one on the right the last: with columns 0 to
    // 7 showing, column 9 pages to 9 - 8 + 1 = 2.
    ShowColumns(column < first_ ? column : column - shape_.VisibleColumns + 1);
    return true;
}

} // namespace kr471
