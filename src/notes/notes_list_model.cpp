#include "notes/notes_list_model.h"

namespace vesko {

using namespace NoteContent;

QList<NoteDateGroup> groupNotesByDay(const QList<Note> &notes, const QDateTime &now,
                                     const NoteCalendar &calendar)
{
    QList<NoteDateGroup> groups;
    QHash<QString, qsizetype> indexOfDay;
    for (const Note &note : notes) {
        const std::optional<QDateTime> date = parseNoteDate(note.createdAt);
        const QString key = dayKey(date, calendar);
        const auto found = indexOfDay.constFind(key);
        if (found != indexOfDay.cend()) {
            groups[*found].notes.append(note);
            continue;
        }
        indexOfDay.insert(key, groups.size());
        groups.append({ key, relativeDayLabel(date, now, calendar), { note } });
    }
    return groups;
}

NotesListModel::StatusKind NotesListModel::statusKindOf(const Note &note)
{
    if (note.status == Note::Status::failed)
        return StatusKind::Failed;
    if (note.status == Note::Status::processing)
        return note.processingMode == Note::ProcessingMode::transcribing ? StatusKind::Uploading
                                                                         : StatusKind::Generating;
    return StatusKind::Timed;
}

QList<NotesListModel::Row> NotesListModel::rowsOf(const QList<Note> &notes, const QDateTime &now,
                                                  const NoteCalendar &calendar,
                                                  DayLabelCache *cache)
{
    DayLabelCache scratch;
    if (!cache)
        cache = &scratch;
    const QString todayKey = dayKey(now, calendar);
    if (cache->todayKey != todayKey) {
        cache->todayKey = todayKey;
        cache->entries.clear();
    }
    // One pass that groups by day, as groupNotesByDay does, keeping each row's place in its day:
    // the list is flat, its sections are the days.
    struct Day
    {
        QString title;
        QList<Row> rows;
    };
    QList<Day> days;
    QHash<QString, qsizetype> indexOfDay;
    for (const Note &note : notes) {
        auto labels = cache->entries.constFind(note.createdAt);
        if (labels == cache->entries.cend()) {
            const std::optional<QDateTime> date = parseNoteDate(note.createdAt);
            labels = cache->entries.insert(note.createdAt,
                                           { dayKey(date, calendar),
                                             dateTimeLabel(date, now, calendar),
                                             relativeDayLabel(date, now, calendar).toUpper() });
        }
        const QString &key = labels->dayKey;
        Row row;
        row.noteId = note.id;
        row.title = note.title;
        row.statusKind = statusKindOf(note);
        if (row.statusKind == StatusKind::Timed) {
            row.timeText = labels->timeText;
            row.durationText = compactDurationLabel(note.durationSeconds);
        }
        row.dayKey = key;
        auto found = indexOfDay.constFind(key);
        if (found == indexOfDay.cend()) {
            found = indexOfDay.insert(key, days.size());
            days.append({ labels->dayTitle, {} });
        }
        days[*found].rows.append(std::move(row));
    }
    QList<Row> rows;
    rows.reserve(notes.size());
    for (Day &day : days) {
        const int count = int(day.rows.size());
        for (Row &row : day.rows) {
            row.dayTitle = day.title;
            row.dayCount = count;
            rows.append(std::move(row));
        }
    }
    return rows;
}

NotesListModel::NotesListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void NotesListModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (m_store) {
        m_connections.append(
            connect(m_store, &WorkspaceStore::notesChanged, this, &NotesListModel::reload));
        m_connections.append(connect(m_store, &WorkspaceStore::dateFilterChanged, this, [this] {
            reload();
            Q_EMIT showsShowAllChanged();
        }));
        m_connections.append(connect(m_store, &WorkspaceStore::isLoadingNotesChanged, this,
                                     &NotesListModel::isLoadingChanged));
        m_connections.append(connect(m_store, &WorkspaceStore::selectedNoteIdChanged, this,
                                     &NotesListModel::refreshSelection));
    }
    Q_EMIT storeChanged();
    Q_EMIT isLoadingChanged();
    Q_EMIT showsShowAllChanged();
    reload();
}

