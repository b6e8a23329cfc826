#include "act/plan_card_model.h"
#include "connections/integrations_model.h"
#include "model/json_value.h"
#include "service/service_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimeZone>

#include <coroutine>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

QJsonObject configured(std::initializer_list<const char *> names)
{
    QJsonObject object;
    for (const char *name : names)
        object.insert(QLatin1String(name), QJsonObject { { "configured", true } });
    return object;
}

const QJsonObject kGoogleAccount { { "id", "acc-g" },
                                   { "provider", "google" },
                                   { "email", "ann@example.com" },
                                   { "capabilities", QJsonObject { { "calendar", true } } } };
const QJsonObject kMicrosoftAccount { { "id", "acc-m" },
                                      { "provider", "microsoft" },
                                      { "email", "bo@example.com" },
                                      { "capabilities", QJsonObject { { "calendar", true } } } };

QJsonObject tool(const char *id, const char *provider, QJsonObject more = {})
{
    more.insert("id", QLatin1String(id));
    more.insert("provider", QLatin1String(provider));
    return more;
}

AgentOutput output(const QJsonObject &object)
{
    return AgentOutput::read(object);
}

AgentPlan planOf(AgentOutput out, QList<AgentStep> steps = {}, QList<AgentSource> sources = {})
{
    AgentPlan plan;
    plan.title = u"Follow up"_s;
    plan.sources = std::move(sources);
    plan.steps = std::move(steps);
    plan.output = std::move(out);
    return plan;
}

const QJsonObject kEmail { { "kind", "email" },
                           { "to", QJsonArray { "ann@example.com" } },
                           { "subject", "Notes" },
                           { "body", "Hi" } };
const QJsonObject kNote { { "kind", "note" }, { "title", "Decisions" }, { "body", "- Ship" } };
const QJsonObject kInvite { { "kind", "calendar_event" },
                            { "title", "Sync" },
                            { "start", "2026-03-04T15:00" },
                            { "durationMinutes", 30 },
                            { "timeZone", "Europe/Berlin" },
                            { "attendees", QJsonArray { "bo@example.com" } },
                            { "videoCall", true } };
const QJsonObject kSlack { { "kind", "slack_message" },
                           { "channelName", "" },
                           { "text", "Hi team" } };

QJsonObject tasksJson(int count, const char *provider = nullptr)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject { { "title", u"Task %1"_s.arg(i + 1) } });
    QJsonObject object { { "kind", "tasks" }, { "items", items } };
    if (provider)
        object.insert("provider", QLatin1String(provider));
    return object;
}

// A directory load that waits until the test answers it.
class DirectoryGate
{
public:
    struct Call
    {
        QString id;
        bool done = false;
        std::optional<ToolDirectory> result;
        std::coroutine_handle<> waiter;
    };
    QList<std::shared_ptr<Call>> calls;

    // Loads still waiting end as failures, so that no coroutine is left suspended.
    ~DirectoryGate()
    {
        for (qsizetype i = 0; i < calls.size(); ++i)
            if (!calls.at(i)->done)
                answer(int(i), std::nullopt);
    }

    ActPlanCardModel::DirectorySource source()
    {
        return [this](QString id) { return run(this, std::move(id)); };
    }
    void answer(int index, std::optional<ToolDirectory> result)
    {
        const std::shared_ptr<Call> call = calls.at(index);
        call->done = true;
        call->result = std::move(result);
        if (call->waiter)
            std::exchange(call->waiter, nullptr).resume();
    }

private:
    struct Awaiter
    {
        std::shared_ptr<Call> call;
        bool await_ready() const noexcept { return call->done; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
        void await_resume() const { }
    };
    static QCoro::Task<ToolDirectory> run(DirectoryGate *self, QString id)
    {
        auto call = std::make_shared<Call>();
        call->id = id;
        self->calls.append(call);
        Awaiter awaiter { call };
        co_await awaiter;
        if (!call->result)
            throw std::runtime_error("directory failed");
        co_return *call->result;
    }
};

ToolDirectory directoryOf(QList<std::pair<const char *, const char *>> targets,
                          QList<std::pair<const char *, const char *>> people)
{
    ToolDirectory directory;
    for (const auto &[id, name] : targets)
        directory.targets.append(ToolTargetOption { QLatin1String(id), QLatin1String(name), {} });
    for (const auto &[id, name] : people) {
        ToolPerson person;
        person.id = QLatin1String(id);
        person.name = QLatin1String(name);
        directory.people.append(person);
    }
    return directory;
}

QStringList labels(const QList<ActPlanOption> &options)
{
    QStringList list;
    for (const ActPlanOption &option : options)
        list.append(option.isHeader ? u"["_s + option.label + u']' : option.label);
    return list;
}

class PlanCardTest : public ServiceTest
{
public:
    // Loads the connections model with the given lists through the loopback service.
    void loadIntegrations(QJsonArray accounts, QJsonArray tools, QJsonObject providers,
                          QJsonObject toolProviders)
    {
        loadInto(integrations, accounts, tools, providers, toolProviders);
    }
    void loadInto(IntegrationsModel &model, QJsonArray accounts, QJsonArray tools,
                  QJsonObject providers, QJsonObject toolProviders)
    {
        service.on("GET", "/api/integrations",
                   FakeReply::json(200,
                                   QJsonObject { { "accounts", accounts },
                                                 { "tools", tools },
                                                 { "providers", providers },
                                                 { "toolProviders", toolProviders } }));
        ASSERT_TRUE(await(model.load()).has_value());
    }
    void failInto(IntegrationsModel &model)
    {
        service.on("GET", "/api/integrations", FakeReply::json(500, QJsonObject {}));
        ASSERT_FALSE(await(model.load()).has_value());
        ASSERT_TRUE(model.loaded());
    }
    std::unique_ptr<ActPlanCardModel> card(AgentPlan plan)
    {
        auto made = std::make_unique<ActPlanCardModel>(u"m1"_s, std::move(plan), &integrations);
        made->setClock(&clock);
        made->setCalendar({ QCalendar(QCalendar::System::Gregorian),
                            QTimeZone(QByteArrayLiteral("Europe/Berlin")) });
        made->setDirectorySource(gate.source());
        return made;
    }
    std::unique_ptr<ActPlanCardModel> card(const QJsonObject &out)
    {
        return card(planOf(output(out)));
    }

