/*
 * Reads calendar accounts, tool connections, provider settings and tool directories from JSON
 * literals, then checks the labels and selections derived from them. Identity fields decide
 * whether an entry exists at all; other fields fall back one by one, except for the calendar
 * provider pair, which falls back together. The list helpers drop unreadable entries, and the
 * integrations list combines accounts, tools and both kinds of provider settings. Small readers at
 * the top turn a failed read into a test failure that quotes the text, so the tests can work on
 * plain values.
 */
#include "model/integration_records.h"
#include "test_json.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace Qt::StringLiterals;

namespace {

// A failed read is reported but does not end the test: a default account comes back, so the
// caller's comparisons still run and never touch an empty optional.
ConnectedAccount readAccount(const char *text)
{
    const auto account = ConnectedAccount::fromJson(json(text));
    if (!account)
        ADD_FAILURE() << "account did not read: " << text;
    return account.value_or(ConnectedAccount {});
}

ToolConnection readTool(const char *text)
{
    const auto tool = ToolConnection::fromJson(json(text));
    if (!tool)
        ADD_FAILURE() << "tool did not read: " << text;
    return tool.value_or(ToolConnection {});
}

ConnectedAccount account(const char *id, bool active, bool calendar, bool isDefault)
{
    ConnectedAccount account;
    account.id = QString::fromLatin1(id);
    account.status
        = active ? ConnectedAccount::Status::active : ConnectedAccount::Status::reauthRequired;
    account.calendar = calendar;
    account.isDefault = isDefault;
    return account;
}

} // namespace

TEST(ConnectedAccountTest, OnlyIdAndProviderCanFailAnAccount)
{
    // Provider names must match exactly, case included, and an unknown one drops the account; a
    // tool connection with an unknown provider is kept.
    const char *dropped[] = {
        R"("not an object")",
        R"({"provider":"google"})",
        R"({"id":7,"provider":"google"})",
        R"({"id":"a"})",
        R"({"id":"a","provider":"Google"})",
        R"({"id":"a","provider":"outlook"})",
        R"({"id":"a","provider":null})",
    };
    for (const char *text : dropped)
        EXPECT_FALSE(ConnectedAccount::fromJson(json(text))) << text;

    // The id is kept with its spaces. The second read gives each remaining field a wrong type and
    // must still equal this account, which shows that such values count as missing.
    ConnectedAccount bare;
    bare.id = u" a "_s;
    bare.provider = IntegrationProvider::microsoft;
    EXPECT_EQ(readAccount(R"({"id":" a ","provider":"microsoft"})"), bare);
    EXPECT_EQ(readAccount(R"({"id":" a ","provider":"microsoft","email":3,"displayName":false,
        "status":1,"isDefault":"yes","capabilities":[],"connectedAt":{}})"),
              bare);

    // The provider is not assigned here, so the comparison also relies on google being its
    // default. The calendar flag comes from the nested capabilities object.
    ConnectedAccount full;
    full.id = u"a"_s;
    full.email = u"ann@example.com"_s;
    full.displayName = u"Ann"_s;
    full.status = ConnectedAccount::Status::reauthRequired;
    full.isDefault = true;
    full.calendar = true;
    full.connectedAt = u"2026-03-02T09:30:00Z"_s;
    EXPECT_EQ(readAccount(R"({"id":"a","provider":"google","email":"ann@example.com",
        "displayName":"Ann","status":"reauth_required","isDefault":true,
        "capabilities":{"calendar":true},"connectedAt":"2026-03-02T09:30:00Z"})"),
              full);
}

