#include "ask/ask_scope_filter.h"
#include "ask_fixture.h"

#include <QSignalSpy>

using namespace vesko;
using namespace vesko::test;
using DateRange = AskScopeFilter::DateRange;

namespace {

class ScopeFilterTest : public AskTest
{
protected:
    void SetUp() override
    {
        AskTest::SetUp();
        scope = std::make_unique<AskScopeFilter>(&clock);
    }

    void TearDown() override
    {
        scope.reset();
        AskTest::TearDown();
    }

    std::unique_ptr<AskScopeFilter> scope;
};

} // namespace

TEST(AskScopeFilterTexts, DateRangesByKeyLabelAndServiceText)
{
    struct Case
    {
        DateRange range;
        QString key, label;
        std::optional<qint64> window;
    };
    const QList<Case> cases = {
        { DateRange::last7, "last7", "Last 7 days", 604800 },
        { DateRange::last30, "last30", "Last 30 days", 2592000 },
        { DateRange::last90, "last90", "Last 90 days", 7776000 },
        { DateRange::allTime, "allTime", "All time", std::nullopt },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AskScopeFilter::key(c.range), c.key);
        EXPECT_EQ(AskScopeFilter::dateRangeFromKey(c.key), c.range);
        EXPECT_EQ(AskScopeFilter::label(c.range), c.label);
        // The service keeps what the user saw, as conversations saved before did.
        EXPECT_EQ(AskScopeFilter::serviceText(c.range), c.label);
        EXPECT_EQ(AskScopeFilter::dateRangeFromServiceText(c.label), c.range);
        EXPECT_EQ(AskScopeFilter::windowSeconds(c.range), c.window);
    }
    for (const QString &other : { "", "Last 14 days", "last 7 days", "LAST30", "All Time" }) {
        EXPECT_EQ(AskScopeFilter::dateRangeFromKey(other), std::nullopt) << other.toStdString();
        EXPECT_EQ(AskScopeFilter::dateRangeFromServiceText(other), std::nullopt);
    }
    EXPECT_EQ(AskScopeFilter::dateRangeFromKey(u"Last 30 days"), std::nullopt);
    EXPECT_EQ(AskScopeFilter::dateRangeFromServiceText(u"last30"), std::nullopt);
}

TEST_F(ScopeFilterTest, TheDateWindowIsSecondsBackFromNowAndKeepsUndatedNotes)
{
    const QList<Note> notes = notesOf({
        meetingJson("edge", "2026-02-25T15:00:00Z", "Exactly seven days"),
        meetingJson("past", "2026-02-25T14:59:59Z", "One second more"),
        meetingJson("fraction", "2026-03-01T09:00:00.250Z", "With a fraction"),
        meetingJson("empty", "", "No date"),
        meetingJson("odd", "last tuesday", "Unreadable date"),
        meetingJson("future", "2026-04-01T00:00:00Z", "Ahead"),
        meetingJson("old", "2025-01-01T00:00:00Z", "Last year"),
    });
    const QDateTime now = clock.now();
    scope->setDateRange(DateRange::last7);
    EXPECT_EQ(idsOf(scope->notesInDateRange(notes, now)),
              (QStringList { "edge", "fraction", "empty", "odd", "future" }));
    scope->setDateRange(DateRange::last90);
    EXPECT_EQ(idsOf(scope->notesInDateRange(notes, now)),
              (QStringList { "edge", "past", "fraction", "empty", "odd", "future" }));
    scope->setDateRange(DateRange::allTime);
    EXPECT_EQ(scope->notesInDateRange(notes, now).size(), notes.size());
}

