/*
 * Checks how agent replies, plans, finished-plan details and the individual output kinds are read
 * from JSON and written back. Readers are strict about what an output cannot do without and
 * lenient about extras, so many cases pair an input that fails with one that loses just the bad
 * part. Writers are compared as text, which fixes key order and the choice between null and a
 * left-out key. Several tests then read the written text again and expect an equal value.
 */
#include "model/agent_records.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace Qt::StringLiterals;

namespace {

// The smallest readable output: a note needs nothing but its kind.
const char *const kNote = R"({"kind":"note"})";

} // namespace

TEST(AgentTurnTest, KeepsTheReplyWhenThePlanFails)
{
    // A missing reply reads as empty text, but a reply of the wrong type fails the whole turn.
    EXPECT_EQ(readText<AgentTurn>(R"({"reply":"Hi"})"), (AgentTurn { u"Hi"_s, std::nullopt }));
    EXPECT_EQ(readText<AgentTurn>("{}"), (AgentTurn { QString(), std::nullopt }));
    EXPECT_FALSE(readText<AgentTurn>(R"({"reply":5})"));

    // In turn: an unknown output kind, no output, an output that is not an object, a title of the
    // wrong type and a plan that is not an object. Each costs the turn its plan and leaves the
    // reply readable.
    const char *unreadablePlans[] = {
        R"({"reply":"Sure","plan":{"output":{"kind":"reminder"}}})",
        R"({"reply":"Sure","plan":{"title":"x"}})",
        R"({"reply":"Sure","plan":{"output":"note"}})",
        R"({"reply":"Sure","plan":{"title":1,"output":{"kind":"note"}}})",
        R"({"reply":"Sure","plan":"later"})",
    };
    for (const char *text : unreadablePlans)
        EXPECT_EQ(readText<AgentTurn>(text), (AgentTurn { u"Sure"_s, std::nullopt })) << text;
}

TEST(AgentPlanTest, ListsAreTolerantAsAWhole)
{
    // The output is the one part a plan has to have here. The title and both lists fall back to
    // empty.
    const auto bare = readText<AgentPlan>(R"({"output":{"kind":"note"}})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->title, QString());
    EXPECT_TRUE(bare->sources.isEmpty() && bare->steps.isEmpty());

    const auto plan = readText<AgentPlan>(R"({"title":"Send recap",
        "sources":[{"noteId":"n1","title":"Standup","createdAt":"2026-03-05T10:00:00Z"}],
        "steps":[{"label":"Draft","status":"done"},{"label":"Send","status":"needs_approval"}],
        "output":{"kind":"note","title":"Recap"}})");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->sources.size(), 1);
    EXPECT_EQ(plan->steps.at(1).status, AgentStepStatus::needsApproval);

    // One unknown status discards the whole list, including the good first step, so a plan does
    // not show a partial sequence. The plan itself is still read.
    EXPECT_TRUE(readText<AgentPlan>(R"({"output":{"kind":"note"},
        "steps":[{"label":"Draft","status":"done"},{"label":"Wait","status":"waiting"}]})")
                    ->steps.isEmpty());
    // The second source has no createdAt, which discards the first one as well.
    EXPECT_TRUE(readText<AgentPlan>(R"({"output":{"kind":"note"},
        "sources":[{"noteId":"n1","title":"t","createdAt":"c"},{"noteId":"n2","title":"t"}]})")
                    ->sources.isEmpty());
    EXPECT_TRUE(
        readText<AgentPlan>(R"({"output":{"kind":"note"},"steps":"all"})")->steps.isEmpty());
}

