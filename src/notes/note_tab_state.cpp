/*
 * Works out which tab of a note is really shown and what state goes with it, without changing the
 * store. One overload reads the inputs from the store and passes them to the other, which does the
 * work. The tab is settled first, because the later flags depend on the resolved tab, not the
 * requested one.
 */
#include "notes/note_tab_state.h"

#include "store/workspace_store.h"

namespace vesko {

namespace {

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

NoteTabState NoteTabState::resolve(const Note &note, const WorkspaceStore &store)
{
    return resolve(note, store.activeNoteTab(), store.regenerating(), store.isOwnNote(note));
}

NoteTabState NoteTabState::resolve(const Note &note, const QString &activeNoteTab,
                                   const std::optional<RegeneratingTemplate> &regenerating,
                                   bool isOwnNote)
{
    // A summary being written for another note is ignored here.
    const RegeneratingTemplate *running
        = regenerating && regenerating->noteId == note.id ? &*regenerating : nullptr;

    static const QString summaryPrefix = QStringLiteral("summary:");
    std::optional<NoteSummary> match;
    if (activeNoteTab.startsWith(summaryPrefix)) {
        // "summary:s1" leaves "s1", which is looked up among the note's summaries.
        const QStringView id = QStringView(activeNoteTab).mid(summaryPrefix.size());
        for (const NoteSummary &summary : note.summaries) {
            if (summary.id == id) {
                match = summary;
                break;
            }
        }
    }

    NoteTabState state;
    if (running && running->isAppend) {
        state.pendingAppendTab = running->target;
        state.pendingAppendName = running->name;
    }
    // A requested tab that matches nothing, such as that of a deleted summary, falls back to
    // "summary".
    if (activeNoteTab == QLatin1String("transcript"))
        state.resolved = activeNoteTab;
    else if (match)
        state.resolved = activeNoteTab;
    else if (state.pendingAppendTab && *state.pendingAppendTab == activeNoteTab)
        state.resolved = activeNoteTab;
    else
        state.resolved = QStringLiteral("summary");

    if (state.resolved != QLatin1String("transcript"))
        state.activeGeneratedSummary = match;
    if (running) {
        state.regeneratingName = running->name;
        // Compared after the fallback, so the main summary counts as active even when an unknown
        // tab was requested.
        state.isRegeneratingActiveTab = running->target == state.resolved;
    }

    if (isOwnNote && state.resolved == QLatin1String("summary")) {
        const bool readyWithoutSummary = note.status == Note::Status::ready
            && !note.transcript.isEmpty() && isBlank(note.content.value_or(QString()))
            && isBlank(note.summary);
        // Needs no check for existing text, unlike the ready case.
        const bool transcribing = note.status == Note::Status::processing
            && note.processingMode == Note::ProcessingMode::transcribing;
        state.showSummaryGenerate = readyWithoutSummary || transcribing;
    }
    state.showsTranscript = state.resolved == QLatin1String("transcript")
        && note.status != Note::Status::processing && note.status != Note::Status::failed;
    return state;
}

} // namespace vesko
