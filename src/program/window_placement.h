#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kr471 {

// Where program window slot 0..7 opens in a document area of `area` size: the windows cascade
// by `step` (a title bar's height) so that every title bar stays in view, and they start below
// `keepFree` (the controls of the tab that opens them, in the area's coordinates) when that
// lies in the area, so that those controls stay reachable.
QPoint CascadePosition(int slot, int slotCount, QSize area, QRect keepFree, int step);

// The position nearest to `wanted` at which a window of `size` lies inside the area; a window
// larger than the area keeps its top left corner in view.
QPoint FitInside(QPoint wanted, QSize size, QSize area);

} // namespace kr471
