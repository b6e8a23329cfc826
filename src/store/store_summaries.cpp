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

QCoro::Task<QString> WorkspaceStore::applyServerNote(Note note)
{
    QPointer<WorkspaceStore> guard(this);
    QString told;
    if (protectedIds().contains(note.id)) {
        // An edit typed while the summary was written is still unconfirmed and was made on the
        // older version, which stays its base: the note shows both, and the next save meets the
        // service's version as a conflict and merges it in instead of overwriting it.
        for (;;) {
            const qsizetype at = indexOfNote(note.id);
            if (at < 0)
                break;
            const Note local = pendingSave(note.id).value_or(m_notes.at(at));
            const NoteMerge::MergeBase base = mergeBaseFor(note);
            MergeReport report;
            Note shown;
            if (NoteMerge::isQuick(local, base, note)) {
                shown = NoteMerge::mergeOnBase(local, base, note, &report);
            } else {
                // Too long for a frame: on a worker, and again on an edit made meanwhile.
                QFuture<std::pair<Note, MergeReport>> running
                    = NoteMerge::mergeOnBaseOnAWorker(local, base, note);
                auto done = co_await running;
                if (!guard)
                    co_return QString();
                const qsizetype now = indexOfNote(note.id);
                if (now < 0 || pendingSave(note.id).value_or(m_notes.at(now)) != local)
                    continue;
                shown = std::move(done.first);
                report = std::move(done.second);
            }
            // The service wrote this copy at our asking; only what the merge could not keep or
            // decide is news.
            told = report.toastText(MergeReport::Lead::none);
            replaceNote(indexOfNote(note.id), shown);
            if (m_pendingSaves.contains(note.id))
                setPendingSave(shown);
            // The text shown now is made on this copy too: common ground with the service, as
            // the base the edit was made on is.
            m_rebasedOnto[note.id].append(note);
            break;
        }
        rememberSeenCopy(note);
        m_newestRemote.insert(note.id, note);
    } else {
        const qsizetype index = indexOfNote(note.id);
        m_serverBase.insert(note.id, note);
        m_newestRemote.remove(note.id);
        if (index >= 0)
            replaceNote(index, note);
    }
    bumpSummaryRevision();
    scheduleCacheSave();
    co_return told;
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
    auto regenerating = outcomeOf(m_api->regenerate(note.id, templateId, mode, std::nullopt));
    const ServiceOutcome<WorkspaceAPI::RegenerateResult> result = co_await std::move(regenerating);
    if (!guard)
        co_return;
    if (!result.failed()) {
        auto applying = applyServerNote(result.value->note);
        const QString merged = co_await std::move(applying);
        if (!guard)
            co_return;
        setActiveNoteTab(QStringLiteral("summary"));
        showToast(withMergeNews(QStringLiteral("Summary generated"), merged), false, false);
    } else {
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
    auto regenerating = outcomeOf(m_api->regenerate(note->id, templateId, mode, summaryId));
    const ServiceOutcome<WorkspaceAPI::RegenerateResult> result = co_await std::move(regenerating);
    if (!guard)
        co_return;
    if (!result.failed()) {
        auto applying = applyServerNote(result.value->note);
        const QString merged = co_await std::move(applying);
        if (!guard)
            co_return;
        const QString tab = result.value->summaryId ? QString("summary:" + *result.value->summaryId)
                                                    : QString("summary");
        setActiveNoteTab(tab);
        const QString done = isAppend ? QString("Added a " + templateName + " tab")
                                      : QString("Summary rewritten as " + templateName);
        showToast(withMergeNews(done, merged), false, false);
    } else {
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
