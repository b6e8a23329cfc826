/*
 * Builds the wordmark from a table of boxes and paints it as a single filled path. The table is
 * turned into rectangles in design units, either for the whole word or for its first letter, and
 * veskoWordmarkPath scales and centres the whole word in a target rectangle. The item at the end
 * paints that path over its full area, in an explicit colour or the current ink.
 */
#include "design/vesko_wordmark.h"

#include "design/color_tokens.h"
#include "design/theme_state.h"

#include <QPainter>

namespace vesko {

namespace {

// One letter as rectangles (x0, y0, x1, y1) inside its 10 × 14 cell.
struct Box
{
    qreal x0, y0, x1, y1;
};

// Built once, on first use. The order of the letters sets their place in the word, and the first
// entry also serves as the initial.
const QList<QList<Box>> &letters()
{
    static const QList<QList<Box>> shapes = {
        // V: two stems stepping in to a foot at the middle.
        { { 0, 0, 3, 7 },
          { 7, 0, 10, 7 },
          { 1, 6, 4, 10 },
          { 6, 6, 9, 10 },
          { 2, 9, 5, 12 },
          { 5, 9, 8, 12 },
          { 3.5, 11, 6.5, 14 } },
        // E
        { { 3, 0, 10, 3 }, { 0, 3, 3, 11 }, { 3, 5.5, 9, 8.5 }, { 3, 11, 10, 14 } },
        // S
        { { 3, 0, 10, 3 },
          { 0, 3, 3, 5.5 },
          { 3, 5.5, 7, 8.5 },
          { 7, 8.5, 10, 11 },
          { 0, 11, 7, 14 } },
        // K: a stem, the arms stepping out from its middle.
        { { 0, 0, 3, 14 },
          { 3, 5.5, 6, 8.5 },
          { 5, 3, 8, 6 },
          { 7, 0, 10, 3.5 },
          { 5, 8, 8, 11 },
          { 7, 10.5, 10, 14 } },
        // O
        { { 3, 0, 7, 3 }, { 0, 3, 3, 11 }, { 7, 3, 10, 11 }, { 3, 11, 7, 14 } },
    };
    return shapes;
}

} // namespace

QList<QRectF> wordmarkRects()
{
    QList<QRectF> rects;
    for (qsizetype letter = 0; letter < letters().size(); ++letter) {
        // Each cell is 10 wide plus a gap of 3, so the fifth letter starts at 52 and ends at 62,
        // the design width.
        const qreal cell = 13.0 * letter;
        for (const Box &b : letters()[letter])
            rects.append(QRectF(QPointF(cell + b.x0, b.y0), QPointF(cell + b.x1, b.y1)));
    }
    return rects;
}

QList<QRectF> wordmarkInitialRects()
{
    QList<QRectF> rects;
    for (const Box &b : letters().front())
        rects.append(QRectF(QPointF(b.x0, b.y0), QPointF(b.x1, b.y1)));
    return rects;
}

QPainterPath veskoWordmarkPath(const QRectF &rect)
{
    // The tighter side decides: a 124 by 42 rectangle allows 2 across and 3 down, so the scale is
    // 2 and the 28-high word sits 7 below the top.
    const qreal s
        = std::min(rect.height() / wordmarkDesignHeight, rect.width() / wordmarkDesignWidth);
    const QPointF origin(rect.left() + (rect.width() - wordmarkDesignWidth * s) / 2,
                         rect.top() + (rect.height() - wordmarkDesignHeight * s) / 2);
    QPainterPath path;
    // Neighbouring boxes overlap, as in the V between y = 6 and 7; the odd-even rule would punch
    // holes there.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF &r : wordmarkRects())
        path.addRect(QRectF(origin + r.topLeft() * s, r.size() * s));
    return path;
}

VeskoWordmarkShape::VeskoWordmarkShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitHeight(wordmarkDesignHeight);
    setImplicitWidth(wordmarkDesignWidth);
    // A height of 28 asks for a width of 124. Only the implicit width is set, so a width given
    // explicitly still wins and the word is centred in it.
    connect(this, &QQuickItem::heightChanged, this,
            [this] { setImplicitWidth(height() * wordmarkDesignWidth / wordmarkDesignHeight); });
    connect(ThemeState::shared(), &ThemeState::appearanceChanged, this, [this] {
        // With an explicit colour nothing on screen depends on the appearance.
        if (!m_color) {
            Q_EMIT colorChanged();
            update();
        }
    });
}

QColor VeskoWordmarkShape::color() const
{
    return m_color.value_or(
        colorToken(ColorToken::ink).resolve(ThemeState::shared()->appearance()));
}

void VeskoWordmarkShape::setColor(const QColor &color)
{
    // While no colour is set this never matches, so passing the current ink still fixes it.
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void VeskoWordmarkShape::resetColor()
{
    if (!m_color)
        return;
    m_color.reset();
    Q_EMIT colorChanged();
    update();
}

void VeskoWordmarkShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(veskoWordmarkPath(QRectF(0, 0, width(), height())), color());
}

} // namespace vesko
