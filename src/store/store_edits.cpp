#include "store/workspace_store.h"

#include "model/note_cache.h"
#include "model/note_content.h"
#include "platform/logging.h"
#include "service/workspace_api.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDeadlineTimer>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace vesko {

VESKO_DECLARE_LOGGING_CATEGORY(lcStore)

using namespace NoteContent;

namespace {

constexpr std::chrono::milliseconds kSaveDebounce { 1000 };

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
        edits.append({ *it, base == m_serverBase.cend() ? std::nullopt : std::optional(*base),
                       unconfirmedWritesOf(it.key()), m_seenCopies.value(it.key()),
                       m_rebasedOnto.value(it.key()), m_copiesLost.contains(it.key()) });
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
    struct Toggle
    {
        QString text;
        bool done = false;
        qsizetype occurrence = 0;
    };
    std::optional<Toggle> toggle;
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
            if (item.done != previousDone) {
                // Items of one text each own one of its task lines, in order: the line is found
                // by the item's place among them, as the lines match their text without case.
                const QString text = cleanActionItemText(item.text);
                const qsizetype earlier
                    = std::count_if(items.cbegin(), items.cend(), [&](const ActionItem &before) {
                          return cleanActionItemText(before.text).compare(text, Qt::CaseInsensitive)
                              == 0;
                      });
                toggle = Toggle { text, item.done, earlier };
            }
        }
        items.append(std::move(item));
    }
    note.actionItems = std::move(items);
    if (toggle && note.content && !note.content->isEmpty()) {
        note.content
            = toggleChecklistItem(*note.content, toggle->text, toggle->done, toggle->occurrence);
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

// After so many merges that an edit overtook, the next runs here, so that typing cannot keep a
// save waiting.
constexpr int kMergeAttemptsOffThread = 3;

} // namespace

QList<Note> WorkspaceStore::unconfirmedWritesOf(const QString &noteId) const
{
    QList<Note> notes;
    for (const UnconfirmedWrite &write : m_unconfirmedWrites.value(noteId))
        notes.append(write.note);
    return notes;
}

bool WorkspaceStore::addTry(QList<UnconfirmedWrite> &writes, const Note &written)
{
    // One copy, its tries counted, so that the record grows with what is unsent and not with
    // every try.
    for (UnconfirmedWrite &write : writes) {
        if (write.note.version == written.version
            && NoteMerge::sameEditableFields(write.note, written)) {
            ++write.triesOut;
            return false;
        }
    }
    writes.append({ written, 1 });
    return true;
}

void WorkspaceStore::rememberUnconfirmedWrite(const Note &written)
{
    // Every one is kept until the service's copies prove it did not arrive: any of them may be
    // the one the service holds, also after a long run of failed saves that followed it.
    if (!addTry(m_unconfirmedWrites[written.id], written))
        return;
    pruneDisprovedWrites(written.id);
    schedulePendingWrite();
}

void WorkspaceStore::forgetUnconfirmedWrite(const Note &written)
{
    const auto writes = m_unconfirmedWrites.find(written.id);
    if (writes == m_unconfirmedWrites.end())
        return;
    // This try is answered; an earlier try of the same write may still be of unknown fate.
    for (qsizetype k = 0; k < writes->size(); ++k) {
        UnconfirmedWrite &write = (*writes)[k];
        if (write.note.version != written.version
            || !NoteMerge::sameEditableFields(write.note, written))
            continue;
        if (--write.triesOut > 0)
            return;
        writes->removeAt(k);
        break;
    }
    if (writes->isEmpty())
        m_unconfirmedWrites.erase(writes);
    schedulePendingWrite();
}

QSet<qint64> WorkspaceStore::decidingVersions(const QString &noteId) const
{
    // A write made on version v that arrived became the service's copy v + 1: only that copy
    // tells whether it did. Writes are made on the base, so its next version is asked for too,
    // before any write of it was recorded.
    QSet<qint64> versions;
    for (const UnconfirmedWrite &write : m_unconfirmedWrites.value(noteId)) {
        if (write.note.version)
            versions.insert(*write.note.version + 1);
    }
    if (const auto base = m_serverBase.constFind(noteId);
        base != m_serverBase.cend() && base->version)
        versions.insert(*base->version + 1);
    return versions;
}

void WorkspaceStore::rememberSeenCopy(const Note &copy)
{
    if (!copy.version
        || (!m_unconfirmedWrites.contains(copy.id) && !m_pendingSaves.contains(copy.id)
            && !m_inFlightSaves.contains(copy.id)))
        return;
    if (!decidingVersions(copy.id).contains(*copy.version))
        return;
    QList<Note> &seen = m_seenCopies[copy.id];
    if (std::any_of(seen.cbegin(), seen.cend(),
                    [&](const Note &known) { return known.version == copy.version; }))
        return;
    seen.append(copy);
    pruneDisprovedWrites(copy.id);
    schedulePendingWrite();
}

