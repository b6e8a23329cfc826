#pragma once

#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Reports its own frame in window coordinates (top-left origin, y down) once when it comes on
// screen and again whenever the frame changes, through `change(frame)`. Placed behind a view
// with anchors.fill, it measures that view; moves by scrolling or resizing are seen as the
// window draws its next frame.
class WindowFrameReader : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF frame READ frame NOTIFY change)

public:
    explicit WindowFrameReader(QQuickItem *parent = nullptr);

    QRectF frame() const { return m_frame; }

Q_SIGNALS:
    void change(const QRectF &frame);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    void measure();

    QRectF m_frame;
    bool m_reported = false;
    QMetaObject::Connection m_frameConnection;
};

} // namespace vesko
