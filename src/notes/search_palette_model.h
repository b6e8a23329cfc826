#pragma once

#include "model/note_record.h"
#include "notes/note_search_text.h"
#include "store/workspace_store.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The query as matching reads it: trimmed of white space and line breaks, lower-cased and in
// composed form.
QString normalisedSearchQuery(const QString &query);
// Whether the title, the summary, the content or a tag contains the normalised query.
bool noteMatchesQuery(const Note &note, const QString &normalisedQuery);
// The second line of a result: the summary, else the content, else "Voice note recording"; of
// a long text only its beginning, as much as one line can ever show.
inline constexpr qsizetype kSnippetLength = 300;
QString searchSnippet(const Note &note);
// The ranges to highlight in a line: every non-overlapping occurrence of the query exactly as
// typed, compared without regard to case, left to right; none when the query is only spaces.
// Pairs of (start, length) in UTF-16 units.
QList<int> highlightRanges(const QString &text, const QString &query);

// The search palette's results and keyboard selection over every note of the store. It makes no
// request; the notes' lower-cased text comes from the store's `NoteSearchText`.
class SearchPaletteModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(
        int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(double resultAreaHeight READ resultAreaHeight NOTIFY countChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY queryChanged)
    Q_PROPERTY(QString emptySubtitle READ emptySubtitle NOTIFY queryChanged)

public:
    enum Role {
        NoteIdRole = Qt::UserRole + 1,
        TitleRole,
        TitleRangesRole,
        SnippetRole,
        SnippetRangesRole,
        TagRole,
        DateTextRole,
        IsSelectedRole,
    };
    Q_ENUM(Role)

    explicit SearchPaletteModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    int count() const { return int(m_results.size()); }
    double resultAreaHeight() const;
    QString emptyTitle() const;
    QString emptySubtitle() const;
    // The ids of the results, in order.
    QStringList resultIds() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void moveSelection(int step);
    // Opens the selected result; false when there is none. The view then closes the palette.
    Q_INVOKABLE bool openSelection();
    // Shows the note: the date filter back to all dates, then the note selected (after the open
    // note's pending save) and the Notes tab shown. Closing the palette is the view's part.
    Q_INVOKABLE void openNote(const QString &noteId);
    Q_INVOKABLE void clearQuery();
    // Selects the note the store has open when the query is empty; returns its row or -1.
    Q_INVOKABLE int preselectCurrentNote();

Q_SIGNALS:
    void storeChanged();
    void queryChanged();
    void selectedIndexChanged();
    void countChanged();

private:
    // Searches again. A query that only lengthens the last one (typing on) searches among the
    // last results; `notesMayHaveChanged` searches every note.
    void recompute(bool notesMayHaveChanged = true);
    const Note &resultAt(qsizetype row) const { return m_notes.at(m_results.at(row)); }

    QPointer<WorkspaceStore> m_store;
    QString m_query;
    int m_selectedIndex = 0;
    // The store's notes as the results were found among (a shared copy, so taking it costs
    // nothing), and the results as places in it: a keystroke copies no note.
    QList<Note> m_notes;
    QList<qsizetype> m_results;
    // The folded query m_results were found with, while they stand for the store's notes.
    std::optional<QString> m_resultsQuery;
    // The notes' folded text, kept with the store and prepared before the first keystroke.
    QPointer<NoteSearchText> m_text;
    QMetaObject::Connection m_notesConnection;
};

} // namespace vesko
