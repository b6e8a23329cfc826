#include "ask/widgets/orbital_ring.h"

#include "ask/widgets/chat_curves.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vesko {

namespace {

// A blur radius r spreads by r points, with a deviation of r / 2, as the kit's shadows take it.
double deviationOf(double radius)
{
    return std::max(0.0, radius) / 2.0;
}

// The coverage of `source` blurred by a Gaussian of `deviation` pixels, as an 8-bit alpha image.
QImage gaussianAlpha(const QImage &source, double deviation)
{
    const int width = source.width();
    const int height = source.height();
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = float(qAlpha(line[x])) / 255.0f;
    }

    if (deviation > 0.05) {
        const int reach = int(std::ceil(3 * deviation));
        std::vector<float> kernel(size_t(2 * reach + 1));
        float total = 0;
        for (int i = -reach; i <= reach; ++i) {
            const float weight = float(std::exp(-(i * i) / (2 * deviation * deviation)));
            kernel[size_t(i + reach)] = weight;
            total += weight;
        }
        for (float &weight : kernel)
            weight /= total;

        std::vector<float> pass(alpha.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                float sum = 0;
                for (int i = -reach; i <= reach; ++i) {
                    const int at = x + i;
                    if (at >= 0 && at < width)
                        sum += kernel[size_t(i + reach)]
                            * alpha[size_t(y) * size_t(width) + size_t(at)];
                }
                pass[size_t(y) * size_t(width) + size_t(x)] = sum;
            }
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                float sum = 0;
                for (int i = -reach; i <= reach; ++i) {
                    const int at = y + i;
                    if (at >= 0 && at < height)
                        sum += kernel[size_t(i + reach)]
                            * pass[size_t(at) * size_t(width) + size_t(x)];
                }
                alpha[size_t(y) * size_t(width) + size_t(x)] = sum;
            }
        }
    }

    QImage result(width, height, QImage::Format_Alpha8);
    for (int y = 0; y < height; ++y) {
        uchar *line = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const float value = alpha[size_t(y) * size_t(width) + size_t(x)];
            line[x] = uchar(std::clamp(std::lround(value * 255.0f), 0L, 255L));
        }
    }
    return result;
}

// `mask` coloured: each pixel in `color` at the mask's coverage times the colour's own alpha.
QImage tinted(const QImage &mask, const QColor &color, double opacity, double pixelRatio)
{
    QImage result(mask.size(), QImage::Format_ARGB32_Premultiplied);
    const double alpha = std::clamp(color.alphaF() * opacity, 0.0, 1.0);
    const double red = color.redF();
    const double green = color.greenF();
    const double blue = color.blueF();
    for (int y = 0; y < mask.height(); ++y) {
        const uchar *in = mask.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const double a = alpha * in[x] / 255.0;
            out[x] = qRgba(int(std::lround(red * a * 255)), int(std::lround(green * a * 255)),
                           int(std::lround(blue * a * 255)), int(std::lround(a * 255)));
        }
    }
    result.setDevicePixelRatio(pixelRatio);
    return result;
}

} // namespace

