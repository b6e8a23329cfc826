#pragma once

#include "model/note_content.h"
#include "model/note_record.h"
#include "store/workspace_store.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The notes of one calendar day, in list order.
struct NoteDateGroup
{
    QString id; // the day key
    QString title; // the day's label ("Today · Jun 3")
    QList<Note> notes;
};

// Groups notes by the day of their creation in one pass, keeping the order of each day's first
// note and of the notes within a day; nothing is sorted.
QList<NoteDateGroup> groupNotesByDay(const QList<Note> &notes, const QDateTime &now,
                                     const NoteContent::NoteCalendar &calendar);

// The notes list of the Notes tab: one row per note that passes the store's date filter, in the
// store's order, each row carrying its day (key, label, count) for the list's section headers.
class NotesListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool showsShowAll READ showsShowAll NOTIFY showsShowAllChanged)
    // The effective selection (the selected note, else the store's fallback), for the highlight.
    Q_PROPERTY(QString selectedNoteId READ selectedNoteId NOTIFY selectedNoteIdChanged)
    // Grows with every change of the rows, so that section headers read their day again.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum class StatusKind { Failed, Uploading, Generating, Timed };
    Q_ENUM(StatusKind)
    enum Role {
        NoteIdRole = Qt::UserRole + 1,
        TitleRole,
        StatusKindRole,
        TimeTextRole,
        DurationTextRole,
        // The status line's first text: the processing state, else the time text.
        StatusTextRole,
        DayKeyRole,
        DayTitleRole,
        DayCountRole,
        IsSelectedRole,
    };
    Q_ENUM(Role)

    // A row keeps what its texts are made of; the time and duration texts are written when a
    // delegate asks, so that a pass over a whole account writes none of them.
    struct Row
    {
        QString noteId;
        QString title;
        StatusKind statusKind = StatusKind::Timed;
        bool hasDate = false;
        qint64 instant = 0; // the creation instant, milliseconds since the epoch
        double durationSeconds = 0;
        QString dayKey;
        QString dayTitle;
        int dayCount = 0;

        friend bool operator==(const Row &, const Row &) = default;
    };
    // The rows of the notes at `indices` of `notes` (already filtered), grouped by day. `days`
    // reads their creation days; it has been prepared for `calendar`.
    static QList<Row> rowsOf(const QList<Note> &notes, const QList<qsizetype> &indices,
                             const QDateTime &now, const NoteContent::NoteCalendar &calendar,
                             CreationDays &days);
    // The texts a row shows for its time and duration; the duration text is empty for a note
    // without a known length.
    static QString timeTextOf(const Row &row, const QDateTime &now,
                              const NoteContent::NoteCalendar &calendar);
    static QString durationTextOf(const Row &row);
    // The first text of a row's status line: "Processing failed", "Uploading audio...",
    // "Generating summary...", or the time text of a timed row.
    static QString statusTextOf(const Row &row, const QDateTime &now,
                                const NoteContent::NoteCalendar &calendar);
    static StatusKind statusKindOf(const Note &note);

    explicit NotesListModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    int count() const { return int(m_rows.size()); }
    bool isLoading() const;
    bool showsShowAll() const;
    QString selectedNoteId() const { return m_selectedNoteId; }
    int revision() const { return m_revision; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The label and the number of notes of a day shown in the list.
    Q_INVOKABLE QString dayTitle(const QString &dayKey) const;
    Q_INVOKABLE int dayCount(const QString &dayKey) const;
    // The row of a note, or -1.
    Q_INVOKABLE int rowOfNote(const QString &noteId) const;
    // A click on a row: selects the note through the store (which first saves the open one).
    Q_INVOKABLE void select(const QString &noteId);
    // "Show all": the filter back to every date.
    Q_INVOKABLE void showAll();
    // Rebuilds the rows now (the day labels follow the clock).
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void storeChanged();
    void countChanged();
    void isLoadingChanged();
    void showsShowAllChanged();
    void selectedNoteIdChanged();
    void revisionChanged();

private:
    void refreshSelection();

    QPointer<WorkspaceStore> m_store;
    QList<Row> m_rows;
    QHash<QString, int> m_rowOfNote;
    // The day the rows were made on: the day and time labels of every row follow it.
    QString m_todayKey;
    int m_revision = 0;
    QString m_selectedNoteId;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vesko
