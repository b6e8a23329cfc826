#include "store/workspace_store.h"

#include "model/note_cache.h"
#include "model/note_content.h"
#include "service/workspace_api.h"
#include "store/text_merge.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDeadlineTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace vesko {

using namespace NoteContent;

namespace {

constexpr std::chrono::milliseconds kSaveDebounce { 1000 };
const QString kMergedToast
    = QStringLiteral("This note was also edited on another device. Changes merged.");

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

// Whether `line` is in `held` as it is or grown by an edit: as a whole, not as part of a word.
bool holdsLine(const QString &held, const QString &line)
{
    for (qsizetype at = held.indexOf(line); at >= 0; at = held.indexOf(line, at + 1)) {
        const qsizetype end = at + line.size();
        if ((at == 0 || !held.at(at - 1).isLetterOrNumber())
            && (end == held.size() || !held.at(end).isLetterOrNumber()))
            return true;
    }
    return false;
}

// Whether the service's copy holds `written`, a write of ours whose answer never came back. The
// write was made on the service's copy known then; only one write made on a copy can have been
// taken, so a write made on an older copy than the one known now is in that copy or nowhere.
// The service holds it when it holds every line the write added to that copy, as it was or
// grown by an edit of the other device. A write not found is taken as not arrived: its lines
// then meet the service's as lines added on both sides, which keeps both.
bool holdsWrite(const Note &remote, const Note &written, const std::optional<Note> &base)
{
    if (sameEditableFields(written, remote))
        return true;
    if (!base || written.version != base->version)
        return false;
    const QString was = base->content.value_or(QString());
    const QString now = written.content.value_or(QString());
    if (was == now)
        return written.title != base->title && remote.title == written.title;
    const QStringList held = remote.content.value_or(QString()).split(u'\n');
    const auto isHeld = [&](const QString &line) {
        return std::any_of(held.cbegin(), held.cend(),
                           [&](const QString &h) { return holdsLine(h, line); });
    };
    bool evidence = false;
    for (const QString &line : TextMerge::linesMissing(was, now)) {
        if (line.trimmed().isEmpty())
            continue;
        if (!isHeld(line))
            return false;
        evidence = true;
    }
    return evidence;
}

// A text this long (both sides' lines together) may take a merge longer than a frame.
constexpr qsizetype kLongText = 2000;
// After so many merges that an edit overtook, the next runs here, so that typing cannot keep a
// save waiting.
constexpr int kMergeAttemptsOffThread = 3;

bool isLongText(const Note &local, const Note &remote)
{
    qsizetype lines = local.content.value_or(QString()).count(u'\n')
        + remote.content.value_or(QString()).count(u'\n');
    for (const Note *note : { &local, &remote }) {
        for (const NoteSummary &summary : note->summaries)
            lines += summary.content.count(u'\n');
    }
    return lines > kLongText;
}

} // namespace

void WorkspaceStore::rememberOwnWrite(const Note &note)
{
    QList<Note> &writes = m_ownWrites[note.id];
    writes.append(note);
    // Any of them may be the one the service holds, also after a long run of failed saves that
    // followed it; the texts mostly share their memory with the notes shown.
    if (writes.size() > 32)
        writes.removeFirst();
}

