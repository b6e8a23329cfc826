#include "store/workspace_store.h"

namespace vesko {

void WorkspaceStore::prepareCreationDays() const
{
    m_creationDays.prepare(m_calendar, m_notes.size());
}

QList<qsizetype> WorkspaceStore::filteredNoteIndices() const
{
    QList<qsizetype> kept;
    kept.reserve(m_notes.size());
    if (m_dateFilter.preset == DateFilter::Preset::all) {
        for (qsizetype i = 0; i < m_notes.size(); ++i)
            kept.append(i);
        return kept;
    }
    // The bounds follow the clock, so that "Today" moves on at midnight.
    const DateFilter::DayRange range = m_dateFilter.dayRange(m_clock->now(), m_calendar);
    prepareCreationDays();
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (range.contains(m_creationDays.of(m_notes.at(i).createdAt).key))
            kept.append(i);
    }
    return kept;
}

QList<Note> WorkspaceStore::filteredNotes() const
{
    if (m_dateFilter.preset == DateFilter::Preset::all)
        return m_notes;
    QList<Note> kept;
    for (qsizetype i : filteredNoteIndices())
        kept.append(m_notes.at(i));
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
    const DateFilter::DayRange range = m_dateFilter.dayRange(m_clock->now(), m_calendar);
    prepareCreationDays();
    for (const Note &note : m_notes) {
        if (range.contains(m_creationDays.of(note.createdAt).key))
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