TEST_F(ScopeFilterTest, ParticipantsAndMeetingsNarrowTheScopeTogether)
{
    const QList<Note> notes = notesOf({
        meetingJson("a", "2026-03-04T10:00:00Z", "Standup", { " alex ", "Bo" }),
        meetingJson("b", "2026-03-03T10:00:00Z", "Review", { "Alexander" }),
        meetingJson("c", "2026-03-02T10:00:00Z", "Quiet"),
        meetingJson("d", "2026-03-01T10:00:00Z", "Sync", { "ALEX" }),
        meetingJson("old", "2025-06-01T10:00:00Z", "Kickoff", { "Alex" }),
    });
    scope->toggleParticipant("Alex");
    EXPECT_EQ(idsOf(scope->scopedNotes(notes)), (QStringList { "a", "d" }));
    scope->toggleMeeting("d");
    EXPECT_EQ(idsOf(scope->scopedNotes(notes)), QStringList { "d" });
    scope->toggleMeeting("b");
    EXPECT_EQ(idsOf(scope->scopedNotes(notes)), QStringList { "d" });

    // A meeting outside the date range is out of scope, yet its label still names it.
    scope->setSelectedParticipants({});
    scope->setSelectedMeetingIds({ "old" });
    EXPECT_TRUE(scope->scopedNotes(notes).isEmpty());
    EXPECT_EQ(scope->meetingFilterLabel(notes), "Kickoff");
    EXPECT_EQ(scope->currentScope(),
              (ConversationScope { "Last 30 days", QStringList { "old" }, QStringList() }));
}

TEST_F(ScopeFilterTest, ParticipantOptionsAreTrimmedDistinctAndStartWithYou)
{
    const QList<Note> notes = notesOf({
        meetingJson("a", "2026-03-04T10:00:00Z", "One", { "Sam", "sam" }),
        meetingJson("b", "2026-03-03T10:00:00Z", "Two", { " Sam", "You", "  " }),
        meetingJson("old", "2025-01-01T10:00:00Z", "Old", { "Pat" }),
    });
    scope->toggleParticipant("sam");
    EXPECT_EQ(scope->participantOptions(notes), (QStringList { "You", "Sam", "sam" }));
    scope->setDateRange(DateRange::allTime);
    EXPECT_EQ(scope->participantOptions(notes), (QStringList { "You", "Sam", "sam", "Pat" }));
}

TEST_F(ScopeFilterTest, FilterTextsAndToggles)
{
    const QList<Note> notes = notesOf({
        meetingJson("a", "2026-03-04T10:00:00Z", "Standup"),
        meetingJson("b", "2026-03-03T10:00:00Z", ""),
        meetingJson("c", "2026-03-02T10:00:00Z", "Review"),
    });
    struct Case
    {
        QStringList meetings;
        QStringList people;
        QString meetingLabel, meetingTooltip, peopleLabel, peopleTooltip;
    };
    const QList<Case> cases = {
        { {}, {}, "All Meetings", "All Meetings", "Participant", "Any Participant" },
        { { "a" }, { "Ann" }, "Standup", "Standup", "Ann", "Ann" },
        { { "b" }, {}, "1 Meeting", "", "Participant", "Any Participant" },
        { { "zz" }, {}, "1 Meeting", "", "Participant", "Any Participant" },
        { { "c", "zz", "a" },
          { "Bo", "Ann", "Cy" },
          "3 Meetings",
          "Standup, Review",
          "3 Participants",
          "Bo, Ann, Cy" },
    };
    for (const Case &c : cases) {
        scope->setSelectedMeetingIds(c.meetings);
        scope->setSelectedParticipants(c.people);
        EXPECT_EQ(scope->meetingFilterLabel(notes), c.meetingLabel);
        EXPECT_EQ(scope->meetingFilterTooltip(notes), c.meetingTooltip);
        EXPECT_EQ(scope->participantFilterLabel(), c.peopleLabel);
        EXPECT_EQ(scope->participantFilterTooltip(), c.peopleTooltip);
    }

    scope->setSelectedMeetingIds({ "a" });
    scope->toggleMeeting("b");
    scope->toggleMeeting("b");
    EXPECT_EQ(scope->selectedMeetingIds(), QStringList { "a" });
}