    IntegrationsModel integrations { &api, {}, &clock };
    DirectoryGate gate;
};

// --- Card as a whole ---------------------------------------------------------------------------

TEST_F(PlanCardTest, StartsFromThePlanWithTheTypedAddressesJoined)
{
    auto email = card(QJsonObject {
        { "kind", "email" }, { "to", QJsonArray { "a@x.io", "b@x.io" } }, { "body", "" } });
    EXPECT_EQ(email->toInput(), u"a@x.io, b@x.io"_s);
    EXPECT_FALSE(email->editing());
    EXPECT_FALSE(email->expanded());
    EXPECT_EQ(email->kindText(), u"email"_s);
    EXPECT_EQ(card(kInvite)->toInput(), u"bo@example.com"_s);
    EXPECT_EQ(card(kNote)->toInput(), QString());
    EXPECT_EQ(email->accessibleName(), u"Vesko\u2019s plan: Follow up"_s);
}

TEST_F(PlanCardTest, BottomPartStepsAndOpacityFollowThePlanState)
{
    auto plan = card(planOf(output(kNote),
                            { AgentStep { u"Read the notes"_s, AgentStepStatus::done },
                              AgentStep { u"Save the note"_s, AgentStepStatus::needsApproval } }));
    struct Row
    {
        PlanState state;
        bool hasInfo;
        QString bottom;
        qreal opacity;
        QList<bool> done;
        QList<bool> badge;
    };
    const Row rows[] = {
        { PlanState::pending, false, u"pending"_s, 1.0, { true, false }, { false, true } },
        { PlanState::cancelled, false, u"cancelled"_s, 0.62, { true, false }, { false, false } },
        { PlanState::done, false, u"doneEmpty"_s, 1.0, { true, true }, { false, false } },
        { PlanState::done, true, u"done"_s, 1.0, { true, true }, { false, false } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bottom.toStdString());
        plan->setState(row.state);
        plan->setDoneInfo(row.hasInfo ? std::optional(PlanDoneInfo { .label = u"Saved"_s })
                                      : std::nullopt);
        EXPECT_EQ(plan->bottom(), row.bottom);
        EXPECT_EQ(plan->opacity(), row.opacity);
        const QVariantList steps = plan->steps();
        ASSERT_EQ(steps.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(steps.at(i).toMap().value("done").toBool(), row.done.at(i)) << i;
            EXPECT_EQ(steps.at(i).toMap().value("needsBadge").toBool(), row.badge.at(i)) << i;
        }
        // No hints and no status outside a pending plan.
        if (row.state != PlanState::pending)
            EXPECT_EQ(plan->statusSection(), u"none"_s);
    }
}

TEST_F(PlanCardTest, StaleNoteOnlyForAPendingPlanWithADraftDate)
{
    auto plan = card(kNote);
    EXPECT_EQ(plan->staleNote(), QString());
    // Tuesday 3 March 2026, evening in Berlin.
    plan->setDraftedAt(QDateTime(QDate(2026, 3, 3), QTime(20, 0), QTimeZone::utc()));
    EXPECT_EQ(plan->staleNote(),
              u"This draft is from Tue, Mar 3. Check it\u2019s still right before you use it."_s);
    plan->setState(PlanState::done);
    EXPECT_EQ(plan->staleNote(), QString());
}

TEST_F(PlanCardTest, OutcomeRowLeavesOutLinksThatAreNoWebAddresses)
{
    auto plan = card(kNote);
    plan->setState(PlanState::done);
    PlanDoneInfo info;
    info.label = u"Saved to your notes"_s;
    info.noteId = u"n-7"_s;
    info.url = u"not a url"_s;
    info.joinUrl = u"https://meet.example.com/abc"_s;
    plan->setDoneInfo(info);
    const QVariantList links = plan->doneLinks();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links.at(0).toMap().value("title"), u"Open note"_s);
    EXPECT_EQ(links.at(0).toMap().value("showsIcon"), false);
    EXPECT_EQ(links.at(1).toMap().value("title"), u"Join link"_s);
    EXPECT_EQ(links.at(1).toMap().value("target"), u"https://meet.example.com/abc"_s);

    info.url = u"https://linear.app/acme/issue/ENG-1"_s;
    info.noteId.reset();
    info.joinUrl = u"javascript:alert(1)"_s;
    plan->setDoneInfo(info);
    ASSERT_EQ(plan->doneLinks().size(), 1);
    EXPECT_EQ(plan->doneLinks().at(0).toMap().value("kind"), u"url"_s);

    QSignalSpy opened(plan.get(), &ActPlanCardModel::openUrlRequested);
    plan->openLink(u"file:///etc/passwd"_s);
    plan->openLink(u"mailto:a@b.c"_s);
    plan->openLink(u"https://linear.app/acme/issue/ENG-1"_s);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toUrl(), QUrl(u"https://linear.app/acme/issue/ENG-1"_s));
}

TEST_F(PlanCardTest, SourcesShowTheirDateOnlyWhenItReads)
{
    auto plan = card(planOf(output(kNote), {},
                            { AgentSource { u"n1"_s, u"Weekly"_s, u"2026-03-02T09:00:00.250Z"_s },
                              AgentSource { u"n2"_s, u"Retro"_s, u""_s },
                              AgentSource { u"n3"_s, u"Kickoff"_s, u"yesterday"_s } }));
    const QVariantList sources = plan->sources();
    ASSERT_EQ(sources.size(), 3);
    EXPECT_EQ(sources.at(0).toMap().value("dateText"), u"\u00B7 Mar 2"_s);
    EXPECT_EQ(sources.at(1).toMap().value("dateText"), QString());
    EXPECT_EQ(sources.at(2).toMap().value("dateText"), QString());
    EXPECT_EQ(sources.at(0).toMap().value("accessibleName"), u"Open Weekly"_s);
}

