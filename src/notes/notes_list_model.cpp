#include "notes/notes_list_model.h"

#include "notes/note_search_text.h"

#include <cmath>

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

QList<NotesListModel::Row> NotesListModel::rowsOf(const QList<Note> &notes,
                                                  const QList<qsizetype> &indices,
                                                  const QDateTime &now,
                                                  const NoteCalendar &calendar, CreationDays &days)
{
    // One pass that groups by day, as groupNotesByDay does, keeping each row's place in its day:
    // the list is flat, its sections are the days. Rows are made in the notes' order, then laid
    // out day after day.
    QList<Row> made;
    made.reserve(indices.size());
    std::vector<qsizetype> dayOfRow;
    dayOfRow.reserve(size_t(indices.size()));
    QList<int> countOfDay;
    QStringList titleOfDay;
    QHash<QString, qsizetype> indexOfDay;
    for (qsizetype index : indices) {
        const Note &note = notes.at(index);
        const CreationDays::Day &day = days.of(note.createdAt);
        Row row;
        row.noteId = note.id;
        row.title = note.title;
        row.statusKind = statusKindOf(note);
        row.hasDate = day.hasDate;
        row.instant = day.instant;
        row.durationSeconds = note.durationSeconds;
        row.dayKey = day.key;
        auto found = indexOfDay.constFind(day.key);
        if (found == indexOfDay.cend()) {
            found = indexOfDay.insert(day.key, countOfDay.size());
            countOfDay.append(0);
            titleOfDay.append(relativeDayLabel(day.dateTime(), now, calendar).toUpper());
        }
        ++countOfDay[*found];
        dayOfRow.push_back(*found);
        made.append(std::move(row));
    }
    // Where each day's rows start in the flat list.
    QList<qsizetype> next(countOfDay.size());
    qsizetype start = 0;
    for (qsizetype d = 0; d < countOfDay.size(); ++d) {
        next[d] = start;
        start += countOfDay.at(d);
    }
    QList<Row> rows(made.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        const qsizetype d = dayOfRow[size_t(i)];
        Row &row = rows[next[d]++];
        row = std::move(made[i]);
        row.dayTitle = titleOfDay.at(d);
        row.dayCount = countOfDay.at(d);
    }
    return rows;
}

QString NotesListModel::timeTextOf(const Row &row, const QDateTime &now,
                                   const NoteCalendar &calendar)
{
    if (row.statusKind != StatusKind::Timed)
        return {};
    const std::optional<QDateTime> date = row.hasDate
        ? std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(row.instant, QTimeZone::utc()))
        : std::nullopt;
    return dateTimeLabel(date, now, calendar);
}

QString NotesListModel::durationTextOf(const Row &row)
{
    if (row.statusKind != StatusKind::Timed)
        return {};
    // A note without a known length (saved from Act, exported from Ask, or sent without one)
    // reads as 0, which the label turns into a fixed stand-in figure: the row shows no length
    // rather than one the note does not have. A negative or unreadable value is no length either.
    if (!(row.durationSeconds > 0) || !std::isfinite(row.durationSeconds))
        return {};
    return compactDurationLabel(row.durationSeconds);
}

QString NotesListModel::statusTextOf(const Row &row, const QDateTime &now,
                                     const NoteCalendar &calendar)
{
    switch (row.statusKind) {
    case StatusKind::Failed:
        return QStringLiteral("Processing failed");
    case StatusKind::Uploading:
        return QStringLiteral("Uploading audio...");
    case StatusKind::Generating:
        return QStringLiteral("Generating summary...");
    case StatusKind::Timed:
        break;
    }
    return timeTextOf(row, now, calendar);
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
        // The list is there once the notes load: their search text is prepared from then on,
        // in the background, for the palette's first keystroke.
        NoteSearchText::of(m_store);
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
    QString todayKey;
    if (m_store) {
        const QDateTime now = m_store->clock().now();
        m_store->prepareCreationDays();
        todayKey = dayKey(now, m_store->calendar());
        rows = rowsOf(m_store->notes(), m_store->filteredNoteIndices(), now, m_store->calendar(),
                      m_store->creationDays());
    }
    // On another day every time and day label may read differently (a year appears).
    const bool newDay = todayKey != m_todayKey;
    m_todayKey = todayKey;
    if (rows != m_rows || newDay) {
        bool sameShape = rows.size() == m_rows.size();
        for (qsizetype i = 0; sameShape && i < rows.size(); ++i)
            sameShape = rows.at(i).noteId == m_rows.at(i).noteId
                && rows.at(i).dayKey == m_rows.at(i).dayKey;
        if (sameShape) {
            // Edits of notes in place keep the list where it is: only changed rows are told.
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (!newDay && rows.at(i) == m_rows.at(i))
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
        return m_store ? timeTextOf(row, m_store->clock().now(), m_store->calendar()) : QString();
    case DurationTextRole:
        return durationTextOf(row);
    case StatusTextRole:
        return m_store ? statusTextOf(row, m_store->clock().now(), m_store->calendar()) : QString();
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
             { StatusTextRole, "statusText" },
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
