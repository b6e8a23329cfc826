#pragma once

#include <QJSValue>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QKeyEvent;

namespace vesko {

// Sees every key press of the application while it is on screen (in a window and visible), and
// swallows the ones its handler takes. The handler is read at each key press, so the latest
// binding always decides. In QML, `handler` receives {key, modifiers, text, isAutoRepeat} and
// returns true to swallow the press.
class KeyMonitor : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QJSValue handler READ handler WRITE setHandler NOTIFY handlerChanged)
    Q_PROPERTY(bool installed READ installed NOTIFY installedChanged)

public:
    using NativeHandler = std::function<bool(const QKeyEvent &)>;

    explicit KeyMonitor(QQuickItem *parent = nullptr);
    ~KeyMonitor() override;

    QJSValue handler() const { return m_handler; }
    void setHandler(const QJSValue &handler);
    // For C++ owners; consulted after the QML handler.
    void setNativeHandler(NativeHandler handler) { m_nativeHandler = std::move(handler); }

    bool installed() const { return m_installed; }
    // How many monitors are installed in the process right now.
    static int installedCount();

Q_SIGNALS:
    void handlerChanged();
    void installedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private:
    void refresh();
    void setInstalled(bool installed);

    QJSValue m_handler;
    NativeHandler m_nativeHandler;
    bool m_installed = false;
};

} // namespace vesko
