#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

namespace kr471 {

class CheckLineEdit;

// A grid of like text boxes with their index labels, filled column by column, of which a fixed
// number of columns is in view at a time. The boxes are named `<BoxName>_<i>` and their labels
// `<LabelName>_<i>`, so that tests and accessibility tools find them by index.
class BoxGrid : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        QString BoxName;   // "txtStpIdx"
        QString LabelName; // "lblStpIdx"
        int Count = 0;
        int Rows = 8;
        int VisibleColumns = 8;
        int MinColumnWidth = 0;  // a column is at least this wide (pixels)
        QString WidestBoxText;   // the box fits this text
        QString WidestLabelText; // the label fits this text
        std::function<QString(int)> LabelText;
        std::function<QString(int)> AccessibleName; // empty: the label's text
    };

    explicit BoxGrid(Shape shape, QWidget* parent = nullptr);

    int Count() const { return int(boxes_.size()); }
    int Rows() const { return shape_.Rows; }
    int ColumnCount() const { return (Count() + shape_.Rows - 1) / shape_.Rows; }
    int VisibleColumns() const { return shape_.VisibleColumns; }
    int ColumnWidth() const { return columnWidth_; }
    CheckLineEdit* Box(int index) const { return boxes_[std::size_t(index)]; }
    QLabel* Label(int index) const { return labels_[std::size_t(index)]; }

    // Column paging: `first` becomes the leftmost visible column.
    void ShowColumns(int first);
    int FirstColumn() const { return first_; }
    // Pages so that box `index` is in view, moving as little as it can. Returns whether it paged.
    bool ShowColumnOf(int index);

signals:
    void FocusEntered(int index);
    void FocusLeft(int index);
    void EnterPressed(int index);
    void TextChanged(int index);

private:
    Shape shape_;
    QWidget* sheet_; // all columns; slides inside this widget
    std::vector<CheckLineEdit*> boxes_;
    std::vector<QLabel*> labels_;
    int columnWidth_ = 0;
    int first_ = 0;
};

} // namespace kr471
