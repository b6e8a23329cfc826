#include "notes/highlighted_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vesko {

HighlightedLabel::HighlightedLabel(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QString HighlightedLabel::oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

void HighlightedLabel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    relayout();
}

void HighlightedLabel::setRanges(const QList<int> &ranges)
{
    if (m_ranges == ranges)
        return;
    m_ranges = ranges;
    Q_EMIT rangesChanged();
    update();
}

void HighlightedLabel::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    Q_EMIT fontChanged();
    relayout();
}

void HighlightedLabel::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void HighlightedLabel::setHighlightColor(const QColor &color)
{
    if (m_highlightColor == color)
        return;
    m_highlightColor = color;
    Q_EMIT highlightColorChanged();
    update();
}

void HighlightedLabel::setHighlightTextColor(const QColor &color)
{
    if (m_highlightTextColor == color)
        return;
    m_highlightTextColor = color;
    Q_EMIT highlightTextColorChanged();
    update();
}

void HighlightedLabel::setHighlightWeight(int weight)
{
    if (m_highlightWeight == weight)
        return;
    m_highlightWeight = weight;
    Q_EMIT highlightWeightChanged();
    update();
}

void HighlightedLabel::relayout()
{
    const QFontMetricsF metrics(m_font);
    setImplicitWidth(std::ceil(metrics.horizontalAdvance(oneLine(m_text))));
    setImplicitHeight(std::ceil(metrics.height()));
    update();
}

void HighlightedLabel::paint(QPainter *painter)
{
    const QString line = oneLine(m_text);
    const QFontMetricsF metrics(m_font);
    // Cut at the end: the visible part is the elided text's prefix, plus the ellipsis.
    const QString elided = metrics.elidedText(line, Qt::ElideRight, width());
    const bool cut = elided != line;
    const qsizetype kept = cut ? std::max<qsizetype>(0, elided.size() - 1) : line.size();
    const QString shown = cut ? line.left(kept) + QChar(0x2026) : line;

    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i + 1 < m_ranges.size(); i += 2) {
        const int start = m_ranges.at(i);
        const int length = std::min<int>(m_ranges.at(i + 1), int(kept) - start);
        if (start < 0 || length <= 0 || start >= kept)
            continue;
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = length;
        QFont bold = m_font;
        bold.setWeight(QFont::Weight(m_highlightWeight));
        range.format.setFont(bold);
        range.format.setBackground(m_highlightColor);
        range.format.setForeground(m_highlightTextColor);
        formats.append(range);
    }

    QTextLayout layout(shown, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    if (textLine.isValid())
        textLine.setLineWidth(1e6);
    layout.endLayout();
    painter->setPen(m_color);
    painter->setClipRect(boundingRect());
    layout.draw(painter, QPointF(0, (height() - metrics.height()) / 2));
}

// ---- Waveform ----

const int PulsingWaveform::peaks[42]
    = { 30, 45, 60, 40, 75, 90, 65, 80, 50, 70, 85, 95, 60, 40, 75, 85, 90, 70, 55, 65, 80,
        95, 60, 45, 70, 85, 65, 50, 75, 90, 60, 45, 80, 70, 55, 65, 80, 60, 45, 40, 30, 25 };

QList<PulsingWaveform::Bar> PulsingWaveform::bars(double width, double height, double elapsed)
{
    QList<Bar> bars;
    const double w = std::max((width - 123) / 42, 0.0);
    for (int i = 0; i < 42; ++i) {
        const int k = i % 12;
        const double h = std::max(elapsed - 0.12 * k, 0.0);
        const double n = std::floor(h / 0.8);
        const double p = (h - 0.8 * n) / 0.8;
        const double e = p * p * (3 - 2 * p);
        const double o = std::fmod(n, 2.0) == 0 ? e : 1 - e;
        const double t = peaks[i] * height / 100;
        const double v = (0.35 + 0.55 * o) * t;
        bars.append({ QRectF(i * (w + 3), (height + t) / 2 - v, w, v), o });
    }
    return bars;
}

QColor PulsingWaveform::barColor(double level, bool dark)
{
    const double low[3] = { dark ? 71.0 : 203.0, dark ? 85.0 : 213.0, dark ? 105.0 : 225.0 };
    const double high[3] = { dark ? 154.0 : 129.0, dark ? 163.0 : 140.0, dark ? 250.0 : 248.0 };
    return QColor::fromRgbF(float((low[0] + level * (high[0] - low[0])) / 255),
                            float((low[1] + level * (high[1] - low[1])) / 255),
                            float((low[2] + level * (high[2] - low[2])) / 255));
}

QString PulsingWaveform::durationLabel(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0:45");
    const qint64 s = qint64(seconds);
    return QString::number(s / 60) + u':' + QString::asprintf("%02d", int(s % 60));
}

PulsingWaveform::PulsingWaveform(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PulsingWaveform::setElapsed(double elapsed)
{
    if (m_elapsed == elapsed)
        return;
    m_elapsed = elapsed;
    Q_EMIT elapsedChanged();
    update();
}

void PulsingWaveform::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
    update();
}

void PulsingWaveform::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const Bar &bar : bars(width(), height(), m_elapsed)) {
        if (bar.rect.width() <= 0 || bar.rect.height() <= 0)
            continue;
        const double radius = bar.rect.width() / 2;
        painter->setBrush(barColor(bar.level, m_dark));
        painter->drawRoundedRect(bar.rect, radius, radius);
    }
}

} // namespace vesko
