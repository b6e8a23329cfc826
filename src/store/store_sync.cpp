#include "store/workspace_store.h"

#include "model/note_content.h"
#include "platform/logging.h"
#include "service/workspace_api.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vesko {

using namespace NoteContent;

VESKO_DECLARE_LOGGING_CATEGORY(lcStore)

namespace {

constexpr int kPageSize = 200;

Note withCleanedActionItems(Note note)
{
    for (ActionItem &item : note.actionItems)
        item.text = cleanActionItemText(item.text);
    return note;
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

void WorkspaceStore::sortNewestFirst(QList<Note> &notes)
{
    // Parse each date once; a note without a readable date sorts after every dated one.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(notes.size()));
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const std::optional<QDateTime> date = parseNoteDate(notes.at(i).createdAt);
        keys.emplace_back(date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i);
    }
    const bool sorted = std::is_sorted(
        keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    if (sorted)
        return;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Note> ordered;
    ordered.reserve(notes.size());
    for (const auto &[instant, index] : keys)
        ordered.append(std::move(notes[index]));
    notes = std::move(ordered);
}

void WorkspaceStore::merge(const QList<Note> &incoming, const QStringList &deleted,
                           bool fullSnapshot)
{
    QHash<QString, Note> index;
    index.reserve(m_notes.size() + incoming.size());
    QStringList order;
    order.reserve(m_notes.size() + incoming.size());
    for (const Note &note : std::as_const(m_notes)) {
        if (index.contains(note.id))
            continue;
        index.insert(note.id, note);
        order.append(note.id);
    }
    QSet<QString> ordered(order.cbegin(), order.cend());
    const QSet<QString> protectedNoteIds = protectedIds();
    // The note on screen may be the list's first one while nothing was picked yet; its view
    // must reload just the same.
    const std::optional<QString> openNoteId = [&]() -> std::optional<QString> {
        if (m_selectedNoteId && index.contains(*m_selectedNoteId))
            return m_selectedNoteId;
        const std::optional<Note> open = selectedNote();
        return open ? std::optional<QString>(open->id) : std::nullopt;
    }();

    if (fullSnapshot) {
        QSet<QString> incomingIds;
        incomingIds.reserve(incoming.size());
        for (const Note &note : incoming)
            incomingIds.insert(note.id);
        for (const QString &id : std::as_const(order)) {
            if (incomingIds.contains(id) || protectedNoteIds.contains(id))
                continue;
            const auto local = index.constFind(id);
            if (local == index.cend() || local->processingMode)
                continue;
            index.erase(local);
            m_serverBase.remove(id);
        }
    }
    for (const QString &id : deleted) {
        if (protectedNoteIds.contains(id))
            continue;
        index.remove(id);
        m_serverBase.remove(id);
    }

    bool openNoteChanged = false;
    for (const Note &raw : incoming) {
        Note note = withCleanedActionItems(raw);
        m_serverBase.insert(note.id, note);
        if (protectedNoteIds.contains(note.id))
            continue;
        auto local = index.find(note.id);
        if (local == index.end()) {
            const QString id = note.id;
            index.insert(id, std::move(note));
            if (!ordered.contains(id)) {
                order.append(id);
                ordered.insert(id);
            }
            continue;
        }
        if (local->processingMode && note.status == Note::Status::processing) {
            note.processingMode = local->processingMode;
            *local = std::move(note);
            continue;
        }
        if (note == *local)
            continue;
        if (openNoteId && note.id == *openNoteId
            && (note.content != local->content || note.summaries != local->summaries
                || note.title != local->title))
            openNoteChanged = true;
        *local = std::move(note);
    }

    QList<Note> merged;
    merged.reserve(index.size());
    for (const QString &id : std::as_const(order)) {
        auto it = index.find(id);
        if (it == index.end())
            continue;
        merged.append(std::move(*it));
        index.erase(it);
    }
    sortNewestFirst(merged);
    setNotes(std::move(merged));
    if (openNoteChanged)
        bumpSummaryRevision();
    if (m_selectedNoteId && indexOfNote(*m_selectedNoteId) < 0)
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
    if (m_isSyncing)
        co_return;
    m_isSyncing = true;
    QPointer<WorkspaceStore> guard(this);

    bool merged = false;
    if (m_supportsChangesFeed) {
        auto awaited = runFeedPass();
        merged = co_await std::move(awaited);
    } else {
        auto awaited2 = runListPass();
        merged = co_await std::move(awaited2);
    }
    if (!guard)
        co_return;
    if (merged) {
        const bool wasOffline = m_isOffline;
        auto awaited3 = finishSync(wasOffline);
        co_await std::move(awaited3);
        if (!guard)
            co_return;
    }
    m_isSyncing = false;
}

QCoro::Task<bool> WorkspaceStore::runFeedPass()
{
    QPointer<WorkspaceStore> guard(this);
    const bool fullSnapshot = !m_cursor.has_value();
    QList<Note> gathered;
    QStringList deleted;
    std::optional<QString> nextCursor = m_cursor;
    std::exception_ptr failure;
    try {
        auto awaited = m_api->fetchChanges(nextCursor, kPageSize);
        WorkspaceAPI::ChangesPage page = co_await std::move(awaited);
        if (!guard)
            co_return false;
        gathered = std::move(page.notes);
        deleted = std::move(page.deletedIds);
        while (page.hasMore) {
            const QString pageCursor = page.cursor;
            auto awaited2 = m_api->fetchChanges(pageCursor, kPageSize);
            page = co_await std::move(awaited2);
            if (!guard)
                co_return false;
            gathered.append(std::move(page.notes));
            deleted.append(std::move(page.deletedIds));
        }
        nextCursor = page.cursor;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return false;

    if (!failure) {
        merge(gathered, deleted, fullSnapshot);
        m_cursor = nextCursor;
        co_return true;
    }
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
    QList<Note> gathered;
    QStringList deleted;
    QString lastCursor;
    std::exception_ptr failure;
    try {
        auto awaited = m_api->fetchChanges(std::nullopt, kPageSize);
        WorkspaceAPI::ChangesPage page = co_await std::move(awaited);
        if (!guard)
            co_return false;
        gathered = std::move(page.notes);
        deleted = std::move(page.deletedIds);
        while (page.hasMore) {
            const QString pageCursor = page.cursor;
            auto awaited2 = m_api->fetchChanges(pageCursor, kPageSize);
            page = co_await std::move(awaited2);
            if (!guard)
                co_return false;
            gathered.append(std::move(page.notes));
            deleted.append(std::move(page.deletedIds));
        }
        lastCursor = page.cursor;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return false;
    if (failure) {
        handleError(failure, true);
        co_return false;
    }
    merge(gathered, deleted, true);
    m_cursor = lastCursor;
    co_return true;
}

QCoro::Task<bool> WorkspaceStore::runListPass()
{
    QPointer<WorkspaceStore> guard(this);
    QList<Note> notes;
    std::exception_ptr failure;
    try {
        auto awaited = m_api->fetchNotes();
        notes = co_await std::move(awaited);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return false;
    if (failure) {
        handleError(failure, true);
        co_return false;
    }
    merge(notes, {}, true);
    co_return true;
}

QCoro::Task<> WorkspaceStore::finishSync(bool wasOffline)
{
    QPointer<WorkspaceStore> guard(this);
    setIsOffline(false);
    scheduleCacheSave();
    if (!m_pendingSaves.isEmpty() && (m_saveStatus == SaveStatus::error || wasOffline)) {
        auto awaited = flushPendingSave();
        co_await std::move(awaited);
        if (!guard)
            co_return;
    }
}

QCoro::Task<> WorkspaceStore::refreshUser()
{
    QPointer<WorkspaceStore> guard(this);
    std::optional<VeskoUser> fetched;
    try {
        auto awaited = m_api->fetchCurrentUser();
        fetched = co_await std::move(awaited);
    } catch (...) {
        co_return;
    }
    if (!guard || !fetched || fetched->id != m_user.id || *fetched == m_user)
        co_return;
    m_user = *fetched;
    Q_EMIT userChanged();
}

} // namespace vesko
