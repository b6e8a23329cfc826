#pragma once

#include "design/child_layout_item.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <limits>

namespace vesko {

// One row of a centred wrap: the positions of its items and their sizes.
struct WrapRow
{
    QList<int> indices;
    QList<QSizeF> sizes;
    double width = 0;
    double height = 0;

    friend bool operator==(const WrapRow &, const WrapRow &) = default;
};

// Flows sizes left to right into rows no wider than maxWidth (a row that reaches it exactly still
// takes the item; an item wider than it stands alone).
QList<WrapRow> wrapRows(const QList<QSizeF> &sizes, double spacing, double maxWidth);
// The height of rows with lineSpacing between them.
double wrapHeight(const QList<WrapRow> &rows, double lineSpacing);
// The x of each item, row by row, with each row centred in `width` (never left of 0).
QList<QPointF> wrapPositions(const QList<WrapRow> &rows, double width, double spacing,
                             double lineSpacing);
// The width offered to a title capped at maxWidth: its ideal width capped, unless less is
// proposed (a proposal of infinity is none).
double cappedWidth(double idealWidth, double maxWidth,
                   double proposed = std::numeric_limits<double>::infinity());

// The capped-width rule as the views call it: a tab sizes its title by it.
class CappedWidthLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The width of a title whose ideal width is idealWidth, no wider than maxWidth (Infinity: no
    // cap) and taking a narrower `proposed` as it is (Infinity: nothing proposed); never below 0.
    Q_INVOKABLE double offeredWidth(double idealWidth, double maxWidth, double proposed) const;
};

// A layout item that flows its visible children into centred rows: with a width set, rows wrap
// at it; without one, everything stands on one row and the item takes that row's width.
class CenteredWrapLayout : public ChildLayoutItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

public:
    explicit CenteredWrapLayout(QQuickItem *parent = nullptr);

    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double lineSpacing);

Q_SIGNALS:
    void spacingChanged();
    void lineSpacingChanged();

protected:
    // Placing waits for the next frame: several changes in one go place once.
    void relayout() override { polish(); }
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    double m_spacing = 0;
    double m_lineSpacing = 0;
};

} // namespace vesko