QCoro::Task<> WorkspaceStore::applyConflict(Note remote, Note &sending, bool &foreignChange,
                                            MergeReport &report)
{
    QPointer<WorkspaceStore> guard(this);
    const QString id = sending.id;
    for (int attempt = 0;; ++attempt) {
        // The newest local state: an edit made while the request was out holds everything that
        // was sent and more, so it is what meets the service's copy, and it is never replaced by
        // a merge of the older one.
        const Note local = pendingSave(id).value_or(sending);
        const auto found = m_serverBase.constFind(id);
        std::optional<Note> base
            = found == m_serverBase.cend() ? std::nullopt : std::optional<Note>(*found);
        // The service holds a write of ours whose answer was lost: that write is what both sides
        // have in common, so the local edits made after it are all that differs, and its lines
        // are not the other side's to add once more. The newest such write counts.
        const QList<Note> ownWrites = m_ownWrites.value(id);
        for (qsizetype k = ownWrites.size() - 1; k >= 0; --k) {
            if (holdsWrite(remote, ownWrites.at(k), base)) {
                base = ownWrites.at(k);
                break;
            }
        }

        MergeReport decided;
        Note merged;
        if (attempt < kMergeAttemptsOffThread && isLongText(local, remote)) {
            // The merge of a long text can take longer than a frame: it runs on a worker, and
            // its result is taken here, in order with everything else the store does. An edit
            // made meanwhile is newer than what was merged, so the merge starts again on it.
            QFuture<std::pair<Note, MergeReport>> running
                = QtConcurrent::run([local, base, remote] {
                      MergeReport made;
                      Note note = mergeNoteVersions(local, base, remote, &made);
                      return std::pair { std::move(note), std::move(made) };
                  });
            auto done = co_await running;
            if (!guard)
                co_return;
            if (pendingSave(id).value_or(sending) != local)
                continue;
            merged = std::move(done.first);
            decided = std::move(done.second);
        } else {
            merged = mergeNoteVersions(local, base, remote, &decided);
        }
        foreignChange
            = !(base && sameEditableFields(*base, remote)) && changedElsewhere(local, base, remote);
        report = std::move(decided);
        m_serverBase.insert(remote.id, remote);
        m_newestRemote.remove(remote.id);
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
            auto merging = applyConflict(remoteNote, sending, foreignChange, report);
            co_await std::move(merging);
            if (!guard)
                co_return false;
            if (foreignChange)
                showToast(report.toastText(), false, false);
            if (resends == 2) {
                if (updatesStatus)
                    setSaveStatus(SaveStatus::error);
                endSaveTurn(id);
                adoptNewestRemote(id);
                co_return false;
            }
            continue;
        }

        // The request may have reached the service before it failed on the way back; the copy
        // it was made on is kept with it.
        Note written = sending;
        written.version = baseVersion;
        rememberOwnWrite(written);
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

QString WorkspaceStore::MergeReport::toastText() const
{
    if (kept.isEmpty())
        return kMergedToast;
    QStringList fields;
    for (const Kept &field : kept) {
        fields.append(field.linesLost > 0 ? QStringLiteral("%1 (%2 of their lines not kept)")
                                                .arg(field.field)
                                                .arg(field.linesLost)
                                          : field.field);
    }
    return (withoutBase ? QStringLiteral("This note was also edited on another device. With no "
                                         "earlier version to merge on, your version was kept: %1.")
                        : QStringLiteral("This note was also edited on another device. Where you "
                                         "both changed the same lines, your version was kept: %1."))
        .arg(fields.join(QStringLiteral(", ")));
}

namespace {

QString summaryName(const NoteSummary &summary)
{
    return QStringLiteral("the summary \u201c%1\u201d").arg(summary.templateName);
}

// The tabs of both sides by id: each tab's text merged as the note's text is, a tab one side
// added kept, a tab one side removed dropped unless the other side changed it meanwhile; where
// both changed a tab's other fields, the local ones.
QList<NoteSummary> mergeSummaries(const QList<NoteSummary> &local, const QList<NoteSummary> &base,
                                  const QList<NoteSummary> &remote,
                                  WorkspaceStore::MergeReport *report)
{
    const auto find = [](const QList<NoteSummary> &list, const QString &id) {
        const auto at = std::find_if(list.cbegin(), list.cend(),
                                     [&](const NoteSummary &summary) { return summary.id == id; });
        return at == list.cend() ? nullptr : &*at;
    };
    const auto keep = [&](const QString &field, int linesLost) {
        if (report)
            report->kept.append({ field, linesLost });
    };
    QList<NoteSummary> merged;
    for (const NoteSummary &theirs : remote) {
        const NoteSummary *mine = find(local, theirs.id);
        const NoteSummary *was = find(base, theirs.id);
        if (!mine) {
            // Removed here: gone, unless they changed it since, which is kept with what it holds.
            if (!was || *was != theirs)
                merged.append(theirs);
            continue;
        }
        if (!was) {
            merged.append(*mine);
            if (*mine != theirs)
                keep(summaryName(*mine),
                     TextMerge::linesMissing(mine->content, theirs.content).size());
            continue;
        }
        NoteSummary tab = theirs;
        const TextMerge text = TextMerge::of(was->content, mine->content, theirs.content);
        tab.content = text.text;
        bool keptMine = text.overlaps > 0;
        const auto field = [&](auto NoteSummary::*member) {
            if (mine->*member == was->*member)
                return;
            keptMine
                = keptMine || (theirs.*member != was->*member && theirs.*member != mine->*member);
            tab.*member = mine->*member;
        };
        field(&NoteSummary::templateId);
        field(&NoteSummary::templateName);
        field(&NoteSummary::createdAt);
        if (keptMine)
            keep(summaryName(tab), text.linesLost);
        merged.append(tab);
    }
    for (const NoteSummary &mine : local) {
        if (find(remote, mine.id))
            continue;
        const NoteSummary *was = find(base, mine.id);
        if (!was) {
            merged.append(mine); // added here
        } else if (mine != *was) {
            // Removed there while changed here: kept, and told.
            merged.append(mine);
            keep(summaryName(mine), 0);
        }
    }
    return merged;
}

QString itemName(const ActionItem &item)
{
    return QStringLiteral("the action item \u201c%1\u201d").arg(item.text);
}

// The action items of both sides by id: an item changed on one side only takes that change (a
// tick here and a tick of the next item there are both kept), an item one side added is kept,
// one removed on one side is dropped unless the other changed it meanwhile; where both changed
// one item differently, the local one.
QList<ActionItem> mergeActionItems(const QList<ActionItem> &local, const QList<ActionItem> &base,
                                   const QList<ActionItem> &remote,
                                   WorkspaceStore::MergeReport *report)
{
    const auto find = [](const QList<ActionItem> &list, const QString &id) {
        const auto at = std::find_if(list.cbegin(), list.cend(),
                                     [&](const ActionItem &item) { return item.id == id; });
        return at == list.cend() ? nullptr : &*at;
    };
    const auto keep = [&](const ActionItem &item) {
        if (report)
            report->kept.append({ itemName(item), 0 });
    };
    QList<ActionItem> merged;
    for (const ActionItem &theirs : remote) {
        const ActionItem *mine = find(local, theirs.id);
        const ActionItem *was = find(base, theirs.id);
        if (!mine) {
            if (!was || *was != theirs)
                merged.append(theirs);
            continue;
        }
        if (was && *mine == *was) {
            merged.append(theirs);
            continue;
        }
        if ((was ? theirs != *was : true) && theirs != *mine)
            keep(*mine);
        merged.append(*mine);
    }
    for (const ActionItem &mine : local) {
        if (find(remote, mine.id))
            continue;
        const ActionItem *was = find(base, mine.id);
        if (!was) {
            merged.append(mine);
        } else if (mine != *was) {
            merged.append(mine);
            keep(mine);
        }
    }
    return merged;
}

const QString kTitle = QStringLiteral("the title");
const QString kText = QStringLiteral("the text");

} // namespace

Note WorkspaceStore::mergeNoteVersions(const Note &local, const std::optional<Note> &base,
                                       const Note &remote, MergeReport *report)
{
    const auto keep = [&](const QString &field, int linesLost) {
        if (report)
            report->kept.append({ field, linesLost });
    };
    if (!base) {
        // Nothing to merge on: this side's note is kept whole, and whatever of the service's
        // copy differs is named.
        Note merged = local;
        merged.version = remote.version;
        merged.updatedAt = remote.updatedAt;
        if (report)
            report->withoutBase = true;
        if (local.title != remote.title)
            keep(kTitle, 0);
        if (local.content != remote.content)
            keep(kText,
                 TextMerge::linesMissing(local.content.value_or(QString()),
                                         remote.content.value_or(QString()))
                     .size());
        for (const NoteSummary &theirs : remote.summaries) {
            const auto mine
                = std::find_if(local.summaries.cbegin(), local.summaries.cend(),
                               [&](const NoteSummary &summary) { return summary.id == theirs.id; });
            if (mine == local.summaries.cend() || *mine != theirs)
                keep(summaryName(theirs),
                     TextMerge::linesMissing(
                         mine == local.summaries.cend() ? QString() : mine->content, theirs.content)
                         .size());
        }
        if (local.actionItems != remote.actionItems)
            keep(QStringLiteral("the action items"), 0);
        if (local.transcript != remote.transcript)
            keep(QStringLiteral("the transcript"), 0);
        if (local.speakers != remote.speakers)
            keep(QStringLiteral("the speakers"), 0);
        if (local.tags != remote.tags)
            keep(QStringLiteral("the tags"), 0);
        if (local.isFavourite != remote.isFavourite)
            keep(QStringLiteral("the favourite mark"), 0);
        return merged;
    }
    const Note &b = *base;
    Note merged = remote;
    // A field both sides changed, to different values: the local one, and the user hears of it.
    const auto take = [&](auto Note::*member, const QString &field) {
        if (local.*member == b.*member)
            return;
        if (remote.*member != b.*member && remote.*member != local.*member)
            keep(field, 0);
        merged.*member = local.*member;
    };
    take(&Note::title, kTitle);
    if (local.content != b.content) {
        merged.content = local.content;
        merged.summary = local.summary;
        if (remote.content != b.content && remote.content != local.content) {
            if (local.content && remote.content && b.content) {
                // Both sides wrote into the text: their lines are merged, and only lines both
                // changed fall back to the local side.
                const TextMerge text = TextMerge::of(*b.content, *local.content, *remote.content);
                merged.content = text.text;
                const QString preview = notePreviewText(text.text, QString());
                if (!preview.isEmpty())
                    merged.summary = preview;
                if (text.overlaps > 0)
                    keep(kText, text.linesLost);
            } else {
                keep(kText,
                     TextMerge::linesMissing(local.content.value_or(QString()),
                                             remote.content.value_or(QString()))
                         .size());
            }
        }
    }
    if (local.summaries != b.summaries) {
        merged.summaries = remote.summaries == b.summaries
            ? local.summaries
            : mergeSummaries(local.summaries, b.summaries, remote.summaries, report);
    }
    if (local.actionItems != b.actionItems) {
        merged.actionItems = remote.actionItems == b.actionItems
            ? local.actionItems
            : mergeActionItems(local.actionItems, b.actionItems, remote.actionItems, report);
    }
    take(&Note::transcript, QStringLiteral("the transcript"));
    take(&Note::speakers, QStringLiteral("the speakers"));
    take(&Note::tags, QStringLiteral("the tags"));
    take(&Note::isFavourite, QStringLiteral("the favourite mark"));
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
