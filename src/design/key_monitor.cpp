#include "design/key_monitor.h"

#include <QKeyEvent>
#include <QQmlEngine>

namespace vesko {

namespace {
int installedMonitors = 0;
}

KeyMonitor::KeyMonitor(QQuickItem *parent)
    : ApplicationEventMonitor(installedMonitors, parent)
{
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