void WorkspaceStore::pruneDisprovedWrites(const QString &noteId)
{
    const auto writes = m_unconfirmedWrites.find(noteId);
    if (writes == m_unconfirmedWrites.end())
        return;
    QList<Note> known = m_seenCopies.value(noteId);
    if (const auto newest = m_newestRemote.constFind(noteId); newest != m_newestRemote.cend())
        known.append(*newest);
    // The service's copy of the version such a write would have made is another: it never
    // arrived, and no later answer can change that.
    writes->removeIf([&](const UnconfirmedWrite &write) {
        if (!write.note.version)
            return false;
        return std::any_of(known.cbegin(), known.cend(), [&](const Note &copy) {
            return copy.version == *write.note.version + 1
                && !NoteMerge::sameEditableFields(copy, write.note);
        });
    });
    if (writes->isEmpty())
        m_unconfirmedWrites.erase(writes);
}

void WorkspaceStore::forgetWriteHistory(const QString &noteId)
{
    // A summary whose answer was lost is in the service's copy now or nowhere, as a write is; one
    // still out may yet be written into a later copy.
    if (const auto requests = m_summaryRequests.find(noteId); requests != m_summaryRequests.end()) {
        requests->removeIf([](const SummaryRequestOut &request) { return request.answerLost; });
        if (requests->isEmpty())
            m_summaryRequests.erase(requests);
    }
    const bool hadWrites = m_unconfirmedWrites.remove(noteId) > 0;
    const bool hadSeen = m_seenCopies.remove(noteId) > 0;
    m_rebasedOnto.remove(noteId);
    const bool hadLostCopies = m_copiesLost.remove(noteId);
    if (hadWrites || hadSeen || hadLostCopies)
        schedulePendingWrite();
}

NoteMerge::MergeBase WorkspaceStore::mergeBaseFor(const Note &remote) const
{
    const auto confirmed = m_serverBase.constFind(remote.id);
    QList<Note> seen = m_seenCopies.value(remote.id);
    if (const auto newest = m_newestRemote.constFind(remote.id); newest != m_newestRemote.cend())
        seen.append(*newest);
    NoteMerge::MergeBase base = NoteMerge::chooseMergeBase(
        confirmed == m_serverBase.cend() ? std::nullopt : std::optional<Note>(*confirmed),
        m_rebasedOnto.value(remote.id), unconfirmedWritesOf(remote.id), seen, remote);
    base.historyLost = m_copiesLost.contains(remote.id);
    return base;
}

