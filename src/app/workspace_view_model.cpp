#include "app/workspace_view_model.h"

#include "store/workspace_store.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vesko {

WorkspaceViewModel::WorkspaceViewModel(QObject *parent)
    : QObject(parent)
{
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(releaseDelay);
    connect(&m_releaseTimer, &QTimer::timeout, this, &WorkspaceViewModel::releaseLeftTab);
}

void WorkspaceViewModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_tabConnection);
    m_store = store;
    if (store) {
        m_tabConnection = connect(store, &WorkspaceStore::workspaceTabChanged, &m_releaseTimer,
                                  qOverload<>(&QTimer::start));
    }
    Q_EMIT storeChanged();
}

void WorkspaceViewModel::setOverlays(OverlayStack *overlays)
{
    if (m_overlays == overlays)
        return;
    disconnect(m_overlaysConnection);
    m_overlays = overlays;
    m_contentCovered = overlays && overlays->coversContent();
    if (overlays) {
        m_overlaysConnection = connect(overlays, &OverlayStack::countChanged, this, [this] {
            const bool covered = m_overlays && m_overlays->coversContent();
            // A modal over the content closed: its views go as a left tab's do.
            if (m_contentCovered && !covered)
                m_releaseTimer.start();
            m_contentCovered = covered;
        });
    }
    Q_EMIT overlaysChanged();
}

// A tab's views go with it (their loaders deactivate), yet what they held stayed with the
// process: the script objects until the engine next collects, the compiled types of the tab's
// views in the engine's cache, the window's unused textures and glyph caches, and the heap pages
// the allocator keeps after a media pipeline, decoded images or long documents were freed.
void WorkspaceViewModel::releaseLeftTab()
{
    if (auto *engine = qmlEngine(this)) {
        engine->collectGarbage();
        engine->trimComponentCache();
        for (auto *window : QGuiApplication::topLevelWindows()) {
            if (auto *quickWindow = qobject_cast<QQuickWindow *>(window))
                quickWindow->releaseResources();
        }
    }
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
    Q_EMIT leftTabReleased();
}

QUrl WorkspaceViewModel::webAppURL() const
{
    return QUrl(WorkspaceStore::webHost());
}

void WorkspaceViewModel::openWebApp() const
{
    const QUrl url = webAppURL();
    if (url.isValid() && url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

} // namespace vesko
