#include "store/workspace_store.h"

namespace vesko {

QList<Note> WorkspaceStore::filteredNotes() const
{
    if (m_dateFilter.preset == DateFilter::Preset::all)
        return m_notes;
    // The bounds follow the clock, so that "Today" moves on at midnight.
    const QDateTime now = m_clock->now();
    QList<Note> kept;
    for (const Note &note : m_notes) {
        if (m_dateFilter.matches(note, now, m_calendar))
            kept.append(note);
    }
    return kept;
}

std::optional<Note> WorkspaceStore::selectedNote() const
{
    if (m_selectedNoteId) {
        if (const Note *note = noteById(*m_selectedNoteId))
            return *note;
    }
    if (m_notes.isEmpty())
        return std::nullopt;
    if (m_dateFilter.preset == DateFilter::Preset::all)
        return m_notes.first();
    const QDateTime now = m_clock->now();
    for (const Note &note : m_notes) {
        if (m_dateFilter.matches(note, now, m_calendar))
            return note;
    }
    return m_notes.first();
}

QCoro::Task<> WorkspaceStore::selectNote(QString id)
{
    const quint64 request = ++m_selectionRequests;
    const std::optional<Note> current = selectedNote();
    if (current && current->id == id)
        co_return;
    QPointer<WorkspaceStore> guard(this);
    auto awaited = flushPendingSave();
    const bool flushed = co_await std::move(awaited);
    if (!guard || request != m_selectionRequests)
        co_return;
    setSelectedNoteId(id);
    // The indicator tells what became of the edits of the note that was left.
    setSaveStatus(flushed ? SaveStatus::saved : SaveStatus::error);
    bumpAskConversationEpoch();
}

QCoro::Task<> WorkspaceStore::openNote(QString id)
{
    QPointer<WorkspaceStore> guard(this);
    auto awaited = selectNote(id);
    co_await std::move(awaited);
    if (guard)
        setWorkspaceTab(WorkspaceTab::notes);
}

void WorkspaceStore::requestSelectNote(const QString &id)
{
    [](QPointer<WorkspaceStore> store, QString id) -> QCoro::Task<> {
        if (store) {
            auto awaited = store->selectNote(id);
            co_await std::move(awaited);
        }
    }(this, id);
}

void WorkspaceStore::requestOpenNote(const QString &id)
{
    [](QPointer<WorkspaceStore> store, QString id) -> QCoro::Task<> {
        if (store) {
            auto awaited = store->openNote(id);
            co_await std::move(awaited);
        }
    }(this, id);
}

} // namespace vesko