// --- Action row --------------------------------------------------------------------------------

TEST_F(PlanCardTest, CommittedDraftFoldsInTheTypedAddressesAndTidiesThePlace)
{
    auto email = card(kEmail);
    email->setToInput(u"Ann Lee <ANN@Example.com>, nobody; ann@example.com"_s);
    const AgentOutput committed = email->committedDraft();
    EXPECT_EQ(committed.as<AgentOutput::Email>()->to, QStringList { u"ann@example.com"_s });
    // Copy hands it on without storing it.
    QSignalSpy copied(email.get(), &ActPlanCardModel::copyRequested);
    email->copy();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.at(0).at(0).value<AgentOutput>(), committed);
    EXPECT_EQ(email->draft().as<AgentOutput::Email>()->to, QStringList { u"ann@example.com"_s });
    EXPECT_EQ(email->toInput(), u"Ann Lee <ANN@Example.com>, nobody; ann@example.com"_s);

    struct Row
    {
        bool videoCall;
        std::optional<QString> location;
        std::optional<QString> committed;
    };
    const Row rows[] = { { true, u"Room 4"_s, std::nullopt },
                         { false, u"   "_s, std::nullopt },
                         { false, u"  Room 4 \n"_s, u"Room 4"_s },
                         { false, std::nullopt, std::nullopt } };
    for (const Row &row : rows) {
        CalendarEventOutput event = *output(kInvite).as<CalendarEventOutput>();
        event.videoCall = row.videoCall;
        event.location = row.location;
        auto invite = card(planOf(AgentOutput { event }));
        EXPECT_EQ(invite->committedDraft().as<CalendarEventOutput>()->location, row.committed);
    }
}