TEST(AgentTurnTest, WritesReplyThenPlanAndReadsItBack)
{
    // A turn without a plan leaves the key out and does not write null.
    EXPECT_EQ(writtenText(AgentTurn { u"Hi"_s, std::nullopt }), compact(R"({"reply":"Hi"})"));

    // The keys stand in the order the writer uses, because the comparison below is on text and
    // would notice a swap.
    const char *full = R"({"reply":"Here","plan":{"title":"Recap",
        "sources":[{"noteId":"n1","title":"Standup","createdAt":"2026-03-05T10:00:00Z"}],
        "steps":[{"label":"Draft","status":"needs_approval"}],
        "output":{"kind":"note","title":"Recap","body":"Text"}}})";
    const auto turn = readText<AgentTurn>(full);
    ASSERT_TRUE(turn && turn->plan);
    EXPECT_EQ(writtenText(*turn), compact(full));
    // Empty lists are written as [], and a default note already carries the title "Untitled note",
    // so a written plan spells out what the reader would have filled in.
    const AgentPlan empty { u"T"_s, {}, {}, AgentOutput { AgentOutput::Note {} } };
    EXPECT_EQ(writtenText(empty), compact(R"({"title":"T","sources":[],"steps":[],
        "output":{"kind":"note","title":"Untitled note","body":""}})"));
}

