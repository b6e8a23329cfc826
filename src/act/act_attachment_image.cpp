#include "act/act_attachment_image.h"

#include "act/act_attachment_files.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

// A photo of the thread never needs more than this to decode; anything past it is refused
// rather than allowed to take the memory.
constexpr int kAllocationLimitMiB = 256;

} // namespace

ActAttachmentImage::ActAttachmentImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

ActAttachmentImage::~ActAttachmentImage()
{
    m_loading.cancel();
}

void ActAttachmentImage::setAttachmentId(const QString &id)
{
    if (id == m_attachmentId)
        return;
    m_attachmentId = id;
    Q_EMIT attachmentIdChanged();
    if (isComponentComplete())
        load();
}

WorkspaceStore *ActAttachmentImage::store() const
{
    return m_store;
}

void ActAttachmentImage::setStore(WorkspaceStore *store)
{
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    if (isComponentComplete() && m_status == "failed"_L1 && m_loadedId != m_attachmentId)
        load();
    else if (isComponentComplete() && m_image.isNull() && m_status == "loading"_L1)
        load();
}

void ActAttachmentImage::setMaxSide(qreal side)
{
    if (qFuzzyCompare(side, m_maxSide))
        return;
    m_maxSide = side;
    Q_EMIT maxSideChanged();
}

void ActAttachmentImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

QImage ActAttachmentImage::decode(const QByteArray &bytes, int longestSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Vector pictures would be drawn by the SVG renderer from text the service stored.
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || format == "svg" || format == "svgz")
        return {};
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMiB);
    QSize size = reader.size();
    if (size.isValid()) {
        // Rotated photos report their stored size; the longer side is the same either way.
        if (std::max(size.width(), size.height()) > longestSide)
            reader.setScaledSize(size.scaled(longestSide, longestSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (!image.isNull() && std::max(image.width(), image.height()) > longestSide)
        image
            = image.scaled(longestSide, longestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void ActAttachmentImage::load()
{
    m_loading.cancel();
    m_loading = CancellationSource();
    if (m_attachmentId.isEmpty())
        return;
    if (std::optional<QImage> cached = attachmentImageCache().image(m_attachmentId)) {
        m_loadedId = m_attachmentId;
        setImage(*cached, u"loaded"_s);
        return;
    }
    if (!m_store) {
        setImage({}, u"loading"_s);
        return;
    }
    setImage({}, u"loading"_s);
    m_loadedId = m_attachmentId;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 2.0;
    const int longestSide
        = int(std::ceil(std::max<qreal>(1, m_maxSide) * std::max<qreal>(1, ratio)));
    fetch(QPointer(this), m_store, m_attachmentId, longestSide, m_loading.token());
}

QCoro::Task<> ActAttachmentImage::fetch(QPointer<ActAttachmentImage> item,
                                        QPointer<WorkspaceStore> store, QString id, int longestSide,
                                        CancellationToken token)
{
    AgentAttachmentData data;
    try {
        auto fetching = store->api()->fetchAgentAttachment(id, token);
        data = co_await std::move(fetching);
    } catch (...) {
        if (item && !token.isCancelled())
            item->setImage({}, u"failed"_s);
        co_return;
    }
    if (!item || token.isCancelled())
        co_return;
    QFuture<QImage> decoding
        = QtConcurrent::run(&ActAttachmentImage::decode, data.data, longestSide);
    QImage image = co_await decoding;
    if (!item || token.isCancelled())
        co_return;
    if (image.isNull()) {
        item->setImage({}, u"failed"_s);
        co_return;
    }
    attachmentImageCache().insert(id, image);
    item->setImage(image, u"loaded"_s);
}

void ActAttachmentImage::setImage(const QImage &image, const QString &status)
{
    m_image = image;
    if (m_status != status || !image.isNull()) {
        m_status = status;
        Q_EMIT statusChanged();
    }
    update();
}

void ActAttachmentImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void ActAttachmentImage::paint(QPainter *painter)
{
    paintFilled(painter, m_image, QSizeF(width(), height()), m_radius);
}

void paintFilled(QPainter *painter, const QImage &image, QSizeF size, qreal radius)
{
    if (image.isNull() || size.isEmpty())
        return;
    // The part of the picture that fills the frame, proportions kept.
    const QSizeF source = size.scaled(image.size(), Qt::KeepAspectRatio);
    const QRectF from((image.width() - source.width()) / 2, (image.height() - source.height()) / 2,
                      source.width(), source.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (radius <= 0) {
        painter->drawImage(QRectF(QPointF(0, 0), size), image, from);
        return;
    }
    // A clip path would cut the corners without antialiasing: the picture fills a rounded shape
    // as its brush instead.
    const qreal scale = size.width() / from.width();
    QBrush brush(image);
    brush.setTransform(QTransform::fromScale(scale, scale).translate(-from.x(), -from.y()));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
}

ActDraftThumbnail::ActDraftThumbnail(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ActDraftThumbnail::setImage(const QVariant &image)
{
    QImage picture = image.value<QImage>();
    if (picture.cacheKey() == m_image.cacheKey() && picture.isNull() == m_image.isNull())
        return;
    m_image = std::move(picture);
    Q_EMIT imageChanged();
    update();
}

void ActDraftThumbnail::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void ActDraftThumbnail::paint(QPainter *painter)
{
    paintFilled(painter, m_image, QSizeF(width(), height()), m_radius);
}

} // namespace vesko