TEST_F(PlanCardTest, ApproveTitleByKindConnectionAndWork)
{
    loadIntegrations(
        { kGoogleAccount },
        { tool("t-lin", "linear"), tool("t-asana", "asana"), tool("t-slack", "slack") },
        configured({ "google" }), configured({ "linear", "asana", "slack" }));
    QJsonObject asana = tasksJson(1, "asana");
    asana.insert("connectionId", "t-asana");
    struct Row
    {
        const char *name;
        QJsonObject output;
        bool working;
        QString title;
        QString icon;
    };
    const Row rows[] = {
        { "linear", tasksJson(3, "linear"), false, u"Create 3 issues"_s, u"listChecks"_s },
        { "asana", asana, false, u"Create task"_s, u"listChecks"_s },
        { "tasks working", tasksJson(3, "linear"), true, u"Creating\u2026"_s, u"listChecks"_s },
        { "slack", kSlack, false, u"Post to Slack"_s, u"send"_s },
        { "invite", kInvite, false, u"Book meeting"_s, u"calendarCheck"_s },
        { "invite working", kInvite, true, u"Booking\u2026"_s, u"calendarCheck"_s },
        { "email", kEmail, false, u"Open in Mail"_s, u"mail"_s },
        { "email working", kEmail, true, u"Saving\u2026"_s, u"mail"_s },
        { "note", kNote, false, u"Save to Notes"_s, u"luCheck"_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto plan = card(row.output);
        plan->setWorking(row.working);
        EXPECT_EQ(plan->approveTitle(), row.title);
        EXPECT_EQ(plan->approveIcon(), row.icon);
        EXPECT_TRUE(plan->showsApprove());
        EXPECT_EQ(plan->approveEnabled(), !row.working);
    }
}

TEST_F(PlanCardTest, ApproveStoresTheCommittedDraftEndsEditingAndHandsItOn)
{
    auto email = card(kEmail);
    email->setEditing(true);
    email->setToInput(u"Cy <cy@x.io>"_s);
    QSignalSpy approved(email.get(), &ActPlanCardModel::approveRequested);
    email->approve();
    ASSERT_EQ(approved.size(), 1);
    EXPECT_EQ(approved.at(0).at(0).value<AgentOutput>().as<AgentOutput::Email>()->to,
              QStringList { u"cy@x.io"_s });
    EXPECT_EQ(email->draft().as<AgentOutput::Email>()->to, QStringList { u"cy@x.io"_s });
    EXPECT_FALSE(email->editing());

    email->setWorking(true);
    email->approve();
    EXPECT_EQ(approved.size(), 1) << "a working plan cannot be approved again";
}

TEST_F(PlanCardTest, ReadOnlyConnectionKeepsApproveDisabledAndACalendarNeedsAnAccount)
{
    loadIntegrations({}, { tool("t-lin", "linear", { { "access", "read_only" } }) },
                     configured({ "google" }), configured({ "linear" }));
    auto tasks = card(tasksJson(2, "linear"));
    EXPECT_TRUE(tasks->showsApprove());
    EXPECT_FALSE(tasks->approveEnabled());
    QSignalSpy approved(tasks.get(), &ActPlanCardModel::approveRequested);
    tasks->approve();
    EXPECT_EQ(approved.size(), 0);

    auto invite = card(kInvite);
    EXPECT_FALSE(invite->showsApprove());
    EXPECT_EQ(invite->statusSection(), u"calendar"_s);
}

// --- Connection status -------------------------------------------------------------------------

TEST_F(PlanCardTest, CalendarHintCountsTheTypedGuests)
{
    loadIntegrations({ kGoogleAccount }, {}, configured({ "google" }), {});
    auto invite = card(kInvite);
    const std::pair<QString, QString> rows[] = {
        { u"bo@example.com"_s, u"Books on ann@example.com and sends the invite."_s },
        { u"bo@example.com, cy@example.com"_s,
          u"Books on ann@example.com and sends the invites."_s },
        { u""_s, u"Books on ann@example.com and sends the invite."_s },
        { u"not an address"_s, u"Books on ann@example.com and sends the invite."_s },
    };
    for (const auto &[typed, hint] : rows) {
        invite->setToInput(typed);
        EXPECT_EQ(invite->calendarHint(), hint) << typed.toStdString();
    }
    EXPECT_EQ(invite->statusSection(), u"none"_s);
    EXPECT_EQ(invite->toolHint(), QString());
    EXPECT_EQ(invite->videoLinkLabel(), u"Google Meet link"_s);
}

TEST_F(PlanCardTest, StatusSectionsAndPromptButtons)
{
    struct Row
    {
        const char *name;
        QJsonObject output;
        std::function<void(PlanCardTest &, IntegrationsModel &)> setUp;
        QString hint; // the calendar or tool hint
        QString section;
        QStringList titles;
        QList<bool> primary;
        QString icon;
        bool enabled;
    };
    const Row rows[] = {
        { "calendar loading",
          kInvite,
          [](PlanCardTest &, IntegrationsModel &) {},
          QString(),
          u"calendar"_s,
          { u"Checking your calendar\u2026"_s },
          { true },
          u"calendarCheck"_s,
          false },
        { "calendar both configured",
          kInvite,
          [](PlanCardTest &t, IntegrationsModel &m) {
              t.loadInto(m, {}, {}, configured({ "google", "microsoft" }), {});
          },
          u"Connect your calendar to book this. Vesko only adds meetings you approve."_s,
          u"calendar"_s,
          { u"Connect Google Calendar"_s, u"Outlook Calendar"_s },
          { true, false },
          u"calendarCheck"_s,
          true },
        { "calendar only microsoft",
          kInvite,
          [](PlanCardTest &t, IntegrationsModel &m) {
              t.loadInto(m, {}, {}, configured({ "microsoft" }), {});
          },
          u"Connect your calendar to book this. Vesko only adds meetings you approve."_s,
          u"calendar"_s,
          { u"Connect Outlook Calendar"_s },
          { true },
          u"calendarCheck"_s,
          true },
        { "calendar none configured",
          kInvite,
          [](PlanCardTest &t, IntegrationsModel &m) { t.loadInto(m, {}, {}, {}, {}); },
          u"Calendar booking isn\u2019t set up on this server yet."_s,
          u"calendar"_s,
          {},
          {},
          QString(),
          true },
        { "calendar load failed",
          kInvite,
          [](PlanCardTest &t, IntegrationsModel &m) { t.failInto(m); },
          u"Couldn\u2019t load your calendars. Check your connection and try again."_s,
          u"calendar"_s,
          {},
          {},
          QString(),
          true },
        { "tasks loading",
          tasksJson(1),
          [](PlanCardTest &, IntegrationsModel &) {},
          QString(),
          u"apps"_s,
          { u"Checking your apps\u2026"_s },
          { true },
          u"listChecks"_s,
          false },
        { "tasks linear and jira",
          tasksJson(1),
          [](PlanCardTest &t, IntegrationsModel &m) {
              t.loadInto(m, {}, {}, {}, configured({ "jira", "linear" }));
          },
          u"Connect a tasks app to create these. Vesko only creates what you approve."_s,
          u"apps"_s,
          { u"Connect Linear"_s, u"Jira"_s },
          { true, false },
          u"listChecks"_s,
          true },
        { "tasks nothing",
          tasksJson(1),
          [](PlanCardTest &t, IntegrationsModel &m) { t.loadInto(m, {}, {}, {}, {}); },
          u"No tasks app is set up on this server yet."_s,
          u"apps"_s,
          {},
          {},
          QString(),
          true },
        { "slack reauth",
          kSlack,
          [](PlanCardTest &t, IntegrationsModel &m) {
              t.loadInto(m, {}, { tool("t-s", "slack", { { "status", "reauth_required" } }) }, {},
                         configured({ "slack" }));
          },
          u"Reconnect Slack to post this."_s,
          u"apps"_s,
          { u"Reconnect Slack"_s },
          { true },
          u"refreshCw"_s,
          true },
        // The connections list failed to load: that is what the hint says, and the connect
        // buttons stay, as for calendars.
        { "tools load failed",
          kSlack,
          [](PlanCardTest &t, IntegrationsModel &m) { t.failInto(m); },
          u"Couldn\u2019t load your apps. Check your connection and try again."_s,
          u"apps"_s,
          {},
          {},
          QString(),
          true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        IntegrationsModel fresh { &api, {}, &clock };
        row.setUp(*this, fresh);
        auto plan = std::make_unique<ActPlanCardModel>(u"m1"_s, planOf(output(row.output)), &fresh);
        const bool calendar = plan->isCalendarDraft();
        EXPECT_EQ(calendar ? plan->calendarHint() : plan->toolHint(), row.hint);
        EXPECT_EQ(plan->statusSection(), row.section);
        EXPECT_FALSE(plan->showsApprove());
        const QVariantList buttons = plan->statusButtons();
        QStringList titles;
        QList<bool> primary;
        for (const QVariant &button : buttons) {
            const QVariantMap map = button.toMap();
            titles.append(map.value("title").toString());
            primary.append(map.value("primary").toBool());
            EXPECT_EQ(map.value("icon").toString(), row.icon);
            EXPECT_EQ(map.value("enabled").toBool(), row.enabled);
        }
        EXPECT_EQ(titles, row.titles);
        EXPECT_EQ(primary, row.primary);
    }
}

TEST_F(PlanCardTest, ConnectButtonsAreBusyForTheirProviderAndQuietWhileAFlowStarts)
{
    loadIntegrations({}, {}, configured({ "google", "microsoft" }), {});
    auto invite = card(kInvite);
    QSignalSpy calendar(invite.get(), &ActPlanCardModel::connectCalendarRequested);
    invite->startConnect(u"connect"_s, u"microsoft"_s);
    ASSERT_EQ(calendar.size(), 1);
    EXPECT_EQ(calendar.at(0).at(0).value<IntegrationProvider>(), IntegrationProvider::microsoft);

    loadIntegrations({}, { tool("t-s", "slack", { { "status", "reauth_required" } }) }, {},
                     configured({ "slack" }));
    auto slack = card(kSlack);
    QSignalSpy tools(slack.get(), &ActPlanCardModel::connectToolRequested);
    slack->startConnect(u"reconnect"_s, u"slack"_s);
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools.at(0).at(1).toBool(), true);
    const QVariantMap button = slack->statusButtons().at(0).toMap();
    EXPECT_EQ(button.value("accessibleName"), u"Reconnect Slack"_s);
    EXPECT_EQ(button.value("action"), u"reconnect"_s);
}

// --- Output sections ---------------------------------------------------------------------------

TEST_F(PlanCardTest, SectionBindingsWriteOnlyTheirOwnKind)
{
    auto note = card(kNote);
    note->setSubject(u"Ignored"_s);
    EXPECT_EQ(note->draft(), output(kNote));
    note->setNoteTitle(u"Renamed"_s);
    EXPECT_EQ(note->draft().as<AgentOutput::Note>()->title, u"Renamed"_s);
    EXPECT_EQ(note->draft().as<AgentOutput::Note>()->body, u"- Ship"_s);

    auto email = card(kEmail);
    email->setNoteTitle(u"Ignored"_s);
    email->setSubject(QString());
    EXPECT_EQ(email->subjectText(), u"(no subject)"_s);
    email->setMainText(u"New body"_s);
    EXPECT_EQ(email->draft().as<AgentOutput::Email>()->body, u"New body"_s);
    EXPECT_EQ(email->draft().as<AgentOutput::Email>()->to, QStringList { u"ann@example.com"_s });

    auto tasks = card(tasksJson(2));
    const AgentOutput before = tasks->draft();
    tasks->setMainText(u"Nothing"_s);
    EXPECT_EQ(tasks->draft(), before);
    tasks->setEditing(true);
    EXPECT_FALSE(tasks->showsEditor());
    EXPECT_FALSE(tasks->showsText());
    EXPECT_FALSE(tasks->showsToggle());

    auto invite = card(kInvite);
    EXPECT_FALSE(invite->showsText()) << "an empty description shows no block";
    invite->setEditing(true);
    EXPECT_TRUE(invite->showsEditor());
    EXPECT_EQ(invite->editorMinHeight(), 70);
    EXPECT_EQ(invite->editorName(), u"Invite description"_s);
    EXPECT_EQ(card(kSlack)->editorName(), u"Slack message"_s);
}

TEST_F(PlanCardTest, LongTextsArePreviewedBehindTheToggle)
{
    struct Row
    {
        const char *name;
        QString body;
        bool toggle;
    };
    const Row rows[] = {
        { "520 characters", QString(520, u'a'), false },
        { "521 characters", QString(521, u'a'), true },
        { "9 line breaks", u"l\n"_s.repeated(9) + u"end"_s, true },
        { "8 line breaks", u"l\n"_s.repeated(8) + u"end"_s, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto note
            = card(QJsonObject { { "kind", "note" }, { "title", "T" }, { "body", row.body } });
        EXPECT_EQ(note->showsToggle(), row.toggle);
        EXPECT_EQ(note->toggleTitle(), u"Show full draft"_s);
        if (row.toggle)
            EXPECT_TRUE(note->shownText().endsWith(u'\u2026'));
        else
            EXPECT_EQ(note->shownText(), row.body);
        note->toggleExpanded();
        EXPECT_EQ(note->shownText(), row.body);
        EXPECT_EQ(note->toggleTitle(), u"Show less"_s);
        note->setEditing(true);
        EXPECT_FALSE(note->showsToggle());
    }
    auto email = card(kEmail);
    email->setState(PlanState::done);
    EXPECT_FALSE(email->addressEditable());
    EXPECT_EQ(email->recipientsText(), u"ann@example.com"_s);
}

TEST_F(PlanCardTest, RecipientsCommitOnReturnOrFocusLossAndShowTheUnderline)
{
    auto email = card(kEmail);
    EXPECT_FALSE(email->missingAddress());
    email->setToInput(u"nobody"_s);
    EXPECT_TRUE(email->missingAddress());
    email->setToInput(u"Bo@Example.com, junk"_s);
    EXPECT_FALSE(email->missingAddress());
    email->commitAddresses();
    EXPECT_EQ(email->draft().as<AgentOutput::Email>()->to, QStringList { u"bo@example.com"_s });
    EXPECT_EQ(email->toInput(), u"Bo@Example.com, junk"_s) << "the field keeps what was typed";
}

// --- Calendar invitation -----------------------------------------------------------------------

TEST_F(PlanCardTest, CalendarPickersWriteTheStartToTheMinuteInTheEventsZone)
{
    CalendarEventOutput event = *output(kInvite).as<CalendarEventOutput>();
    event.start = u"2026-03-04T15:00:59.000"_s;
    auto invite = card(planOf(AgentOutput { event }));
    EXPECT_FALSE(invite->picksWhen()) << "pickers only while editing";
    invite->setEditing(true);
    EXPECT_TRUE(invite->picksWhen());
    EXPECT_EQ(invite->startDay(), u"2026-03-04"_s);
    EXPECT_EQ(invite->startTime(), u"15:00"_s);

    invite->setStartTime(9, 45);
    EXPECT_EQ(invite->draft().as<CalendarEventOutput>()->start, u"2026-03-04T09:45"_s);
    invite->setStartDay(2026, 3, 31);
    EXPECT_EQ(invite->draft().as<CalendarEventOutput>()->start, u"2026-03-31T09:45"_s)
        << "a day pick keeps the time, across the change to summer time";
    invite->setStartDay(2026, 2, 30);
    EXPECT_EQ(invite->draft().as<CalendarEventOutput>()->start, u"2026-03-31T09:45"_s);

    // An unknown zone reads the start as written and offers no pickers.
    event.timeZone = u"Mars/Olympus"_s;
    auto unknown = card(planOf(AgentOutput { event }));
    unknown->setEditing(true);
    EXPECT_FALSE(unknown->picksWhen());
    EXPECT_EQ(unknown->whenText(), u"2026-03-04 15:00:59.000 (Mars/Olympus)"_s);

    // A start that does not read: the pickers show now in the event's zone (09:30 UTC is 10:30
    // in Berlin), and the first pick writes a well-formed start.
    event.timeZone = u"Europe/Berlin"_s;
    event.start = u"soon"_s;
    auto unread = card(planOf(AgentOutput { event }));
    unread->setEditing(true);
    EXPECT_EQ(unread->startDay(), u"2026-03-02"_s);
    EXPECT_EQ(unread->startTime(), u"10:30"_s);
    unread->setStartTime(11, 0);
    EXPECT_EQ(unread->draft().as<CalendarEventOutput>()->start, u"2026-03-02T11:00"_s);
}

TEST_F(PlanCardTest, DurationsVideoCallAndPlace)
{
    CalendarEventOutput event = *output(kInvite).as<CalendarEventOutput>();
    event.durationMinutes = 50;
    auto invite = card(planOf(AgentOutput { event }));
    EXPECT_EQ(labels(invite->durationOptions()),
              (QStringList { u"15 min"_s, u"30 min"_s, u"45 min"_s, u"50 min"_s, u"1 h"_s,
                             u"1 h 30 min"_s, u"2 h"_s }));
    invite->openMenu(u"duration"_s);
    invite->chooseMenuOption(u"75"_s);
    EXPECT_EQ(invite->durationMinutes(), 75);
    EXPECT_EQ(invite->durationLabel(), u"1 h 15 min"_s);

    EXPECT_EQ(invite->whereKind(), u"video"_s);
    invite->setVideoCall(false);
    EXPECT_EQ(invite->whereKind(), u"none"_s);
    invite->setLocation(u"Room 4"_s);
    EXPECT_EQ(invite->whereKind(), u"location"_s);
    invite->setVideoCall(true);
    EXPECT_EQ(invite->draft().as<CalendarEventOutput>()->location, std::nullopt);
    invite->setVideoCall(false);
    invite->setLocation(QString());
    EXPECT_EQ(invite->draft().as<CalendarEventOutput>()->location, std::nullopt);

    invite->setState(PlanState::done);
    invite->setToInput(QString());
    EXPECT_EQ(card(planOf(AgentOutput { CalendarEventOutput {} }))->guestsText(), u"Just you"_s);
}

// --- Slack message -----------------------------------------------------------------------------

TEST_F(PlanCardTest, SlackDestinationLabel)
{
    struct Row
    {
        const char *name;
        QJsonObject message;
        bool connected;
        QString label;
        bool amber;
        bool direct;
    };
    const QJsonObject channel { { "id", "C1" }, { "name", "eng" }, { "type", "channel" } };
    const QJsonObject person { { "id", "U1" }, { "name", "Ann" }, { "type", "dm" } };
    const auto slack = [](QJsonObject more) {
        more.insert("kind", "slack_message");
        more.insert("text", "Hi");
        return more;
    };
    const Row rows[] = {
        { "channel", slack({ { "channel", channel } }), true, u"eng"_s, false, false },
        { "person", slack({ { "channel", person } }), true, u"Ann"_s, false, true },
        { "name, connected", slack({ { "channelName", "#random" } }), true, u"random (not found)"_s,
          true, false },
        { "name, no connection", slack({ { "channelName", "#random" } }), false, u"random"_s, false,
          false },
        { "nothing, connected", slack({}), true, u"Pick where to post"_s, true, false },
        { "nothing, no connection", slack({}), false, u"Pick where to post"_s, false, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        IntegrationsModel fresh { &api, {}, &clock };
        loadInto(fresh, {}, row.connected ? QJsonArray { tool("t-s", "slack") } : QJsonArray {}, {},
                 configured({ "slack" }));
        ActPlanCardModel plan(u"m"_s, planOf(output(row.message)), &fresh);
        EXPECT_EQ(plan.slackLabel(), row.label);
        EXPECT_EQ(plan.slackUnresolved(), row.amber);
        EXPECT_EQ(plan.slackDirect(), row.direct);
    }
    IntegrationsModel withTarget { &api, {}, &clock };
    loadInto(
        withTarget, {},
        { tool("t-s", "slack",
               { { "defaultTarget", QJsonObject { { "id", "C9" }, { "name", "general" } } } }) },
        {}, configured({ "slack" }));
    ActPlanCardModel plan(u"m"_s, planOf(output(kSlack)), &withTarget);
    EXPECT_EQ(plan.slackLabel(), u"general (not found)"_s);
}

TEST_F(PlanCardTest, SlackPickerTagsAndSelection)
{
    loadIntegrations({}, { tool("t-s", "slack") }, {}, configured({ "slack" }));
    auto slack = card(kSlack);
    slack->setEditing(true);
    EXPECT_FALSE(slack->slackPicks()) << "the label shows while the directory loads";
    EXPECT_FALSE(slack->slackLoadFailed());
    ASSERT_EQ(gate.calls.size(), 1);
    EXPECT_EQ(gate.calls.at(0)->id, u"t-s"_s);
    gate.answer(0, directoryOf({ { "C1", "eng" }, { "C2", "random" } }, { { "U1", "Ann" } }));
    ASSERT_TRUE(slack->slackPicks());

    slack->openMenu(u"slack"_s);
    EXPECT_EQ(labels(slack->menuModel()->options()),
              (QStringList { u"Pick a channel or person"_s, u"[Channels]"_s, u"#eng"_s,
                             u"#random"_s, u"[People]"_s, u"Ann"_s }));
    EXPECT_EQ(slack->menuModel()->selectedTag(), QString());
    slack->chooseMenuOption(u"channel:C2"_s);
    const SlackMessageOutput *message = slack->draft().as<SlackMessageOutput>();
    ASSERT_TRUE(message->channel);
    EXPECT_EQ(message->channel->id, u"C2"_s);
    EXPECT_EQ(message->channelName, u"#random"_s);
    EXPECT_EQ(message->text, u"Hi team"_s);

    slack->selectSlackDestination(u"dm:U1"_s);
    EXPECT_EQ(slack->draft().as<SlackMessageOutput>()->channelName, u"Ann"_s);
    EXPECT_EQ(slack->slackTag(), u"dm:U1"_s);
    QSignalSpy changed(slack.get(), &ActPlanCardModel::changed);
    slack->selectSlackDestination(u"dm:U1"_s);
    EXPECT_EQ(changed.size(), 0) << "choosing the selected row writes nothing";

    slack->selectSlackDestination(u"dm:U404"_s);
    EXPECT_FALSE(slack->draft().as<SlackMessageOutput>()->channel);
    EXPECT_EQ(slack->draft().as<SlackMessageOutput>()->channelName, QString());

    // A destination the directory does not list keeps an extra row of its own.
    SlackMessageOutput away = *slack->draft().as<SlackMessageOutput>();
    away.channel = SlackDestination { u"C77"_s, u"old"_s, SlackDestination::Kind::channel };
    auto other = card(planOf(AgentOutput { away }));
    other->setEditing(true);
    gate.answer(1, directoryOf({ { "C1", "eng" } }, {}));
    other->openMenu(u"slack"_s);
    EXPECT_EQ(labels(other->menuModel()->options()).first(), u"#old"_s);
    EXPECT_EQ(other->menuModel()->selectedTag(), u"channel:C77"_s);
}

// --- Tasks -------------------------------------------------------------------------------------

TEST_F(PlanCardTest, TasksTargetLineAndPicker)
{
    struct Row
    {
        const char *name;
        QJsonObject tasks;
        QJsonArray tools;
        QString line;
    };
    QJsonObject named = tasksJson(1, "linear");
    named.insert("targetName", "Platform");
    const Row rows[] = {
        { "nothing", tasksJson(1), {}, u"Your tasks app"_s },
        { "linear with a name", named, {}, u"Linear \u00B7 Platform"_s },
        { "connection's default",
          tasksJson(1),
          { tool("t-a", "asana",
                 { { "defaultTarget", QJsonObject { { "id", "P1" }, { "name", "Web" } } } }) },
          u"Asana \u00B7 Web"_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        IntegrationsModel fresh { &api, {}, &clock };
        loadInto(fresh, {}, row.tools, {}, configured({ "linear", "asana" }));
        ActPlanCardModel plan(u"m"_s, planOf(output(row.tasks)), &fresh);
        EXPECT_EQ(plan.targetLine(), row.line);
    }

    loadIntegrations({}, { tool("t-a", "asana") }, {}, configured({ "asana" }));
    auto tasks = card(tasksJson(2));
    tasks->setEditing(true);
    EXPECT_EQ(tasks->targetPickerTitle(), u"Project"_s);
    gate.answer(0,
                ToolDirectory { { ToolTargetOption { u"P1"_s, u"Web"_s, u"private"_s },
                                  ToolTargetOption { u"P2"_s, u"App"_s, u"Mobile"_s } },
                                {} });
    ASSERT_TRUE(tasks->targetPicks());
    EXPECT_EQ(labels(tasks->targetOptions()),
              (QStringList { u"Pick a project"_s, u"Web"_s, u"App \u00B7 Mobile"_s }));
    tasks->selectTarget(u"P2"_s);
    EXPECT_EQ(tasks->draft().as<TasksOutput>()->target, (ToolRef { u"P2"_s, u"App"_s }));
    tasks->selectTarget(QString());
    EXPECT_FALSE(tasks->draft().as<TasksOutput>()->target);
}

TEST_F(PlanCardTest, TaskOwnerDueDateAndPriority)
{
    QJsonObject json = tasksJson(2, "linear");
    QJsonArray items = json.value("items").toArray();
    items[0] = QJsonObject { { "title", "Ship" }, { "assigneeName", "Dana" } };
    json.insert("items", items);
    // The service's reader drops a due date that is no day; one can still come from elsewhere.
    AgentOutput out = output(json);
    std::get<TasksOutput>(out.payload).items[0].dueDate = u"soon"_s;
    loadIntegrations({}, { tool("t-l", "linear") }, {}, configured({ "linear" }));
    auto tasks = card(planOf(out));

    const ActPlanTaskRow first = tasks->tasksModel()->rows().at(0);
    EXPECT_EQ(first.ownerLabel, u"Dana (not in Linear)"_s);
    EXPECT_TRUE(first.ownerFlagged);
    EXPECT_EQ(first.dueLabel, u"Due soon"_s);
    EXPECT_FALSE(first.hasDueDate) << "an unreadable date offers Add due date";
    EXPECT_EQ(labels(tasks->ownerOptions(0)).first(), u"Dana (not found)"_s);
    EXPECT_EQ(tasks->tasksModel()->rows().at(1).ownerLabel, u"Unassigned"_s);

    tasks->setEditing(true);
    EXPECT_FALSE(tasks->ownerPickable()) << "no owners to offer before the directory";
    gate.answer(0, directoryOf({}, { { "U1", "Ann" }, { "U2", "Bo" } }));
    EXPECT_TRUE(tasks->ownerPickable());
    tasks->openMenu(u"owner"_s, 1);
    EXPECT_EQ(labels(tasks->menuModel()->options()),
              (QStringList { u"Unassigned"_s, u"Ann"_s, u"Bo"_s }));
    tasks->chooseMenuOption(u"U2"_s);
    const TaskItem second = tasks->draft().as<TasksOutput>()->items.at(1);
    EXPECT_EQ(second.assignee, (ToolRef { u"U2"_s, u"Bo"_s }));
    EXPECT_EQ(second.assigneeName, u"Bo"_s);
    tasks->selectOwner(1, QString());
    EXPECT_FALSE(tasks->draft().as<TasksOutput>()->items.at(1).assignee);
    EXPECT_FALSE(tasks->draft().as<TasksOutput>()->items.at(1).assigneeName);

    // "Add due date" stores today in the user's zone; removing clears it.
    tasks->addDueDate(1);
    EXPECT_EQ(tasks->draft().as<TasksOutput>()->items.at(1).dueDate, u"2026-03-02"_s);
    EXPECT_EQ(tasks->tasksModel()->rows().at(1).dueLabel, u"Due Mon, Mar 2"_s);
    tasks->setDueDay(1, 2026, 4, 9);
    EXPECT_EQ(tasks->draft().as<TasksOutput>()->items.at(1).dueDate, u"2026-04-09"_s);
    tasks->clearDueDate(1);
    EXPECT_FALSE(tasks->draft().as<TasksOutput>()->items.at(1).dueDate);

    EXPECT_EQ(labels(ActPlanCardModel::priorityOptions()),
              (QStringList { u"No priority"_s, u"Urgent"_s, u"High"_s, u"Medium"_s, u"Low"_s }));
    tasks->setTaskPriority(0, u"high"_s);
    EXPECT_EQ(tasks->tasksModel()->rows().at(0).priorityLabel, u"High"_s);
    tasks->setTaskPriority(0, QString());
    EXPECT_FALSE(tasks->draft().as<TasksOutput>()->items.at(0).priority);

    // Edits addressed past the end are dropped.
    const AgentOutput before = tasks->draft();
    tasks->setTaskTitle(5, u"Ghost"_s);
    tasks->selectOwner(-1, u"U1"_s);
    EXPECT_EQ(tasks->draft(), before);
}

TEST_F(PlanCardTest, RemovingTasksKeepsOneAndUpdatesOnlyTheirRows)
{
    auto tasks = card(tasksJson(3));
    tasks->setEditing(true);
    ActPlanTasksModel *rows = tasks->tasksModel();
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    QSignalSpy changedRows(rows, &QAbstractItemModel::dataChanged);

    tasks->setTaskTitle(2, u"Renamed"_s);
    ASSERT_EQ(changedRows.size(), 1);
    EXPECT_EQ(changedRows.at(0).at(0).toModelIndex().row(), 2);

    EXPECT_TRUE(tasks->canRemoveTasks());
    tasks->removeTask(0);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->data(rows->index(0), ActPlanTasksModel::NumberRole).toInt(), 1);
    EXPECT_EQ(rows->data(rows->index(1), ActPlanTasksModel::TitleRole).toString(), u"Renamed"_s);
    tasks->removeTask(1);
    EXPECT_FALSE(tasks->canRemoveTasks());
    tasks->removeTask(0);
    EXPECT_EQ(rows->rowCount(), 1) << "the last task stays";
    EXPECT_EQ(reset.size(), 0);
}

TEST_F(PlanCardTest, GitHubNoteShowsOnceATaskHasADateOrPriority)
{
    loadIntegrations({}, { tool("t-g", "github") }, {}, configured({ "github" }));
    auto tasks = card(tasksJson(2, "github"));
    EXPECT_FALSE(tasks->githubNote());
    EXPECT_EQ(tasks->targetPickerTitle(), u"Repository"_s);
    tasks->setTaskPriority(1, u"low"_s);
    EXPECT_TRUE(tasks->githubNote());
}

// --- Directory task ----------------------------------------------------------------------------

TEST_F(PlanCardTest, DirectoryLoadsFollowTheKeyAndOutliveCancellationOnlyOnSuccess)
{
    loadIntegrations({}, { tool("t-a", "linear"), tool("t-b", "jira") }, {},
                     configured({ "linear", "jira" }));
    QJsonObject forA = tasksJson(1, "linear");
    forA.insert("connectionId", "t-a");
    auto tasks = card(forA);
    EXPECT_FALSE(tasks->directoryKey());
    EXPECT_TRUE(gate.calls.isEmpty()) << "nothing loads outside editing";

    tasks->setEditing(true);
    ASSERT_EQ(gate.calls.size(), 1);
    tasks->setEditing(false); // cancels the load
    gate.answer(0, directoryOf({ { "T1", "Core" } }, {}));
    ASSERT_TRUE(tasks->directory());
    EXPECT_EQ(tasks->directory()->connectionId, u"t-a"_s) << "a success after cancelling is kept";

    tasks->setEditing(true);
    ASSERT_EQ(gate.calls.size(), 2) << "editing again loads again";
    tasks->setEditing(false);
    gate.answer(1, std::nullopt);
    EXPECT_FALSE(tasks->directoryFailedFor()) << "a failure after cancelling is not recorded";

    tasks->setEditing(true);
    gate.answer(2, std::nullopt);
    EXPECT_EQ(tasks->directoryFailedFor(), u"t-a"_s);
    EXPECT_TRUE(tasks->targetLoadFailed());
    EXPECT_TRUE(tasks->loadedDirectory()) << "the last directory stays";

    // The tool goes away and another serves: the old directory hides at once, and each
    // connection's failure stays its own.
    integrations.setTools(readToolList({ tool("t-b", "jira") }));
    ASSERT_EQ(gate.calls.size(), 4);
    EXPECT_EQ(gate.calls.at(3)->id, u"t-b"_s);
    EXPECT_FALSE(tasks->loadedDirectory());
    gate.answer(3, std::nullopt);
    EXPECT_EQ(tasks->directoryFailedFor(), u"t-b"_s);

    integrations.setTools(readToolList({ tool("t-a", "linear"), tool("t-b", "jira") }));
    ASSERT_EQ(gate.calls.size(), 5);
    EXPECT_TRUE(tasks->loadedDirectory()) << "A's directory shows again at once";
    gate.answer(4, directoryOf({ { "T1", "Core" } }, {}));
    EXPECT_EQ(tasks->directoryFailedFor(), u"t-b"_s) << "a success for A leaves B's failure";
}

TEST_F(PlanCardTest, EmailAndNoteNeverLoadADirectoryOrShowAToolHint)
{
    loadIntegrations({}, { tool("t-a", "linear") }, {}, configured({ "linear" }));
    for (const QJsonObject &json : { kEmail, kNote }) {
        auto plan = card(json);
        plan->setEditing(true);
        EXPECT_FALSE(plan->toolChoice());
        EXPECT_EQ(plan->toolHint(), QString());
        EXPECT_EQ(plan->statusSection(), u"none"_s);
    }
    EXPECT_TRUE(gate.calls.isEmpty());
}

} // namespace
