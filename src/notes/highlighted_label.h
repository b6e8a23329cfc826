#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// One line of plain text with some ranges marked (a tinted background and a heavier weight), cut
// at the end with an ellipsis when it does not fit. The text is drawn as it is: no markup of any
// kind is read from it.
class HighlightedLabel : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Pairs of (start, length) in UTF-16 units.
    Q_PROPERTY(QList<int> ranges READ ranges WRITE setRanges NOTIFY rangesChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor NOTIFY
                   highlightColorChanged)
    Q_PROPERTY(QColor highlightTextColor READ highlightTextColor WRITE setHighlightTextColor NOTIFY
                   highlightTextColorChanged)
    Q_PROPERTY(int highlightWeight READ highlightWeight WRITE setHighlightWeight NOTIFY
                   highlightWeightChanged)

public:
    explicit HighlightedLabel(QQuickItem *parent = nullptr);

    // The text of one line as drawn: line breaks become spaces.
    static QString oneLine(const QString &text);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QList<int> ranges() const { return m_ranges; }
    void setRanges(const QList<int> &ranges);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor &color);
    QColor highlightTextColor() const { return m_highlightTextColor; }
    void setHighlightTextColor(const QColor &color);
    int highlightWeight() const { return m_highlightWeight; }
    void setHighlightWeight(int weight);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();
    void rangesChanged();
    void fontChanged();
    void colorChanged();
    void highlightColorChanged();
    void highlightTextColorChanged();
    void highlightWeightChanged();

private:
    void relayout();

    QString m_text;
    QList<int> m_ranges;
    QFont m_font;
    QColor m_color;
    QColor m_highlightColor;
    QColor m_highlightTextColor;
    int m_highlightWeight = QFont::DemiBold;
};

// The processing placeholder's waveform: 42 bars that breathe, drawn on one canvas from the time
// since it appeared alone, so frames may be skipped without drift.
class PulsingWaveform : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    struct Bar
    {
        QRectF rect;
        double level = 0; // 0: the low colour, 1: the high colour
    };
    static const int peaks[42];
    static QList<Bar> bars(double width, double height, double elapsed);
    static QColor barColor(double level, bool dark);
    // The length chip of the placeholder: m:ss, "0:45" for no usable length.
    static QString durationLabel(double seconds);

    explicit PulsingWaveform(QQuickItem *parent = nullptr);
    double elapsed() const { return m_elapsed; }
    void setElapsed(double elapsed);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    Q_INVOKABLE QString lengthLabel(double seconds) const { return durationLabel(seconds); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void elapsedChanged();
    void darkChanged();

private:
    double m_elapsed = 0;
    bool m_dark = false;
};

} // namespace vesko
