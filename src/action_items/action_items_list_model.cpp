#include "action_items/action_items_list_model.h"

#include "model/note_content.h"

#include <algorithm>
#include <cmath>

#include <QHash>

namespace vesko {

namespace {

bool sameRow(const ActionItemsListModel::Row &a, const ActionItemsListModel::Row &b)
{
    return a.kind == b.kind && a.key == b.key;
}

// Which entries of a sequence of distinct numbers form its longest increasing subsequence (the
// first such one found), in O(n log n).
QList<bool> longestIncreasingRun(const QList<qsizetype> &values)
{
    QList<qsizetype> tails; // the index of the smallest last value of a run of each length
    QList<qsizetype> before(values.size(), -1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto place = std::lower_bound(
            tails.begin(), tails.end(), values.at(i),
            [&values](qsizetype index, qsizetype value) { return values.at(index) < value; });
        if (place != tails.begin())
            before[i] = *(place - 1);
        if (place == tails.end())
            tails.append(i);
        else
            *place = i;
    }
    QList<bool> in(values.size(), false);
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = before.at(i))
        in[i] = true;
    return in;
}

// A row's identity across rebuilds: its kind and its key.
ActionItemsListModel::Identity identityOf(const ActionItemsListModel::Row &row)
{
    return { row.kind == ActionItemsListModel::Kind::meeting ? 0 : 1, row.key };
}

} // namespace

ActionItemsListModel::ActionItemsListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ActionItemsListModel::setHub(ActionItemsHubModel *hub)
{
    if (m_hub == hub)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_hub = hub;
    if (hub) {
        m_connections = {
            connect(hub, &ActionItemsHubModel::itemsChanged, this,
                    &ActionItemsListModel::itemsChanged),
            connect(hub, &ActionItemsHubModel::searchQueryChanged, this,
                    &ActionItemsListModel::filterChanged),
            connect(hub, &ActionItemsHubModel::assigneeFilterChanged, this,
                    &ActionItemsListModel::filterChanged),
            connect(hub, &ActionItemsHubModel::pendingToggleChanged, this,
                    &ActionItemsListModel::pendingChanged),
        };
    }
    Q_EMIT hubChanged();
    setAnimatesChanges(false);
    rebuild();
}

void ActionItemsListModel::itemsChanged()
{
    // New items over a filled list move into place; the first fill shows at once.
    // The view lays out the change on its next frame, so the flag stays until the next change.
    setAnimatesChanges(m_hasItems);
    rebuild();
}

void ActionItemsListModel::filterChanged()
{
    // The search and the filter narrow or widen the list at once.
    setAnimatesChanges(false);
    rebuild();
}

void ActionItemsListModel::setAnimatesChanges(bool animates)
{
    if (m_animatesChanges == animates)
        return;
    m_animatesChanges = animates;
    Q_EMIT animatesChangesChanged();
}

void ActionItemsListModel::setNow(const QDateTime &now)
{
    if (m_now == now)
        return;
    m_now = now;
    Q_EMIT nowChanged();
    ++m_dayRevision;
    Q_EMIT daysChanged();
}

void ActionItemsListModel::setCalendar(const NoteContent::NoteCalendar &calendar)
{
    m_calendar = calendar;
    m_dayCache.clear();
    m_timeLabels.clear();
    setAnimatesChanges(false);
    rebuild();
}

QString ActionItemsListModel::timeLabelOf(const QString &noteDate,
                                          const std::optional<QDateTime> &date)
{
    auto found = m_timeLabels.constFind(noteDate);
    if (found == m_timeLabels.cend()) {
        found = m_timeLabels.insert(
            noteDate, ActionItemDayGroup::Meeting::timeLabel(date, m_calendar).value_or(QString()));
    }
    return *found;
}

QList<ActionItemsListModel::Row>
ActionItemsListModel::rowsOf(const QList<ActionItemDayGroup::Placement> &groups)
{
    const QList<EnrichedActionItem> &items = m_hub->items();
    QList<Row> rows;
    rows.reserve(m_rows.size() + 16);
    for (const ActionItemDayGroup::Placement &group : groups) {
        bool first = true;
        for (const ActionItemDayGroup::Placement::Meeting &meeting : group.meetings) {
            const EnrichedActionItem &lead = items.at(meeting.items.constFirst());
            Row link;
            link.kind = Kind::meeting;
            link.key = lead.noteId;
            link.dayKey = group.key;
            link.noteId = lead.noteId;
            link.noteTitle = lead.noteTitle;
            link.timeLabel = timeLabelOf(lead.noteDate, meeting.startedAt);
            link.firstMeeting = first;
            first = false;
            rows.append(std::move(link));
            for (const qsizetype position : meeting.items) {
                const EnrichedActionItem &item = items.at(position);
                Row row;
                row.kind = Kind::item;
                row.key = item.id();
                row.dayKey = group.key;
                row.noteId = item.noteId;
                row.noteTitle = item.noteTitle;
                row.text = item.text;
                row.storedDone = item.isStoredDone();
                row.inProgressStatus = item.computedStatus == ActionItem::Status::inProgress;
                row.timestamp = item.timestamp;
                row.assignee = item.assignee().value_or(QString());
                row.speakers = item.noteSpeakers;
                row.snippet = item.snippet;
                rows.append(std::move(row));
            }
        }
        if (!rows.isEmpty())
            rows.last().lastInDay = true;
    }
    return rows;
}

