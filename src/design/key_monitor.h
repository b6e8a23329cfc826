#pragma once

#include "design/application_event_monitor.h"

#include <QJSValue>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QKeyEvent;

namespace vesko {

// Sees every key press of the application while it is on screen (in a window and visible), and
// swallows the ones its handler takes. The handler is read at each key press, so the latest
// binding always decides. In QML, `handler` receives {key, modifiers, text, isAutoRepeat} and
// returns true to swallow the press.
class KeyMonitor : public ApplicationEventMonitor
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QJSValue handler READ handler WRITE setHandler NOTIFY handlerChanged)

public:
    using NativeHandler = std::function<bool(const QKeyEvent &)>;

    explicit KeyMonitor(QQuickItem *parent = nullptr);

    QJSValue handler() const { return m_handler; }
    void setHandler(const QJSValue &handler);
    // For C++ owners; consulted after the QML handler.
    void setNativeHandler(NativeHandler handler) { m_nativeHandler = std::move(handler); }

    // How many monitors are installed in the process right now.
    static int installedCount();

Q_SIGNALS:
    void handlerChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QJSValue m_handler;
    NativeHandler m_nativeHandler;
};

} // namespace vesko
