#pragma once

#include "design/icon_paths.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

// One icon of the set in a square of `size` points, centred in the item: stroked `lineWidth`
// grid units wide (round or butt caps), or filled for the solid icons. Without an explicit
// colour it draws in the ink colour of the current appearance. An unknown or empty name draws
// nothing.
class VeskoIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(bool roundCaps READ roundCaps WRITE setRoundCaps NOTIFY roundCapsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged)
    // Whether the name is one of the set (false for "" and unknown names).
    Q_PROPERTY(bool valid READ valid NOTIFY nameChanged)
    // The stroke width in points the icon is drawn with (0 for solid icons).
    Q_PROPERTY(qreal strokeWidth READ strokeWidth NOTIFY strokeWidthChanged)

public:
    explicit VeskoIcon(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal lineWidth);
    bool roundCaps() const { return m_roundCaps; }
    void setRoundCaps(bool roundCaps);
    QColor color() const;
    void setColor(const QColor &color);
    void resetColor();
    bool valid() const { return m_icon.has_value(); }
    qreal strokeWidth() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void nameChanged();
    void sizeChanged();
    void lineWidthChanged();
    void roundCapsChanged();
    void colorChanged();
    void strokeWidthChanged();

private:
    QString m_name;
    std::optional<VeskoIconName> m_icon;
    qreal m_size = 16;
    qreal m_lineWidth = 2;
    bool m_roundCaps = true;
    std::optional<QColor> m_color;
};

} // namespace vesko
