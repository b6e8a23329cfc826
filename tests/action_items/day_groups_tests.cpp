#include "action_items/action_item_day_group.h"
#include "action_items/action_items_hub_model.h"
#include "action_items/action_items_list_model.h"
#include "hub_test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTimeZone>

#include <random>

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::test;

namespace {

using Group = ActionItemDayGroup;

NoteContent::NoteCalendar newYork()
{
    NoteContent::NoteCalendar calendar;
    calendar.timeZone = QTimeZone("America/New_York");
    return calendar;
}

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

QStringList keysOf(const QList<Group> &groups)
{
    QStringList keys;
    for (const Group &group : groups)
        keys.append(group.key);
    return keys;
}

} // namespace

TEST(HubDayGroups, DaysNewestFirstMeetingsNewestFirstOpenItemsFirst)
{
    const QList<EnrichedActionItem> items = {
        enriched("early", "1", "Early done", {}, "Standup", "2026-03-09T14:00:00Z", true),
        enriched("early", "2", "Early open", {}, "Standup", "2026-03-09T14:00:00Z"),
        enriched("undated", "3", "No date", {}, "Lost", ""),
        enriched("late", "4", "Late open", {}, "Review", "2026-03-09T20:00:00Z"),
        enriched("old", "5", "Old one", {}, "Retro", "2026-03-02T15:00:00Z"),
        enriched("bad", "6", "Bad date", {}, "Odd", "yesterday"),
        enriched("twin", "7", "Same time", {}, "Twin", "2026-03-09T14:00:00Z"),
    };

    const QList<Group> groups = Group::groups(items, newYork());

    EXPECT_EQ(keysOf(groups), (QStringList { "2026-03-09", "2026-03-02", "unknown" }));
    const Group &day = groups.at(0);
    QStringList meetings;
    for (const Group::Meeting &meeting : day.meetings)
        meetings.append(meeting.noteId);
    // The later meeting first; two at the same time keep the order their items came in.
    EXPECT_EQ(meetings, (QStringList { "late", "early", "twin" }));
    EXPECT_EQ(day.meetings.at(1).items.at(0).text, "Early open");
    EXPECT_EQ(day.total, 4);
    EXPECT_EQ(day.doneCount, 1);
    EXPECT_EQ(day.progressLabel(), "1 of 4 done");
    EXPECT_EQ(groups.at(2).meetings.size(), 2) << "unreadable and empty dates are undated";
    EXPECT_EQ(groups.at(2).meetings.at(0).noteId, "undated");
    EXPECT_FALSE(groups.at(2).date.has_value());

    Group progress;
    for (const auto &[total, done, label] :
         { std::tuple { 3, 1, "1 of 3 done" }, std::tuple { 3, 0, "3 items" },
           std::tuple { 1, 0, "1 item" }, std::tuple { 2, 2, "All done" },
           std::tuple { 0, 0, "0 items" } }) {
        progress.total = total;
        progress.doneCount = done;
        EXPECT_EQ(progress.progressLabel(), label);
    }
}

TEST(HubDayGroups, TitlesAndCaptionsAcrossADaylightSavingChange)
{
    // Clocks went forward in New York at 2 AM on Sunday, March 8, 2026: a Monday noon "now" is
    // only 47 hours after the Saturday noon before it, and still two days.
    const auto calendar = newYork();
    const QDateTime now = at("2026-03-09T16:00:00Z"); // noon, EDT
    struct Case
    {
        const char *date;
        const char *title;
        const char *caption; // "" for none
        const char *key;
    };
    const Case cases[] = {
        { "2026-03-09T04:30:00Z", "Today", "Mar 9", "2026-03-09" }, // 00:30 EDT
        { "2026-03-09T23:00:00Z", "Today", "Mar 9", "2026-03-09" }, // later today
        { "2026-03-08T04:30:00Z", "Saturday", "Mar 7", "2026-03-07" }, // 23:30 EST on Saturday
        { "2026-03-07T17:00:00Z", "Saturday", "Mar 7", "2026-03-07" },
        { "2026-03-08T17:00:00Z", "Yesterday", "Mar 8", "2026-03-08" },
        { "2026-03-03T15:00:00Z", "Tuesday", "Mar 3", "2026-03-03" },
        { "2026-03-02T15:00:00Z", "Mon, Mar 2", "", "2026-03-02" },
        { "2026-03-11T15:00:00Z", "Wed, Mar 11", "", "2026-03-11" }, // a later day: clock skew
        { "2025-12-30T15:00:00Z", "Tue, Dec 30, 2025", "", "2025-12-30" },
    };
    for (const Case &c : cases) {
        const QDateTime date = at(c.date);
        EXPECT_EQ(Group::title(date, now, calendar), c.title) << c.date;
        EXPECT_EQ(Group::dateCaption(date, now, calendar).value_or(QString()), c.caption) << c.date;
        EXPECT_EQ(Group::dayKey(date, calendar), c.key) << c.date;
    }
    EXPECT_EQ(Group::daysBefore(at("2026-03-07T17:00:00Z"), now, calendar), 2);
    EXPECT_EQ(Group::title(std::nullopt, now, calendar), "Undated");
    EXPECT_FALSE(Group::dateCaption(std::nullopt, now, calendar).has_value());
    EXPECT_EQ(Group::dayKey(std::nullopt, calendar), "unknown");
}

