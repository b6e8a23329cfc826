#pragma once

#include "app/overlay_stack.h"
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
// a tab the user left had built, once its views are gone (see releaseLeftTab), and likewise what
// a modal over the content built once it closes (the gallery's cards, the settings pages).
class WorkspaceViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(OverlayStack *overlays READ overlays WRITE setOverlays NOTIFY overlaysChanged)
    Q_PROPERTY(QUrl webAppURL READ webAppURL CONSTANT)
    Q_PROPERTY(int releaseDelayMs MEMBER releaseDelay CONSTANT)

public:
    explicit WorkspaceViewModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    OverlayStack *overlays() const { return m_overlays; }
    void setOverlays(OverlayStack *overlays);
    // The service's web application, which the sidebar's web link opens.
    QUrl webAppURL() const;

    Q_INVOKABLE void openWebApp() const;

    // How long after a change of tab the left tab's memory is given back: its views are deleted
    // later, and a media pipeline stops on threads of its own.
    static constexpr int releaseDelay = 2000;

Q_SIGNALS:
    void storeChanged();
    void overlaysChanged();
    // After the left tab's memory was given back; for tests.
    void leftTabReleased();

private:
    void releaseLeftTab();

    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_tabConnection;
    QPointer<OverlayStack> m_overlays;
    QMetaObject::Connection m_overlaysConnection;
    bool m_contentCovered = false;
    QTimer m_releaseTimer;
};

} // namespace vesko
