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
    // Both files are read before anything is shown: a note on screen is a note the user may
    // edit, and an edit made on the cached copy would be made without the one left on disk.
    auto loading = cache->loadPending();
    const QList<NoteCache::PendingEdit> edits = co_await std::move(loading);
    if (!guard)
        co_return;
    const bool useSnapshot = snapshot && m_notes.isEmpty();
    QList<Note> notes = m_notes;
    if (useSnapshot) {
        notes.reserve(snapshot->notes.size());
        for (const CachedNote &cached : snapshot->notes) {
            Note note = cached.restoredNote();
            m_serverBase.insert(note.id, note);
            notes.append(std::move(note));
        }
        m_cursor = snapshot->cursor;
    }
    restorePendingEdits(edits, notes);
    setNotes(std::move(notes));
    if (!useSnapshot && m_notes.isEmpty())
        setIsLoadingNotes(true);
    registerLifecycleObservers();
    auto awaited2 = sync();
    co_await std::move(awaited2);
    if (!guard)
        co_return;
    setIsLoadingNotes(false);
    requestLoadSettings();
    startPolling();
}

void WorkspaceStore::restorePendingEdits(const QList<NoteCache::PendingEdit> &edits,
                                         QList<Note> &notes)
{
    if (edits.isEmpty())
        return;
    // Edits that an earlier run could not send (a failed save, a quit that could not wait, a
    // crash, no network, a sign-out): shown at once, and sent again after the first sync through
    // the usual save, which merges them with whatever the service holds by now.
    for (const NoteCache::PendingEdit &edit : edits) {
        Note restored = edit.note;
        if (const std::optional<Note> typed = pendingSave(edit.note.id)) {
            // Typed here before the file was read (notes were on screen already): the edit on
            // disk is not dropped, the new one goes on top of it.
            const auto shown = m_serverBase.constFind(edit.note.id);
            restored = mergeNoteVersions(
                *typed, shown == m_serverBase.cend() ? std::nullopt : std::optional<Note>(*shown),
                edit.note);
        }
        if (edit.base)
            m_serverBase.insert(edit.note.id, *edit.base);
        // Writes recorded and never answered, also those still out when the run ended: each
        // may be the service's copy. A file of an earlier version may hold a copy per try.
        for (const Note &write : edit.unconfirmed)
            addTry(m_unconfirmedWrites[edit.note.id], write);
        if (!edit.seen.isEmpty())
            m_seenCopies.insert(edit.note.id, edit.seen);
        // Copies the edit was merged onto since its base (a summary written meanwhile): common
        // ground with the service, as the base is, or the next merge would take their lines for
        // another device's.
        if (!edit.rebasedOnto.isEmpty())
            m_rebasedOnto.insert(edit.note.id, edit.rebasedOnto);
        m_pendingSaves.insert(edit.note.id, restored);
        const qsizetype index = [&] {
            for (qsizetype i = 0; i < notes.size(); ++i) {
                if (notes.at(i).id == edit.note.id)
                    return i;
            }
            return qsizetype(-1);
        }();
        if (index >= 0)
            notes[index] = restored;
        else
            notes.append(restored);
    }
    sortNewestFirst(notes);
    schedulePendingWrite();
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
