#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Draws the texture of `source` (a texture provider: a ShaderEffectSource or a layered item)
// stretched over its own bounds, except `hole`, a rectangle in its own coordinates that an
// opaque surface above covers. A drop shadow lies mostly under its surface, yet every frame the
// window draws (a blinking cursor's, a spinner's) would blend all of it again where no GPU does the
// work: the part that shows is the ring around the hole.
//
// The hole is left out only while the shadow is drawn at full opacity (its own and every
// ancestor's): in a fade the surface and the shadow are each drawn translucent, and the shadow
// shows through.
class ShadowRing : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QRectF hole READ hole WRITE setHole NOTIFY holeChanged)
    // Whether the hole is left out now (false while faded, or when the hole misses the bounds).
    Q_PROPERTY(bool holeLeftOut READ holeLeftOut NOTIFY holeLeftOutChanged)

public:
    explicit ShadowRing(QQuickItem *parent = nullptr);
    ~ShadowRing() override;

    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    QRectF hole() const { return m_hole; }
    void setHole(const QRectF &hole);
    bool holeLeftOut() const { return m_holeLeftOut; }

    // The parts of `bounds` outside `hole`: the bands above and below it across the whole width,
    // then the pieces left and right of it, tiling the ring without overlap; empty ones are left
    // out. A hole that misses the bounds leaves `bounds` whole.
    static QList<QRectF> pieces(const QRectF &bounds, const QRectF &hole);

Q_SIGNALS:
    void sourceChanged();
    void holeChanged();
    void holeLeftOutChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void releaseResources() override;

private:
    void watchAncestors();
    void refreshHoleLeftOut();

    QPointer<QQuickItem> m_source;
    QRectF m_hole;
    bool m_holeLeftOut = false;
    QList<QMetaObject::Connection> m_ancestorConnections;
    // The provider the paint node reads, connected on the render thread.
    QPointer<QObject> m_provider;
    QMetaObject::Connection m_providerConnection;
};

} // namespace vesko
