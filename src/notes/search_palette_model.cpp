#include "notes/search_palette_model.h"

#include "model/note_content.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>

namespace vesko {

namespace {

bool isSpaceSeparatorOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString normalisedSearchQuery(const QString &query)
{
    return foldSearchText(query.trimmed());
}

static bool foldedMatches(const QString &title, const QString &summary, const QString &content,
                          const QStringList &tags, const QString &query)
{
    if (title.contains(query) || summary.contains(query) || content.contains(query))
        return true;
    return std::any_of(tags.cbegin(), tags.cend(),
                       [&](const QString &tag) { return tag.contains(query); });
}

bool noteMatchesQuery(const Note &note, const QString &normalisedQuery)
{
    if (normalisedQuery.isEmpty())
        return true;
    QStringList tags;
    for (const QString &tag : note.tags)
        tags.append(foldSearchText(tag));
    return foldedMatches(foldSearchText(note.title), foldSearchText(note.summary),
                         foldSearchText(note.content.value_or(QString())), tags, normalisedQuery);
}

QString searchSnippet(const Note &note)
{
    const QString &whole = !note.summary.isEmpty() ? note.summary
        : note.content && !note.content->isEmpty() ? *note.content
                                                   : QString();
    if (whole.isEmpty())
        return QStringLiteral("Voice note recording");
    // One line of a row holds far less than this: the label measures and the highlighting
    // searches only what can show, not a whole note on every keystroke.
    if (whole.size() <= kSnippetLength)
        return whole;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    graphemes.setPosition(kSnippetLength);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return whole.left(std::max<qsizetype>(graphemes.position(), 0));
}

QList<int> highlightRanges(const QString &text, const QString &query)
{
    QList<int> ranges;
    if (std::all_of(query.cbegin(), query.cend(), isSpaceSeparatorOrTab))
        return ranges;
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype at = text.indexOf(query, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        ranges.append(int(at));
        ranges.append(int(query.size()));
        from = at + query.size();
    }
    return ranges;
}

SearchPaletteModel::SearchPaletteModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SearchPaletteModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_notesConnection);
    m_store = store;
    m_text = NoteSearchText::of(store);
    if (m_store)
        m_notesConnection
            = connect(m_store, &WorkspaceStore::notesChanged, this, [this] { recompute(); });
    Q_EMIT storeChanged();
    recompute();
}

void SearchPaletteModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    recompute(false);
    // Every change of the query puts the selection back on the first row.
    setSelectedIndex(0);
}

void SearchPaletteModel::setSelectedIndex(int index)
{
    if (m_selectedIndex == index)
        return;
    const int before = m_selectedIndex;
    m_selectedIndex = index;
    for (int row : { before, index }) {
        if (row >= 0 && row < count())
            Q_EMIT dataChanged(this->index(row), this->index(row), { IsSelectedRole });
    }
    Q_EMIT selectedIndexChanged();
}

void SearchPaletteModel::recompute(bool notesMayHaveChanged)
{
    QList<qsizetype> results;
    std::optional<QString> resultsQuery;
    const QString normalised = normalisedSearchQuery(m_query);
    // Text that holds the longer query holds the shorter one too: typing on only narrows, among
    // the notes the last results were found in.
    const bool narrows = m_store && !notesMayHaveChanged && m_resultsQuery
        && !m_resultsQuery->isEmpty() && normalised.contains(*m_resultsQuery);
    QList<Note> notes = narrows ? m_notes : m_store ? m_store->notes() : QList<Note>();
    if (m_store) {
        resultsQuery = normalised;
        if (normalised.isEmpty()) {
            results.resize(notes.size());
            std::iota(results.begin(), results.end(), qsizetype(0));
        } else if (narrows) {
            for (qsizetype at : std::as_const(m_results)) {
                const NoteSearchText::Entry &text = m_text->entryOf(notes.at(at));
                if (foldedMatches(text.title, text.summary, text.content, text.tags, normalised))
                    results.append(at);
            }
        } else {
            for (qsizetype at = 0; at < notes.size(); ++at) {
                const NoteSearchText::Entry &text = m_text->entryOf(notes.at(at));
                if (foldedMatches(text.title, text.summary, text.content, text.tags, normalised))
                    results.append(at);
            }
        }
    }
    const int before = count();
    beginResetModel();
    m_notes = std::move(notes);
    m_results = std::move(results);
    m_resultsQuery = std::move(resultsQuery);
    endResetModel();
    if (before != count())
        Q_EMIT countChanged();
}

