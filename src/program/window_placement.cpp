#include "program/window_placement.h"

#include <algorithm>

namespace kr471 {

QPoint CascadePosition(int slot, int slotCount, QSize area, QRect keepFree, int step) {
    QPoint origin(0, 0);
    if (keepFree.intersects(QRect(QPoint(0, 0), area)))
        origin = QPoint(std::max(keepFree.left(), 0), keepFree.bottom() + 1);
    // The last title bar must stay in the area: the cascade starts higher or steps closer when
    // the room below the controls is short.
    const int last = std::max(slotCount - 1, 1);
    const int roomY = area.height() - step;
    if (origin.y() + last * step > roomY) {
        origin.setY(std::max(roomY - last * step, 0));
        if (origin.y() + last * step > roomY)
            step = std::max((roomY - origin.y()) / last, 1);
    }
    const int roomX = std::max(area.width() - 4 * step, 0);
    const int x = std::min(origin.x() + slot * step, roomX);
    return {std::max(x, 0), origin.y() + slot * step};
}

QPoint FitInside(QPoint wanted, QSize size, QSize area) {
    const int x = std::max(std::min(wanted.x(), area.width() - size.width()), 0);
    const int y = std::max(std::min(wanted.y(), area.height() - size.height()), 0);
    return {x, y};
}

} // namespace kr471
