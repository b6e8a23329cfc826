#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The fixed colours of the plan card, for the light or the dark appearance; views bind `dark` to
// Theme.dark.
class ActPlanPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY darkChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)
    Q_PROPERTY(QColor border READ border NOTIFY darkChanged)
    Q_PROPERTY(QColor hoverFill READ hoverFill NOTIFY darkChanged)
    Q_PROPERTY(QColor outputPanel READ outputPanel NOTIFY darkChanged)
    Q_PROPERTY(QColor primaryFill READ primaryFill NOTIFY darkChanged)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY darkChanged)
    Q_PROPERTY(QColor valueInk READ valueInk NOTIFY darkChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY darkChanged)
    Q_PROPERTY(QColor chipHover READ chipHover NOTIFY darkChanged)
    Q_PROPERTY(QColor doneMarker READ doneMarker NOTIFY darkChanged)
    Q_PROPERTY(QColor onDoneMarker READ onDoneMarker NOTIFY darkChanged)
    Q_PROPERTY(QColor warningText READ warningText NOTIFY darkChanged)
    Q_PROPERTY(QColor warningLine READ warningLine NOTIFY darkChanged)
    Q_PROPERTY(QColor badgeFill READ badgeFill NOTIFY darkChanged)
    Q_PROPERTY(QColor staleFill READ staleFill NOTIFY darkChanged)
    Q_PROPERTY(QColor staleText READ staleText NOTIFY darkChanged)
    Q_PROPERTY(QColor clear READ clear CONSTANT)

public:
    explicit ActPlanPalette(QObject *parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    QColor secondaryText() const { return pick(0x8E8E93, 0x98989F); }
    QColor surface() const { return pick(0xFFFFFF, 0x2A2A2D); }
    QColor border() const { return m_dark ? tint(0xFFFFFF, 0.09) : tint(0x000000, 0.08); }
    QColor hoverFill() const { return m_dark ? tint(0xFFFFFF, 0.06) : tint(0x000000, 0.045); }
    QColor outputPanel() const { return pick(0xF6F6F8, 0x232326); }
    QColor primaryFill() const { return pick(0x18181B, 0xF4F4F5); }
    QColor primaryText() const { return pick(0xFFFFFF, 0x18181B); }
    QColor valueInk() const { return pick(0x18181B, 0xE6E6E3); }
    QColor accent() const { return pick(0x2F6BFF, 0x5B8CFF); }
    QColor chipHover() const { return m_dark ? tint(0x5B8CFF, 0.1) : tint(0x2F6BFF, 0.1); }
    QColor doneMarker() const { return tint(0x16A34A, 1); }
    QColor onDoneMarker() const { return tint(0xFFFFFF, 1); }
    QColor warningText() const { return pick(0xB45309, 0xFBBF24); }
    QColor warningLine() const { return tint(0xF59E0B, 1); }
    QColor badgeFill() const { return tint(0xF59E0B, 0.14); }
    QColor staleFill() const { return tint(0xF59E0B, 0.10); }
    QColor staleText() const { return pick(0x92400E, 0xFCD34D); }
    QColor clear() const { return QColor(0, 0, 0, 0); }

Q_SIGNALS:
    void darkChanged();

private:
    QColor pick(QRgb light, QRgb dark) const { return QColor::fromRgb(m_dark ? dark : light); }
    static QColor tint(QRgb rgb, double alpha)
    {
        QColor color = QColor::fromRgb(rgb);
        color.setAlphaF(float(alpha));
        return color;
    }

    bool m_dark = false;
};

} // namespace vesko