void ActionItemsListModel::rebuild()
{
    const QString emptyBefore = emptyState();
    const QString titleBefore = emptyTitle();
    const QString messageBefore = emptyMessage();
    QList<ActionItemDayGroup::Placement> groups;
    if (m_hub)
        groups = ActionItemDayGroup::place(m_hub->items(), m_hub->visibleIndices(), m_calendar,
                                           m_dayCache);
    m_hasItems = m_hub && m_hub->itemCount() > 0;
    m_emptyGroups = groups.isEmpty();

    QHash<QString, DayHeader> days;
    for (const ActionItemDayGroup::Placement &group : std::as_const(groups)) {
        ActionItemDayGroup counts;
        counts.total = group.total;
        counts.doneCount = group.doneCount;
        days.insert(group.key, DayHeader { group.date, counts.progressLabel() });
    }
    m_days = std::move(days);
    applyRows(m_hub ? rowsOf(groups) : QList<Row> {});
    ++m_dayRevision;
    Q_EMIT daysChanged();
    if (emptyBefore != emptyState() || titleBefore != emptyTitle()
        || messageBefore != emptyMessage())
        Q_EMIT emptyStateChanged();
}

void ActionItemsListModel::applyRows(QList<Row> rows)
{
    // The rows that stay at either end keep their delegates. In the middle, the rows that go are
    // removed, the rows that stay are moved into their new places, and the new ones inserted.
    qsizetype prefix = 0;
    const qsizetype common = std::min(m_rows.size(), rows.size());
    while (prefix < common && sameRow(m_rows.at(prefix), rows.at(prefix)))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < common - prefix
           && sameRow(m_rows.at(m_rows.size() - 1 - suffix), rows.at(rows.size() - 1 - suffix)))
        ++suffix;

    QList<int> changed;
    for (qsizetype i = 0; i < prefix; ++i) {
        if (!(m_rows.at(i) == rows.at(i)))
            changed.append(int(i));
    }
    const qsizetype oldMiddleEnd = m_rows.size() - suffix;
    const qsizetype newMiddleEnd = rows.size() - suffix;
    for (qsizetype i = 0; i < suffix; ++i) {
        if (!(m_rows.at(oldMiddleEnd + i) == rows.at(newMiddleEnd + i)))
            changed.append(int(newMiddleEnd + i));
    }

    if (!m_animatesChanges) {
        // Shown at once: the middle is replaced.
        if (oldMiddleEnd > prefix) {
            beginRemoveRows({}, int(prefix), int(oldMiddleEnd - 1));
            m_rows.remove(prefix, oldMiddleEnd - prefix);
            endRemoveRows();
        }
        if (newMiddleEnd > prefix) {
            beginInsertRows({}, int(prefix), int(newMiddleEnd - 1));
            m_rows.insert(prefix, newMiddleEnd - prefix, Row());
            for (qsizetype i = prefix; i < newMiddleEnd; ++i)
                m_rows[i] = rows.at(i);
            endInsertRows();
        }
    } else {
        // Animated: the rows that go are removed, the rows that stay move into their new places
        // (each keeping its delegate) and the new ones are inserted.
        keepMiddle(rows, prefix, oldMiddleEnd, newMiddleEnd, changed);
    }

    for (const int i : std::as_const(changed))
        m_rows[i] = rows.at(i);
    m_rowByKey.clear();
    m_rowByKey.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).kind == Kind::item)
            m_rowByKey.insert(m_rows.at(i).key, int(i));
    }
    for (const int i : std::as_const(changed))
        Q_EMIT dataChanged(index(i), index(i));
}