double SearchPaletteModel::resultAreaHeight() const
{
    if (m_results.isEmpty())
        return 118;
    return std::min(double(m_results.size()) * 54 + 16, 400.0);
}

QString SearchPaletteModel::emptyTitle() const
{
    return normalisedSearchQuery(m_query).isEmpty() ? QStringLiteral("No notes yet")
                                                    : QStringLiteral("No notes found");
}

QString SearchPaletteModel::emptySubtitle() const
{
    if (normalisedSearchQuery(m_query).isEmpty())
        return QStringLiteral("Create or record a note to get started");
    return QStringLiteral("No notes matching \"") + m_query + u'"';
}

QStringList SearchPaletteModel::resultIds() const
{
    QStringList ids;
    for (qsizetype row = 0; row < m_results.size(); ++row)
        ids.append(resultAt(row).id);
    return ids;
}

int SearchPaletteModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SearchPaletteModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Note &note = resultAt(index.row());
    switch (role) {
    case NoteIdRole:
        return note.id;
    case Qt::DisplayRole:
    case TitleRole:
        return note.title;
    case TitleRangesRole:
        return QVariant::fromValue(highlightRanges(note.title, m_query));
    case SnippetRole:
        return searchSnippet(note);
    case SnippetRangesRole:
        return QVariant::fromValue(highlightRanges(searchSnippet(note), m_query));
    case TagRole:
        return note.tags.isEmpty() ? QString() : note.tags.first();
    case DateTextRole: {
        if (note.createdAt.isEmpty() || !m_store)
            return QString();
        return NoteContent::dateTimeLabel(NoteContent::parseNoteDate(note.createdAt),
                                          m_store->clock().now(), m_store->calendar());
    }
    case IsSelectedRole:
        return index.row() == m_selectedIndex;
    }
    return {};
}

QHash<int, QByteArray> SearchPaletteModel::roleNames() const
{
    return { { NoteIdRole, "noteId" },
             { TitleRole, "title" },
             { TitleRangesRole, "titleRanges" },
             { SnippetRole, "snippet" },
             { SnippetRangesRole, "snippetRanges" },
             { TagRole, "tag" },
             { DateTextRole, "dateText" },
             { IsSelectedRole, "isSelected" } };
}

void SearchPaletteModel::moveSelection(int step)
{
    const int total = count();
    if (total == 0)
        return;
    setSelectedIndex(((m_selectedIndex + step) % total + total) % total);
}

bool SearchPaletteModel::openSelection()
{
    if (m_selectedIndex < 0 || m_selectedIndex >= count())
        return false;
    openNote(resultAt(m_selectedIndex).id);
    return true;
}

void SearchPaletteModel::openNote(const QString &noteId)
{
    if (!m_store)
        return;
    m_store->setDateFilter(DateFilter {});
    m_store->requestOpenNote(noteId);
}

void SearchPaletteModel::clearQuery()
{
    setQuery(QString());
}

int SearchPaletteModel::preselectCurrentNote()
{
    if (!m_store || !normalisedSearchQuery(m_query).isEmpty())
        return -1;
    const std::optional<Note> current = m_store->selectedNote();
    if (!current)
        return -1;
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        if (resultAt(i).id == current->id) {
            setSelectedIndex(int(i));
            return int(i);
        }
    }
    return -1;
}

} // namespace vesko
