#include "store/workspace_store.h"

#include "model/note_content.h"
#include "service/workspace_api.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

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
}

void WorkspaceStore::clearPendingSave(const QString &noteId)
{
    m_pendingSaves.remove(noteId);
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
        auto awaited = saveNote(*pending, true, token);
        co_await std::move(awaited);
    });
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
    if (m_pendingSaves.contains(note.id))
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
    const qsizetype index = indexOfNote(noteId);
    if (index < 0)
        return;
    Note note = m_notes.at(index);
    if (turnIndex < 0 || turnIndex >= note.transcript.size())
        return;
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return;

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

    const Speaker *target = nullptr;
    for (const Speaker &speaker : std::as_const(note.speakers)) {
        if (speaker.id == trimmed || speaker.label.toLower() == trimmed.toLower()) {
            target = &speaker;
            break;
        }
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
}

// --- Saving ----------------------------------------------------------------------------------

QCoro::Task<bool> WorkspaceStore::saveNote(Note note, bool updatesStatus, CancellationToken token)
{
    QPointer<WorkspaceStore> guard(this);
    if (updatesStatus)
        setSaveStatus(SaveStatus::saving);
    const QString id = note.id;
    m_inFlightSaves.insert(id);

    Note sending = std::move(note);
    for (int resends = 0;; ++resends) {
        std::optional<qint64> baseVersion = sending.version;
        if (const auto base = m_serverBase.constFind(id);
            base != m_serverBase.cend() && base->version)
            baseVersion = base->version;

        std::optional<Note> saved;
        std::exception_ptr failure;
        try {
            auto awaited = m_api->saveNote(sending, baseVersion, token);
            saved = co_await std::move(awaited);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!guard)
            co_return false;

        if (saved) {
            m_serverBase.insert(saved->id, *saved);
            // Only what was actually sent is confirmed; an edit made meanwhile stays pending.
            if (const auto pending = pendingSave(id); pending && *pending == sending)
                clearPendingSave(id);
            applySavedNote(*saved);
            if (updatesStatus && !m_pendingSaves.contains(id))
                setSaveStatus(SaveStatus::saved);
            scheduleCacheSave();
            m_inFlightSaves.remove(id);
            co_return true;
        }

        if (const Note *remote = conflictNote(failure)) {
            const Note remoteNote = *remote;
            const auto base = m_serverBase.constFind(id);
            const Note merged = mergeNoteVersions(
                sending, base == m_serverBase.cend() ? std::nullopt : std::optional<Note>(*base),
                remoteNote);
            m_serverBase.insert(remoteNote.id, remoteNote);
            replaceMergedNote(merged);
            if (m_pendingSaves.contains(merged.id))
                setPendingSave(merged);
            showToast(kMergedToast, false, false);
            if (resends == 2) {
                if (updatesStatus)
                    setSaveStatus(SaveStatus::error);
                m_inFlightSaves.remove(id);
                co_return false;
            }
            sending = merged;
            continue;
        }

        handleError(failure, true);
        if (!guard)
            co_return false;
        // A save cut short by a newer edit or a flush is no failure: its successor reports.
        if (updatesStatus && !isCancellation(failure))
            setSaveStatus(SaveStatus::error);
        m_inFlightSaves.remove(id);
        co_return false;
    }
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
                                       const Note &remote)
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