void ActionItemsListModel::keepMiddle(const QList<Row> &rows, qsizetype prefix,
                                      qsizetype oldMiddleEnd, qsizetype newMiddleEnd,
                                      QList<int> &changed)
{
    // What the new middle holds, each row as often as it appears there.
    QHash<Identity, int> wanted;
    wanted.reserve(newMiddleEnd - prefix);
    for (qsizetype i = prefix; i < newMiddleEnd; ++i)
        ++wanted[identityOf(rows.at(i))];
    QList<bool> kept(oldMiddleEnd - prefix, false);
    for (qsizetype i = prefix; i < oldMiddleEnd; ++i) {
        const auto found = wanted.find(identityOf(m_rows.at(i)));
        if (found != wanted.end() && *found > 0) {
            --*found;
            kept[i - prefix] = true;
        }
    }
    for (qsizetype end = oldMiddleEnd; end > prefix;) {
        if (kept.at(end - 1 - prefix)) {
            --end;
            continue;
        }
        qsizetype first = end - 1;
        while (first > prefix && !kept.at(first - 1 - prefix))
            --first;
        beginRemoveRows({}, int(first), int(end - 1));
        m_rows.remove(first, end - first);
        endRemoveRows();
        oldMiddleEnd -= end - first;
        end = first;
    }

    // The kept rows in their new order, each matched to the row it is now (the n-th of a
    // repeated row to the n-th). The longest run of them already in order stays; each other one
    // moves once, to just after the row that precedes it in the new order.
    const qsizetype count = oldMiddleEnd - prefix;
    QHash<Identity, qsizetype> firstPlace;
    firstPlace.reserve(count);
    QList<qsizetype> nextPlace(count, -1); // the next place of the same row, or -1
    for (qsizetype i = count - 1; i >= 0; --i) {
        qsizetype &first = firstPlace[identityOf(m_rows.at(prefix + i))];
        // Places are kept one up, so that a new entry's 0 reads as none.
        nextPlace[i] = first - 1;
        first = i + 1;
    }
    QList<qsizetype> order; // the new position of each kept row, in the new order
    QList<qsizetype> source; // where each of those stands now, from the middle's start
    order.reserve(count);
    source.reserve(count);
    for (qsizetype i = prefix; i < newMiddleEnd; ++i) {
        const auto found = firstPlace.find(identityOf(rows.at(i)));
        if (found == firstPlace.end() || *found == 0)
            continue;
        const qsizetype place = *found - 1;
        *found = nextPlace.at(place) + 1;
        order.append(i);
        source.append(place);
    }
    const QList<bool> stays = longestIncreasingRun(source);
    QList<qsizetype> current(source.size()); // which kept row stands at each place now
    for (qsizetype k = 0; k < source.size(); ++k)
        current[source.at(k)] = k;
    for (qsizetype k = 0; k < source.size(); ++k) {
        if (stays.at(k))
            continue;
        const qsizetype from = current.indexOf(k);
        const qsizetype previous = k == 0 ? -1 : current.indexOf(k - 1);
        const qsizetype to = k == 0 ? 0 : previous + (previous < from ? 1 : 0);
        if (from == to)
            continue;
        beginMoveRows({}, int(prefix + from), int(prefix + from), {},
                      int(prefix + (to > from ? to + 1 : to)));
        m_rows.move(prefix + from, prefix + to);
        current.move(from, to);
        endMoveRows();
    }

    // The new rows go in between, a run at a time.
    QList<bool> placed(newMiddleEnd - prefix, false);
    for (const qsizetype i : std::as_const(order))
        placed[i - prefix] = true;
    for (qsizetype i = prefix; i < newMiddleEnd;) {
        if (placed.at(i - prefix)) {
            if (!(m_rows.at(i) == rows.at(i)))
                changed.append(int(i));
            ++i;
            continue;
        }
        qsizetype runEnd = i + 1;
        while (runEnd < newMiddleEnd && !placed.at(runEnd - prefix))
            ++runEnd;
        beginInsertRows({}, int(i), int(runEnd - 1));
        m_rows.insert(i, runEnd - i, Row());
        for (qsizetype j = i; j < runEnd; ++j)
            m_rows[j] = rows.at(j);
        endInsertRows();
        i = runEnd;
    }
}

void ActionItemsListModel::pendingChanged(const QString &key)
{
    const int row = rowOfItem(key);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row),
                           { DoneRole, SettlingRole, PendingRole, InProgressRole });
}

int ActionItemsListModel::rowOfItem(const QString &itemKey) const
{
    return m_rowByKey.value(itemKey, -1);
}

QString ActionItemsListModel::emptyState() const
{
    if (!m_hasItems)
        return QStringLiteral("noItems");
    return m_emptyGroups ? QStringLiteral("noMatches") : QString();
}

