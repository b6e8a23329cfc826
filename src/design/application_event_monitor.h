#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// An item that filters every event of the application while it is on screen (in a window,
// visible, done loading) and while its subclass wants the events. Each kind of monitor keeps its
// own count of installed filters, so a test can see that none is left behind.
class ApplicationEventMonitor : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool installed READ installed NOTIFY installedChanged)

public:
    ~ApplicationEventMonitor() override;

    bool installed() const { return m_installed; }

Q_SIGNALS:
    void installedChanged();

protected:
    ApplicationEventMonitor(int &installedCounter, QQuickItem *parent);

    // Further condition of the subclass; call refresh() when its answer changes.
    virtual bool wantsEvents() const { return true; }
    void refresh();

    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private:
    void setInstalled(bool installed);

    int &m_installedCounter;
    bool m_installed = false;
};

} // namespace vesko