TEST(ConnectedAccountTest, FieldFallbacks)
{
    struct Case
    {
        const char *extra;
        // Empty text becomes no name, but a single space is kept, as nothing is trimmed.
        std::optional<QString> displayName;
        ConnectedAccount::Status status;
        bool calendar;
    };
    using S = ConnectedAccount::Status;
    // Just the exact reauth_required changes the status, and just a real boolean true sets the
    // calendar flag; the text "true" does not. An extra capability such as mail does no harm.
    const Case cases[] = {
        { R"("displayName":"")", std::nullopt, S::active, false },
        { R"("displayName":" ")", u" "_s, S::active, false },
        { R"("status":"REAUTH_REQUIRED")", std::nullopt, S::active, false },
        { R"("status":"paused")", std::nullopt, S::active, false },
        { R"("status":"reauth_required")", std::nullopt, S::reauthRequired, false },
        { R"("capabilities":{"calendar":"true"})", std::nullopt, S::active, false },
        { R"("capabilities":{})", std::nullopt, S::active, false },
        { R"("capabilities":null)", std::nullopt, S::active, false },
        { R"("capabilities":{"calendar":false})", std::nullopt, S::active, false },
        { R"("capabilities":{"calendar":true,"mail":true})", std::nullopt, S::active, true },
    };
    for (const Case &c : cases) {
        // The extra text is spliced in after a comma, so it must be a complete member without
        // outer braces.
        const QByteArray text = QByteArray(R"({"id":"a","provider":"google",)") + c.extra + "}";
        const ConnectedAccount read = readAccount(text.constData());
        EXPECT_EQ(read.displayName, c.displayName) << c.extra;
        EXPECT_EQ(read.status, c.status) << c.extra;
        EXPECT_EQ(read.calendar, c.calendar) << c.extra;
    }
}

TEST(ConnectedAccountTest, ListsDropWhatCannotBeRead)
{
    const QList<ConnectedAccount> accounts
        = readAccountList(json(R"([{"id":"1","provider":"google"},{"provider":"google"},
                 {"id":"3","provider":"microsoft"}])")
                              .toArray());
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts.at(0).id, u"1"_s);
    EXPECT_EQ(accounts.at(1).id, u"3"_s);
}

TEST(ConnectedAccountTest, DefaultCalendarAccount)
{
    // A is usable but not default, B is default but needs reauthorisation, C is usable and
    // default, and D is default without a calendar.
    const ConnectedAccount a = account("A", true, true, false);
    const ConnectedAccount b = account("B", false, true, true);
    const ConnectedAccount c = account("C", true, true, true);
    const ConnectedAccount noCalendar = account("D", true, false, true);
    struct Case
    {
        QList<ConnectedAccount> accounts;
        std::optional<QString> chosen;
    };
    // An account must be active and have a calendar before the default flag counts. Thus C wins
    // over the earlier A, but B and D lose to A despite being default, and with no usable account
    // nothing is chosen.
    const Case cases[] = {
        { { a, b, c }, u"C"_s },       { { a, b }, u"A"_s },
        { { noCalendar, a }, u"A"_s }, { { b, account("E", false, true, false) }, std::nullopt },
        { {}, std::nullopt },
    };
    for (const Case &c : cases) {
        const auto chosen = ConnectedAccount::defaultCalendarAccount(c.accounts);
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.chosen);
    }
}

TEST(CalendarProvidersTest, ConfiguredProvidersInOrder)
{
    using P = IntegrationProvider;
    // With both configured, google comes first; the order is part of the result.
    EXPECT_EQ((CalendarProviders { true, true }).configuredProviders(),
              (QList<P> { P::google, P::microsoft }));
    EXPECT_EQ((CalendarProviders { false, true }).configuredProviders(), QList { P::microsoft });
    EXPECT_TRUE((CalendarProviders {}).configuredProviders().isEmpty());
    EXPECT_EQ(integrationProviderFromRawValue(u"microsoft"), P::microsoft);
    EXPECT_FALSE(integrationProviderFromRawValue(u"Microsoft"));
}

TEST(ToolConnectionTest, IdentityKeysFailTheConnection)
{
    // The provider must be text that is not blank after trimming, but it need not be a known one.
    const char *dropped[] = {
        R"({"provider":"slack"})",    R"({"id":1,"provider":"slack"})",     R"({"id":"t"})",
        R"({"id":"t","provider":3})", R"({"id":"t","provider":"   \n\t"})", R"([])",
    };
    for (const char *text : dropped)
        EXPECT_FALSE(ToolConnection::fromJson(json(text))) << text;

    // The reason reaches the caller through the optional last argument, which the calls above
    // leave out.
    QString failure;
    EXPECT_FALSE(ToolConnection::fromJson(json(R"({"id":"t","provider":"  "})"), &failure));
    EXPECT_EQ(failure, u"Empty tool provider"_s);
}

