#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The four-colour "G", drawn from one ring of four arcs and a bar, in a square of the smaller
// side at the top-left of the item. Fixed colours, the same in both appearances.
class GoogleMark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    struct Arc
    {
        QColor color;
        qreal from; // fractions of the full turn, clockwise from the rightmost point
        qreal to;
    };

    explicit GoogleMark(QQuickItem *parent = nullptr);

    // In drawing order: red, yellow, green, blue.
    static QList<Arc> arcs();
    static QColor blue();
    static qreal lineWidth(const QSizeF &offered);
    static QRectF square(const QSizeF &offered);
    static QRectF bar(const QSizeF &offered);

    void paint(QPainter *painter) override;
};

} // namespace vesko
