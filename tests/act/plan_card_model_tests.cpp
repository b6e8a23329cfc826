#include "model/json_value.h"
#include "plan_card_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimeZone>

using namespace vesko;
using namespace vesko::test;
using namespace vesko::test::plan;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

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

TEST_F(PlanCardTest, CommittedOutputFoldsInTheTypedAddressesAndTidiesThePlace)
{
    auto email = card(kEmail);
    email->setToInput(u"Ann Lee <ANN@Example.com>, nobody; ann@example.com"_s);
    const AgentOutput committed = email->committedOutput();
    EXPECT_EQ(committed.as<AgentOutput::Email>()->to, QStringList { u"ann@example.com"_s });
    // Copy hands it on without storing it.
    QSignalSpy copied(email.get(), &ActPlanCardModel::copyRequested);
    email->copy();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.at(0).at(0).value<AgentOutput>(), committed);
    EXPECT_EQ(email->output().as<AgentOutput::Email>()->to, QStringList { u"ann@example.com"_s });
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
        EXPECT_EQ(invite->committedOutput().as<CalendarEventOutput>()->location, row.committed);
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

TEST_F(PlanCardTest, ApproveStoresTheCommittedOutputEndsEditingAndHandsItOn)
{
    auto email = card(kEmail);
    email->setEditing(true);
    email->setToInput(u"Cy <cy@x.io>"_s);
    QSignalSpy approved(email.get(), &ActPlanCardModel::approveRequested);
    email->approve();
    ASSERT_EQ(approved.size(), 1);
    EXPECT_EQ(approved.at(0).at(0).value<AgentOutput>().as<AgentOutput::Email>()->to,
              QStringList { u"cy@x.io"_s });
    EXPECT_EQ(email->output().as<AgentOutput::Email>()->to, QStringList { u"cy@x.io"_s });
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
    EXPECT_EQ(invite->invite()->videoLinkLabel(), u"Google Meet link"_s);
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
        const bool calendar = plan->isCalendarEvent();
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
    note->email()->setSubject(u"Ignored"_s);
    EXPECT_EQ(note->output(), output(kNote));
    note->note()->setTitle(u"Renamed"_s);
    EXPECT_EQ(note->output().as<AgentOutput::Note>()->title, u"Renamed"_s);
    EXPECT_EQ(note->output().as<AgentOutput::Note>()->body, u"- Ship"_s);

    auto email = card(kEmail);
    email->note()->setTitle(u"Ignored"_s);
    email->email()->setSubject(QString());
    EXPECT_EQ(email->email()->subjectText(), u"(no subject)"_s);
    email->setMainText(u"New body"_s);
    EXPECT_EQ(email->output().as<AgentOutput::Email>()->body, u"New body"_s);
    EXPECT_EQ(email->output().as<AgentOutput::Email>()->to, QStringList { u"ann@example.com"_s });

    auto tasks = card(tasksJson(2));
    const AgentOutput before = tasks->output();
    tasks->setMainText(u"Nothing"_s);
    EXPECT_EQ(tasks->output(), before);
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
    EXPECT_EQ(email->email()->recipientsText(), u"ann@example.com"_s);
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
    EXPECT_EQ(email->output().as<AgentOutput::Email>()->to, QStringList { u"bo@example.com"_s });
    EXPECT_EQ(email->toInput(), u"Bo@Example.com, junk"_s) << "the field keeps what was typed";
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
    ASSERT_TRUE(tasks->directories().last());
    EXPECT_EQ(tasks->directories().last()->connectionId, u"t-a"_s)
        << "a success after cancelling is kept";

    tasks->setEditing(true);
    ASSERT_EQ(gate.calls.size(), 2) << "editing again loads again";
    tasks->setEditing(false);
    gate.answer(1, std::nullopt);
    EXPECT_FALSE(tasks->directories().failedFor()) << "a failure after cancelling is not recorded";

    tasks->setEditing(true);
    gate.answer(2, std::nullopt);
    EXPECT_EQ(tasks->directories().failedFor(), u"t-a"_s);
    EXPECT_TRUE(tasks->tasks()->targetLoadFailed());
    EXPECT_TRUE(tasks->loadedDirectory()) << "the last directory stays";

    // The tool goes away and another serves: the old directory hides at once, and each
    // connection's failure stays its own.
    integrations.setTools(readToolList({ tool("t-b", "jira") }));
    ASSERT_EQ(gate.calls.size(), 4);
    EXPECT_EQ(gate.calls.at(3)->id, u"t-b"_s);
    EXPECT_FALSE(tasks->loadedDirectory());
    gate.answer(3, std::nullopt);
    EXPECT_EQ(tasks->directories().failedFor(), u"t-b"_s);

    integrations.setTools(readToolList({ tool("t-a", "linear"), tool("t-b", "jira") }));
    ASSERT_EQ(gate.calls.size(), 5);
    EXPECT_TRUE(tasks->loadedDirectory()) << "A's directory shows again at once";
    gate.answer(4, directoryOf({ { "T1", "Core" } }, {}));
    EXPECT_EQ(tasks->directories().failedFor(), u"t-b"_s) << "a success for A leaves B's failure";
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