OrbitalRing::OrbitalRing(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void OrbitalRing::setDiameter(qreal diameter)
{
    if (qFuzzyCompare(m_diameter, diameter))
        return;
    m_diameter = diameter;
    Q_EMIT diameterChanged();
    invalidate();
}

void OrbitalRing::setLineWidth(qreal width)
{
    if (qFuzzyCompare(m_lineWidth, width))
        return;
    m_lineWidth = width;
    Q_EMIT lineWidthChanged();
    invalidate();
}

void OrbitalRing::setTrack(const QColor &color)
{
    if (m_track == color)
        return;
    m_track = color;
    Q_EMIT colorsChanged();
    invalidate();
}

void OrbitalRing::setAccent(const QColor &color)
{
    if (m_accent == color)
        return;
    m_accent = color;
    Q_EMIT colorsChanged();
    invalidate();
}

void OrbitalRing::setLightAccent(const QColor &color)
{
    if (m_lightAccent == color)
        return;
    m_lightAccent = color;
    Q_EMIT colorsChanged();
    invalidate();
}

void OrbitalRing::setPulse(qreal pulse)
{
    pulse = std::clamp(pulse, 0.0, 1.0);
    if (qFuzzyCompare(m_pulse + 1, pulse + 1))
        return;
    m_pulse = pulse;
    Q_EMIT pulseChanged();
    update();
}

void OrbitalRing::invalidate()
{
    m_ring = QImage();
    m_blurred.clear();
    update();
}

const QImage &OrbitalRing::ring(QSize pixels, double pixelRatio)
{
    if (!m_ring.isNull() && m_ring.size() == pixels
        && qFuzzyCompare(m_ring.devicePixelRatio(), pixelRatio))
        return m_ring;
    m_blurred.clear();

    const QRectF box((width() - m_diameter) / 2, (height() - m_diameter) / 2, m_diameter,
                     m_diameter);
    // Qt counts angles counter-clockwise from the rightmost point, in sixteenths of a degree.
    const int arcSpan = -int(std::lround(kArcLength * 360 * 16));

    QImage arc(pixels, QImage::Format_ARGB32_Premultiplied);
    arc.setDevicePixelRatio(pixelRatio);
    arc.fill(Qt::transparent);
    {
        QPainter painter(&arc);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, m_accent);
        gradient.setColorAt(1, m_lightAccent);
        painter.setPen(QPen(QBrush(gradient), m_lineWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(box, 0, arcSpan);
    }

    m_ring = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_ring.setDevicePixelRatio(pixelRatio);
    m_ring.fill(Qt::transparent);
    QPainter painter(&m_ring);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_track, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(box);
    painter.drawImage(
        QRectF(0, 0, width(), height()),
        tinted(gaussianAlpha(arc, deviationOf(1.5) * pixelRatio), m_accent, 0.45, pixelRatio));
    painter.drawImage(QRectF(0, 0, width(), height()), arc);
    return m_ring;
}

const QImage &OrbitalRing::blurredAlpha(double deviation)
{
    const int key = int(std::lround(deviation * 20));
    auto found = m_blurred.constFind(key);
    if (found != m_blurred.constEnd())
        return *found;
    // The pulse walks through a few dozen steps; a size or colour change starts the set again.
    if (m_blurred.size() > 96)
        m_blurred.clear();
    return *m_blurred.insert(key, gaussianAlpha(m_ring, key / 20.0));
}

QImage OrbitalRing::frame(double pulse, double pixelRatio)
{
    const QSize pixels(int(std::ceil(width() * pixelRatio)), int(std::ceil(height() * pixelRatio)));
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(pixelRatio);
    result.fill(Qt::transparent);
    if (pixels.isEmpty())
        return result;

    const QImage &still = ring(pixels, pixelRatio);
    const QRectF area(0, 0, width(), height());
    QPainter painter(&result);
    // Stacked glows, the outer drawn first: the accent's tight one, then the wide one whose
    // colour moves from blue to a lighter blue as it swells.
    painter.drawImage(
        area, tinted(blurredAlpha(deviationOf(1) * pixelRatio), m_accent, 0.9 * pulse, pixelRatio));
    painter.drawImage(area,
                      tinted(blurredAlpha(deviationOf(2.5 * pulse + 1) * pixelRatio),
                             mixHexColors(0x2F6BFF, 0x60A5FA, pulse), 0.45 * pulse + 0.35,
                             pixelRatio));
    painter.drawImage(area, still);
    return result;
}

void OrbitalRing::paint(QPainter *painter)
{
    const double pixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    painter->drawImage(QRectF(0, 0, width(), height()), frame(m_pulse, pixelRatio));
}

} // namespace vesko