TEST(ToolConnectionTest, ProviderCategoryAndWorkspace)
{
    using C = ToolCategory;
    struct Case
    {
        const char *text;
        std::optional<ToolProvider> provider;
        QString providerId;
        // Empty when the JSON gives no valid category and the provider is unknown, as for Slack
        // with a capital S.
        std::optional<C> category;
        // Taken from the trimmed workspace name, else the provider's display name, else the
        // provider text itself.
        QString workspaceName;
    };
    // A valid category in the JSON overrides the provider's own: linear normally means tasks but
    // becomes chat when told so, while Chat or 5 falls back to tasks. The provider text is trimmed
    // before it is matched, yet the match is case-sensitive, so Slack stays an unknown provider
    // with its text kept in providerId. A blank name or a workspace of the wrong type counts as
    // none.
    const Case cases[] = {
        { R"({"id":"t","provider":" slack\n"})", ToolProvider::slack, u"slack"_s, C::chat,
          u"Slack"_s },
        { R"({"id":"t","provider":"Slack"})", std::nullopt, u"Slack"_s, std::nullopt, u"Slack"_s },
        { R"({"id":"t","provider":"notion","category":"tasks"})", std::nullopt, u"notion"_s,
          C::tasks, u"notion"_s },
        { R"({"id":"t","provider":"linear","category":"chat"})", ToolProvider::linear, u"linear"_s,
          C::chat, u"Linear"_s },
        { R"({"id":"t","provider":"linear","category":"Chat"})", ToolProvider::linear, u"linear"_s,
          C::tasks, u"Linear"_s },
        { R"({"id":"t","provider":"linear","category":5})", ToolProvider::linear, u"linear"_s,
          C::tasks, u"Linear"_s },
        { R"({"id":"t","provider":"asana","workspace":{"name":"  "}})", ToolProvider::asana,
          u"asana"_s, C::tasks, u"Asana"_s },
        { R"({"id":"t","provider":"asana","workspace":{"name":7}})", ToolProvider::asana,
          u"asana"_s, C::tasks, u"Asana"_s },
        { R"({"id":"t","provider":"asana","workspace":"Acme"})", ToolProvider::asana, u"asana"_s,
          C::tasks, u"Asana"_s },
        { R"({"id":"t","provider":"github","workspace":{"name":" Acme \n"}})", ToolProvider::github,
          u"github"_s, C::tasks, u"Acme"_s },
    };
    for (const Case &c : cases) {
        const ToolConnection tool = readTool(c.text);
        EXPECT_EQ(tool.provider, c.provider) << c.text;
        EXPECT_EQ(tool.providerId, c.providerId) << c.text;
        EXPECT_EQ(tool.category, c.category) << c.text;
        EXPECT_EQ(tool.workspaceName, c.workspaceName) << c.text;
    }
}

TEST(ToolConnectionTest, OtherFieldsTakeTheirDefaults)
{
    // None of these damaged fields drops the connection: 1 is not a boolean, a target without a
    // name is no target, and upper-case status or access matches nothing.
    const ToolConnection bare = readTool(R"({"id":"t","provider":"jira","email":"","displayName":2,
        "status":"REAUTH_REQUIRED","isDefault":1,"defaultTarget":{"id":"p"},"connectedAt":null,
        "access":"READ_ONLY"})");
    EXPECT_FALSE(bare.email);
    EXPECT_FALSE(bare.displayName);
    EXPECT_EQ(bare.status, ToolConnection::Status::active);
    EXPECT_FALSE(bare.isDefault);
    EXPECT_FALSE(bare.defaultTarget);
    EXPECT_EQ(bare.connectedAt, QString());
    // An unrecognised access falls back to readWrite, not to readOnly.
    EXPECT_EQ(bare.access, ToolAccess::readWrite);

    const ToolConnection full = readTool(R"({"id":"t","provider":"jira","email":" a@b.c",
        "displayName":"Ann","status":"reauth_required","isDefault":true,
        "defaultTarget":{"id":"p","name":"Project"},"connectedAt":"2026","access":"read_only"})");
    // The email keeps its leading space, whereas the provider and the workspace name are trimmed.
    EXPECT_EQ(full.email, u" a@b.c"_s);
    EXPECT_EQ(full.displayName, u"Ann"_s);
    EXPECT_EQ(full.status, ToolConnection::Status::reauthRequired);
    EXPECT_TRUE(full.isDefault);
    EXPECT_EQ(full.defaultTarget, (ToolTarget { u"p"_s, u"Project"_s }));
    EXPECT_EQ(full.connectedAt, u"2026"_s);
    EXPECT_EQ(full.access, ToolAccess::readOnly);
}

