#include "store/workspace_store.h"

#include "service/service_outcome.h"
#include "service/workspace_api.h"

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace vesko {

namespace {

const QString kDefaultTemplateId = QStringLiteral("default-summary");
const QString kNoTranscript = QStringLiteral("This note has no transcript to summarise.");
const QString kGenerateFailed = QStringLiteral("Could not generate the summary.");

// What a summary's toast says, and after it what merging it into an unsaved edit could not keep
// or decide.
QString withMergeNews(const QString &done, const QString &merged)
{
    return merged.isEmpty() ? done : done + QStringLiteral(". ") + merged;
}

} // namespace

bool WorkspaceStore::canRegenerate(const Note &note) const
{
    return isOwnNote(note) && note.status == Note::Status::ready
        && (!m_regenerating || m_regenerating->noteId != note.id) && !note.transcript.isEmpty();
}

std::optional<qint64> WorkspaceStore::newestVersionKnown(const QString &noteId) const
{
    std::optional<qint64> newest;
    const auto consider = [&](const std::optional<qint64> &version) {
        if (version && (!newest || *version > *newest))
            newest = version;
    };
    if (const auto base = m_serverBase.constFind(noteId); base != m_serverBase.cend())
        consider(base->version);
    if (const auto held = m_newestRemote.constFind(noteId); held != m_newestRemote.cend())
        consider(held->version);
    if (const Note *shown = noteById(noteId))
        consider(shown->version);
    return newest;
}

bool WorkspaceStore::isOvertaken(const Note &copy, quint64 askedAt) const
{
    const std::optional<qint64> known = newestVersionKnown(copy.id);
    if (!copy.version || !known || *copy.version >= *known)
        return false;
    // When every version known here was learned before the request went out, the service held
    // at least that one when it wrote this copy: it can then only be older because the note was
    // made anew (deleted and saved again, numbered from the start).
    return m_versionLearned.value(copy.id) >= askedAt;
}

QCoro::Task<QString> WorkspaceStore::takeAnsweredCopy(Note copy, quint64 askedAt)
{
    QPointer<WorkspaceStore> guard(this);
    const bool overtaken = isOvertaken(copy, askedAt);
    const bool held = protectedIds().contains(copy.id);
    if (overtaken) {
        // Newer copies of the service are known here (a save merged onto this one, a page of the
        // change feed): the service wrote them on this one, so they hold what it wrote, unless a
        // later write changed that on purpose. Taking it would undo them here, in the cache
        // beside a cursor already past them, and at the service with the next save.
        const auto base = m_serverBase.constFind(copy.id);
        const bool baseHoldsIt
            = base != m_serverBase.cend() && base->version && *base->version >= *copy.version;
        if (!held || baseHoldsIt) {
            rememberSeenCopy(copy);
            co_return QString();
        }
        // The edit shown was made on an older copy than this one, and the newer copy the sync
        // read is held apart until the edit is saved: what this one wrote goes into the edit
        // now, and the newer copy stays the one the cache holds.
    }
    if (!held) {
        m_serverBase.insert(copy.id, copy);
        m_newestRemote.remove(copy.id);
        const qsizetype index = indexOfNote(copy.id);
        if (index >= 0)
            replaceNote(index, copy);
        co_return QString();
    }

    // An edit typed while the summary was written is still unconfirmed and was made on the older
    // version, which stays its base: the note shows both, and the next save meets the service's
    // version as a conflict and merges it in instead of overwriting it.
    QString told;
    for (;;) {
        const qsizetype at = indexOfNote(copy.id);
        if (at < 0)
            break;
        const Note local = pendingSave(copy.id).value_or(m_notes.at(at));
        const NoteMerge::MergeBase base = mergeBaseFor(copy);
        MergeReport report;
        Note shown;
        if (NoteMerge::isQuick(local, base, copy)) {
            shown = NoteMerge::mergeOnBase(local, base, copy, &report);
        } else {
            // Too long for a frame: on a worker, and again on an edit made meanwhile.
            QFuture<std::pair<Note, MergeReport>> running
                = NoteMerge::mergeOnBaseOnAWorker(local, base, copy);
            auto done = co_await running;
            if (!guard)
                co_return QString();
            const qsizetype now = indexOfNote(copy.id);
            if (now < 0 || pendingSave(copy.id).value_or(m_notes.at(now)) != local)
                continue;
            shown = std::move(done.first);
            report = std::move(done.second);
        }
        // The service wrote this copy at our asking; only what the merge could not keep or
        // decide is news.
        told = report.toastText(MergeReport::Lead::none);
        if (overtaken && local.version && (!shown.version || *shown.version < *local.version)) {
            // The edit's copy is numbered on at least as far as the newest it was merged onto.
            shown.version = local.version;
            shown.updatedAt = local.updatedAt;
        }
        replaceNote(indexOfNote(copy.id), shown);
        if (m_pendingSaves.contains(copy.id))
            setPendingSave(shown);
        // The text shown now is made on this copy too: common ground with the service, as
        // the base the edit was made on is.
        m_rebasedOnto[copy.id].append(copy);
        break;
    }
    rememberSeenCopy(copy);
    if (!overtaken)
        m_newestRemote.insert(copy.id, copy);
    co_return told;
}

QCoro::Task<QString> WorkspaceStore::applyServerNote(Note note, quint64 askedAt)
{
    QPointer<WorkspaceStore> guard(this);
    const QString id = note.id;
    const Note *before = noteById(id);
    const std::optional<Note> shownBefore = before ? std::optional<Note>(*before) : std::nullopt;
    auto taking = takeAnsweredCopy(std::move(note), askedAt);
    const QString told = co_await std::move(taking);
    if (!guard)
        co_return QString();
    const Note *after = noteById(id);
    if (after && (!shownBefore || *after != *shownBefore))
        bumpSummaryRevision();
    scheduleCacheSave();
    co_return told;
}

quint64 WorkspaceStore::beginSummaryRequest(const QString &noteId, NoteMerge::SummaryRequest what)
{
    const quint64 askedAt = ++m_stamp;
    m_summaryRequests[noteId].append({ askedAt, std::move(what), false });
    return askedAt;
}

void WorkspaceStore::endSummaryRequest(const QString &noteId, quint64 askedAt,
                                       const std::exception_ptr &failure)
{
    const auto requests = m_summaryRequests.find(noteId);
    if (requests == m_summaryRequests.end())
        return;
    bool ofUnknownFate = false;
    if (failure && !isCancellation(failure)) {
        try {
            std::rethrow_exception(failure);
        } catch (const VeskoAPIError &error) {
            ofUnknownFate = !error.isRefusal() && !error.wasNeverSent();
        } catch (...) {
            ofUnknownFate = true;
        }
    }
    for (qsizetype k = 0; k < requests->size(); ++k) {
        SummaryRequestOut &request = (*requests)[k];
        if (request.askedAt != askedAt)
            continue;
        if (ofUnknownFate)
            request.answerLost = true;
        else
            requests->removeAt(k);
        break;
    }
    if (requests->isEmpty())
        m_summaryRequests.erase(requests);
}

QList<NoteMerge::SummaryRequest> WorkspaceStore::summaryRequestsOf(const QString &noteId) const
{
    QList<NoteMerge::SummaryRequest> requested;
    for (const SummaryRequestOut &request : m_summaryRequests.value(noteId))
        requested.append(request.what);
    return requested;
}

QCoro::Task<> WorkspaceStore::generateDefaultSummary(Note note)
{
    if (note.transcript.isEmpty()) {
        showToast(kNoTranscript, false, false);
        co_return;
    }
    QPointer<WorkspaceStore> guard(this);
    auto awaited = flushPendingSave();
    co_await std::move(awaited);
    if (!guard)
        co_return;
    const QString templateId = note.templateId.value_or(kDefaultTemplateId);
    setRegenerating(RegeneratingTemplate { note.id,
                                           sourceTag(note).value_or(QStringLiteral("Summary")),
                                           QStringLiteral("summary"), false });

    const QString mode = QStringLiteral("replace");
    const quint64 askedAt
        = beginSummaryRequest(note.id, { NoteMerge::SummaryRequest::Kind::main, QString() });
    auto regenerating = outcomeOf(m_api->regenerate(note.id, templateId, mode, std::nullopt));
    const ServiceOutcome<WorkspaceAPI::RegenerateResult> result = co_await std::move(regenerating);
    if (!guard)
        co_return;
    if (!result.failed()) {
        auto applying = applyServerNote(result.value->note, askedAt);
        const QString merged = co_await std::move(applying);
        if (!guard)
            co_return;
        endSummaryRequest(note.id, askedAt);
        setActiveNoteTab(QStringLiteral("summary"));
        showToast(withMergeNews(QStringLiteral("Summary generated"), merged), false, false);
    } else {
        endSummaryRequest(note.id, askedAt, result.error);
        handleError(result.error, true);
        showToast(errorMessage(result.error, kGenerateFailed), false, false);
    }
    setRegenerating(std::nullopt);
}

QCoro::Task<> WorkspaceStore::regenerateSummary(QString templateId, QString templateName)
{
    const std::optional<TemplateGalleryIntent> intent = m_templateGalleryIntent;
    // An intent that names its note applies to that note, never to one selected since.
    std::optional<Note> note;
    if (intent && intent->noteId) {
        if (const Note *named = noteById(*intent->noteId))
            note = *named;
    } else {
        note = selectedNote();
    }
    if (!intent || !note) {
        showToast(QStringLiteral("Please select a note first"), false, false);
        co_return;
    }
    if (note->transcript.isEmpty())
        throw VeskoAPIError::server(kNoTranscript);

    QPointer<WorkspaceStore> guard(this);
    auto awaited = flushPendingSave();
    co_await std::move(awaited);
    if (!guard)
        co_return;
    setTemplateGalleryIntent(std::nullopt);

    const bool isAppend = intent->kind == TemplateGalleryIntent::Kind::append;
    QString target;
    if (isAppend)
        target = QStringLiteral("summary:pending-")
            + QString::number(m_clock->now().toMSecsSinceEpoch());
    else if (intent->summaryId)
        target = QStringLiteral("summary:") + *intent->summaryId;
    else
        target = QStringLiteral("summary");
    setRegenerating(RegeneratingTemplate { note->id, templateName, target, isAppend });
    if (isAppend)
        setActiveNoteTab(target);

    const QString mode = isAppend ? QString("append") : QString("replace");
    const std::optional<QString> summaryId = isAppend ? std::nullopt : intent->summaryId;
    using RequestKind = NoteMerge::SummaryRequest::Kind;
    const quint64 askedAt = beginSummaryRequest(note->id,
                                                { isAppend        ? RequestKind::addedTab
                                                      : summaryId ? RequestKind::tab
                                                                  : RequestKind::main,
                                                  summaryId.value_or(QString()) });
    auto regenerating = outcomeOf(m_api->regenerate(note->id, templateId, mode, summaryId));
    const ServiceOutcome<WorkspaceAPI::RegenerateResult> result = co_await std::move(regenerating);
    if (!guard)
        co_return;
    if (!result.failed()) {
        auto applying = applyServerNote(result.value->note, askedAt);
        const QString merged = co_await std::move(applying);
        if (!guard)
            co_return;
        endSummaryRequest(note->id, askedAt);
        const QString tab = result.value->summaryId ? QString("summary:" + *result.value->summaryId)
                                                    : QString("summary");
        setActiveNoteTab(tab);
        const QString done = isAppend ? QString("Added a " + templateName + " tab")
                                      : QString("Summary rewritten as " + templateName);
        showToast(withMergeNews(done, merged), false, false);
    } else {
        endSummaryRequest(note->id, askedAt, result.error);
        handleError(result.error, true);
        showToast(errorMessage(result.error, kGenerateFailed), false, false);
        if (isAppend && m_activeNoteTab == target)
            setActiveNoteTab(QStringLiteral("summary"));
        setTemplateGalleryIntent(intent);
    }
    setRegenerating(std::nullopt);
}

void WorkspaceStore::removeSummaryTab(const QString &noteId, const QString &summaryId)
{
    const qsizetype index = indexOfNote(noteId);
    if (index < 0)
        return;
    const Note original = m_notes.at(index);
    std::optional<QString> name;
    for (const NoteSummary &summary : original.summaries) {
        if (summary.id == summaryId) {
            name = summary.templateName;
            break;
        }
    }
    Note changed = original;
    changed.summaries.removeIf([&](const NoteSummary &summary) { return summary.id == summaryId; });
    if (m_activeNoteTab == QStringLiteral("summary:") + summaryId)
        setActiveNoteTab(QStringLiteral("summary"));
    replaceNote(indexOfNote(noteId), changed);
    // An unconfirmed edit of the note goes out with the removal, not in place of it.
    if (m_pendingSaves.contains(noteId))
        setPendingSave(changed);
    removeTabAndSave(changed, original, summaryId, name);
}

QCoro::Task<> WorkspaceStore::removeTabAndSave(Note changed, Note original, QString summaryId,
                                               std::optional<QString> name)
{
    QPointer<WorkspaceStore> guard(this);
    auto awaited = saveNote(changed, false);
    const bool saved = co_await std::move(awaited);
    if (!guard)
        co_return;
    if (saved) {
        const QString done = name ? QString("Removed " + *name + " tab") : QString("Tab removed");
        showToast(done, false, false);
        co_return;
    }
    // Only the removal is undone: the tab goes back where it was, into the note as it is now,
    // so that text typed meanwhile stays, and into an edit still waiting to be saved.
    const auto withTab = [&](Note note) {
        if (std::any_of(note.summaries.cbegin(), note.summaries.cend(),
                        [&](const NoteSummary &summary) { return summary.id == summaryId; }))
            return note;
        for (qsizetype i = 0; i < original.summaries.size(); ++i) {
            if (original.summaries.at(i).id == summaryId)
                note.summaries.insert(std::min(i, note.summaries.size()), original.summaries.at(i));
        }
        return note;
    };
    const qsizetype index = indexOfNote(original.id);
    if (index >= 0)
        replaceNote(index, withTab(m_notes.at(index)));
    if (const auto pending = pendingSave(original.id))
        setPendingSave(withTab(*pending));
    showToast(QStringLiteral("Could not remove that tab"), false, false);
}

} // namespace vesko
