#pragma once

#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// A fixed sprinkle of 180 faint dots over whatever lies behind it; the same size always gives the
// same dots, and resizing moves them proportionally. It takes no input.
class PaperGrain : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int dotCount = 180;

    explicit PaperGrain(QQuickItem *parent = nullptr);

    // The rectangle each dot is inscribed in, for a canvas of the given size.
    static QList<QRectF> dots(const QSizeF &size);

    void paint(QPainter *painter) override;
};

} // namespace vesko