TEST(ToolConnectionTest, AccountLabelAndAccessSummary)
{
    struct Case
    {
        const char *text;
        QString label;
        QString readOnly;
        QString readWrite;
    };
    // The label prefers the email to the display name and drops the separator when both are
    // missing. The verb follows the category, not the provider: linear moved to chat can post, and
    // a provider without a category can create. The access is an argument, so both sentences can
    // be had from one connection whatever access it holds.
    const Case cases[] = {
        { R"({"id":"t","provider":"jira","email":"a@b.c","displayName":"Ann"})",
          u"Jira \u00B7 a@b.c"_s, u"Vesko will only read Jira"_s,
          u"Vesko can create in Jira after you approve"_s },
        { R"({"id":"t","provider":"jira","displayName":"Ann"})", u"Jira \u00B7 Ann"_s,
          u"Vesko will only read Jira"_s, u"Vesko can create in Jira after you approve"_s },
        { R"({"id":"t","provider":"slack"})", u"Slack"_s, u"Vesko will only read Slack"_s,
          u"Vesko can post in Slack after you approve"_s },
        { R"({"id":"t","provider":"linear","category":"chat"})", u"Linear"_s,
          u"Vesko will only read Linear"_s, u"Vesko can post in Linear after you approve"_s },
        { R"({"id":"t","provider":"Notion"})", u"Notion"_s, u"Vesko will only read Notion"_s,
          u"Vesko can create in Notion after you approve"_s },
    };
    for (const Case &c : cases) {
        const ToolConnection tool = readTool(c.text);
        EXPECT_EQ(tool.accountLabel(), c.label) << c.text;
        EXPECT_EQ(tool.accessSummary(ToolAccess::readOnly), c.readOnly) << c.text;
        EXPECT_EQ(tool.accessSummary(ToolAccess::readWrite), c.readWrite) << c.text;
    }
}

TEST(ToolConnectionTest, ActiveConnectionsOfACategory)
{
    // Entry 2 has an unknown provider and so no category, 3 needs reauthorisation, 5 is moved from
    // tasks to chat, and 6 is dropped on reading, which leaves five. Entry 2 therefore appears in
    // neither of the filtered lists.
    const QList<ToolConnection> tools = readToolList(json(R"([
        {"id":"1","provider":"slack"},
        {"id":"2","provider":"Slack"},
        {"id":"3","provider":"linear","status":"reauth_required"},
        {"id":"4","provider":"linear"},
        {"id":"5","provider":"github","category":"chat"},
        {"id":"6","provider":"   "}])")
                                                         .toArray());
    ASSERT_EQ(tools.size(), 5);
    const auto ids = [](const QList<ToolConnection> &list) {
        QStringList ids;
        for (const ToolConnection &tool : list)
            ids.append(tool.id);
        return ids;
    };
    EXPECT_EQ(ids(activeToolConnections(ToolCategory::chat, tools)), (QStringList { "1", "5" }));
    EXPECT_EQ(ids(activeToolConnections(ToolCategory::tasks, tools)), QStringList { "4" });
}