TEST(AgentTurnTest, EqualityComparesReplyThenPlan)
{
    const AgentTurn plain { u"Hi"_s, std::nullopt };
    EXPECT_EQ(plain, (AgentTurn { u"Hi"_s, std::nullopt }));
    // The second comparison has equal replies and differs just in the note body, so equality has
    // to reach into the plan's output.
    const AgentTurn planned { u"Hi"_s, readText<AgentPlan>(R"({"output":{"kind":"note"}})") };
    EXPECT_NE(plain, planned);
    EXPECT_NE(planned, (AgentTurn { u"Hi"_s, readText<AgentPlan>(R"({"output":{"kind":"note",
        "body":"x"}})") }));
}

TEST(PlanStateTest, RawValuesAreStrict)
{
    // Each state has to come back from its own raw value. Matching is exact: neither a capital
    // letter nor the enumerator's own spelling is accepted.
    for (PlanState state : { PlanState::pending, PlanState::done, PlanState::cancelled })
        EXPECT_EQ(planStateFromRawValue(rawValue(state)), state);
    EXPECT_FALSE(planStateFromRawValue(u"Done"));
    EXPECT_EQ(rawValue(AgentStepStatus::needsApproval), u"needs_approval"_s);
    EXPECT_FALSE(agentStepStatusFromRawValue(u"needsApproval"));
}

TEST(PlanDoneInfoTest, LinksAndLabelsAreReadLeniently)
{
    // Mixes good and bad optional fields in one object to show that a bad one is dropped without
    // failing the rest.
    const auto info = readText<PlanDoneInfo>(R"({"label":"Sent","noteId":"",
        "url":"HTTPS://x.test/a","urlLabel":"   ","joinUrl":"mailto:a@b.c",
        "confirmation":"\n Done \n","links":[{"label":"","url":"https://a.test"},
        {"label":"FTP","url":"ftp://a.test"},"https://b.test",{"label":" Doc ","url":"https://c.test"},
        {"label":"Bad","url":"https://exa mple.test"},{"label":"Num","url":5}]})");
    ASSERT_TRUE(info);
    // An empty noteId stays as empty text, whereas the blank urlLabel becomes absent. The joinUrl
    // is dropped because mailto is not a web link.
    EXPECT_EQ(info->noteId, QString());
    EXPECT_EQ(info->url, u"HTTPS://x.test/a"_s);
    EXPECT_FALSE(info->urlLabel);
    EXPECT_FALSE(info->joinUrl);
    EXPECT_EQ(info->confirmation, u"Done"_s);
    // Links are filtered one by one, unlike a plan's steps. Lost are the empty label, the ftp
    // address, the bare string, the address with a space and the numeric one. The label that stays
    // is trimmed.
    EXPECT_EQ(info->links, (QList<PlanDoneLink> { { u"Doc"_s, u"https://c.test"_s } }));

    // The label is required and has to be text. Wrong types in links or noteId are tolerated.
    EXPECT_FALSE(readText<PlanDoneInfo>(R"({"url":"https://x.test"})"));
    EXPECT_FALSE(readText<PlanDoneInfo>(R"({"label":3})"));
    EXPECT_TRUE(
        readText<PlanDoneInfo>(R"({"label":"x","links":"none","noteId":4})")->links.isEmpty());
}

TEST(PlanDoneInfoTest, WebLinkRule)
{
    // A link passes with an http or https scheme in either letter case. Relative paths, other
    // schemes, a missing scheme, an inner space and empty text are refused.
    const std::pair<const char *, bool> cases[] = {
        { "https://x.test", true },       { "http://x.test/a?b=c", true },
        { "HtTp://x.test", true },        { "x.test", false },
        { "/relative/path", false },      { "mailto:a@b.c", false },
        { "javascript:alert(1)", false }, { "ftp://x.test", false },
        { "https://a b", false },         { "", false },
    };
    for (const auto &[text, passes] : cases)
        EXPECT_EQ(webLinkString(QString::fromUtf8(text)).has_value(), passes) << text;
    EXPECT_FALSE(webLinkString(std::nullopt));
}

TEST(PlanDoneInfoTest, WritesPresentFieldsThenLinks)
{
    PlanDoneInfo info;
    info.label = u"Sent"_s;
    // Absent fields and an empty link list leave no key behind, so the label stands alone.
    EXPECT_EQ(writtenText(info), compact(R"({"label":"Sent"})"));
    // The confirmation is set before the note id, yet it is written after it. The order comes from
    // the writer and not from the assignments.
    info.confirmation = u"Done"_s;
    info.noteId = u"n1"_s;
    info.links = { { u"A"_s, u"https://a.test"_s } };
    const QByteArray text = writtenText(info);
    EXPECT_EQ(text, compact(R"({"label":"Sent","noteId":"n1","confirmation":"Done",
                                 "links":[{"label":"A","url":"https://a.test"}]})"));
    EXPECT_EQ(readText<PlanDoneInfo>(text.constData()), info);
    // Writing does not apply the link rule: "u" is no web address and is still written.
    EXPECT_EQ(writtenText(PlanDoneLink { u"L"_s, u"u"_s }), compact(R"({"label":"L","url":"u"})"));
    EXPECT_FALSE(readText<PlanDoneLink>(R"({"label":"L"})"));
}

TEST(AgentOutputTest, PlainKindsAndUnknownKinds)
{
    EXPECT_EQ(readText<AgentOutput>(kNote),
              (AgentOutput { AgentOutput::Note { u"Untitled note"_s, QString() } }));
    EXPECT_EQ(readText<AgentOutput>(R"({"kind":"email"})"),
              (AgentOutput { AgentOutput::Email { {}, QString(), QString() } }));
    // A null title counts as missing, and the body keeps its surrounding spaces.
    EXPECT_EQ(readText<AgentOutput>(R"({"kind":"note","title":null,"body":" b "})"),
              (AgentOutput { AgentOutput::Note { u"Untitled note"_s, u" b "_s } }));

    // The kind is case-sensitive, and the message repeats the text it did not know. The other rows
    // break the one requirement of their kind: an item, some text, or a real start date.
    const std::pair<const char *, const char *> errors[] = {
        { R"({"kind":"Email"})", "Unknown output kind Email" },
        { R"({"kind":"reminder"})", "Unknown output kind reminder" },
        { R"({"kind":"tasks","items":[]})", "A tasks plan needs at least one item" },
        { R"({"kind":"slack_message","text":"  "})", "A Slack message needs text" },
        { R"({"kind":"calendar_event","start":"2026-02-30T10:00","timeZone":"UTC"})",
          "Unusable calendar start or zone" },
    };
    for (const auto &[text, description] : errors)
        EXPECT_EQ(readError<AgentOutput>(text), QString::fromUtf8(description)) << text;
    // Wrong types fail the output. The first row is a complete calendar event whose numeric body
    // still makes it unreadable, although events have no such field. A non-string recipient fails
    // the email, while a bad attendee merely empties that list.
    for (const char *text :
         { R"({"kind":"calendar_event","body":1,"start":"2026-03-04T09:30",
                                 "timeZone":"UTC"})",
           R"({"kind":"email","to":["a@b.c",1]})", R"({"kind":"email","to":"a"})",
           R"({"kind":"note","title":2})", R"({})", R"({"kind":3})" })
        EXPECT_FALSE(readText<AgentOutput>(text)) << text;
}