QCoro::Task<> WorkspaceStore::applyConflict(Note remote, Note &sending, bool &foreignChange,
                                            MergeReport &report)
{
    QPointer<WorkspaceStore> guard(this);
    const QString id = sending.id;
    rememberSeenCopy(remote);
    for (int attempt = 0;; ++attempt) {
        // The newest local state: an edit made while the request was out holds everything that
        // was sent and more, so it is what meets the service's copy, and it is never replaced by
        // a merge of the older one.
        const Note local = pendingSave(id).value_or(sending);
        const NoteMerge::MergeBase base = mergeBaseFor(remote);

        MergeReport decided;
        Note merged;
        if (attempt < kMergeAttemptsOffThread && !NoteMerge::isQuick(local, base, remote)) {
            // The merge of long texts can take longer than a frame: it runs on a worker, and
            // its result is taken here, in order with everything else the store does. An edit
            // made meanwhile is newer than what was merged, so the merge starts again on it.
            QFuture<std::pair<Note, MergeReport>> running
                = NoteMerge::mergeOnBaseOnAWorker(local, base, remote);
            auto done = co_await running;
            if (!guard)
                co_return;
            if (pendingSave(id).value_or(sending) != local)
                continue;
            merged = std::move(done.first);
            decided = std::move(done.second);
        } else {
            merged = NoteMerge::mergeOnBase(local, base, remote, &decided);
        }
        // A conflict with our own earlier write (its answer lost on the way) or with a summary
        // we asked for is no change of another device: only a change the service holds over
        // every version of ours it may hold, and over what those summaries wrote, is. What could
        // not be decided is said all the same.
        foreignChange
            = NoteMerge::changedByAnother(local, base, remote, summaryRequestsOf(remote.id));
        report = std::move(decided);
        m_serverBase.insert(remote.id, remote);
        m_newestRemote.remove(remote.id);
        // Every write made before is in the service's copy now or nowhere: the merge has taken
        // what both sides hold, and the resend is made on this copy.
        forgetWriteHistory(remote.id);
        replaceMergedNote(merged);
        if (m_pendingSaves.contains(merged.id))
            setPendingSave(merged);
        sending = merged;
        co_return;
    }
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

        // On disk before it goes out, with the version it was made on: whatever cuts the answer
        // off (a quit, a crash, a dead link), the next merge knows this may be the service's
        // copy instead of taking it for another device's.
        Note written = sending;
        written.version = baseVersion;
        rememberUnconfirmedWrite(written);
        writePendingEdits();
        auto recording = m_cache->pendingWritten();
        const bool recorded = co_await std::move(recording);
        if (!guard)
            co_return false;
        if (!recorded) {
            // The disk refuses the record. The save goes out all the same: the service is then
            // the only place the edit can outlive this run. Until a write of the file succeeds,
            // nothing tells that it is kept on this computer.
            qCWarning(lcStore) << "the pending edits could not be written; the save of a note "
                                  "goes out unrecorded";
        }
        if (m_isTornDown) {
            // Nothing more reaches the account's files, so nothing may go out unrecorded; the
            // edit itself is on disk for the next start.
            forgetUnconfirmedWrite(written);
            endSaveTurn(id);
            co_return false;
        }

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
        if (remote && NoteMerge::sameEditableFields(sending, *remote)) {
            // The service already holds exactly this: an earlier write of ours whose answer was
            // lost. Nothing to merge, nothing to announce, nothing to send again.
            saved = *remote;
        }

        if (saved) {
            forgetWriteHistory(id);
            m_serverBase.insert(saved->id, *saved);
            // A copy the sync held back meanwhile may be newer than this save (another device
            // saved after it): it is taken once nothing holds the note back any more.
            const auto newest = m_newestRemote.constFind(id);
            const bool newerHeldBack = newest != m_newestRemote.cend() && newest->version
                && saved->version && *newest->version > *saved->version;
            if (!newerHeldBack)
                m_newestRemote.remove(id);
            // Only what was actually sent is confirmed; an edit made meanwhile stays pending.
            const auto pending = pendingSave(id);
            const bool confirmsPending = pending && *pending == sending;
            if (confirmsPending)
                clearPendingSave(id);
            else if (pending)
                schedulePendingWrite(); // its base moved on
            applySavedNote(*saved);
            if (confirmsPending && !m_isTornDown) {
                // The pending file forgets the edit on the next turn, and with it the version it
                // was made on: the notes file holds the saved copy before that (the cache writes
                // in order), or a crash in between would leave the older copy as the base of what
                // comes next, and our own write would meet us as another device's.
                m_cache->save(notesForCache(), m_cursor);
            }
            if (updatesStatus && !m_pendingSaves.contains(id))
                setSaveStatus(SaveStatus::saved);
            scheduleCacheSave();
            endSaveTurn(id);
            if (newerHeldBack)
                adoptNewestRemote(id);
            co_return true;
        }

        if (remote) {
            // Refused: this write is not the service's copy, whatever earlier ones may be.
            forgetUnconfirmedWrite(written);
            const Note remoteNote = *remote;
            bool foreignChange = true;
            MergeReport report;
            auto merging = applyConflict(remoteNote, sending, foreignChange, report);
            co_await std::move(merging);
            if (!guard)
                co_return false;
            if (foreignChange || !report.isEmpty())
                showToast(report.toastText(foreignChange ? MergeReport::Lead::anotherDevice
                                                         : MergeReport::Lead::none),
                          false, false);
            if (resends == 2) {
                if (updatesStatus)
                    setSaveStatus(SaveStatus::error);
                endSaveTurn(id);
                adoptNewestRemote(id);
                co_return false;
            }
            continue;
        }

        // Refused outright, or never out of this machine: nothing of it reached the service.
        // Any other failure may have come after the service kept it, and its record stays.
        bool refused = false;
        try {
            std::rethrow_exception(failure);
        } catch (const VeskoAPIError &apiError) {
            refused = apiError.isRefusal() || apiError.wasNeverSent();
        } catch (...) {
        }
        if (refused)
            forgetUnconfirmedWrite(written);
        handleError(failure, true);
        if (!guard)
            co_return false;
        if (updatesStatus && !isCancellation(failure))
            setSaveStatus(SaveStatus::error);
        endSaveTurn(id);
        adoptNewestRemote(id);
        if (!refused && !isCancellation(failure)) {
            // What the service holds is read at once, while its copy of the version such a write
            // would have made is most likely still the newest: only that copy can tell.
            auto reading = readAfterLostAnswer();
            co_await std::move(reading);
        }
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
    return NoteMerge::mergeNoteVersions(local, base, remote, report);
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

QString WorkspaceStore::unsentEditsMessage(qsizetype notes, bool keptHere)
{
    if (!keptHere && notes == 1)
        return QStringLiteral("An edit of one note could not be sent, and this computer could not "
                              "keep it either.");
    if (!keptHere)
        return QStringLiteral("Edits of %1 notes could not be sent, and this computer could not "
                              "keep them either.")
            .arg(notes);
    if (notes == 1)
        return QStringLiteral("An edit of one note could not be sent. It is kept on this computer "
                              "and sent when you sign in to this account again.");
    return QStringLiteral("Edits of %1 notes could not be sent. They are kept on this computer "
                          "and sent when you sign in to this account again.")
        .arg(notes);
}

bool WorkspaceStore::arePendingEditsOnDisk() const
{
    return m_cache->isPendingOnDisk();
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