TEST(ToolRawValuesTest, ExactMatchesOnly)
{
    for (ToolProvider provider : kToolProviders)
        EXPECT_EQ(toolProviderFromRawValue(rawValue(provider)), provider);
    // The display name GitHub is not a raw value, and spaces are not trimmed here; the connection
    // reader does that before it matches.
    EXPECT_FALSE(toolProviderFromRawValue(u"GitHub"));
    EXPECT_FALSE(toolProviderFromRawValue(u" jira"));
    EXPECT_EQ(displayName(ToolProvider::github), u"GitHub"_s);
    EXPECT_EQ(toolAccessFromRawValue(u"read_only"), ToolAccess::readOnly);
    EXPECT_FALSE(toolAccessFromRawValue(u"Read_Only"));
    EXPECT_EQ(toolCategoryFromRawValue(u"chat"), ToolCategory::chat);
    EXPECT_EQ(rawValue(ToolCategory::tasks), u"tasks"_s);
}

TEST(ToolProvidersTest, EntriesReadOneByOne)
{
    struct Case
    {
        const char *text;
        ToolProviders expected;
    };
    // Install links are compared as URLs after trimming. QUrl lower-cases the scheme, so HTTPS
    // gives the same link. A link with http, without a host, or of another type is discarded while
    // github stays configured.
    const QUrl install(u"https://github.com/apps/vesko/installations/new"_s);
    // Entries are independent: the 5 for jira leaves slack alone, and the text "true" does not
    // configure linear. An entry without the configured key counts as not configured.
    const Case cases[] = {
        { R"({"slack":{"configured":true},"jira":5})", { .slack = true } },
        { R"({"linear":{"configured":"true"},"asana":{"configured":true}})", { .asana = true } },
        { R"("nothing")", {} },
        { R"({"github":{"configured":true,
              "installUrl":"  https://github.com/apps/vesko/installations/new \n"}})",
          { .github = true, .githubInstallUrl = install } },
        { R"({"github":{"configured":true,
              "installUrl":"HTTPS://github.com/apps/vesko/installations/new"}})",
          { .github = true, .githubInstallUrl = install } },
        { R"({"github":{"configured":true,"installUrl":"http://github.com/apps/vesko"}})",
          { .github = true } },
        { R"({"github":{"configured":true,"installUrl":"https:///apps/vesko"}})",
          { .github = true } },
        { R"({"github":{"configured":true,"installUrl":7}})", { .github = true } },
        { R"({"linear":{"installUrl":"https://linear.app/x"}})", {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToolProviders::fromJson(json(c.text)), c.expected) << c.text;
}

TEST(IntegrationsListTest, CalendarProvidersFallBackTogether)
{
    struct Case
    {
        const char *providers;
        CalendarProviders expected;
    };
    // One malformed entry resets both providers to false, so a valid google is lost beside a
    // microsoft of 4. Null, an empty object or a missing entry merely means not configured and
    // leaves the other as read. Tool providers, in contrast, fall back separately.
    const Case cases[] = {
        { R"({"google":{"configured":true},"microsoft":{"configured":true}})", { true, true } },
        { R"({"google":{"configured":true},"microsoft":{"configured":"yes"}})", { false, false } },
        { R"({"google":{"configured":true},"microsoft":4})", { false, false } },
        { R"({"google":{"configured":true},"microsoft":null})", { true, false } },
        { R"({"google":{"configured":true},"microsoft":{}})", { true, false } },
        { R"({"microsoft":{"configured":true}})", { false, true } },
        { R"([])", { false, false } },
    };
    for (const Case &c : cases) {
        const QByteArray text = QByteArray(R"({"accounts":[],"providers":)") + c.providers + "}";
        const auto list = IntegrationsList::fromJson(json(text.constData()));
        ASSERT_TRUE(list) << c.providers;
        EXPECT_EQ(list->providers, c.expected) << c.providers;
    }
}

