#pragma once

#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// What the workspace view needs beyond the store's own properties: the web link of the sidebar.
// (The overlays, their order and Escape are the window's overlay stack.)
class WorkspaceViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QUrl webAppURL READ webAppURL CONSTANT)

public:
    explicit WorkspaceViewModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    // The service's web application, which the sidebar's web link opens.
    QUrl webAppURL() const;

    Q_INVOKABLE void openWebApp() const;

Q_SIGNALS:
    void storeChanged();

private:
    QPointer<WorkspaceStore> m_store;
};

} // namespace vesko
