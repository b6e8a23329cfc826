#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The three symbols the tray and the card draw that the icon set lacks: "waveform" (idle tray),
// "record.circle.fill" (recording tray) and "eye.slash" (hide the card). Drawn as the icon set's
// icons are, from outlines on a 24-unit grid: the record symbol filled, the others stroked with
// round caps, in a square of `size` points.
class SystemSymbol : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY nameChanged)

public:
    explicit SystemSymbol(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool valid() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void nameChanged();
    void sizeChanged();
    void colorChanged();

private:
    QString m_name;
    qreal m_size = 16;
    QColor m_color = Qt::black;
};

// The outline on the 24-unit grid; empty for a name that is not one of the three.
QPainterPath systemSymbolPath(const QString &name);
bool isFilledSystemSymbol(const QString &name);
// Draws the symbol into `rect` (a square) in `color`.
void paintSystemSymbol(QPainter &painter, const QString &name, const QRectF &rect,
                       const QColor &color);
// The symbol at the tray's sizes, for a QSystemTrayIcon.
QIcon systemSymbolIcon(const QString &name, const QColor &color);

} // namespace vesko
