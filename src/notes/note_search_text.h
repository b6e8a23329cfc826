#pragma once

#include "model/note_record.h"
#include "store/workspace_store.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace vesko {

// Text as search matches it: in composed form, lower-cased.
QString foldSearchText(const QString &text);

// The notes' text as the search palette matches it: lower-cased and in composed form. One per
// store, kept for its life. It brings itself up to date in short slices once the notes have
// loaded or changed, so that the first keystroke of a palette finds the text ready instead of
// folding a whole account; a note it has not reached yet is folded when it is asked for.
class NoteSearchText : public QObject
{
    Q_OBJECT

public:
    struct Entry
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

    // The store's text, made (as a child of the store) on first use.
    static NoteSearchText *of(WorkspaceStore *store);

    // The folded text of a note of the store, folded now when it is stale.
    const Entry &entryOf(const Note &note);
    // Whether every note of the store has its text folded as it stands.
    bool isPrepared() const { return !m_pending && !m_slice.isActive() && !m_settle.isActive(); }
    // Folds whatever is left now.
    void prepareAll();
    // How many fields were folded so far (for checks of what a keystroke costs).
    qint64 foldCount() const { return m_foldCount; }

private:
    explicit NoteSearchText(WorkspaceStore *store);
    void notesChanged();
    void runSlice();

    QPointer<WorkspaceStore> m_store;
    QHash<QString, Entry> m_entries;
    // The pass over the notes: where it stands, and whether one is due.
    qsizetype m_cursor = 0;
    bool m_pending = false;
    // A burst of changes (typing in a note) settles before a pass starts.
    QTimer m_settle;
    QTimer m_slice;
    qint64 m_foldCount = 0;
};

} // namespace vesko