TEST(IntegrationsListTest, AccountsAreMandatoryToolsAreNot)
{
    // One account and one tool are unreadable; each is dropped without touching its neighbours or
    // the other list.
    const auto list = IntegrationsList::fromJson(json(R"({
        "accounts":[{"id":"a","provider":"google"},"x"],
        "tools":[{"id":"1","provider":"linear"},{"id":"2","provider":" "},
                 {"id":"3","provider":"slack"}],
        "toolProviders":{"slack":{"configured":true}}})"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->accounts.size(), 1);
    EXPECT_EQ(list->tools.size(), 2);
    EXPECT_TRUE(list->toolProviders.slack);

    // Tools that are not an array read as an empty list, but the accounts must be an array or the
    // whole result fails.
    const auto bare = IntegrationsList::fromJson(json(R"({"accounts":[],"tools":"x"})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, IntegrationsList {});

    EXPECT_FALSE(IntegrationsList::fromJson(json(R"({"tools":[]})")));
    EXPECT_FALSE(IntegrationsList::fromJson(json(R"({"accounts":{}})")));
    EXPECT_FALSE(IntegrationsList::fromJson(json(R"([])")));
    // In a response of its own, tools is mandatory and null is refused; an entry with an unknown
    // provider still counts.
    EXPECT_FALSE(ToolConnectionsResponse::fromJson(json(R"({"tools":null})")));
    EXPECT_EQ(ToolConnectionsResponse::fromJson(json(R"({"tools":[{"id":"1","provider":"x"}]})"))
                  ->tools.size(),
              1);
}

TEST(ToolDirectoryTest, TargetsAndPeople)
{
    const auto directory = ToolDirectory::fromJson(json(R"({
        "targets":[{"id":"1","name":"general","detail":"private"},{"name":"no id"},
                   {"id":"3"},{"id":"4","name":"","detail":""}],
        "people":[{"id":"p1","name":"  ","handle":"ann"},{"id":"p2","email":"b@c.d"},
                  {"id":"p3","name":7},{"id":"p4","name":" Dee ","handle":""},{"name":"x"}]})"));
    ASSERT_TRUE(directory);
    // A target needs an id. A missing name takes the id, as for 3, whereas an empty name is kept
    // as it is, as for 4; empty detail becomes none.
    EXPECT_EQ(directory->targets,
              (QList<ToolTargetOption> { { u"1"_s, u"general"_s, u"private"_s },
                                         { u"3"_s, u"3"_s, std::nullopt },
                                         { u"4"_s, QString(), std::nullopt } }));
    // A person's name is trimmed and, if blank, missing or mistyped, replaced: p1 takes the
    // handle, p2 the email and p3 the id. The empty handle of p4 becomes none.
    EXPECT_EQ(directory->people,
              (QList<ToolPerson> { { u"p1"_s, u"ann"_s, u"ann"_s, std::nullopt },
                                   { u"p2"_s, u"b@c.d"_s, std::nullopt, u"b@c.d"_s },
                                   { u"p3"_s, u"p3"_s, std::nullopt, std::nullopt },
                                   { u"p4"_s, u"Dee"_s, std::nullopt, std::nullopt } }));

    // People may be missing; targets must be present and an array.
    EXPECT_EQ(ToolDirectory::fromJson(json(R"({"targets":[]})")), ToolDirectory {});
    EXPECT_FALSE(ToolDirectory::fromJson(json(R"({"people":[]})")));
    EXPECT_FALSE(ToolDirectory::fromJson(json(R"({"targets":{}})")));
}

TEST(ToolTargetOptionTest, DisplayLabel)
{
    using P = ToolProvider;
    struct Case
    {
        P provider;
        std::optional<QString> detail;
        QString label;
    };
    // Detail is written per provider: slack and asana join it with a middle dot, jira and linear
    // use brackets. The word private is hidden for slack and github but shown for jira, and a
    // slack name gets a # in front. Empty detail counts as none.
    const Case cases[] = {
        { P::slack, u"private"_s, u"#general"_s },
        { P::slack, u"shared"_s, u"#general \u00B7 shared"_s },
        { P::slack, std::nullopt, u"#general"_s },
        { P::slack, QString(), u"#general"_s },
        { P::github, u"private"_s, u"general"_s },
        { P::asana, u"Private"_s, u"general \u00B7 Private"_s },
        { P::jira, u"private"_s, u"general (private)"_s },
        { P::linear, u"ENG"_s, u"general (ENG)"_s },
        { P::linear, std::nullopt, u"general"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ((ToolTargetOption { u"1"_s, u"general"_s, c.detail }).displayLabel(c.provider),
                  c.label)
            << c.label.toStdString();
}
