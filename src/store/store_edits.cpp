#include "store/workspace_store.h"

#include "model/note_cache.h"
#include "model/note_content.h"
#include "service/workspace_api.h"
#include "store/text_merge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace vesko {

using namespace NoteContent;

namespace {

constexpr std::chrono::milliseconds kSaveDebounce { 1000 };
const QString kMergedToast
    = QStringLiteral("This note was also edited on another device. Changes merged.");
// Said instead when both devices changed the same lines and the other device's lost there.
const QString kMergedOverlapToast
    = QStringLiteral("This note was also edited on another device. Where you both changed the "
                     "same lines, your version was kept.");

const Note *conflictNote(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VeskoAPIError &apiError) {
        return apiError.kind() == VeskoAPIError::Kind::conflict ? apiError.note() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
        return false;
    }
}

void setSummaryContent(Note &note, const QString &summaryId, const QString &content)
{
    for (NoteSummary &summary : note.summaries) {
        if (summary.id == summaryId) {
            summary.content = content;
            return;
        }
    }
}

QString newSpeakerId(const Clock &clock)
{
    return QStringLiteral("spk-") + QString::number(clock.now().toMSecsSinceEpoch())
        + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toLower();
}

} // namespace

// --- Pending edits ---------------------------------------------------------------------------

void WorkspaceStore::setPendingSave(const Note &note)
{
    m_pendingSaves.insert(note.id, note);
    schedulePendingWrite();
}

void WorkspaceStore::clearPendingSave(const QString &noteId)
{
    if (m_pendingSaves.remove(noteId) > 0)
        schedulePendingWrite();
}

void WorkspaceStore::schedulePendingWrite()
{
    if (m_pendingWriteScheduled || m_isTornDown)
        return;
    // Once per turn of the event loop: a burst of keystrokes is one write.
    m_pendingWriteScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pendingWriteScheduled = false;
            writePendingEdits();
        },
        Qt::QueuedConnection);
}

QList<NoteCache::PendingEdit> WorkspaceStore::pendingEditsWithBases() const
{
    QList<NoteCache::PendingEdit> edits;
    edits.reserve(m_pendingSaves.size());
    for (auto it = m_pendingSaves.cbegin(); it != m_pendingSaves.cend(); ++it) {
        const auto base = m_serverBase.constFind(it.key());
        edits.append({ *it, base == m_serverBase.cend() ? std::nullopt : std::optional(*base) });
    }
    return edits;
}

void WorkspaceStore::writePendingEdits()
{
    if (m_isTornDown)
        return;
    m_cache->writePending(pendingEditsWithBases());
}

bool WorkspaceStore::hasUnsentEdits() const
{
    for (auto it = m_pendingSaves.cbegin(); it != m_pendingSaves.cend(); ++it) {
        if (m_inFlightSaves.contains(it.key()))
            continue;
        const auto task = m_saveTasks.find(it.key());
        if (task == m_saveTasks.end() || !task->second->isRunning())
            return true;
    }
    return false;
}

void WorkspaceStore::startDebouncedSave(const QString &noteId)
{
    auto &task = m_saveTasks[noteId];
    if (!task)
        task = std::make_unique<KeptTask>();
    task->start([this, guard = QPointer(this), noteId](CancellationToken token) -> QCoro::Task<> {
        const bool waited = co_await sleep(*m_clock, kSaveDebounce, token);
        if (!waited || !alive(guard, token))
            co_return;
        const std::optional<Note> pending = pendingSave(noteId);
        if (!pending)
            co_return;
        // The token ends the wait only: a save that has gone out runs to its end.
        auto awaited = saveNote(*pending, true);
        co_await std::move(awaited);
    });
}

bool WorkspaceStore::SaveTurn::await_ready() const noexcept
{
    return !store->m_inFlightSaves.contains(noteId);
}

void WorkspaceStore::SaveTurn::await_suspend(std::coroutine_handle<> waiter)
{
    store->m_saveWaiters[noteId].push_back(waiter);
}

