#include "store/workspace_store.h"

#include "model/note_cache.h"
#include "platform/network_reachability.h"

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
    auto restoring = restorePendingEdits();
    co_await std::move(restoring);
    if (!guard)
        co_return;
    registerLifecycleObservers();
    auto awaited2 = sync();
    co_await std::move(awaited2);
    if (!guard)
        co_return;
    setIsLoadingNotes(false);
    requestLoadSettings();
    startPolling();
}

QCoro::Task<> WorkspaceStore::restorePendingEdits()
{
    QPointer<WorkspaceStore> guard(this);
    const auto cache = m_cache;
    auto loading = cache->loadPending();
    const QList<NoteCache::PendingEdit> edits = co_await std::move(loading);
    if (!guard || edits.isEmpty())
        co_return;
    // Edits that an earlier run could not send (a failed save, a quit that could not wait, a
    // crash, no network): shown at once, and sent again after the first sync through the usual
    // save, which merges them with whatever the service holds by now.
    QList<Note> notes = m_notes;
    for (const NoteCache::PendingEdit &edit : edits) {
        if (m_pendingSaves.contains(edit.note.id))
            continue;
        if (edit.base)
            m_serverBase.insert(edit.note.id, *edit.base);
        m_pendingSaves.insert(edit.note.id, edit.note);
        const qsizetype index = indexOfNote(edit.note.id);
        if (index >= 0)
            notes[index] = edit.note;
        else
            notes.append(edit.note);
    }
    sortNewestFirst(notes);
    setNotes(std::move(notes));
    if (!m_notes.isEmpty())
        setIsLoadingNotes(false);
}

void WorkspaceStore::registerLifecycleObservers()
{
    if (!m_lifecycleObservers.isEmpty())
        return;
    // The network came back: no need to wait for the next poll.
    m_lifecycleObservers.append(
        connect(NetworkReachability::shared(), &NetworkReachability::becameOnline, this, [this] {
            if (m_isOffline)
                syncNow();
        }));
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
