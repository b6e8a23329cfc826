#pragma once

#include "model/note_record.h"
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
// The second line of a result: the summary, else the content, else "Voice note recording".
QString searchSnippet(const Note &note);
// The ranges to highlight in a line: every non-overlapping occurrence of the query exactly as
// typed, compared without regard to case, left to right; none when the query is only spaces.
// Pairs of (start, length) in UTF-16 units.
QList<int> highlightRanges(const QString &text, const QString &query);

// The search palette's results and keyboard selection over every note of the store. It makes no
// request; it keeps the notes' lower-cased text between keystrokes, and nothing else.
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
    struct Folded
    {
        QString title;
        QString summary;
        QString content;
        QStringList tags;
        // What they were folded from, to tell when a note's text changed.
        QString sourceTitle;
        QString sourceSummary;
        QString sourceContent;
        QStringList sourceTags;
    };
    const Folded &folded(const Note &note);
    void recompute();

    QPointer<WorkspaceStore> m_store;
    QString m_query;
    int m_selectedIndex = 0;
    QList<Note> m_results;
    QHash<QString, Folded> m_folded;
    QMetaObject::Connection m_notesConnection;
};

} // namespace vesko
