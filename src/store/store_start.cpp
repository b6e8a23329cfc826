#include "store/workspace_store.h"

#include "model/note_cache.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace vesko {

namespace {

constexpr std::chrono::milliseconds kPollInterval { 30000 };

} // namespace

QCoro::Task<> WorkspaceStore::start()
{
    QPointer<WorkspaceStore> guard(this);
    const auto cache = m_cache;
    auto awaited = cache->load();
    const std::optional<NoteCache::Snapshot> snapshot = co_await std::move(awaited);
    if (!guard)
        co_return;
    if (snapshot && m_notes.isEmpty()) {
        QList<Note> restored;
        restored.reserve(snapshot->notes.size());
        for (const CachedNote &cached : snapshot->notes) {
            Note note = cached.restoredNote();
            m_serverBase.insert(note.id, note);
            restored.append(std::move(note));
        }
        m_cursor = snapshot->cursor;
        setNotes(std::move(restored));
    } else if (m_notes.isEmpty()) {
        setIsLoadingNotes(true);
    }
    registerLifecycleObservers();
    auto awaited2 = sync();
    co_await std::move(awaited2);
    if (!guard)
        co_return;
    setIsLoadingNotes(false);
    requestLoadSettings();
    startPolling();
}

void WorkspaceStore::registerLifecycleObservers()
{
    if (!m_lifecycleObservers.isEmpty())
        return;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_lifecycleObservers.append(connect(app, &QGuiApplication::applicationStateChanged, this,
                                            [this](Qt::ApplicationState state) {
                                                if (state == Qt::ApplicationActive)
                                                    applicationDidBecomeActive();
                                            }));
    }
    if (auto *app = QCoreApplication::instance()) {
        m_lifecycleObservers.append(connect(app, &QCoreApplication::aboutToQuit, this,
                                            [this] { applicationWillTerminate(); }));
    }
}

void WorkspaceStore::applicationDidBecomeActive()
{
    [](QPointer<WorkspaceStore> store) -> QCoro::Task<> {
        if (!store)
            co_return;
        auto awaited = store->sync();
        co_await std::move(awaited);
        if (!store)
            co_return;
        auto awaited2 = store->refreshUser();
        co_await std::move(awaited2);
        if (store && store->m_integrations)
            QMetaObject::invokeMethod(store->m_integrations, "reloadIfLoaded");
    }(this);
}

void WorkspaceStore::startPolling()
{
    m_syncTask.start([this, guard = QPointer(this)](CancellationToken token) -> QCoro::Task<> {
        for (;;) {
            co_await sleep(*m_clock, kPollInterval, token);
            if (token.isCancelled() || !guard)
                co_return;
            auto awaited = sync();
            co_await std::move(awaited);
            if (token.isCancelled() || !guard)
                co_return;
        }
    });
}

} // namespace vesko
