/*
 * Draws the app mark in three layers: a background clipped to a rounded square, the wordmark's
 * first letter, and a thin border. The background and letter are laid out in a fixed 512-unit
 * square that the painter scales to the requested size, while the border is drawn in item
 * coordinates. Colours are looked up from the shared ThemeState on each read, so an appearance
 * change needs just a signal and a repaint.
 */
#include "design/vesko_logo.h"

#include "design/color_tokens.h"
#include "design/continuous_corners.h"
#include "design/theme_state.h"
#include "design/vesko_wordmark.h"

#include <QPainter>

namespace vesko {

namespace {

constexpr qreal designSide = 512;
// The initial spans 25–75 % across and 15–85 % down the square.
constexpr qreal letterScale = 25.6;
constexpr QPointF letterOffset(128, 76.8);

QColor token(ColorToken token)
{
    return colorToken(token).resolve(ThemeState::shared()->appearance());
}

} // namespace

VeskoLogo::VeskoLogo(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
    connect(ThemeState::shared(), &ThemeState::appearanceChanged, this, [this] {
        Q_EMIT colorsChanged();
        update();
    });
}

void VeskoLogo::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
    // The effective radius follows the size while no explicit radius is set.
    Q_EMIT cornerRadiusChanged();
    update();
}

void VeskoLogo::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(m_cornerRadius, radius))
        return;
    m_cornerRadius = radius;
    Q_EMIT cornerRadiusChanged();
    update();
}

void VeskoLogo::setVariant(Variant variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;
    Q_EMIT variantChanged();
    Q_EMIT colorsChanged();
    update();
}

qreal VeskoLogo::effectiveCornerRadius() const
{
    // At the default size of 32 this gives 6.75; an explicit 0 is kept and gives square corners.
    return m_cornerRadius >= 0 ? m_cornerRadius : m_size * 108.0 / 512.0;
}

bool VeskoLogo::lightLook() const
{
    return m_variant == Variant::MatchesAppearance && !ThemeState::shared()->isDark();
}

QColor VeskoLogo::backgroundColor() const
{
    return token(lightLook() ? ColorToken::logoPaperWarm : ColorToken::logoInk);
}

QColor VeskoLogo::letterColor() const
{
    return token(lightLook() ? ColorToken::logoInkSoft : ColorToken::logoPaper);
}

QColor VeskoLogo::borderColor() const
{
    // Tested first because a fixed dark mark and one that is dark through the appearance share
    // background and letter tokens but not the border.
    if (m_variant == Variant::Dark)
        return token(ColorToken::brandMarkEdge);
    return token(lightLook() ? ColorToken::logoShade : ColorToken::logoGlint);
}

void VeskoLogo::paint(QPainter *painter)
{
    if (m_size <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    const qreal radius = effectiveCornerRadius();

    painter->save();
    // Set before the translate and scale, since the clip path is in item coordinates.
    painter->setClipPath(continuousRoundedRect(square, radius));
    painter->translate(square.topLeft());
    painter->scale(m_size / designSide, m_size / designSide);
    painter->fillRect(QRectF(0, 0, designSide, designSide), backgroundColor());
    QPainterPath letter;
    // The letter's boxes overlap, and the default odd-even rule would leave holes there.
    letter.setFillRule(Qt::WindingFill);
    for (const QRectF &r : wordmarkInitialRects())
        letter.addRect(QRectF(letterOffset + r.topLeft() * letterScale, r.size() * letterScale));
    painter->fillPath(letter, letterColor());
    // Drops the clip and the scale, so the border keeps its width in item units and is not cut at
    // the edge.
    painter->restore();

    const qreal border = borderWidth();
    QPen pen(borderColor(), border);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(5);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Inset by half the pen width so the stroke's outer edge meets the square: at size 32 the path
    // runs from 0.5 to 31.5.
    painter->drawPath(continuousRoundedRect(
        square.adjusted(border / 2, border / 2, -border / 2, -border / 2), radius));
}

} // namespace vesko