QString ActionItemsListModel::emptyIcon() const
{
    return m_hasItems ? QStringLiteral("search") : QStringLiteral("listTodo");
}

QString ActionItemsListModel::emptyTitle() const
{
    if (!m_hasItems)
        return QStringLiteral("No action items yet");
    const QString query = m_hub ? m_hub->searchQuery().trimmed() : QString();
    if (query.isEmpty())
        return QStringLiteral("Nothing assigned here");
    return QStringLiteral("No matches for “") + query + QStringLiteral("”");
}

QString ActionItemsListModel::emptyMessage() const
{
    if (!m_hasItems)
        return QStringLiteral("Commitments Vesko picks up in your recordings will collect here, "
                              "grouped by the day of the meeting.");
    const bool everyone
        = !m_hub || m_hub->assigneeFilter().kind == ActionItemAssigneeFilter::Kind::all;
    return everyone ? QStringLiteral("Try a different word.")
                    : QStringLiteral("Try a different word or person.");
}

QString ActionItemsListModel::emptyActionTitle() const
{
    return m_hasItems ? QStringLiteral("Clear filters") : QString();
}

QString ActionItemsListModel::dayTitle(const QString &dayKey) const
{
    const auto day = m_days.constFind(dayKey);
    return day == m_days.cend() ? QString()
                                : ActionItemDayGroup::title(day->date, m_now, m_calendar);
}

QString ActionItemsListModel::dayCaption(const QString &dayKey) const
{
    const auto day = m_days.constFind(dayKey);
    if (day == m_days.cend())
        return {};
    return ActionItemDayGroup::dateCaption(day->date, m_now, m_calendar).value_or(QString());
}

QString ActionItemsListModel::dayProgress(const QString &dayKey) const
{
    return m_days.value(dayKey).progress;
}

int ActionItemsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ActionItemsListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const bool item = row.kind == Kind::item;
    const auto pending = [&]() -> std::optional<bool> {
        if (!item || !m_hub)
            return std::nullopt;
        const auto found = m_hub->pendingToggles().constFind(row.key);
        return found == m_hub->pendingToggles().cend() ? std::nullopt : std::optional(*found);
    };
    switch (role) {
    case KindRole:
        return item ? QStringLiteral("item") : QStringLiteral("meeting");
    case RowKeyRole:
        return row.key;
    case DayKeyRole:
        return row.dayKey;
    case NoteIdRole:
        return row.noteId;
    case NoteTitleRole:
        return row.noteTitle;
    case TimeLabelRole:
        return row.timeLabel;
    case FirstMeetingRole:
        return row.firstMeeting;
    case LastInDayRole:
        return row.lastInDay;
    case TextRole:
        return row.text;
    case DoneRole:
        return pending().value_or(row.storedDone);
    case SettlingRole:
        return pending().has_value();
    case PendingRole: {
        const std::optional<bool> value = pending();
        return value ? QVariant(*value) : QVariant();
    }
    case InProgressRole:
        return row.inProgressStatus && !pending().value_or(row.storedDone);
    case TimestampRole:
        return row.timestamp;
    case MomentLabelRole:
        return NoteContent::formatDuration(
            std::isfinite(row.timestamp) && row.timestamp >= 0 ? row.timestamp : 0);
    case AssigneeRole:
        return row.assignee;
    case AssigneeOptionsRole: {
        // The picker's names, as the item itself lists them.
        EnrichedActionItem names;
        names.noteSpeakers = row.speakers;
        if (!row.assignee.isEmpty())
            names.item.ownerLabel = row.assignee;
        return item ? names.assigneeOptions() : QStringList();
    }
    case SnippetRole:
        return row.snippet;
    default:
        return {};
    }
}

QHash<int, QByteArray> ActionItemsListModel::roleNames() const
{
    return {
        { KindRole, "kind" },
        { RowKeyRole, "rowKey" },
        { DayKeyRole, "dayKey" },
        { NoteIdRole, "noteId" },
        { NoteTitleRole, "noteTitle" },
        { TimeLabelRole, "timeLabel" },
        { FirstMeetingRole, "firstMeeting" },
        { LastInDayRole, "lastInDay" },
        { TextRole, "text" },
        { DoneRole, "done" },
        { SettlingRole, "settling" },
        { PendingRole, "pending" },
        { InProgressRole, "inProgress" },
        { TimestampRole, "timestamp" },
        { MomentLabelRole, "momentLabel" },
        { AssigneeRole, "assignee" },
        { AssigneeOptionsRole, "assigneeOptions" },
        { SnippetRole, "snippet" },
    };
}

} // namespace vesko