void WorkspaceStore::endSaveTurn(const QString &noteId)
{
    m_inFlightSaves.remove(noteId);
    const auto waiters = m_saveWaiters.find(noteId);
    if (waiters == m_saveWaiters.end())
        return;
    const std::coroutine_handle<> next = waiters->front();
    waiters->pop_front();
    if (waiters->empty())
        m_saveWaiters.erase(waiters);
    // From the event loop, not from inside the save that ends here. Not tied to the store: a
    // store closed before the wake-up arrives would drop it, and the waiting save, no longer in
    // the list its destructor wakes, would stay suspended for good. It sees the store gone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

// --- Text edits ------------------------------------------------------------------------------

void WorkspaceStore::updateNoteContent(const QString &id, const QString &content)
{
    const qsizetype index = indexOfNote(id);
    if (index < 0)
        return;
    Note edited = m_notes.at(index);
    edited.content = content;
    const QString preview = notePreviewText(content, QString());
    if (!preview.isEmpty())
        edited.summary = preview;
    if (edited == m_notes.at(index))
        return;
    replaceNote(index, edited);
    setPendingSave(edited);
    setSaveStatus(SaveStatus::saving);
    startDebouncedSave(id);
}

void WorkspaceStore::updateSummaryContent(const QString &noteId, const QString &summaryId,
                                          const QString &content)
{
    const qsizetype index = indexOfNote(noteId);
    if (index < 0)
        return;
    Note edited = m_notes.at(index);
    setSummaryContent(edited, summaryId, content);
    if (edited == m_notes.at(index))
        return;
    replaceNote(index, edited);
    setPendingSave(edited);
    setSaveStatus(SaveStatus::saving);
    startDebouncedSave(noteId);
}

void WorkspaceStore::updateNoteTitle(const QString &id, const QString &title)
{
    const qsizetype index = indexOfNote(id);
    if (index < 0)
        return;
    Note edited = m_notes.at(index);
    edited.title = title;
    if (edited == m_notes.at(index))
        return;
    replaceNote(index, edited);
    setPendingSave(edited);
    setSaveStatus(SaveStatus::saving);
    startDebouncedSave(id);
}

// --- Structural edits ------------------------------------------------------------------------

void WorkspaceStore::saveEditedNote(const Note &note)
{
    const qsizetype index = indexOfNote(note.id);
    if (index < 0)
        return;
    replaceNote(index, note);
    // Pending until the service confirms it, like a typed edit: a failed save must not leave the
    // change only in memory, where the next sync would overwrite it.
    setPendingSave(note);
    [](QPointer<WorkspaceStore> store, Note edited) -> QCoro::Task<> {
        if (store) {
            auto awaited = store->saveNote(std::move(edited), false);
            co_await std::move(awaited);
        }
    }(this, note);
}

void WorkspaceStore::setActionItemDone(const QString &noteId, const QString &itemId,
                                       std::optional<bool> done,
                                       std::optional<ActionItem::Status> status,
                                       std::optional<std::optional<QString>> ownerLabel)
{
    const qsizetype index = indexOfNote(noteId);
    if (index < 0)
        return;
    Note note = m_notes.at(index);
    std::optional<std::pair<QString, bool>> toggle;
    QList<ActionItem> items;
    items.reserve(note.actionItems.size());
    for (ActionItem item : std::as_const(note.actionItems)) {
        item.text = cleanActionItemText(item.text);
        if (item.id == itemId) {
            const bool previousDone = item.done;
            if (done)
                item.done = *done;
            if (status)
                item.status = *status;
            if (ownerLabel)
                item.ownerLabel = *ownerLabel;
            if (item.done != previousDone)
                toggle = std::make_pair(cleanActionItemText(item.text), item.done);
        }
        items.append(std::move(item));
    }
    note.actionItems = std::move(items);
    if (toggle && note.content && !note.content->isEmpty()) {
        note.content = toggleChecklistItem(*note.content, toggle->first, toggle->second);
        const std::optional<Note> selected = selectedNote();
        if (selected && selected->id == note.id)
            bumpSummaryRevision();
    }
    saveEditedNote(note);
}

void WorkspaceStore::applySpeakerEdit(const QString &noteId, int turnIndex, const QString &label,
                                      bool applyToAll)
{
    applySpeakerEdit(noteId, turnIndex, label, applyToAll, std::nullopt);
}

bool WorkspaceStore::applySpeakerEdit(const QString &noteId, int turnIndex, const QString &label,
                                      bool applyToAll, const std::optional<SpeakerEditTurn> &turn)
{
    const qsizetype index = indexOfNote(noteId);
    if (index < 0)
        return false;
    Note note = m_notes.at(index);
    if (turnIndex < 0 || turnIndex >= note.transcript.size())
        return false;
    if (turn
        && (note.transcript.at(turnIndex).speakerId != turn->speakerId
            || note.transcript.at(turnIndex).start != turn->start))
        return false;
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return false;

    const QString oldId = note.transcript.at(turnIndex).speakerId;
    QString oldLabel = oldId;
    for (const Speaker &speaker : std::as_const(note.speakers)) {
        if (speaker.id == oldId) {
            oldLabel = speaker.label;
            break;
        }
    }

    const auto renameText = [&](const QString &from, const QString &to) {
        if (from == to || from.toLower() == QStringLiteral("you"))
            return;
        if (note.content)
            note.content = replaceWholeWord(*note.content, from, to);
        note.summary = replaceWholeWord(note.summary, from, to);
        for (QString &point : note.keyPoints)
            point = replaceWholeWord(point, from, to);
        for (ActionItem &item : note.actionItems)
            item.text = replaceWholeWord(item.text, from, to);
        for (NoteSummary &summary : note.summaries)
            summary.content = replaceWholeWord(summary.content, from, to);
        bumpSummaryRevision();
    };

    // An exact id wins over a label anywhere in the list: a chip passes an id, and a speaker
    // whose label happens to read like another's id must not take its turns.
    const Speaker *target = nullptr;
    for (const Speaker &speaker : std::as_const(note.speakers)) {
        if (speaker.id == trimmed) {
            target = &speaker;
            break;
        }
    }
    for (qsizetype i = 0; !target && i < note.speakers.size(); ++i) {
        if (note.speakers.at(i).label.toLower() == trimmed.toLower())
            target = &note.speakers.at(i);
    }

    if (target) {
        const Speaker chosen = *target;
        note.transcript[turnIndex].speakerId = chosen.id;
        if (applyToAll && chosen.id != oldId) {
            for (TranscriptSegment &segment : note.transcript) {
                if (segment.speakerId == oldId)
                    segment.speakerId = chosen.id;
            }
            renameText(oldLabel, chosen.label);
        } else if (applyToAll && chosen.id == oldId && chosen.label != trimmed
                   && chosen.label.compare(trimmed, Qt::CaseInsensitive) == 0) {
            // A new letter case finds the turn's own speaker: rename it all the same.
            std::replace(note.speakers.begin(), note.speakers.end(), chosen,
                         Speaker::withLabel(oldId, trimmed));
            renameText(oldLabel, trimmed);
        }
    } else if (applyToAll) {
        const Speaker renamed = Speaker::withLabel(oldId, trimmed);
        bool replaced = false;
        for (Speaker &speaker : note.speakers) {
            if (speaker.id == oldId) {
                speaker = renamed;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            note.speakers.append(renamed);
        renameText(oldLabel, trimmed);
    } else {
        const QString id = newSpeakerId(*m_clock);
        note.speakers.append(Speaker::withLabel(id, trimmed));
        note.transcript[turnIndex].speakerId = id;
    }
    saveEditedNote(note);
    return true;
}

// --- Saving ----------------------------------------------------------------------------------

namespace {

// The fields a merge decides between the two sides; the service's value wins everywhere else.
bool sameEditableFields(const Note &a, const Note &b)
{
    return a.title == b.title && a.content == b.content && a.summary == b.summary
        && a.summaries == b.summaries && a.actionItems == b.actionItems
        && a.transcript == b.transcript && a.speakers == b.speakers && a.tags == b.tags
        && a.isFavourite == b.isFavourite;
}

// Whether the service's copy holds a change of its own: a field that moved away from the base
// to something other than what this side has. A conflict with our own earlier write (its answer
// lost on the way) changes nothing of that kind.
bool changedElsewhere(const Note &local, const std::optional<Note> &base, const Note &remote)
{
    if (!base)
        return !sameEditableFields(local, remote);
    const Note &b = *base;
    const auto moved = [](const auto &r, const auto &b, const auto &l) { return r != b && r != l; };
    return moved(remote.title, b.title, local.title)
        || moved(remote.content, b.content, local.content)
        || moved(remote.summaries, b.summaries, local.summaries)
        || moved(remote.actionItems, b.actionItems, local.actionItems)
        || moved(remote.transcript, b.transcript, local.transcript)
        || moved(remote.speakers, b.speakers, local.speakers)
        || moved(remote.tags, b.tags, local.tags)
        || moved(remote.isFavourite, b.isFavourite, local.isFavourite);
}

} // namespace

void WorkspaceStore::rememberOwnWrite(const Note &note)
{
    QList<Note> &writes = m_ownWrites[note.id];
    writes.append(note);
    if (writes.size() > 8)
        writes.removeFirst();
}

void WorkspaceStore::applyConflict(const Note &remote, Note &sending, bool &foreignChange,
                                   MergeReport &report)
{
    const QString id = sending.id;
    // The newest local state: an edit made while the request was out holds everything that was
    // sent and more, so it is what meets the service's copy, and it is never replaced by a merge
    // of the older one.
    const Note local = pendingSave(id).value_or(sending);
    const auto found = m_serverBase.constFind(id);
    std::optional<Note> base
        = found == m_serverBase.cend() ? std::nullopt : std::optional<Note>(*found);
    const QList<Note> ownWrites = m_ownWrites.value(id);
    const auto ownWrite
        = std::find_if(ownWrites.cbegin(), ownWrites.cend(),
                       [&](const Note &written) { return sameEditableFields(written, remote); });
    foreignChange = ownWrite == ownWrites.cend() && changedElsewhere(local, base, remote);
    // The service holds a write of ours whose answer was lost: that write is what both sides
    // have in common, so the local edits made after it are all that differs.
    if (ownWrite != ownWrites.cend())
        base = *ownWrite;
    const Note merged = mergeNoteVersions(local, base, remote, &report);
    m_serverBase.insert(remote.id, remote);
    m_newestRemote.remove(remote.id);
    replaceMergedNote(merged);
    if (m_pendingSaves.contains(merged.id))
        setPendingSave(merged);
    sending = merged;
}

QCoro::Task<bool> WorkspaceStore::saveNote(Note note, bool updatesStatus)
{
    QPointer<WorkspaceStore> guard(this);
    if (updatesStatus)
        setSaveStatus(SaveStatus::saving);
    const QString id = note.id;

    bool waited = false;
    while (m_inFlightSaves.contains(id)) {
        waited = true;
        SaveTurn turn { this, id };
        co_await turn;
        if (!guard)
            co_return false;
    }
    Note sending = std::move(note);
    if (const std::optional<Note> pending = pendingSave(id)) {
        sending = *pending;
    } else if (waited) {
        // The save we waited for confirmed the newest local state. The turn passes on to the
        // next save waiting for this note.
        endSaveTurn(id);
        if (updatesStatus && m_pendingSaves.isEmpty())
            setSaveStatus(SaveStatus::saved);
        co_return true;
    }
    m_inFlightSaves.insert(id);

    for (int resends = 0;; ++resends) {
        std::optional<qint64> baseVersion = sending.version;
        if (const auto base = m_serverBase.constFind(id);
            base != m_serverBase.cend() && base->version)
            baseVersion = base->version;

        std::optional<Note> saved;
        std::exception_ptr failure;
        try {
            auto awaited = m_api->saveNote(sending, baseVersion);
            saved = co_await std::move(awaited);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!guard)
            co_return false;

        const Note *remote = saved ? nullptr : conflictNote(failure);
        if (remote && remote->id != id) {
            // A conflict that carries another note answers nothing about this one: taken as it
            // is, it would show this note's text in the other and resend under the other id.
            failure = std::make_exception_ptr(VeskoAPIError::invalidResponse());
            remote = nullptr;
        }
        if (remote && sameEditableFields(sending, *remote)) {
            // The service already holds exactly this: an earlier write of ours whose answer was
            // lost. Nothing to merge, nothing to announce, nothing to send again.
            saved = *remote;
        }

        if (saved) {
            m_ownWrites.remove(id);
            m_serverBase.insert(saved->id, *saved);
            // A copy the sync held back meanwhile may be newer than this save (another device
            // saved after it): it is taken once nothing holds the note back any more.
            const auto newest = m_newestRemote.constFind(id);
            const bool newerHeldBack = newest != m_newestRemote.cend() && newest->version
                && saved->version && *newest->version > *saved->version;
            if (!newerHeldBack)
                m_newestRemote.remove(id);
            // Only what was actually sent is confirmed; an edit made meanwhile stays pending.
            if (const auto pending = pendingSave(id); pending && *pending == sending)
                clearPendingSave(id);
            else if (pending)
                schedulePendingWrite(); // its base moved on
            applySavedNote(*saved);
            if (updatesStatus && !m_pendingSaves.contains(id))
                setSaveStatus(SaveStatus::saved);
            scheduleCacheSave();
            endSaveTurn(id);
            if (newerHeldBack)
                adoptNewestRemote(id);
            co_return true;
        }

        if (remote) {
            const Note remoteNote = *remote;
            bool foreignChange = true;
            MergeReport report;
            applyConflict(remoteNote, sending, foreignChange, report);
            if (foreignChange)
                showToast(report.linesLost > 0 ? kMergedOverlapToast : kMergedToast, false, false);
            if (resends == 2) {
                if (updatesStatus)
                    setSaveStatus(SaveStatus::error);
                endSaveTurn(id);
                adoptNewestRemote(id);
                co_return false;
            }
            continue;
        }

        // The request may have reached the service before it failed on the way back.
        rememberOwnWrite(sending);
        handleError(failure, true);
        if (!guard)
            co_return false;
        if (updatesStatus && !isCancellation(failure))
            setSaveStatus(SaveStatus::error);
        endSaveTurn(id);
        adoptNewestRemote(id);
        co_return false;
    }
}

void WorkspaceStore::adoptNewestRemote(const QString &noteId)
{
    // Only once nothing local waits on the note any more: until then its base must stay.
    if (m_pendingSaves.contains(noteId) || m_inFlightSaves.contains(noteId))
        return;
    const auto newest = m_newestRemote.constFind(noteId);
    if (newest == m_newestRemote.cend())
        return;
    // The sync went past this copy while the note was held back; no later page brings it again.
    const Note copy = *newest;
    m_newestRemote.erase(newest);
    m_serverBase.insert(noteId, copy);
    const qsizetype index = indexOfNote(noteId);
    if (index < 0 || m_notes.at(index) == copy)
        return;
    replaceNote(index, copy);
    const std::optional<Note> selected = selectedNote();
    if (selected && selected->id == noteId)
        bumpSummaryRevision();
}

void WorkspaceStore::applySavedNote(const Note &saved)
{
    const qsizetype index = indexOfNote(saved.id);
    if (index < 0)
        return;
    Note updated = m_notes.at(index);
    updated.updatedAt = saved.updatedAt;
    updated.version = saved.version;
    if (saved.shareToken)
        updated.shareToken = saved.shareToken;
    if (!m_pendingSaves.contains(saved.id)) {
        updated.summary = saved.summary;
        updated.keyPoints = saved.keyPoints;
        updated.actionItems = saved.actionItems;
    }
    replaceNote(index, updated);
}

void WorkspaceStore::replaceMergedNote(const Note &merged)
{
    const qsizetype index = indexOfNote(merged.id);
    if (index < 0)
        return;
    replaceNote(index, merged);
    const std::optional<Note> selected = selectedNote();
    if (selected && selected->id == merged.id)
        bumpSummaryRevision();
}

Note WorkspaceStore::mergeNoteVersions(const Note &local, const std::optional<Note> &base,
                                       const Note &remote, MergeReport *report)
{
    if (!base) {
        Note merged = local;
        merged.version = remote.version;
        merged.updatedAt = remote.updatedAt;
        return merged;
    }
    const Note &b = *base;
    Note merged = remote;
    if (local.title != b.title)
        merged.title = local.title;
    if (local.content != b.content) {
        merged.content = local.content;
        merged.summary = local.summary;
        // Both sides wrote into the text: their lines are merged, and only lines both changed
        // fall back to the local side.
        if (remote.content != b.content && local.content && remote.content && b.content) {
            const TextMerge text = TextMerge::of(*b.content, *local.content, *remote.content);
            merged.content = text.text;
            const QString preview = notePreviewText(text.text, QString());
            if (!preview.isEmpty())
                merged.summary = preview;
            if (report) {
                report->overlaps += text.overlaps;
                report->linesLost += text.linesLost;
            }
        }
    }
    if (local.summaries != b.summaries)
        merged.summaries = local.summaries;
    if (local.actionItems != b.actionItems)
        merged.actionItems = local.actionItems;
    if (local.transcript != b.transcript)
        merged.transcript = local.transcript;
    if (local.speakers != b.speakers)
        merged.speakers = local.speakers;
    if (local.tags != b.tags)
        merged.tags = local.tags;
    if (local.isFavourite != b.isFavourite)
        merged.isFavourite = local.isFavourite;
    merged.processingMode = local.processingMode;
    return merged;
}

// --- Flushing, selection, sign-out, quit ------------------------------------------------------

QCoro::Task<bool> WorkspaceStore::flushPendingSave()
{
    for (auto &[id, task] : m_saveTasks)
        task->cancel();
    if (m_pendingSaves.isEmpty())
        co_return true;
    QPointer<WorkspaceStore> guard(this);
    QStringList ids = m_pendingSaves.keys();
    ids.sort();
    bool allSaved = true;
    for (const QString &id : std::as_const(ids)) {
        const std::optional<Note> pending = pendingSave(id);
        if (!pending)
            continue;
        auto awaited = saveNote(*pending, true);
        const bool saved = co_await std::move(awaited);
        if (!guard)
            co_return false;
        allSaved = allSaved && saved;
    }
    if (!allSaved)
        setSaveStatus(SaveStatus::error);
    co_return allSaved;
}

void WorkspaceStore::requestFlushPendingSave()
{
    [](QPointer<WorkspaceStore> store) -> QCoro::Task<> {
        if (store) {
            auto awaited = store->flushPendingSave();
            co_await std::move(awaited);
        }
    }(this);
}

QCoro::Task<> WorkspaceStore::signOut()
{
    QPointer<WorkspaceStore> guard(this);
    auto awaited = flushPendingSave();
    co_await std::move(awaited);
    if (guard && onSignOutRequested)
        onSignOutRequested(false);
}

QString WorkspaceStore::unsentEditsMessage(qsizetype notes)
{
    if (notes == 1)
        return QStringLiteral("An edit of one note could not be sent. It is kept on this computer "
                              "and sent when you sign in to this account again.");
    return QStringLiteral("Edits of %1 notes could not be sent. They are kept on this computer "
                          "and sent when you sign in to this account again.")
        .arg(notes);
}

void WorkspaceStore::requestSignOut()
{
    [](QPointer<WorkspaceStore> store) -> QCoro::Task<> {
        if (store) {
            auto awaited = store->signOut();
            co_await std::move(awaited);
        }
    }(this);
}

bool WorkspaceStore::applicationWillTerminate(std::chrono::milliseconds limit)
{
    // On disk first: whatever the wait below achieves, nothing typed is lost.
    if (m_pendingWriteScheduled)
        writePendingEdits();
    if (m_pendingSaves.isEmpty())
        return true;
    // The process ends when this returns, so the edits are written here, within a bound, while
    // the network still gets events.
    struct State
    {
        bool finished = false;
        bool saved = false;
        QEventLoop loop;
    };
    auto state = std::make_shared<State>();
    [](QPointer<WorkspaceStore> store, std::shared_ptr<State> state) -> QCoro::Task<> {
        bool saved = false;
        if (store) {
            auto flushing = store->flushPendingSave();
            saved = co_await std::move(flushing);
        }
        state->saved = saved;
        state->finished = true;
        state->loop.quit();
    }(this, state);
    if (!state->finished) {
        QTimer::singleShot(limit, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    return state->finished && state->saved;
}

} // namespace vesko
