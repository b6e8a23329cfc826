#pragma once

#include <QPainterPath>
#include <QRectF>

namespace vesko {

// A rounded rectangle whose corners ease into the straight edges (curvature-continuous) instead
// of meeting them with a circular arc, clockwise from the top edge, as one closed subpath.
void addContinuousRoundedRect(QPainterPath &path, const QRectF &rect, qreal radius);
QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius);

} // namespace vesko
