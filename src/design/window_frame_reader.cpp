#include "design/window_frame_reader.h"

#include <QQuickWindow>

namespace vesko {

WindowFrameReader::WindowFrameReader(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void WindowFrameReader::componentComplete()
{
    QQuickItem::componentComplete();
    measure();
}

void WindowFrameReader::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        disconnect(m_frameConnection);
        m_reported = false;
        if (value.window) {
            // An ancestor moving does not touch this item's own geometry; the frame drawn next
            // shows where it went.
            m_frameConnection = connect(value.window, &QQuickWindow::afterAnimating, this,
                                        &WindowFrameReader::measure);
        }
        measure();
    }
}

void WindowFrameReader::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    measure();
}

void WindowFrameReader::measure()
{
    if (!isComponentComplete() || !window())
        return;
    const QRectF frame = mapRectToScene(QRectF(0, 0, width(), height()));
    if (m_reported && frame == m_frame)
        return;
    m_frame = frame;
    m_reported = true;
    Q_EMIT change(frame);
}

} // namespace vesko
