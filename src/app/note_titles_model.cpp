/*
 * Keeps a snapshot of the store's notes as display-ready rows and serves them to a view by role. A
 * change of store or of its notes rebuilds the snapshot inside a model reset. Selection is not
 * part of it: data() asks the store on each read, so a selection change only has to announce that
 * role.
 */
#include "app/note_titles_model.h"

#include "model/note_content.h"
#include "store/workspace_store.h"

namespace vesko {

NoteTitlesModel::NoteTitlesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void NoteTitlesModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    // Without this the previous store would go on triggering reloads and selection updates here.
    // Disconnecting a handle that was never connected does nothing.
    disconnect(m_notesConnection);
    disconnect(m_selectionConnection);
    m_store = store;
    if (m_store) {
        m_notesConnection
            = connect(m_store, &WorkspaceStore::notesChanged, this, &NoteTitlesModel::reload);
        m_selectionConnection = connect(m_store, &WorkspaceStore::selectedNoteIdChanged, this,
                                        &NoteTitlesModel::selectionChanged);
    }
    Q_EMIT storeChanged();
    // Also runs for a null store, which empties the rows.
    reload();
}

void NoteTitlesModel::reload()
{
    QList<Row> rows;
    if (m_store) {
        // Read once per reload, so all day labels are measured from the same instant.
        const QDateTime now = m_store->clock().now();
        const auto calendar = NoteContent::NoteCalendar::current();
        for (const Note &note : m_store->notes()) {
            const QString title = note.title.trimmed();
            rows.append({ note.id, title.isEmpty() ? QStringLiteral("Untitled Note") : title,
                          NoteContent::relativeDayLabel(NoteContent::parseNoteDate(note.createdAt),
                                                        now, calendar),
                          Note::rawValue(note.status) });
        }
    }
    // Compared before the move empties rows. Replacing three notes with three others resets the
    // model but emits no countChanged.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void NoteTitlesModel::selectionChanged()
{
    // The previously selected row is not remembered, so the whole range is announced for this one
    // role. An empty model has no valid first or last index to pass.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), { SelectedRole });
}

QString NoteTitlesModel::subtitle(const QString &dayLabel, const QString &status)
{
    // "Monday" with "ready" stays "Monday"; with any other status, say "draft", it becomes "Monday
    // · draft".
    return status == QLatin1String("ready") ? dayLabel : dayLabel + QStringLiteral(" · ") + status;
}

int NoteTitlesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NoteTitlesModel::data(const QModelIndex &index, int role) const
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
    case DayLabelRole:
        return row.dayLabel;
    case StatusRole:
        return row.status;
    case SubtitleRole:
        return subtitle(row.dayLabel, row.status);
    case SelectedRole:
        return m_store && m_store->selectedNoteId() == row.noteId;
    default:
        return {};
    }
}

QHash<int, QByteArray> NoteTitlesModel::roleNames() const
{
    return { { NoteIdRole, "noteId" }, { TitleRole, "title" },       { DayLabelRole, "dayLabel" },
             { StatusRole, "status" }, { SubtitleRole, "subtitle" }, { SelectedRole, "selected" } };
}

} // namespace vesko
