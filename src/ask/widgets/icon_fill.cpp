#include "ask/widgets/icon_fill.h"

#include "design/icon_paths.h"

#include <QPainter>

namespace vesko {

IconFill::IconFill(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void IconFill::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    update();
}

void IconFill::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void IconFill::paint(QPainter *painter)
{
    const std::optional<VeskoIconName> icon = veskoIconNameFromRawValue(m_name);
    if (!icon)
        return;
    QPainterPath path = iconShapePath(*icon, QRectF(0, 0, width(), height()));
    path.setFillRule(Qt::WindingFill);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, m_color);
}

} // namespace vesko