TEST(HubDayGroups, TitlesOverANewYear)
{
    const auto calendar = newYork();
    const QDateTime now = at("2027-01-02T15:00:00Z");
    EXPECT_EQ(Group::title(at("2027-01-01T15:00:00Z"), now, calendar), "Yesterday");
    EXPECT_EQ(Group::dateCaption(at("2027-01-01T15:00:00Z"), now, calendar), QString("Jan 1"));
    EXPECT_EQ(Group::title(at("2026-12-31T15:00:00Z"), now, calendar), "Thursday");
    EXPECT_EQ(Group::dateCaption(at("2026-12-31T15:00:00Z"), now, calendar), QString("Dec 31"));
    EXPECT_EQ(Group::title(at("2026-12-26T15:00:00Z"), now, calendar), "Sat, Dec 26, 2026");
    // 1:00 UTC on New Year's day is still New Year's Eve in New York.
    EXPECT_EQ(Group::title(at("2027-01-01T01:00:00Z"), now, calendar), "Thursday");
}

TEST(HubDayGroups, MeetingTimesInTheCalendarsZone)
{
    const auto calendar = newYork();
    struct Case
    {
        const char *date;
        const char *label;
    };
    for (const Case &c :
         { Case { "2026-03-09T04:00:00Z", "12:00 AM" }, Case { "2026-03-09T17:30:00Z", "1:30 PM" },
           Case { "2026-03-08T06:59:00Z", "1:59 AM" }, Case { "2026-03-08T07:00:00Z", "3:00 AM" } })
        EXPECT_EQ(Group::Meeting::timeLabel(at(c.date), calendar), QString(c.label)) << c.date;
    EXPECT_FALSE(Group::Meeting::timeLabel(std::nullopt, calendar).has_value());
}

