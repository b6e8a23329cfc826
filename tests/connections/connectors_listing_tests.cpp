/*
 * Checks the listing behind the Connectors page as plain values, with no page, store or service
 * running. Accounts and tool connections go in with a search query, and filtered, ordered lists
 * with their counts and texts come out. Small builders make the entries, and the fixture holds the
 * seven connections that its cases search. Word matching, search fields, subtitles and sorting are
 * also called directly, so a failure there points closer to its cause than a wrong listing would.
 */
#include "connections/connectors_listing.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vesko;
using namespace Qt::StringLiterals;

namespace {

ConnectedAccount account(const QString &id, IntegrationProvider provider, const QString &email,
                         std::optional<QString> displayName = std::nullopt)
{
    ConnectedAccount account;
    account.id = id;
    account.provider = provider;
    account.email = email;
    account.displayName = std::move(displayName);
    account.calendar = true;
    return account;
}

// An entry that can't be read records a failure and still gives back an empty connection, so the
// case runs on. A fatal assertion needs a function returning void, and this one is called from
// member initialisers and argument lists.
ToolConnection tool(const char *json)
{
    const auto read = ToolConnection::fromJson(QJsonDocument::fromJson(json).object());
    if (!read)
        ADD_FAILURE() << "tool did not read: " << json;
    return read.value_or(ToolConnection {});
}

// Keeps list order, so one comparison checks both which entries are present and how they are
// sorted.
QStringList ids(const QList<ToolConnection> &tools)
{
    QStringList ids;
    for (const ToolConnection &tool : tools)
        ids.append(tool.id);
    return ids;
}

QStringList ids(const QList<ConnectedAccount> &accounts)
{
    QStringList ids;
    for (const ConnectedAccount &account : accounts)
        ids.append(account.id);
    return ids;
}

using P = ToolProvider;
using Group = ConnectorsListing::ToolGroup;

// What Browse offers when no tool is filtered out. The lists are compared element by element, so
// the order of groups and of providers inside a group counts too.
const QList<Group> kAllGroups { { ToolCategory::tasks,
                                  { P::linear, P::asana, P::jira, P::github } },
                                { ToolCategory::chat, { P::slack } } };

// Two accounts and five connections: Slack, Linear, an unknown "Slack" (capital S, no category),
// a second Linear connected earlier, and Jira in a workspace named "Productivity Team".
class ConnectorsListingTest : public ::testing::Test
{
protected:
    QList<ConnectedAccount> accounts {
        account(u"a"_s, IntegrationProvider::google, u"ann@example.com"_s),
        account(u"b"_s, IntegrationProvider::microsoft, u"bob@example.com"_s, u"Bob Brown"_s)
    };
    // The input order differs from the sorted one: Slack comes first, and linear-new stands before
    // linear-old although it was connected two months later. A listing that merely kept its input
    // would fail.
    QList<ToolConnection> tools {
        tool(R"({"id":"slack","provider":"slack","workspace":{"name":"Acme"}})"),
        tool(R"({"id":"linear-new","provider":"linear","connectedAt":"2026-02-01T00:00:00Z"})"),
        tool(R"({"id":"unknown","provider":"Slack"})"),
        tool(R"({"id":"linear-old","provider":"linear","connectedAt":"2025-12-01T00:00:00Z"})"),
        tool(R"({"id":"jira","provider":"jira","workspace":{"name":"Productivity Team"},
                 "email":"jo@example.com"})"),
    };

    // Reads the members at each call, so a case can change them first. No default account is
    // passed, which leaves the accounts in their input order.
    ConnectorsListing listing(const QString &query) const
    {
        return ConnectorsListing(accounts, tools, std::nullopt, query);
    }
};

} // namespace

