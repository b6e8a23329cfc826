#include "design/key_monitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>

namespace vesko {

namespace {
int installedMonitors = 0;
}

KeyMonitor::KeyMonitor(QQuickItem *parent)
    : QQuickItem(parent)
{
}

KeyMonitor::~KeyMonitor()
{
    setInstalled(false);
}

int KeyMonitor::installedCount()
{
    return installedMonitors;
}

void KeyMonitor::setHandler(const QJSValue &handler)
{
    m_handler = handler;
    Q_EMIT handlerChanged();
}

void KeyMonitor::componentComplete()
{
    QQuickItem::componentComplete();
    refresh();
}

void KeyMonitor::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        refresh();
}

void KeyMonitor::refresh()
{
    setInstalled(isComponentComplete() && window() && isVisible());
}

void KeyMonitor::setInstalled(bool installed)
{
    if (m_installed == installed)
        return;
    m_installed = installed;
    if (installed) {
        QCoreApplication::instance()->installEventFilter(this);
        ++installedMonitors;
    } else {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        --installedMonitors;
    }
    Q_EMIT installedChanged();
}

bool KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // A press is delivered to its window first and then handed down to items; looking at the
    // window's copy sees each press exactly once.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (m_handler.isCallable()) {
        QJSEngine *engine = qjsEngine(this);
        if (engine) {
            QJSValue argument = engine->newObject();
            argument.setProperty(QStringLiteral("key"), key->key());
            argument.setProperty(QStringLiteral("modifiers"), int(key->modifiers()));
            argument.setProperty(QStringLiteral("text"), key->text());
            argument.setProperty(QStringLiteral("isAutoRepeat"), key->isAutoRepeat());
            const QJSValue result = m_handler.call({ argument });
            if (result.isBool() && result.toBool())
                return true;
        }
    }
    return m_nativeHandler && m_nativeHandler(*key);
}

} // namespace vesko
