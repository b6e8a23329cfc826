#pragma once

#include "action_items/action_item_day_group.h"
#include "action_items/action_items_hub_model.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace vesko {

// The hub's list as one flat list for a virtualised view: per day (the view's section, keyed by
// the day key) each meeting's link row followed by its item rows, as the day groups order them.
// It regroups the hub's visible items once per change of the items, the search or the filter,
// and keeps the rows that stay (only the rows that differ are removed, inserted, moved or changed,
// so the view keeps its place and a row that changes place moves). A toggle that starts or
// settles changes its own row only.
class ActionItemsListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(vesko::ActionItemsHubModel *hub READ hub WRITE setHub NOTIFY hubChanged)
    // The "today" against which the days are worded; the screen renews it.
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY nowChanged)
    // Bumped whenever a day's title, caption or progress may read differently.
    Q_PROPERTY(int dayRevision READ dayRevision NOTIFY daysChanged)
    // "noItems" (the account has none), "noMatches" (the search or filter hides them all) or "".
    Q_PROPERTY(QString emptyState READ emptyState NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyActionTitle READ emptyActionTitle NOTIFY emptyStateChanged)
    // Whether the rows' last change came from new items over a list that had some (what the
    // view animates), rather than from the first fill, the search or the filter (which it shows
    // at once).
    Q_PROPERTY(bool animatesChanges READ animatesChanges NOTIFY animatesChangesChanged)

public:
    enum class Kind { meeting, item };

    enum Role {
        KindRole = Qt::UserRole + 1, // "meeting" or "item"
        RowKeyRole, // the note id of a meeting row, the item key of an item row
        DayKeyRole,
        NoteIdRole,
        NoteTitleRole,
        TimeLabelRole, // the meeting's time of day; empty without one
        FirstMeetingRole, // the first meeting of its day
        LastInDayRole, // the day's last row
        TextRole,
        DoneRole, // the done state shown (a settling toggle's)
        SettlingRole,
        PendingRole, // the settling toggle's target, or undefined
        InProgressRole, // shows the "In progress" tag
        TimestampRole,
        MomentLabelRole, // "1:05"; "0:00" for a moment that is not a time
        AssigneeRole, // the trimmed owner; empty without one
        AssigneeOptionsRole,
        SnippetRole,
    };
    Q_ENUM(Role)

    struct Row
    {
        Kind kind = Kind::item;
        QString key;
        QString dayKey;
        QString noteId;
        QString noteTitle;
        QString timeLabel;
        bool firstMeeting = false;
        bool lastInDay = false;
        // Of item rows: what the row shows of its stored item.
        QString text;
        bool storedDone = false;
        bool inProgressStatus = false;
        double timestamp = 0;
        QString assignee;
        QStringList speakers;
        QString snippet;

        friend bool operator==(const Row &, const Row &) = default;
    };

    // A row's identity across rebuilds: its kind and its key.
    using Identity = std::pair<int, QString>;

    struct DayHeader
    {
        std::optional<QDateTime> date;
        QString progress;
    };

    explicit ActionItemsListModel(QObject *parent = nullptr);

    ActionItemsHubModel *hub() const { return m_hub; }
    void setHub(ActionItemsHubModel *hub);
    QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now);
    // The calendar and zone of the days; the system's unless a test pins one.
    void setCalendar(const NoteContent::NoteCalendar &calendar);
    int dayRevision() const { return m_dayRevision; }
    QString emptyState() const;
    QString emptyIcon() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    QString emptyActionTitle() const;
    bool animatesChanges() const { return m_animatesChanges; }

    const QList<Row> &rows() const { return m_rows; }

    Q_INVOKABLE QString dayTitle(const QString &dayKey) const;
    Q_INVOKABLE QString dayCaption(const QString &dayKey) const;
    Q_INVOKABLE QString dayProgress(const QString &dayKey) const;
    // The position of the item's row, or -1.
    Q_INVOKABLE int rowOfItem(const QString &itemKey) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Regroups now (the model does so itself on every change of the hub it follows).
    void rebuild();

Q_SIGNALS:
    void hubChanged();
    void nowChanged();
    void daysChanged();
    void emptyStateChanged();
    void animatesChangesChanged();

private:
    QList<Row> rowsOf(const QList<ActionItemDayGroup::Placement> &groups);
    QString timeLabelOf(const QString &noteDate, const std::optional<QDateTime> &date);
    void itemsChanged();
    void filterChanged();
    void setAnimatesChanges(bool animates);
    void applyRows(QList<Row> rows);
    // Turns the middle rows [prefix, oldMiddleEnd) into the new ones [prefix, newMiddleEnd) by
    // removing, moving and inserting rows; notes the kept rows whose data changed.
    void keepMiddle(const QList<Row> &rows, qsizetype prefix, qsizetype oldMiddleEnd,
                    qsizetype newMiddleEnd, QList<int> &changed);
    void pendingChanged(const QString &key);

    QPointer<ActionItemsHubModel> m_hub;
    QList<QMetaObject::Connection> m_connections;
    QDateTime m_now = QDateTime::currentDateTimeUtc();
    NoteContent::NoteCalendar m_calendar = NoteContent::NoteCalendar::current();
    QList<Row> m_rows;
    QHash<QString, int> m_rowByKey;
    QHash<QString, DayHeader> m_days;
    // Read once per creation text and calendar: the day of each text, each meeting's time.
    ActionItemDayGroup::DayCache m_dayCache;
    QHash<QString, QString> m_timeLabels;
    int m_dayRevision = 0;
    bool m_hasItems = false;
    bool m_emptyGroups = true;
    bool m_animatesChanges = false;
};

} // namespace vesko
