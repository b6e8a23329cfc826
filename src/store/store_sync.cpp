#include "store/workspace_store.h"

#include "model/note_content.h"
#include "platform/logging.h"
#include "service/service_outcome.h"
#include "service/workspace_api.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vesko {

using namespace NoteContent;

VESKO_DECLARE_LOGGING_CATEGORY(lcStore)

namespace {

constexpr int kPageSize = 200;

// True when cleaning cannot change the text: every rule of the cleaning starts at a blank, a
// list or checkbox mark, a digit or a backslash, and trimming only touches blanks at the ends.
// Service texts are nearly always clean already, and the full cleaning is costly at the size of
// a whole account.
bool isPlainlyClean(const QString &text)
{
    if (text.isEmpty())
        return true;
    const QChar first = text.front();
    const QChar last = text.back();
    if (first.isSpace() || first.isDigit() || last.isSpace())
        return false;
    switch (first.unicode()) {
    case u'-':
    case u'*':
    case u'+':
    case u'\\':
    case u'[':
        return false;
    default:
        return true;
    }
}

void cleanActionItems(Note &note)
{
    const QList<ActionItem> &items = std::as_const(note.actionItems);
    if (std::all_of(items.cbegin(), items.cend(),
                    [](const ActionItem &item) { return isPlainlyClean(item.text); }))
        return;
    for (ActionItem &item : note.actionItems)
        item.text = cleanActionItemText(item.text);
}

bool isVeskoError(const std::exception_ptr &error, VeskoAPIError::Kind kind, int status = 0)
{
    try {
        std::rethrow_exception(error);
    } catch (const VeskoAPIError &apiError) {
        return apiError.kind() == kind && (status == 0 || apiError.statusCode() == status);
    } catch (...) {
        return false;
    }
}

} // namespace