TEST(ConnectorMatchesTest, FoldsAndNeedsEveryWord)
{
    // "Jira" is followed directly by a field starting with "Turn", so fields glued together
    // without a gap would wrongly contain "jiraturn". The null string stands for a detail that a
    // connection lacks.
    const QStringList fields { u"Jira"_s, u"Turn action items into Jira issues"_s, QString(),
                               u"Crème Brûlée"_s };
    struct Case
    {
        QString query;
        bool matches;
    };
    // Each word must be found inside some field once case, accents and character width are folded.
    // "issues jira" passes with its words out of order, while "jira linear" fails because no field
    // holds "linear". White space alone, the no-break space included, leaves no words and so
    // matches.
    const Case cases[] = {
        { QString(), true },
        { u" \t\n\u00A0"_s, true },
        { u"jira"_s, true },
        { u"JIRA"_s, true },
        { u"issues jira"_s, true },
        { u"jira jira"_s, true },
        { u"creme"_s, true },
        { u"BRÛLÉE"_s, true },
        { u"\uFF4A\uFF49\uFF52\uFF41"_s, true }, // full-width "jira"
        { u"ji\u0301ra"_s, true }, // a combining accent
        { u"jira linear"_s, false },
        { u"jiraturn"_s, false },
        // Words never span two fields.
        { u"issues crème"_s, true },
        { u"issuescrème"_s, false },
        { u"e brû"_s, true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(connectorMatches(c.query, fields), c.matches) << c.query.toStdString();
}

TEST(ConnectorMatchesTest, FieldsOfAToolConnection)
{
    // Without a workspace the fourth entry is the provider's name again. QString() equals any
    // empty string, so this comparison does not tell a null field from an empty one.
    EXPECT_EQ(searchFields(tool(R"({"id":"t","provider":"slack","email":"a@b.c"})")),
              (QStringList { u"Slack"_s, u"Messaging"_s,
                             u"Post recaps and updates as you, and look up what was said"_s,
                             u"Slack"_s, u"a@b.c"_s, QString() }));
    // A provider outside the catalogue is searched by its raw name, with its category and
    // description left empty.
    EXPECT_EQ(searchFields(tool(R"({"id":"t","provider":"Notion","displayName":"N"})")),
              (QStringList { u"Notion"_s, QString(), QString(), u"Notion"_s, QString(), u"N"_s }));
    EXPECT_EQ(searchFields(IntegrationProvider::microsoft),
              (QStringList { u"Microsoft Outlook"_s, u"Outlook Calendar"_s,
                             u"Microsoft 365, Outlook.com and Hotmail accounts"_s,
                             u"Calendar and email"_s, u"calendar"_s, u"email"_s, u"mail"_s }));
}

TEST_F(ConnectorsListingTest, BlankQueryKeepsEverything)
{
    for (const QString &query : { QString(), u"  \t "_s }) {
        const ConnectorsListing all = listing(query);
        EXPECT_EQ(ids(all.accounts), (QStringList { "a", "b" }));
        EXPECT_EQ(ids(all.tools),
                  (QStringList { "linear-old", "linear-new", "jira", "slack", "unknown" }));
        EXPECT_EQ(all.calendarProviders,
                  (QList { IntegrationProvider::google, IntegrationProvider::microsoft }));
        EXPECT_EQ(all.toolGroups, kAllGroups);
        EXPECT_EQ(all.totalConnected, 7);
        // The two sevens are different sums: Browse has 2 calendar providers, 4 task tools and 1
        // chat tool, while Connected has 2 accounts and 5 tools.
        EXPECT_EQ(all.resultCountText(ConnectorsTab::browse), u"7 results"_s);
        EXPECT_EQ(all.resultCountText(ConnectorsTab::connected), u"7 results"_s);
        EXPECT_FALSE(connectedMatchCountText(all.accounts, all.tools, all.totalConnected));
    }
}

TEST_F(ConnectorsListingTest, QueriesPickTheirEntries)
{
    struct Case
    {
        QString query;
        QStringList accounts;
        QStringList tools;
        QList<IntegrationProvider> calendarProviders;
        QList<Group> toolGroups;
    };
    using I = IntegrationProvider;
    // Connected entries and Browse entries are matched separately. "ACME" is only a workspace
    // name, so it finds a connection and nothing to browse; "repositories" does the reverse.
    // "Slack" also finds the unknown provider, sorted after the known one.
    const Case cases[] = {
        { u"mail"_s, { "a", "b" }, {}, { I::google, I::microsoft }, {} },
        { u"productivity"_s, {}, { "jira" }, {}, kAllGroups },
        { u"jira issues"_s, {}, { "jira" }, {}, { { ToolCategory::tasks, { P::jira } } } },
        { u"messaging"_s, {}, { "slack" }, {}, { { ToolCategory::chat, { P::slack } } } },
        { u"OUTLOOK"_s, { "b" }, {}, { I::microsoft }, {} },
        { u"bob brown"_s, { "b" }, {}, {}, {} },
        { u"ACME"_s, {}, { "slack" }, {}, {} },
        { u"Slack"_s, {}, { "slack", "unknown" }, {}, { { ToolCategory::chat, { P::slack } } } },
        { u"repositories"_s, {}, {}, {}, { { ToolCategory::tasks, { P::github } } } },
    };
    for (const Case &c : cases) {
        const ConnectorsListing found = listing(c.query);
        EXPECT_EQ(ids(found.accounts), c.accounts) << c.query.toStdString();
        EXPECT_EQ(ids(found.tools), c.tools) << c.query.toStdString();
        EXPECT_EQ(found.calendarProviders, c.calendarProviders) << c.query.toStdString();
        EXPECT_EQ(found.toolGroups, c.toolGroups) << c.query.toStdString();
        // The total ignores the query, since it is the "7" in texts such as "2 of 7".
        EXPECT_EQ(found.totalConnected, 7);
    }
}

TEST_F(ConnectorsListingTest, DefaultAccountComesFirst)
{
    accounts.append(account(u"c"_s, IntegrationProvider::google, u"cy@example.com"_s));
    EXPECT_EQ(ids(ConnectorsListing(accounts, tools, u"b"_s, QString()).accounts),
              (QStringList { "b", "a", "c" }));
    // A default id that matches no account moves nothing.
    EXPECT_EQ(ids(ConnectorsListing(accounts, tools, u"gone"_s, QString()).accounts),
              (QStringList { "a", "b", "c" }));
}

TEST_F(ConnectorsListingTest, CountsAndTexts)
{
    const ConnectorsListing none = listing(u"zzz"_s);
    EXPECT_EQ(none.resultCountText(ConnectorsTab::browse), u"No connectors match."_s);
    // The quoted query is trimmed, so stray spaces and line breaks stay out of the message.
    EXPECT_EQ(emptySearchMessage(ConnectorsTab::browse, u"  zzz \n"_s),
              u"No connectors match \u201Czzz\u201D."_s);
    EXPECT_EQ(emptySearchMessage(ConnectorsTab::connected, u"zzz"_s),
              u"Nothing connected matches \u201Czzz\u201D."_s);

    const ConnectorsListing one = listing(u"repositories"_s);
    EXPECT_EQ(one.resultCountText(ConnectorsTab::browse), u"1 result"_s);
    EXPECT_EQ(countBrowsableConnectors(one.calendarProviders, one.toolGroups), 1);

    const ConnectorsListing linear = listing(u"linear"_s);
    EXPECT_EQ(connectedMatchCountText(linear.accounts, linear.tools, linear.totalConnected),
              u"2 of 7"_s);

    EXPECT_EQ(showMatchesTitle(ConnectorsTab::connected, 3), u"Show 3 in Connected"_s);
    EXPECT_EQ(showMatchesTitle(ConnectorsTab::browse, 1), u"Show 1 in Browse"_s);
    // The count is left out at zero, and the Browse label carries none even when given 4.
    EXPECT_EQ(accessibilityLabel(ConnectorsTab::connected, 0), u"Connected"_s);
    EXPECT_EQ(accessibilityLabel(ConnectorsTab::connected, 4), u"Connected, 4"_s);
    EXPECT_EQ(accessibilityLabel(ConnectorsTab::browse, 4), u"Browse"_s);
    // Raw values are case-sensitive: "connected" is read, "Connected" gives nothing.
    EXPECT_EQ(connectorsTabFromRawValue(u"connected"), ConnectorsTab::connected);
    EXPECT_FALSE(connectorsTabFromRawValue(u"Connected"));
    EXPECT_EQ(unknownProviderToolCount(tools), 1);
}

TEST(ConnectorsCatalogueTest, SubtitleFollowsTheConfiguredFlag)
{
    const CalendarProviders googleOnly { true, false };
    EXPECT_EQ(connectorSubtitle(IntegrationProvider::google, googleOnly),
              u"Gmail and Google Workspace accounts"_s);
    EXPECT_EQ(connectorSubtitle(IntegrationProvider::microsoft, googleOnly),
              u"Not available yet"_s);
    // Listed on the Browse tab either way.
    EXPECT_EQ(ConnectorsListing({}, {}, std::nullopt, QString()).calendarProviders.size(), 2);
}

TEST(SortedToolConnectionsTest, ProviderThenIdThenTimeThenInput)
{
    const QList<ToolConnection> tools {
        tool(R"({"id":"1","provider":"zeta"})"),
        tool(R"({"id":"2","provider":"slack","connectedAt":"b"})"),
        tool(R"({"id":"3","provider":"alpha"})"),
        tool(R"({"id":"4","provider":"slack","connectedAt":"a"})"),
        tool(R"({"id":"5","provider":"github"})"),
        tool(R"({"id":"6","provider":"slack","connectedAt":"a"})"),
    };
    // Known providers lead in catalogue order, GitHub before Slack, then unknown ones by name,
    // alpha before zeta. Within Slack the earlier time wins, and 4 stays before 6 because their
    // times tie and input order decides.
    EXPECT_EQ(ids(sortedToolConnections(tools)), (QStringList { "5", "4", "6", "2", "3", "1" }));
}
