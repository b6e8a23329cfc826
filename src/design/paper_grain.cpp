#include "design/paper_grain.h"

#include "design/color_tokens.h"
#include "design/theme_state.h"

#include <QPainter>

namespace vesko {

PaperGrain::PaperGrain(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    connect(ThemeState::shared(), &ThemeState::appearanceChanged, this, [this] { update(); });
}

QList<QRectF> PaperGrain::dots(const QSizeF &size)
{
    QList<QRectF> result;
    result.reserve(dotCount);
    for (int i = 0; i < dotCount; ++i) {
        const qreal x = ((19 + 73 * i) % 997) / 997.0 * size.width();
        const qreal y = ((43 + 151 * i) % 991) / 991.0 * size.height();
        const qreal d = i % 4 == 0 ? 1.2 : 0.7;
        result.append(QRectF(x, y, d, d));
    }
    return result;
}

void PaperGrain::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QColor ink = colorToken(ColorToken::signInInk).resolve(ThemeState::shared()->appearance());
    ink.setAlphaF(ink.alphaF() * 0.035f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    for (const QRectF &dot : dots(QSizeF(width(), height())))
        painter->drawEllipse(dot);
}

} // namespace vesko
