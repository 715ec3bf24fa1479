#pragma once

#include <QLabel>

namespace kr471 {

// A one-line label whose text can be longer than the room it gets: it asks for little width, so
// that a long text never widens or deepens its window, draws what does not fit as "…", and
// shows the whole text as its tool tip. text() is the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the text is drawn shortened.
    bool Elided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace kr471
