#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

// The product word in block capitals on a 62 × 14 design box: five letters 10 units wide and 14
// tall, 3 units apart, strokes 3 units thick, outer corners notched, slants drawn as steps.
inline constexpr qreal wordmarkDesignWidth = 62;
inline constexpr qreal wordmarkDesignHeight = 14;

// The rectangles of every letter, in letter order, in design units.
QList<QRectF> wordmarkRects();
// The rectangles of the first letter alone (its cell starts at x = 0).
QList<QRectF> wordmarkInitialRects();

// The wordmark fitted into a rectangle: scale min(h / 14, w / 62), centred; one closed rectangle
// per letter rectangle, filled with the non-zero rule.
QPainterPath veskoWordmarkPath(const QRectF &rect);

// Draws the wordmark filling its item, centred, in `color` (ink of the current appearance
// until set). Its implicit width follows its height at 62 / 14.
class VeskoWordmarkShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged)

public:
    explicit VeskoWordmarkShape(QQuickItem *parent = nullptr);

    QColor color() const;
    void setColor(const QColor &color);
    void resetColor();

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();

private:
    std::optional<QColor> m_color;
};

} // namespace vesko
