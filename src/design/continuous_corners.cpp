#include "design/continuous_corners.h"

#include <algorithm>

namespace vesko {

namespace {

// The corner starts 1.28 radii from the corner point and its handles sit 0.37 radii from it:
// the curve passes close to the circular arc's middle but leaves the edges without a kink.
constexpr qreal reach = 1.28;
constexpr qreal handle = 0.37;

} // namespace

void addContinuousRoundedRect(QPainterPath &path, const QRectF &rect, qreal radius)
{
    const QRectF r = rect.normalized();
    if (radius <= 0 || r.isEmpty()) {
        path.addRect(r);
        return;
    }
    const qreal limit = std::min(r.width(), r.height()) / 2;
    const qreal a = std::min(radius * reach, limit);
    const qreal scale = a / (radius * reach);
    const qreal c = radius * handle * scale;
    const qreal left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();

    path.moveTo(left + a, top);
    path.lineTo(right - a, top);
    path.cubicTo(right - c, top, right, top + c, right, top + a);
    path.lineTo(right, bottom - a);
    path.cubicTo(right, bottom - c, right - c, bottom, right - a, bottom);
    path.lineTo(left + a, bottom);
    path.cubicTo(left + c, bottom, left, bottom - c, left, bottom - a);
    path.lineTo(left, top + a);
    path.cubicTo(left, top + c, left + c, top, left + a, top);
    path.closeSubpath();
}

QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    addContinuousRoundedRect(path, rect, radius);
    return path;
}

} // namespace vesko