TEST(HubList, FlatRowsFollowTheGroupsAndKeepTheirPlaces)
{
    ActionItemsHubModel hub;
    ActionItemsListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setCalendar(newYork());
    list.setNow(at("2026-03-09T16:00:00Z"));
    list.setHub(&hub);
    EXPECT_EQ(list.emptyState(), "noItems");
    EXPECT_EQ(list.emptyTitle(), "No action items yet");
    EXPECT_EQ(list.emptyActionTitle(), "");

    const QList<Note> notes = {
        hubNote("n1", "2026-03-09T14:00:00Z",
                { hubItem("a", "Send the deck", "Priya"), hubItem("b", "Book flights", "You") },
                "Standup"),
        hubNote("n2", "2026-03-06T15:00:00Z", { hubItem("c", "Order lunch") }, "Retro"),
    };
    hub.refresh(notes);

    QStringList shape;
    for (const ActionItemsListModel::Row &row : list.rows())
        shape.append((row.kind == ActionItemsListModel::Kind::meeting ? "m:" : "i:") + row.key);
    const QString sep = QString(QChar(0x1F));
    EXPECT_EQ(shape,
              (QStringList { "m:n1", "i:n1" + sep + "a", "i:n1" + sep + "b", "m:n2",
                             "i:n2" + sep + "c" }));
    EXPECT_EQ(list.emptyState(), "");
    EXPECT_EQ(list.dayTitle("2026-03-09"), "Today");
    EXPECT_EQ(list.dayCaption("2026-03-09"), "Mar 9");
    EXPECT_EQ(list.dayProgress("2026-03-06"), "1 item");
    const QModelIndex link = list.index(0);
    EXPECT_EQ(link.data(ActionItemsListModel::TimeLabelRole), "10:00 AM");
    EXPECT_TRUE(link.data(ActionItemsListModel::FirstMeetingRole).toBool());
    EXPECT_TRUE(list.index(2).data(ActionItemsListModel::LastInDayRole).toBool());
    EXPECT_EQ(list.index(1).data(ActionItemsListModel::AssigneeOptionsRole).toStringList(),
              (QStringList { "You", "Priya" }));

    // A search that keeps one item removes the others' rows and leaves the kept row in place.
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    hub.setSearchQuery("deck");
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_GE(removed.count(), 1);

    hub.setSearchQuery("nothing like it");
    EXPECT_EQ(list.emptyState(), "noMatches");
    EXPECT_EQ(list.emptyTitle(), "No matches for “nothing like it”");
    EXPECT_EQ(list.emptyMessage(), "Try a different word.");
    EXPECT_EQ(list.emptyActionTitle(), "Clear filters");
    hub.setSearchQuery("   ");
    hub.setAssigneeFilter(ActionItemAssigneeFilter::person("Nobody"));
    EXPECT_EQ(list.emptyTitle(), "Nothing assigned here");
    EXPECT_EQ(list.emptyMessage(), "Try a different word or person.");
    hub.clearFilters();
    EXPECT_EQ(list.rowCount(), 5);

    // A changed owner changes its row only.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QList<Note> edited = notes;
    edited[0].actionItems[1].ownerLabel = QStringLiteral("Dana");
    hub.refresh(edited);
    EXPECT_EQ(inserted.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(list.index(2).data(ActionItemsListModel::AssigneeRole), "Dana");
}

TEST(HubList, ARowThatChangesPlaceMovesAndOnlyNewItemsOverAFilledListAnimate)
{
    ActionItemsHubModel hub;
    ActionItemsListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setCalendar(newYork());
    list.setNow(at("2026-03-09T16:00:00Z"));
    list.setHub(&hub);
    const auto shape = [&list] {
        QStringList keys;
        for (const ActionItemsListModel::Row &row : list.rows())
            keys.append(row.key.section(QChar(0x1F), -1));
        return keys;
    };

    QList<Note> notes = {
        hubNote("n1", "2026-03-09T14:00:00Z",
                { hubItem("a", "Send the deck"), hubItem("b", "Book flights"),
                  hubItem("c", "Order lunch") }),
        hubNote("n2", "2026-03-08T15:00:00Z", { hubItem("d", "Call the venue") }),
    };
    hub.refresh(notes);
    EXPECT_FALSE(list.animatesChanges()) << "the first fill shows at once";
    EXPECT_EQ(shape(), (QStringList { "n1", "a", "b", "c", "n2", "d" }));

    // A done item goes below the open ones of its meeting: its row moves, nothing is rebuilt.
    QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    notes[0].actionItems[0].done = true;
    hub.refresh(notes);
    EXPECT_EQ(shape(), (QStringList { "n1", "b", "c", "a", "n2", "d" }));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_TRUE(list.animatesChanges());
    EXPECT_TRUE(list.index(3).data(ActionItemsListModel::DoneRole).toBool());

    // The search narrows at once, and widens back at once.
    hub.setSearchQuery("venue");
    EXPECT_FALSE(list.animatesChanges());
    EXPECT_EQ(shape(), (QStringList { "n2", "d" }));
    hub.setSearchQuery("");
    EXPECT_FALSE(list.animatesChanges());
    EXPECT_EQ(shape(), (QStringList { "n1", "b", "c", "a", "n2", "d" }));

    // A newer meeting and a reordered one: the kept rows move, only the new ones are inserted.
    moved.clear();
    inserted.clear();
    removed.clear();
    notes.prepend(hubNote("n3", "2026-03-09T15:00:00Z", { hubItem("e", "Write the notes") }));
    notes[1].actionItems[2].done = true;
    notes[1].actionItems.removeAt(1);
    hub.refresh(notes);
    EXPECT_EQ(shape(), (QStringList { "n3", "e", "n1", "a", "c", "n2", "d" }));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(list.animatesChanges());
}

TEST(HubList, StepByStepChangesEndInTheRowsOfAFreshList)
{
    // Rows removed, moved and inserted one change after another, compared with a list built
    // from scratch each time; the tester checks every signal against the rows it announces.
    ActionItemsHubModel hub;
    ActionItemsListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setCalendar(newYork());
    list.setHub(&hub);
    std::mt19937 random(76);
    const auto pick = [&random](int below) { return int(random() % unsigned(below)); };
    QList<Note> notes;
    for (int n = 0; n < 4; ++n) {
        QList<ActionItem> items;
        for (int i = 0; i < 5; ++i)
            items.append(hubItem(QStringLiteral("i%1").arg(i), QStringLiteral("Task %1").arg(i)));
        notes.append(hubNote(QStringLiteral("n%1").arg(n),
                             QStringLiteral("2026-03-0%1T1%2:00:00Z").arg(1 + pick(3)).arg(n),
                             items));
    }
    int next = 100;
    for (int step = 0; step < 300; ++step) {
        Note &note = notes[pick(notes.size())];
        switch (pick(4)) {
        case 0:
        case 1:
            if (!note.actionItems.isEmpty()) {
                ActionItem &item = note.actionItems[pick(note.actionItems.size())];
                item.done = !item.done;
            }
            break;
        case 2:
            if (!note.actionItems.isEmpty())
                note.actionItems.removeAt(pick(note.actionItems.size()));
            break;
        default:
            note.actionItems.insert(pick(note.actionItems.size() + 1),
                                    hubItem(QStringLiteral("i%1").arg(next++), "New task"));
            break;
        }
        if (pick(5) == 0)
            note.createdAt = QStringLiteral("2026-03-0%1T09:00:00Z").arg(1 + pick(3));
        hub.refresh(notes);

        ActionItemsHubModel freshHub;
        ActionItemsListModel fresh;
        fresh.setCalendar(newYork());
        fresh.setHub(&freshHub);
        freshHub.refresh(notes);
        ASSERT_EQ(list.rows(), fresh.rows()) << "after step " << step;
    }
}
