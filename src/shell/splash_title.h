#pragma once

#include <QLabel>

namespace kr471 {

// A one-line label drawn larger than its font, in the font the window already uses. A font of
// another size or weight is a second font for the start to find, match and set up, which costs
// more than the rest of the splash; the same glyphs drawn under a scale come from the font
// already loaded. Its text, alignment and clicks are the label's own.
class SplashTitle : public QLabel {
    Q_OBJECT
public:
    explicit SplashTitle(QWidget* parent = nullptr);

    // How many times the font's size the text is drawn at.
    void SetScale(qreal scale);
    qreal Scale() const { return scale_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal scale_ = 1.0;
};

} // namespace kr471