TEST(AgentOutputTest, WritesEachKindInItsKeyOrder)
{
    // Absent values follow two rules here. Fields such as location or targetName are written as
    // null, while the second created task omits ref and url.
    const char *texts[] = {
        R"({"kind":"email","to":["a@b.c","d@e.f"],"subject":"S","body":"B"})",
        R"({"kind":"note","title":"T","body":"B"})",
        R"({"kind":"calendar_event","title":"Sync","start":"2026-03-04T09:30","durationMinutes":45,
            "timeZone":"Europe/Berlin","attendees":["a@b.c"],"description":"D","location":null,
            "videoCall":true})",
        R"({"kind":"tasks","provider":"linear","connectionId":"t1","target":{"id":"p","name":"Design"},
            "targetName":null,"items":[{"title":"Fix","description":"","assigneeName":"Ann",
            "assignee":{"id":"u1","name":"Ann Lee"},"dueDate":"2026-05-07","priority":"high"}],
            "created":[{"title":"Fix","ref":"ENG-1","url":"https://l.test/1"},{"title":"X"}]})",
        R"({"kind":"slack_message","connectionId":null,"channel":{"id":"C1","name":"general",
            "type":"channel"},"channelName":"#general","text":" hi ","posted":{"url":"https://s.test/p"}})",
    };
    for (const char *text : texts) {
        const auto output = readText<AgentOutput>(text);
        ASSERT_TRUE(output) << text;
        // Comparing text checks the key order. The object comparison below cannot, because
        // QJsonObject does not keep insertion order.
        EXPECT_EQ(writtenText(*output), compact(text)) << text;
        EXPECT_EQ(output->toJson(), json(text).toObject()) << text;
    }
}

TEST(AgentOutputTest, EditedTextReplacesOnlyTheMainText)
{
    const auto email = *readText<AgentOutput>(R"({"kind":"email","to":["a@b.c"],"subject":"S",
        "body":"old"})");
    // The edit replaces the body as typed, with its spaces, and leaves recipients and subject
    // alone.
    EXPECT_EQ(email.withEditedText(u" new "_s),
              (AgentOutput { AgentOutput::Email { { u"a@b.c"_s }, u"S"_s, u" new "_s } }));
    const auto tasks = *readText<AgentOutput>(R"({"kind":"tasks","items":[{"title":"x"}]})");
    // A tasks output has no single main text, so an edit returns it unchanged.
    EXPECT_EQ(tasks.withEditedText(u"anything"_s), tasks);
    const auto slack = *readText<AgentOutput>(R"({"kind":"slack_message","text":"hi"})");
    // The reader's check is not applied to an edit.
    EXPECT_EQ(slack.withEditedText(QString()).as<SlackMessageOutput>()->text, QString());
    const auto event = *readText<AgentOutput>(R"({"kind":"calendar_event",
        "start":"2026-03-04T09:30","timeZone":"UTC","description":"a"})");
    // For an event the main text is the description, and for a note it is the body.
    EXPECT_EQ(event.withEditedText(u"b"_s).as<CalendarEventOutput>()->description, u"b"_s);
    EXPECT_EQ(readText<AgentOutput>(R"({"kind":"note","body":"x"})")->withEditedText(u"y"_s),
              (AgentOutput { AgentOutput::Note { u"Untitled note"_s, u"y"_s } }));

    // The kind takes part in equality, so an email and a note with the same text differ. The order
    // of recipients counts as well.
    EXPECT_NE((AgentOutput { AgentOutput::Email { {}, {}, u"b"_s } }),
              (AgentOutput { AgentOutput::Note { {}, u"b"_s } }));
    EXPECT_NE((AgentOutput { AgentOutput::Email { { u"a"_s, u"b"_s }, {}, {} } }),
              (AgentOutput { AgentOutput::Email { { u"b"_s, u"a"_s }, {}, {} } }));
}

