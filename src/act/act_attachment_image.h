#pragma once

#include "platform/cancellation.h"

#include <QCoro/QCoroTask>

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vesko {

class WorkspaceStore;

// A photo sent in the Act thread, drawn to fill the item (proportions kept, the overflow cut).
// The picture comes from the shared image cache, else from the service: its bytes are decoded
// off the main thread, raster formats only, at the size it is shown, and kept in the cache for
// every later view of the same attachment. A failed load is not retried until the id changes.
class ActAttachmentImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/workspace_store.h")

    Q_PROPERTY(
        QString attachmentId READ attachmentId WRITE setAttachmentId NOTIFY attachmentIdChanged)
    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    // Corners are rounded by this much; the picture's own pixels are cut to them.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // The longest side the photo is shown at, in points; it is decoded no larger.
    Q_PROPERTY(qreal maxSide READ maxSide WRITE setMaxSide NOTIFY maxSideChanged)
    // "loading", "loaded" or "failed".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // The decoded picture's size in pixels; empty until it is loaded.
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY statusChanged)

public:
    explicit ActAttachmentImage(QQuickItem *parent = nullptr);
    ~ActAttachmentImage() override;

    QString attachmentId() const { return m_attachmentId; }
    void setAttachmentId(const QString &id);
    WorkspaceStore *store() const;
    void setStore(WorkspaceStore *store);
    qreal maxSide() const { return m_maxSide; }
    void setMaxSide(qreal side);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QString status() const { return m_status; }
    QSize imageSize() const { return m_image.size(); }

    void paint(QPainter *painter) override;

    // Decodes raster picture bytes no larger than `longestSide` pixels on their longer side,
    // orientation applied; a null image for anything else (SVG included) or past the memory
    // limit of the decoder.
    static QImage decode(const QByteArray &bytes, int longestSide);

Q_SIGNALS:
    void attachmentIdChanged();
    void storeChanged();
    void maxSideChanged();
    void radiusChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void setImage(const QImage &image, const QString &status);
    static QCoro::Task<> fetch(QPointer<ActAttachmentImage> item, QPointer<WorkspaceStore> store,
                               QString id, int longestSide, CancellationToken token);

    QString m_attachmentId;
    QPointer<WorkspaceStore> m_store;
    qreal m_maxSide = 260;
    qreal m_radius = 0;
    QString m_status = QStringLiteral("loading");
    QImage m_image;
    CancellationSource m_loading;
    QString m_loadedId;
};

// Draws `image` to fill a frame of `size`, proportions kept and the overflow cut evenly on both
// sides, within corners rounded by `radius`.
void paintFilled(QPainter *painter, const QImage &image, QSizeF size, qreal radius);

// The preview of a photo being attached, drawn as a sent photo is. `image` takes the drafts
// model's thumbnail as it comes (a QImage, or nothing before the photo is prepared).
class ActDraftThumbnail : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariant image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit ActDraftThumbnail(QQuickItem *parent = nullptr);

    QVariant image() const { return m_image.isNull() ? QVariant() : QVariant(m_image); }
    void setImage(const QVariant &image);
    bool hasImage() const { return !m_image.isNull(); }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();
    void radiusChanged();

private:
    QImage m_image;
    qreal m_radius = 0;
};

} // namespace vesko