// What the chips and the scope line show follows the filters and the store's notes by itself.
TEST_F(ScopeFilterTest, TheShownTextsAnnounceEachChange)
{
    WorkspaceStore &notes = storeWithNotes(QJsonArray {
        meetingJson("a", "2026-03-04T10:00:00Z", "Standup", { "Ann" }),
        meetingJson("old", "2026-01-04T10:00:00Z", "Kickoff", { "Bo" }),
    });
    scope->setStore(&notes);
    EXPECT_EQ(scope->scopeText(), "All Meetings (1) \u2022 Last 30 days");
    EXPECT_EQ(scope->meetingsInRange().size(), 1);
    EXPECT_EQ(scope->participantOptionsInStore(), (QStringList { "You", "Ann" }));

    QSignalSpy range(scope.get(), &AskScopeFilter::rangeChanged);
    QSignalSpy chip(scope.get(), &AskScopeFilter::meetingChipChanged);
    QSignalSpy line(scope.get(), &AskScopeFilter::scopeChanged);
    QSignalSpy people(scope.get(), &AskScopeFilter::selectedParticipantsChanged);
    const auto counts = [&] {
        return QList<qsizetype> { range.size(), chip.size(), line.size(), people.size() };
    };

    scope->setProperty("dateRange", "allTime");
    EXPECT_EQ(counts(), (QList<qsizetype> { 1, 1, 1, 0 }));
    EXPECT_EQ(scope->property("dateRangeLabel").toString(), "All time");
    EXPECT_EQ(scope->scopeText(), "All Meetings (2) \u2022 All time");
    scope->setProperty("dateRange", "All time");
    EXPECT_EQ(scope->dateRange(), DateRange::allTime);
    EXPECT_EQ(counts(), (QList<qsizetype> { 1, 1, 1, 0 }));

    scope->toggleMeeting("old");
    EXPECT_EQ(counts(), (QList<qsizetype> { 1, 2, 2, 0 }));
    EXPECT_EQ(scope->meetingChipLabel(), "Kickoff");

    scope->toggleParticipant("Bo");
    EXPECT_EQ(counts(), (QList<qsizetype> { 1, 2, 3, 1 }));
    EXPECT_EQ(scope->property("participantLabel").toString(), "Bo");

    service.on("GET", "/api/notes/changes", changesPage(QJsonArray(), { "old" }, "c-2", false));
    run(notes.sync());
    EXPECT_GT(range.size(), 1);
    EXPECT_GT(chip.size(), 2);
    EXPECT_GT(line.size(), 3);
    EXPECT_EQ(people.size(), 1);
    EXPECT_EQ(scope->meetingChipLabel(), "1 Meeting");
    EXPECT_EQ(scope->scopeText(), "1 Meeting \u2022 Bo \u2022 All time");
    range.clear();
    chip.clear();
    line.clear();

    scope->setStore(nullptr);
    EXPECT_EQ(counts(), (QList<qsizetype> { 1, 1, 1, 1 }));
    EXPECT_EQ(scope->scopeText(), "");
}

TEST_F(ScopeFilterTest, ASavedScopeComesBackAndUnknownRangesReadAsTheLast30Days)
{
    scope->restore({ "Last 90 days", QStringList { "m" }, std::nullopt });
    EXPECT_EQ(scope->dateRange(), DateRange::last90);
    EXPECT_EQ(scope->selectedMeetingIds(), QStringList { "m" });
    EXPECT_TRUE(scope->selectedParticipants().isEmpty());
    EXPECT_EQ(scope->currentScope(),
              (ConversationScope { "Last 90 days", QStringList { "m" }, QStringList() }));

    for (const std::optional<QString> &stored :
         { std::optional<QString>("last90"), std::optional<QString>("Last 14 days"),
           std::optional<QString>() }) {
        scope->setDateRange(DateRange::allTime);
        scope->restore({ stored, std::nullopt, QStringList { "Sam" } });
        EXPECT_EQ(scope->dateRange(), DateRange::last30);
        EXPECT_EQ(scope->selectedParticipants(), QStringList { "Sam" });
    }
}
