#include "shell/splash_title.h"

#include <QPainter>
#include <QStyle>
#include <cmath>

namespace kr471 {

SplashTitle::SplashTitle(QWidget* parent) : QLabel(parent) {}

void SplashTitle::SetScale(qreal scale) {
    scale_ = scale;
    updateGeometry();
    update();
}

QSize SplashTitle::sizeHint() const {
    const QSize plain = QLabel::sizeHint();
    return QSize(int(std::ceil(plain.width() * scale_)), int(std::ceil(plain.height() * scale_)));
}

QSize SplashTitle::minimumSizeHint() const {
    return sizeHint();
}

void SplashTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale_, scale_);
    const QRect area(0, 0, int(width() / scale_), int(height() / scale_));
    // Drawn twice, a device pixel apart, for the weight of a title without a bold font.
    for (qreal offset : {0.0, 1.0 / scale_}) {
        painter.save();
        painter.translate(offset, 0);
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), text(),
                              foregroundRole());
        painter.restore();
    }
}

} // namespace kr471