TEST(CalendarEventOutputTest, StartAndZoneMustBeUsable)
{
    // What follows the minutes is ignored, and leading spaces or tabs are allowed, but a leading
    // newline is not. The date has to exist, so February 29 passes in 2024 and fails in 2025. Hour
    // 24, a sign in place of a digit and full-width digits are refused.
    const std::pair<const char *, bool> starts[] = {
        { "2026-03-04T09:30:00Z", true },
        { "  2026-03-04T09:30", true },
        { "\t2026-03-04T09:30+01:00", true },
        { "2024-02-29T00:00", true },
        { "2026-03-04", false },
        { "2026-02-30T10:00", false },
        { "2026-3-04T09:30", false },
        { "\n2026-03-04T09:30", false },
        { "2026-03-04 09:30", false },
        { "2026-13-04T09:30", false },
        { "2026-04-31T09:30", false },
        { "2026-03-04T24:00", false },
        { "2025-02-29T00:00", false },
        { "+026-03-04T09:30", false },
        { "２０２６-03-04T09:30", false },
    };
    for (const auto &[start, usable] : starts) {
        const QByteArray text
            = R"({"kind":"calendar_event","timeZone":"UTC","start":")" + QByteArray(start) + "\"}";
        // JSON does not allow raw tabs or newlines inside a string, so they are escaped first.
        // Without this the parse would fail, the object would be empty and the newline row would
        // be refused for the wrong reason.
        const QJsonObject object
            = QJsonDocument::fromJson(QByteArray(text).replace("\n", "\\n").replace("\t", "\\t"))
                  .object();
        bool read = true;
        try {
            // Calls the reader directly so that the thrown error's key can be checked along with
            // its text.
            const CalendarEventOutput event = CalendarEventOutput::read(object);
            // A usable start is cut to the form 2026-03-04T09:30, which is 10 characters of date,
            // the T and 5 of time. Spaces, seconds and offsets are gone.
            EXPECT_EQ(event.start.size(), 16) << start;
        } catch (const DecodingError &error) {
            read = false;
            EXPECT_EQ(error.description(), u"Unusable calendar start or zone"_s);
            EXPECT_EQ(error.key(), u"start"_s);
        }
        EXPECT_EQ(read, usable) << start;
    }
    // The Z is dropped without shifting the time. The zone "X" is accepted, so the reader does not
    // look the name up. It does refuse a blank, missing or non-string zone.
    EXPECT_EQ(
        readText<CalendarEventOutput>(R"({"start":"2026-03-04T09:30:00Z","timeZone":"X"})")->start,
        u"2026-03-04T09:30"_s);
    EXPECT_FALSE(readText<CalendarEventOutput>(R"({"start":"2026-03-04T09:30","timeZone":"  "})"));
    EXPECT_FALSE(readText<CalendarEventOutput>(R"({"start":"2026-03-04T09:30"})"));
    EXPECT_FALSE(readText<CalendarEventOutput>(R"({"start":5,"timeZone":"UTC"})"));
    EXPECT_FALSE(readText<CalendarEventOutput>(R"({"start":"2026-03-04T09:30","timeZone":[]})"));
}

