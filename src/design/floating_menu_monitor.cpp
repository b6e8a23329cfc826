#include "design/floating_menu_monitor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>

namespace vesko {

namespace {
int installedMonitors = 0;
}

FloatingMenuMonitor::FloatingMenuMonitor(QQuickItem *parent)
    : ApplicationEventMonitor(installedMonitors, parent)
{
}

int FloatingMenuMonitor::installedCount()
{
    return installedMonitors;
}

bool FloatingMenuMonitor::frameContains(const QRectF &frame, const QPointF &point)
{
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
        && point.y() < frame.bottom();
}

void FloatingMenuMonitor::setPresented(bool presented)
{
    if (m_presented == presented)
        return;
    m_presented = presented;
    Q_EMIT isPresentedChanged();
    refresh();
}

void FloatingMenuMonitor::dismiss()
{
    if (!m_presented)
        return;
    setPresented(false);
    Q_EMIT dismissed();
}

bool FloatingMenuMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWindowType())
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_closesOnEscape && key->key() == Qt::Key_Escape && m_presented) {
            dismiss();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
            return false;
        const bool sameWindow = watched == window();
        const QPointF point = mouse->scenePosition();
        const bool inside = sameWindow
            && (frameContains(m_triggerFrame, point) || frameContains(m_menuFrame, point));
        if (!inside)
            QMetaObject::invokeMethod(this, &FloatingMenuMonitor::dismiss, Qt::QueuedConnection);
    }
    return false;
}

} // namespace vesko
