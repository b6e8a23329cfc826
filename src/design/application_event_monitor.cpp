#include "design/application_event_monitor.h"

#include <QCoreApplication>

namespace vesko {

ApplicationEventMonitor::ApplicationEventMonitor(int &installedCounter, QQuickItem *parent)
    : QQuickItem(parent)
    , m_installedCounter(installedCounter)
{
}

ApplicationEventMonitor::~ApplicationEventMonitor()
{
    setInstalled(false);
}

void ApplicationEventMonitor::componentComplete()
{
    QQuickItem::componentComplete();
    refresh();
}

void ApplicationEventMonitor::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        refresh();
}

void ApplicationEventMonitor::refresh()
{
    setInstalled(wantsEvents() && isComponentComplete() && window() && isVisible());
}

void ApplicationEventMonitor::setInstalled(bool installed)
{
    if (m_installed == installed)
        return;
    m_installed = installed;
    if (installed) {
        QCoreApplication::instance()->installEventFilter(this);
        ++m_installedCounter;
    } else {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        --m_installedCounter;
    }
    Q_EMIT installedChanged();
}

} // namespace vesko