TEST(CalendarEventOutputTest, NormalisesEverythingElse)
{
    // Numbers are rounded and kept within 5 to 720, so 7.5 gives 8 and 1000 gives 720. Text and
    // null are not numbers and give the default of 30. The huge values have to end at the limits
    // and not overflow on the way to an integer.
    const std::pair<const char *, qint64> durations[] = {
        // 2.5 rounds to 3, which the clamp then lifts to 5.
        { "2.5", 5 },   { "7.5", 8 },     { "8.4", 8 },    { "-2.5", 5 },
        { "4", 5 },     { "1000", 720 },  { "90", 90 },    { "\"60\"", 30 },
        { "null", 30 }, { "1e300", 720 }, { "-1e300", 5 }, { "719.5", 720 },
    };
    for (const auto &[value, minutes] : durations) {
        // The value is pasted in unquoted, so a row can supply a number, null or a string that
        // brings its own quotes.
        const QByteArray text = R"({"start":"2026-03-04T09:30","timeZone":"UTC","durationMinutes":)"
            + QByteArray(value) + "}";
        EXPECT_EQ(readText<CalendarEventOutput>(text.constData())->durationMinutes, minutes)
            << value;
    }
    // A blank title becomes "Meeting", and one non-string attendee empties the list. With no
    // location given, a video call is assumed.
    const auto bare = readText<CalendarEventOutput>(
        R"({"start":"2026-03-04T09:30","timeZone":"UTC","title":"   ","attendees":["a",1]})");
    EXPECT_EQ(bare->title, u"Meeting"_s);
    EXPECT_EQ(bare->durationMinutes, 30);
    EXPECT_TRUE(bare->attendees.isEmpty());
    EXPECT_TRUE(bare->videoCall);
    EXPECT_FALSE(bare->location);

    // A blank location counts as none, but the explicit false still turns the video call off.
    const auto blankPlace = readText<CalendarEventOutput>(
        R"({"start":"2026-03-04T09:30","timeZone":"UTC","location":"  ","videoCall":false})");
    EXPECT_FALSE(blankPlace->location);
    EXPECT_FALSE(blankPlace->videoCall);
    // A real location overrides the flag: the text asks for a video call and the event has none.
    // The location is trimmed.
    const auto room = readText<CalendarEventOutput>(
        R"({"start":"2026-03-04T09:30","timeZone":"UTC","location":" Room 4 ","videoCall":true})");
    EXPECT_EQ(room->location, u"Room 4"_s);
    EXPECT_FALSE(room->videoCall);
    // A flag that is not a boolean is ignored, which leaves the default of true.
    EXPECT_TRUE(readText<CalendarEventOutput>(
                    R"({"start":"2026-03-04T09:30","timeZone":"UTC","videoCall":"no"})")
                    ->videoCall);
}

TEST(CalendarEventOutputTest, WritesEveryKeyAndReadsBackAnAbsentLocation)
{
    CalendarEventOutput event;
    event.start = u"2026-03-04T09:30"_s;
    event.timeZone = u"UTC"_s;
    // Just the start and zone are set, so the other values show the defaults of a new event. An
    // absent location is written as null, and reading that null gives an equal event.
    const QByteArray text = writtenText(AgentOutput { event });
    EXPECT_EQ(text, compact(R"({"kind":"calendar_event","title":"Meeting",
        "start":"2026-03-04T09:30","durationMinutes":30,"timeZone":"UTC","attendees":[],
        "description":"","location":null,"videoCall":true})"));
    EXPECT_EQ(readText<CalendarEventOutput>(text.constData()), event);
}

TEST(TasksOutputTest, ItemsComeFromItemsElseTasks)
{
    const char *good = R"({"title":"Fix login"})";
    // Builds an object whose tasks list holds one good entry. The argument is pasted in after it,
    // so it has to bring its own leading comma.
    const auto withTasks = [&](const char *items) {
        return QByteArray(QByteArray(R"({"tasks":[)") + good + "]" + items + "}");
    };
    // An items array wins even when it is empty, so the good entry under tasks is not used and the
    // read fails. A missing, null or non-array items value falls back to tasks.
    EXPECT_FALSE(readText<TasksOutput>(withTasks(R"(,"items":[])").constData()));
    EXPECT_EQ(readText<TasksOutput>(withTasks("").constData())->items.size(), 1);
    EXPECT_EQ(readText<TasksOutput>(withTasks(R"(,"items":"x")").constData())->items.size(), 1);
    EXPECT_EQ(readText<TasksOutput>(withTasks(R"(,"items":null)").constData())->items.size(), 1);
    // The blank title removes the sole item, and the error is the same as for an empty list.
    EXPECT_EQ(readError<TasksOutput>(R"({"items":[{"title":" "}]})"),
              u"A tasks plan needs at least one item"_s);

    // Unusable entries are dropped one at a time: the first has no title and the second is not an
    // object.
    const auto mixed
        = readText<TasksOutput>(R"({"items":[{"description":"no title"},7,{"title":"Ship"}]})");
    ASSERT_EQ(mixed->items.size(), 1);
    EXPECT_EQ(mixed->items.at(0).title, u"Ship"_s);
}

