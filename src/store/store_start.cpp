#include "store/workspace_store.h"

#include "model/note_cache.h"
#include "platform/network_reachability.h"

#include <QCoreApplication>
#include <QDir>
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
    const NoteCache::PendingFile pending = co_await std::move(loading);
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
    restorePendingEdits(pending.edits, notes);
    if (const QString notice = damagedPendingMessage(pending, notes); !notice.isEmpty())
        m_heldNotice = notice;
    setNotes(std::move(notes));
    if (!useSnapshot && m_notes.isEmpty())
        setIsLoadingNotes(true);
    registerLifecycleObservers();
    auto awaited2 = sync();
    co_await std::move(awaited2);
    if (!guard)
        co_return;
    setIsLoadingNotes(false);
    // After the pass, which sent the edits that did read: what they met is told first.
    m_heldNoticeDue = true;
    showHeldNotice();
    requestLoadSettings();
    startPolling();
}

void WorkspaceStore::showHeldNotice()
{
    if (!m_heldNotice || !m_heldNoticeDue || m_toast || m_isTornDown)
        return;
    const QString notice = *std::exchange(m_heldNotice, std::nullopt);
    // Kept until dismissed: it names a file to look at, and an edit that was not sent.
    showToast(notice, true, true);
}

QString WorkspaceStore::damagedPendingMessage(const NoteCache::PendingFile &file,
                                              const QList<Note> &notes)
{
    if (!file.damaged)
        return QString();
    QStringList named;
    int unnamed = 0;
    for (const NoteCache::PendingFile::Unreadable &lost : file.unreadable) {
        QString title = lost.title;
        if (title.isEmpty() && !lost.noteId.isEmpty()) {
            for (const Note &note : notes) {
                if (note.id == lost.noteId) {
                    title = note.title;
                    break;
                }
            }
        }
        if (title.isEmpty())
            ++unnamed;
        else
            named.append(QStringLiteral("\u201c%1\u201d").arg(title));
    }
    const qsizetype lost = file.unreadable.size();
    QStringList sentences;
    if (lost > 0) {
        if (named.isEmpty()) {
            sentences.append(lost == 1
                                 ? QStringLiteral("An unsent edit of a note could not be read, so "
                                                  "it was not sent.")
                                 : QStringLiteral("Unsent edits of %1 notes could not be read, so "
                                                  "they were not sent.")
                                       .arg(lost));
        } else {
            if (unnamed == 1)
                named.append(QStringLiteral("another note"));
            else if (unnamed > 1)
                named.append(QStringLiteral("%1 other notes").arg(unnamed));
            const QString notesNamed = named.size() == 1
                ? named.first()
                : named.mid(0, named.size() - 1).join(QStringLiteral(", "))
                    + QStringLiteral(" and ") + named.last();
            sentences.append(lost == 1
                                 ? QStringLiteral("An unsent edit of %1 could not be read, so it "
                                                  "was not sent.")
                                       .arg(notesNamed)
                                 : QStringLiteral("Unsent edits of %1 could not be read, so they "
                                                  "were not sent.")
                                       .arg(notesNamed));
        }
    }
    if (file.brokenOff && lost > 0)
        sentences.append(QStringLiteral("Edits after the damage may be missing too."));
    else if (file.brokenOff && file.edits.isEmpty())
        sentences.append(QStringLiteral("The file of unsent edits could not be read, so edits "
                                        "in it may be missing."));
    else if (file.brokenOff)
        sentences.append(QStringLiteral("The file of unsent edits is damaged part-way, so edits "
                                        "after the damage may be missing."));
    if (lost == 0 && !file.brokenOff)
        sentences.append(QStringLiteral("Part of the file of unsent edits could not be read, but "
                                        "every edit in it could, and is sent."));
    sentences.append(file.setAsidePath.isEmpty()
                         ? QStringLiteral("The damaged file could not be kept apart.")
                         : QStringLiteral("The damaged file is kept at %1.")
                               .arg(QDir::toNativeSeparators(file.setAsidePath)));
    return sentences.join(u' ');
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
        if (edit.copiesLost) {
            // What the edit was made on is lost, and the notes file's copy of the note may be
            // newer than that (the cache holds the newest the service sent): nothing is taken for
            // common ground.
            m_serverBase.remove(edit.note.id);
            m_copiesLost.insert(edit.note.id);
        }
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