bool NotesListModel::isLoading() const
{
    return m_store && m_store->isLoadingNotes();
}

bool NotesListModel::showsShowAll() const
{
    return m_store && m_store->dateFilter().preset != DateFilter::Preset::all;
}

void NotesListModel::reload()
{
    QList<Row> rows;
    if (m_store)
        rows = rowsOf(m_store->filteredNotes(), m_store->clock().now(), m_store->calendar(),
                      &m_labels);
    if (rows != m_rows) {
        bool sameShape = rows.size() == m_rows.size();
        for (qsizetype i = 0; sameShape && i < rows.size(); ++i)
            sameShape = rows.at(i).noteId == m_rows.at(i).noteId
                && rows.at(i).dayKey == m_rows.at(i).dayKey;
        if (sameShape) {
            // Edits of notes in place keep the list where it is: only changed rows are told.
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows.at(i) == m_rows.at(i))
                    continue;
                m_rows[i] = rows.at(i);
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
        } else {
            const int before = int(m_rows.size());
            beginResetModel();
            m_rows = std::move(rows);
            m_rowOfNote.clear();
            for (qsizetype i = 0; i < m_rows.size(); ++i)
                m_rowOfNote.insert(m_rows.at(i).noteId, int(i));
            endResetModel();
            if (before != int(m_rows.size()))
                Q_EMIT countChanged();
        }
        ++m_revision;
        Q_EMIT revisionChanged();
    }
    refreshSelection();
}

void NotesListModel::refreshSelection()
{
    const std::optional<Note> selected = m_store ? m_store->selectedNote() : std::nullopt;
    const QString id = selected ? selected->id : QString();
    if (id == m_selectedNoteId)
        return;
    const int before = rowOfNote(m_selectedNoteId);
    m_selectedNoteId = id;
    const int after = rowOfNote(id);
    if (before >= 0)
        Q_EMIT dataChanged(index(before), index(before), { IsSelectedRole });
    if (after >= 0)
        Q_EMIT dataChanged(index(after), index(after), { IsSelectedRole });
    Q_EMIT selectedNoteIdChanged();
}

int NotesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotesListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case NoteIdRole:
        return row.noteId;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case StatusKindRole:
        return QVariant::fromValue(row.statusKind);
    case TimeTextRole:
        return row.timeText;
    case DurationTextRole:
        return row.durationText;
    case DayKeyRole:
        return row.dayKey;
    case DayTitleRole:
        return row.dayTitle;
    case DayCountRole:
        return row.dayCount;
    case IsSelectedRole:
        return !m_selectedNoteId.isEmpty() && row.noteId == m_selectedNoteId;
    }
    return {};
}

QHash<int, QByteArray> NotesListModel::roleNames() const
{
    return { { NoteIdRole, "noteId" },
             { TitleRole, "title" },
             { StatusKindRole, "statusKind" },
             { TimeTextRole, "timeText" },
             { DurationTextRole, "durationText" },
             { DayKeyRole, "dayKey" },
             { DayTitleRole, "dayTitle" },
             { DayCountRole, "dayCount" },
             { IsSelectedRole, "isSelected" } };
}

QString NotesListModel::dayTitle(const QString &dayKey) const
{
    for (const Row &row : m_rows) {
        if (row.dayKey == dayKey)
            return row.dayTitle;
    }
    return {};
}

int NotesListModel::dayCount(const QString &dayKey) const
{
    for (const Row &row : m_rows) {
        if (row.dayKey == dayKey)
            return row.dayCount;
    }
    return 0;
}

int NotesListModel::rowOfNote(const QString &noteId) const
{
    return m_rowOfNote.value(noteId, -1);
}

void NotesListModel::select(const QString &noteId)
{
    if (m_store)
        m_store->requestSelectNote(noteId);
}

void NotesListModel::showAll()
{
    if (m_store)
        m_store->setDateFilter(DateFilter {});
}

} // namespace vesko