TEST(TasksOutputTest, ProviderTargetAndCreated)
{
    // Slack is a known provider but not one that takes tasks, so it reads as absent here. Unknown
    // names and other letter cases do the same without failing the output.
    const std::pair<const char *, std::optional<ToolProvider>> providers[] = {
        { "github", ToolProvider::github }, { "linear", ToolProvider::linear },
        { "slack", std::nullopt },          { "Linear", std::nullopt },
        { "trello", std::nullopt },         { "", std::nullopt },
    };
    for (const auto &[raw, provider] : providers) {
        const QByteArray text
            = R"({"items":[{"title":"x"}],"provider":")" + QByteArray(raw) + "\"}";
        EXPECT_EQ(readText<TasksOutput>(text.constData())->provider, provider) << raw;
    }
    // Blank ids and a target without a usable name become absent. The entry {} does not spoil the
    // created list, since that list is still present.
    const auto output = readText<TasksOutput>(R"({"items":[{"title":"x"}],
        "connectionId":"  ","target":{"id":"p","name":"  "},"targetName":" Design ",
        "created":[{"ref":" ENG-1 "},{}]})");
    EXPECT_FALSE(output->connectionId);
    EXPECT_FALSE(output->target);
    EXPECT_EQ(output->targetName, u"Design"_s);
    ASSERT_TRUE(output->created);
    EXPECT_EQ(output->created->at(0), (CreatedTaskRef { QString(), u"ENG-1"_s, std::nullopt }));
    // The string entry discards the whole created list, which then reads as absent and not as
    // empty.
    EXPECT_FALSE(readText<TasksOutput>(R"({"items":[{"title":"x"}],"created":[{},"s"]})")->created);
    EXPECT_EQ(readError<ToolRef>(R"({"id":"p","name":""})"), u"Needs an id and a name"_s);
    EXPECT_EQ(readText<ToolRef>(R"({"id":" p ","name":"\nDesign"})"),
              (ToolRef { u"p"_s, u"Design"_s }));
}

TEST(TasksOutputTest, TaskItemFields)
{
    // The key name stands in for title when title is missing or not text. A title that is blank
    // text blocks this and fails the item.
    EXPECT_EQ(readText<TaskItem>(R"({"name":"From name"})")->title, u"From name"_s);
    EXPECT_EQ(readError<TaskItem>(R"({"title":"  ","name":"From name"})"),
              u"A task needs a title"_s);
    EXPECT_EQ(readText<TaskItem>(R"({"title":4,"name":"Fallback"})")->title, u"Fallback"_s);
    // The title is trimmed but the description is not. An assignee without a name is dropped, and
    // the priority is matched without regard to case.
    const auto item = readText<TaskItem>(R"({"title":" Fix ","description":" keep ",
        "assigneeName":"  ","assignee":{"id":"u"},"priority":"HIGH"})");
    EXPECT_EQ(item->title, u"Fix"_s);
    EXPECT_EQ(item->description, u" keep "_s);
    EXPECT_FALSE(item->assigneeName);
    EXPECT_FALSE(item->assignee);
    EXPECT_EQ(item->priority, TaskPriority::high);
    // An unknown priority is dropped and the item stays readable.
    EXPECT_FALSE(readText<TaskItem>(R"({"title":"x","priority":"critical"})")->priority);
    EXPECT_FALSE(taskPriorityFromRawValue(u""));

    // Keeps the leading date and checks the ranges of month and day, but not the length of the
    // month, so February 30 passes. The due date function in the planning tests turns such a day
    // into March 2. Non-ASCII digits and a two-digit year are refused.
    const std::pair<const char *, std::optional<QString>> dueDates[] = {
        { "2026-05-07T12:00:00Z", u"2026-05-07"_s },
        { "  2026-05-07 ", u"2026-05-07"_s },
        { "2026-02-30", u"2026-02-30"_s },
        { "2026-13-01", std::nullopt },
        { "2026-00-10", std::nullopt },
        { "2026-05-32", std::nullopt },
        { "26-05-07", std::nullopt },
        { "tomorrow", std::nullopt },
        { "2026/05/07", std::nullopt },
        { "٢٠٢٦-٠٥-٠٧", std::nullopt },
    };
    for (const auto &[text, day] : dueDates)
        EXPECT_EQ(normalizedDueDate(QString::fromUtf8(text)), day) << text;
    EXPECT_FALSE(normalizedDueDate(std::nullopt));
}