QSet<QString> WorkspaceStore::protectedIds() const
{
    QSet<QString> ids = m_inFlightSaves;
    for (auto it = m_pendingSaves.cbegin(); it != m_pendingSaves.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

bool WorkspaceStore::isOwnNote(const Note &note) const
{
    if (note.userId && *note.userId == m_user.id)
        return true;
    return note.userEmail.toLower() == m_user.email.toLower();
}

namespace {

qint64 createdAtInstant(const QString &createdAt, QHash<QString, qint64> *known)
{
    if (known) {
        if (const auto it = known->constFind(createdAt); it != known->cend())
            return *it;
    }
    const std::optional<QDateTime> date = parseNoteDate(createdAt);
    // A note without a readable date sorts after every dated one.
    const qint64 instant = date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    if (known)
        known->insert(createdAt, instant);
    return instant;
}

void sortByCreation(QList<Note> &notes, QHash<QString, qint64> *known)
{
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(notes.size()));
    for (qsizetype i = 0; i < notes.size(); ++i)
        keys.emplace_back(createdAtInstant(notes.at(i).createdAt, known), i);
    const auto newerFirst = [](const auto &a, const auto &b) { return a.first > b.first; };
    if (std::is_sorted(keys.begin(), keys.end(), newerFirst))
        return;
    std::stable_sort(keys.begin(), keys.end(), newerFirst);
    QList<Note> ordered;
    ordered.reserve(notes.size());
    for (const auto &[instant, index] : keys)
        ordered.append(std::move(notes[index]));
    notes = std::move(ordered);
}

} // namespace

void WorkspaceStore::sortNewestFirst(QList<Note> &notes)
{
    sortByCreation(notes, nullptr);
}

void WorkspaceStore::prepareIncoming(QList<Note> &page)
{
    // Nothing here is a decision yet: the bases move only when the whole pass merges.
    for (Note &note : page) {
        cleanActionItems(note);
        createdAtInstant(note.createdAt, &m_createdAtInstants);
    }
}

void WorkspaceStore::merge(QList<Note> incoming, const QStringList &deleted, bool fullSnapshot)
{
    for (Note &note : incoming)
        cleanActionItems(note);
    // Handed in whole, as read now.
    mergeNotes(std::move(incoming), deleted, fullSnapshot, {}, ++m_stamp);
}

void WorkspaceStore::mergeNotes(QList<Note> incoming, const QStringList &deleted, bool fullSnapshot,
                                const QHash<QString, quint64> &readAt, quint64 readAtOtherwise)
{
    // Positions into a working copy of the list rather than copies of every note: at the size of
    // a whole account the copies would cost more than the merge itself. The copy detaches only
    // when a note is actually replaced.
    QList<Note> working = m_notes;
    std::vector<bool> kept(size_t(working.size()), true);
    QHash<QString, qsizetype> position;
    position.reserve(working.size() + incoming.size());
    for (qsizetype i = 0; i < working.size(); ++i) {
        if (position.contains(working.at(i).id))
            kept[size_t(i)] = false; // a repeated id: the first note counts
        else
            position.insert(working.at(i).id, i);
    }
    bool changed = std::find(kept.cbegin(), kept.cend(), false) != kept.cend();
    const QSet<QString> protectedNoteIds = protectedIds();
    // The note on screen may be the list's first one while nothing was picked yet; its view
    // must reload just the same.
    const std::optional<QString> openNoteId = [&]() -> std::optional<QString> {
        if (m_selectedNoteId && position.contains(*m_selectedNoteId))
            return m_selectedNoteId;
        const std::optional<Note> open = selectedNote();
        return open ? std::optional<QString>(open->id) : std::nullopt;
    }();
    const auto drop = [&](const QString &id) {
        const auto it = position.find(id);
        if (it == position.end())
            return;
        kept[size_t(*it)] = false;
        position.erase(it);
        changed = true;
    };

    for (const QString &id : deleted) {
        if (protectedNoteIds.contains(id))
            continue;
        drop(id);
        m_serverBase.remove(id);
        m_newestRemote.remove(id);
    }

    bool openNoteChanged = false;
    // Local notes that the incoming list names; a full snapshot drops the others afterwards,
    // which comes to the same as dropping them first.
    std::vector<bool> listed(kept.size(), false);
    m_serverBase.reserve(m_serverBase.size() + incoming.size());
    for (Note &note : incoming) {
        const auto at = position.constFind(note.id);
        if (at != position.cend() && size_t(*at) < listed.size())
            listed[size_t(*at)] = true;
        const quint64 read = readAt.value(note.id, readAtOtherwise);
        const bool isProtected = protectedNoteIds.contains(note.id);
        // Whatever becomes of it here, the copy shows what the service held at its version: it
        // may tell whether a write of ours whose answer was lost arrived.
        rememberSeenCopy(note);
        // A note deleted and saved again is a new copy, which the service may number from the
        // start again: a version below the one held is then no stale page.
        bool recreated = false;
        if (at != position.cend()) {
            const auto newest = m_newestRemote.constFind(note.id);
            const std::optional<qint64> known
                = newest != m_newestRemote.cend() ? newest->version : working.at(*at).version;
            if (known && note.version && *note.version < *known) {
                // A page read before one of our saves came back is older than what that save
                // returned; taking it would undo the save here and, with the next edit, at the
                // service. A page read after the version held was learned can only be older
                // because the note was made anew.
                if (m_versionLearned.value(note.id) > read)
                    continue;
                recreated = true;
            }
        }
        // A note with an edit not yet confirmed keeps its base: the edit was made on that
        // version, and the next save must meet the service's newer one as a conflict, so that
        // the three-way merge keeps the other side's change instead of overwriting it. The
        // newer copy is kept apart for the cache, which must never hold an older copy than the
        // cursor stored with it has passed.
        if (isProtected) {
            const std::optional<Note> pending = pendingSave(note.id);
            if (recreated && pending && at != position.cend()) {
                // The edit goes onto the new copy: what it changed of its own base, on top of
                // what the new copy holds.
                const auto base = m_serverBase.constFind(note.id);
                MergeReport report;
                const Note rebased = mergeNoteVersions(
                    *pending,
                    base == m_serverBase.cend() ? std::nullopt : std::optional<Note>(*base), note,
                    &report);
                // Told as any merge is: the edit now sits on another copy of the note.
                showToast(report.toastText(), false, false);
                m_serverBase.insert(note.id, note);
                m_newestRemote.remove(note.id);
                forgetWriteHistory(note.id);
                m_versionLearned.insert(note.id, read);
                setPendingSave(rebased);
                if (openNoteId && note.id == *openNoteId)
                    openNoteChanged = true;
                working[*at] = rebased;
                changed = true;
            } else {
                m_newestRemote.insert(note.id, note);
                m_versionLearned.insert(note.id, std::max(m_versionLearned.value(note.id), read));
            }
            continue;
        }
        m_newestRemote.remove(note.id);
        m_versionLearned.insert(note.id, read);
        m_serverBase.insert(note.id, note);
        // Nothing local holds the note back: the service's copy is the base of whatever comes
        // next, and a write of ours is in it or nowhere.
        if (m_unconfirmedWrites.contains(note.id) || m_seenCopies.contains(note.id)
            || m_rebasedOnto.contains(note.id) || m_summaryRequests.contains(note.id))
            forgetWriteHistory(note.id);
        if (at == position.cend()) {
            position.insert(note.id, working.size());
            working.append(std::move(note));
            kept.push_back(true);
            changed = true;
            continue;
        }
        const Note &local = working.at(*at);
        if (local.processingMode && note.status == Note::Status::processing) {
            note.processingMode = local.processingMode;
            if (note != local) {
                working[*at] = std::move(note);
                changed = true;
            }
            continue;
        }
        if (note == local)
            continue;
        if (openNoteId && note.id == *openNoteId
            && (note.content != local.content || note.summaries != local.summaries
                || note.title != local.title))
            openNoteChanged = true;
        working[*at] = std::move(note);
        changed = true;
    }

    if (fullSnapshot) {
        for (size_t i = 0; i < listed.size(); ++i) {
            if (listed[i] || !kept[i])
                continue;
            const Note &local = working.at(qsizetype(i));
            if (protectedNoteIds.contains(local.id) || local.processingMode)
                continue;
            m_serverBase.remove(local.id);
            m_newestRemote.remove(local.id);
            drop(local.id);
        }
    }

    if (changed) {
        QList<Note> merged;
        merged.reserve(position.size());
        for (qsizetype i = 0; i < working.size(); ++i) {
            if (kept[size_t(i)])
                merged.append(std::move(working[i]));
        }
        working.clear();
        sortByCreation(merged, &m_createdAtInstants);
        m_notes = std::move(merged);
        Q_EMIT notesChanged();
    } else {
        // Nothing arrived that differs; the list only needs its order checked.
        QList<Note> sorted = m_notes;
        sortByCreation(sorted, &m_createdAtInstants);
        setNotes(std::move(sorted));
    }
    if (m_createdAtInstants.size() > 2 * m_notes.size() + 64)
        m_createdAtInstants.clear();
    if (openNoteChanged)
        bumpSummaryRevision();
    if (m_selectedNoteId && !position.contains(*m_selectedNoteId))
        setSelectedNoteId(std::nullopt);
}

void WorkspaceStore::syncNow()
{
    [](QPointer<WorkspaceStore> store) -> QCoro::Task<> {
        if (store) {
            auto awaited = store->sync();
            co_await std::move(awaited);
        }
    }(this);
}

QCoro::Task<> WorkspaceStore::sync()
{
    if (m_isSyncing || m_isTornDown)
        co_return;
    m_isSyncing = true;
    QPointer<WorkspaceStore> guard(this);

    auto reading = readChanges();
    const bool merged = co_await std::move(reading);
    if (!guard)
        co_return;
    // Signed out meanwhile: the pass leaves nothing behind, least of all a cache write.
    if (m_isTornDown) {
        m_isSyncing = false;
        co_return;
    }
    if (merged) {
        const bool wasOffline = m_isOffline;
        auto awaited3 = finishSync(wasOffline);
        co_await std::move(awaited3);
        if (!guard)
            co_return;
    }
    m_isSyncing = false;
}

QCoro::Task<bool> WorkspaceStore::readChanges()
{
    QPointer<WorkspaceStore> guard(this);
    m_isReadingChanges = true;
    bool mergedAny = false;
    for (;;) {
        m_readAgain = false;
        bool merged = false;
        if (m_supportsChangesFeed) {
            auto awaited = runFeedPass();
            merged = co_await std::move(awaited);
        } else {
            auto awaited = runListPass();
            merged = co_await std::move(awaited);
        }
        if (!guard)
            co_return mergedAny;
        mergedAny = mergedAny || merged;
        // A save's answer was lost while this read was on its way: only a read asked for after
        // that write can show whether it arrived.
        if (!m_readAgain || m_isTornDown || !merged)
            break;
    }
    m_readAgain = false;
    m_isReadingChanges = false;
    co_return mergedAny;
}

QCoro::Task<> WorkspaceStore::readAfterLostAnswer()
{
    // A read of its own, without sending the failed edits again at its end: that is what just
    // failed. It may come at the end of a pass, whose read is done by then; a read under way
    // was asked for before the write went out and cannot tell, so it reads once more after.
    if (m_isTornDown)
        co_return;
    if (m_isReadingChanges) {
        m_readAgain = true;
        co_return;
    }
    const bool ownPass = !m_isSyncing;
    m_isSyncing = true;
    QPointer<WorkspaceStore> guard(this);
    auto reading = readChanges();
    const bool merged = co_await std::move(reading);
    if (!guard)
        co_return;
    if (merged && !m_isTornDown) {
        setIsOffline(false);
        scheduleCacheSave();
    }
    if (ownPass)
        m_isSyncing = false;
}

QCoro::Task<std::optional<WorkspaceStore::FeedRead>>
WorkspaceStore::readWholeFeed(std::optional<QString> cursor)
{
    QPointer<WorkspaceStore> guard(this);
    FeedRead read;
    const CancellationToken token = m_syncCancel.token();
    // Each page is as old as its request: what the store learns after it was asked for is newer.
    quint64 asked = ++m_stamp;
    auto first = m_api->fetchChanges(cursor, kPageSize, token);
    WorkspaceAPI::ChangesPage page = co_await std::move(first);
    if (!guard || m_isTornDown)
        co_return std::nullopt;
    for (;;) {
        prepareIncoming(page.notes);
        for (const Note &note : std::as_const(page.notes))
            read.readAt.insert(note.id, asked);
        read.notes.append(std::move(page.notes));
        read.deletedIds.append(std::move(page.deletedIds));
        if (!page.hasMore)
            break;
        const QString pageCursor = page.cursor;
        asked = ++m_stamp;
        auto next = m_api->fetchChanges(pageCursor, kPageSize, token);
        page = co_await std::move(next);
        if (!guard || m_isTornDown)
            co_return std::nullopt;
    }
    read.cursor = page.cursor;
    co_return read;
}

QCoro::Task<bool> WorkspaceStore::runFeedPass()
{
    QPointer<WorkspaceStore> guard(this);
    const bool fullSnapshot = !m_cursor.has_value();
    auto reading = outcomeOf(readWholeFeed(m_cursor));
    ServiceOutcome<std::optional<FeedRead>> read = co_await std::move(reading);
    if (!guard || m_isTornDown || (!read.failed() && !*read.value))
        co_return false;

    if (!read.failed()) {
        FeedRead &feed = **read.value;
        mergeNotes(std::move(feed.notes), feed.deletedIds, fullSnapshot, feed.readAt, m_stamp);
        m_cursor = feed.cursor;
        co_return true;
    }
    const std::exception_ptr &failure = read.error;
    if (isVeskoError(failure, VeskoAPIError::Kind::endpointUnavailable)) {
        m_supportsChangesFeed = false;
        auto listPass = runListPass();
        const bool merged = co_await std::move(listPass);
        co_return merged;
    }
    if (isVeskoError(failure, VeskoAPIError::Kind::http, 400)) {
        // The service no longer knows our cursor. One page of a fresh feed is not the whole
        // account, so read the fresh feed to its end before anything local is dropped.
        m_cursor.reset();
        auto freshPass = runFreshFeedPass();
        const bool merged = co_await std::move(freshPass);
        co_return merged;
    }
    handleError(failure, true);
    co_return false;
}

QCoro::Task<bool> WorkspaceStore::runFreshFeedPass()
{
    QPointer<WorkspaceStore> guard(this);
    auto reading = outcomeOf(readWholeFeed(std::nullopt));
    ServiceOutcome<std::optional<FeedRead>> read = co_await std::move(reading);
    if (!guard || m_isTornDown)
        co_return false;
    if (read.failed()) {
        handleError(read.error, true);
        co_return false;
    }
    if (!*read.value)
        co_return false;
    FeedRead &feed = **read.value;
    mergeNotes(std::move(feed.notes), feed.deletedIds, true, feed.readAt, m_stamp);
    m_cursor = feed.cursor;
    co_return true;
}

QCoro::Task<bool> WorkspaceStore::runListPass()
{
    QPointer<WorkspaceStore> guard(this);
    const quint64 asked = ++m_stamp;
    auto fetching = outcomeOf(m_api->fetchNotes(m_syncCancel.token()));
    ServiceOutcome<QList<Note>> fetched = co_await std::move(fetching);
    if (!guard || m_isTornDown)
        co_return false;
    if (fetched.failed()) {
        handleError(fetched.error, true);
        co_return false;
    }
    QList<Note> &notes = *fetched.value;
    for (Note &note : notes)
        cleanActionItems(note);
    mergeNotes(std::move(notes), {}, true, {}, asked);
    co_return true;
}

QCoro::Task<> WorkspaceStore::finishSync(bool wasOffline)
{
    QPointer<WorkspaceStore> guard(this);
    setIsOffline(false);
    scheduleCacheSave();
    // Edits whose save failed, or that a former run left on disk, go out again now.
    if (!m_pendingSaves.isEmpty()
        && (m_saveStatus == SaveStatus::error || wasOffline || hasUnsentEdits())) {
        auto awaited = flushPendingSave();
        co_await std::move(awaited);
        if (!guard)
            co_return;
    }
}

QCoro::Task<> WorkspaceStore::refreshUser()
{
    QPointer<WorkspaceStore> guard(this);
    auto fetching = outcomeOf(m_api->fetchCurrentUser());
    const ServiceOutcome<std::optional<VeskoUser>> user = co_await std::move(fetching);
    if (user.failed())
        co_return;
    const std::optional<VeskoUser> &fetched = *user.value;
    if (!guard || !fetched || fetched->id != m_user.id || *fetched == m_user)
        co_return;
    m_user = *fetched;
    Q_EMIT userChanged();
}

} // namespace vesko
