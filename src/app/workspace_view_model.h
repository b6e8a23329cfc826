#pragma once

#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// What the workspace view needs beyond the store's own properties: the web link of the sidebar.
// (The overlays, their order and Escape are the window's overlay stack.) It also gives back what
// a tab the user left had built, once its views are gone (see releaseLeftTab).
class WorkspaceViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QUrl webAppURL READ webAppURL CONSTANT)
    Q_PROPERTY(int releaseDelayMs MEMBER releaseDelay CONSTANT)

public:
    explicit WorkspaceViewModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    // The service's web application, which the sidebar's web link opens.
    QUrl webAppURL() const;

    Q_INVOKABLE void openWebApp() const;

    // How long after a change of tab the left tab's memory is given back: its views are deleted
    // later, and a media pipeline stops on threads of its own.
    static constexpr int releaseDelay = 2000;

Q_SIGNALS:
    void storeChanged();
    // After the left tab's memory was given back; for tests.
    void leftTabReleased();

private:
    void releaseLeftTab();

    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_tabConnection;
    QTimer m_releaseTimer;
};

} // namespace vesko