TEST(TasksOutputTest, WritesNullsForAbsentFieldsButNeverACreatedNull)
{
    TasksOutput output;
    output.items = { TaskItem { u"Fix"_s, u"Details"_s, {}, {}, {}, {} } };
    // Absent fields are written as null, but created is left out altogether when there is no list.
    EXPECT_EQ(writtenText(AgentOutput { output }), compact(R"({"kind":"tasks","provider":null,
        "connectionId":null,"target":null,"targetName":null,"items":[{"title":"Fix",
        "description":"Details","assigneeName":null,"assignee":null,"dueDate":null,
        "priority":null}]})"));
    // A list that is present but empty is written as [], so it stays distinct from an absent one.
    // The check on the end of the text also fixes created as the last key.
    output.created = QList<CreatedTaskRef> {};
    EXPECT_TRUE(writtenText(AgentOutput { output }).endsWith(R"("created":[]})"));
}

TEST(SlackMessageOutputTest, TextDestinationAndPostedLink)
{
    // Blank, missing and non-string text share one error. Text that passes keeps its spaces, so
    // trimming serves the check and not the stored value.
    EXPECT_EQ(readError<SlackMessageOutput>(R"({"text":" \n "})"), u"A Slack message needs text"_s);
    EXPECT_EQ(readError<SlackMessageOutput>("{}"), u"A Slack message needs text"_s);
    EXPECT_EQ(readError<SlackMessageOutput>(R"({"text":5})"), u"A Slack message needs text"_s);
    EXPECT_EQ(readText<SlackMessageOutput>(R"({"text":"  hi there "})")->text, u"  hi there "_s);

    // The blank channelName is filled from the channel's own name.
    const auto named = readText<SlackMessageOutput>(
        R"({"text":"x","channel":{"id":"C1","name":"general","type":"channel"},"channelName":" "})");
    EXPECT_EQ(named->channelName, u"general"_s);
    // An unknown channel type discards the channel, and its name is not used as a fallback either.
    const auto group = readText<SlackMessageOutput>(
        R"({"text":"x","channel":{"id":"C1","name":"team","type":"group"}})");
    EXPECT_FALSE(group->channel);
    EXPECT_EQ(group->channelName, QString());

    EXPECT_EQ(readError<SlackDestination>(R"({"id":"C","name":"n","type":"Channel"})"),
              u"Unusable Slack destination"_s);
    // The name is checked for blank text but the id is not: a lone newline passes as an id and is
    // kept as it is.
    EXPECT_EQ(readText<SlackDestination>(R"({"id":"\n","name":"n","type":"dm"})")->id, u"\n"_s);
    EXPECT_FALSE(readText<SlackDestination>(R"({"id":"C","name":"\n","type":"dm"})"));

    // The link is read from an object holding a url. A bare string or a numeric url gives no link,
    // and the message is still read.
    EXPECT_EQ(
        readText<SlackMessageOutput>(R"({"text":"x","posted":{"url":"https://p"}})")->postedUrl,
        u"https://p"_s);
    EXPECT_FALSE(readText<SlackMessageOutput>(R"({"text":"x","posted":"https://p"})")->postedUrl);
    EXPECT_FALSE(readText<SlackMessageOutput>(R"({"text":"x","posted":{"url":5}})")->postedUrl);
    EXPECT_EQ(readText<SlackMessageOutput>(R"({"text":"x","connectionId":" \t"})")->connectionId,
              std::nullopt);
}

TEST(SlackMessageOutputTest, WritesNullsAndNoPostedKeyWhenAbsent)
{
    SlackMessageOutput message;
    message.text = u"hi"_s;
    // The absent connection and channel are written as null and the unset channelName as empty
    // text, while posted has no key. Reading this text again gives an equal message.
    const QByteArray text = writtenText(AgentOutput { message });
    EXPECT_EQ(text, compact(R"({"kind":"slack_message","connectionId":null,"channel":null,
        "channelName":"","text":"hi"})"));
    EXPECT_EQ(readText<SlackMessageOutput>(text.constData()), message);
}
