#include "design/shadow_ring.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTextureMaterial>
#include <QSGTextureProvider>

namespace vesko {

namespace {

constexpr int verticesPerPiece = 6;
constexpr int maximumPieces = 4;

// The texture is drawn through preprocess, as Qt's own texture nodes do: a live layer renders
// its source again there when that changed, before anything reads it.
class RingNode : public QSGGeometryNode
{
public:
    RingNode()
        : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0)
    {
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(&m_geometry);
        // The layer is drawn at its own resolution and pixel for pixel, as a layer draws itself.
        m_material.setFiltering(QSGTexture::Nearest);
        m_material.setFlag(QSGMaterial::Blending);
        setMaterial(&m_material);
        setFlag(UsePreprocess);
    }

    void preprocess() override
    {
        if (auto *texture = qobject_cast<QSGDynamicTexture *>(m_material.texture())) {
            if (texture->updateTexture())
                markDirty(DirtyMaterial);
        }
    }

    void setTexture(QSGTexture *texture)
    {
        if (m_material.texture() == texture)
            return;
        m_material.setTexture(texture);
        markDirty(DirtyMaterial);
    }

    void setPieces(const QList<QRectF> &pieces, const QSizeF &size, const QRectF &textureRect)
    {
        m_geometry.allocate(static_cast<int>(pieces.size()) * verticesPerPiece);
        QSGGeometry::TexturedPoint2D *vertex = m_geometry.vertexDataAsTexturedPoint2D();
        const auto u = [&](qreal x) {
            return float(textureRect.left() + x / size.width() * textureRect.width());
        };
        const auto v = [&](qreal y) {
            return float(textureRect.top() + y / size.height() * textureRect.height());
        };
        for (const QRectF &piece : pieces) {
            const float left = float(piece.left());
            const float top = float(piece.top());
            const float right = float(piece.right());
            const float bottom = float(piece.bottom());
            vertex[0].set(left, top, u(piece.left()), v(piece.top()));
            vertex[1].set(right, top, u(piece.right()), v(piece.top()));
            vertex[2].set(left, bottom, u(piece.left()), v(piece.bottom()));
            vertex[3].set(right, top, u(piece.right()), v(piece.top()));
            vertex[4].set(right, bottom, u(piece.right()), v(piece.bottom()));
            vertex[5].set(left, bottom, u(piece.left()), v(piece.bottom()));
            vertex += verticesPerPiece;
        }
        markDirty(DirtyGeometry);
    }

private:
    QSGGeometry m_geometry;
    QSGTextureMaterial m_material;
};

} // namespace

ShadowRing::ShadowRing(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

ShadowRing::~ShadowRing()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_ancestorConnections))
        disconnect(connection);
    disconnect(m_providerConnection);
}

void ShadowRing::setSource(QQuickItem *source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    update();
}

void ShadowRing::setHole(const QRectF &hole)
{
    if (m_hole == hole)
        return;
    m_hole = hole;
    Q_EMIT holeChanged();
    refreshHoleLeftOut();
    update();
}

QList<QRectF> ShadowRing::pieces(const QRectF &bounds, const QRectF &hole)
{
    // QRectF would take a hole of negative size for its mirror image.
    const QRectF inner = hole.isEmpty() ? QRectF() : bounds.intersected(hole);
    if (inner.isEmpty())
        return bounds.isEmpty() ? QList<QRectF> {} : QList<QRectF> { bounds };
    QList<QRectF> result;
    result.reserve(maximumPieces);
    const auto add = [&result](const QRectF &piece) {
        if (!piece.isEmpty())
            result.append(piece);
    };
    add(QRectF(QPointF(bounds.left(), bounds.top()), QPointF(bounds.right(), inner.top())));
    add(QRectF(QPointF(bounds.left(), inner.bottom()), QPointF(bounds.right(), bounds.bottom())));
    add(QRectF(QPointF(bounds.left(), inner.top()), QPointF(inner.left(), inner.bottom())));
    add(QRectF(QPointF(inner.right(), inner.top()), QPointF(bounds.right(), inner.bottom())));
    return result;
}

void ShadowRing::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged || change == ItemSceneChange)
        watchAncestors();
    else if (change == ItemOpacityHasChanged)
        refreshHoleLeftOut();
}

void ShadowRing::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        refreshHoleLeftOut();
        update();
    }
}

void ShadowRing::watchAncestors()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_ancestorConnections))
        disconnect(connection);
    m_ancestorConnections.clear();
    // Any ancestor may fade or move under another: both change what the hole may leave out.
    for (QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        m_ancestorConnections.append(
            connect(item, &QQuickItem::opacityChanged, this, &ShadowRing::refreshHoleLeftOut));
        m_ancestorConnections.append(
            connect(item, &QQuickItem::parentChanged, this, &ShadowRing::watchAncestors));
    }
    refreshHoleLeftOut();
}

void ShadowRing::refreshHoleLeftOut()
{
    bool opaque = true;
    for (const QQuickItem *item = this; item && opaque; item = item->parentItem())
        opaque = item->opacity() >= 1;
    const QRectF bounds(0, 0, width(), height());
    const bool leftOut = opaque && !m_hole.isEmpty() && bounds.intersects(m_hole);
    if (leftOut == m_holeLeftOut)
        return;
    m_holeLeftOut = leftOut;
    Q_EMIT holeLeftOutChanged();
    update();
}

QSGNode *ShadowRing::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<RingNode *>(old);
    // Only the scene graph's hardware renderers draw textured geometry.
    const bool drawable = window()
        && window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    QSGTextureProvider *provider = drawable && m_source && m_source->isTextureProvider()
        ? m_source->textureProvider()
        : nullptr;
    if (provider != m_provider) {
        disconnect(m_providerConnection);
        m_provider = provider;
        // Emitted on the render thread when the layer replaces its texture.
        if (provider)
            m_providerConnection = connect(provider, &QSGTextureProvider::textureChanged, this,
                                           &QQuickItem::update, Qt::QueuedConnection);
    }
    QSGTexture *texture = provider ? provider->texture() : nullptr;
    if (!texture || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new RingNode;
    node->setTexture(texture);
    const QRectF bounds(0, 0, width(), height());
    node->setPieces(m_holeLeftOut ? pieces(bounds, m_hole) : QList<QRectF> { bounds }, size(),
                    texture->normalizedTextureSubRect());
    return node;
}

void ShadowRing::releaseResources()
{
    disconnect(m_providerConnection);
    m_provider = nullptr;
}

} // namespace vesko
