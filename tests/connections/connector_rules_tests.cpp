/*
 * Checks the rules behind the connectors page by calling them directly and comparing what they
 * return, with no window and no service running. The two helpers build one tool connection or one
 * account. The card tests pass these with a page state to accountCard, toolCard or browseRows and
 * compare the fields of the result. The last test drives the connected cards' model through a
 * series of refreshes under Qt's model tester. The folders searched for mark images are set
 * through static functions and outlive a test, so the test that sets them empties them again at
 * its end.
 */
#include "connections/connector_controls.h"
#include "connections/connectors_page_rows.h"
#include "connections/provider_mark.h"
#include "connections/tool_pickers.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesko;
using namespace Qt::StringLiterals;

namespace {

// Builds a connection whose names follow from its id: "g" gives the workspace "Workspace g".
// Status, access and email keep the defaults of ToolConnection, and a test that needs others sets
// them on the result.
ToolConnection tool(const QString &id, std::optional<ToolProvider> provider,
                    std::optional<ToolCategory> category, bool isDefault = false)
{
    ToolConnection connection;
    connection.id = id;
    connection.provider = provider;
    // An empty provider stands for one the program has no enum value for. The raw id is still
    // filled in, because the cards fall back on it for the name and the letter.
    connection.providerId = provider ? rawValue(*provider) : u"notion"_s;
    connection.category = category;
    connection.workspaceName = u"Workspace "_s + id;
    connection.isDefault = isDefault;
    return connection;
}

ConnectedAccount account(const QString &id, IntegrationProvider provider, bool calendar = true,
                         bool active = true)
{
    ConnectedAccount result;
    result.id = id;
    result.provider = provider;
    result.email = id + u"@example.com"_s;
    result.calendar = calendar;
    result.status
        = active ? ConnectedAccount::Status::active : ConnectedAccount::Status::reauthRequired;
    return result;
}

} // namespace

// The limit of 560 itself counts as wide, and 559.9 shows that a fraction is not rounded up to it
// first. A width of 0 is not narrow although it lies below the limit, so the rule is a range above
// zero and not a single comparison.
TEST(ConnectorRulesTest, NarrownessTabKeysAndBadges)
{
    for (const auto &[width, narrow] :
         std::initializer_list<std::pair<double, bool>> { { 0, false },
                                                          { 1, true },
                                                          { 559, true },
                                                          { 559.9, true },
                                                          { 560, false },
                                                          { 900, false } })
        EXPECT_EQ(isNarrowConnectorsWidth(width), narrow) << width;

    // An empty target means that the tabs do not take the key, which differs from a key that leads
    // to the tab already shown.
    struct KeyCase
    {
        ConnectorsTab from;
        int key;
        std::optional<ConnectorsTab> to;
    };
    // The order is browse, then connected: Home gives browse and End gives connected. Left and
    // Right wrap round, so with two tabs both arrows lead to the other one. Home on browse still
    // returns browse, so the key counts as taken though nothing moves.
    const KeyCase keys[] = {
        { ConnectorsTab::connected, Qt::Key_Right, ConnectorsTab::browse },
        { ConnectorsTab::browse, Qt::Key_Right, ConnectorsTab::connected },
        { ConnectorsTab::browse, Qt::Key_Left, ConnectorsTab::connected },
        { ConnectorsTab::connected, Qt::Key_Left, ConnectorsTab::browse },
        { ConnectorsTab::connected, Qt::Key_Home, ConnectorsTab::browse },
        { ConnectorsTab::browse, Qt::Key_Home, ConnectorsTab::browse },
        { ConnectorsTab::browse, Qt::Key_End, ConnectorsTab::connected },
        { ConnectorsTab::browse, Qt::Key_Up, std::nullopt },
        { ConnectorsTab::browse, Qt::Key_Tab, std::nullopt },
    };
    for (const KeyCase &c : keys)
        EXPECT_EQ(tabAfterKey(c.from, c.key), c.to) << c.key;

    // A badge needs both the connected tab and a count above zero; browse shows none even with 5.
    // The accessible names below follow the same rule, so a count is read out just where it is
    // seen.
    EXPECT_FALSE(showsCountBadge(ConnectorsTab::connected, 0));
    EXPECT_TRUE(showsCountBadge(ConnectorsTab::connected, 1));
    EXPECT_FALSE(showsCountBadge(ConnectorsTab::browse, 5));
    // ConnectorRules offers the same rules with tabs given as text. A key that is not taken comes
    // back as an empty string here, where the free function returns an empty optional.
    ConnectorRules rules;
    EXPECT_EQ(rules.tabAccessibleName(u"connected"_s, 0), u"Connected"_s);
    EXPECT_EQ(rules.tabAccessibleName(u"connected"_s, 3), u"Connected, 3"_s);
    EXPECT_EQ(rules.tabAccessibleName(u"browse"_s, 3), u"Browse"_s);
    EXPECT_EQ(rules.tabAfterKey(u"connected"_s, Qt::Key_Right), u"browse"_s);
    EXPECT_EQ(rules.tabAfterKey(u"connected"_s, Qt::Key_A), QString());
}

// Once the keypad flag is ignored, the modifiers must equal Control exactly. Testing only that
// Control is among them would also accept the Shift and Alt combinations listed here.
TEST(ConnectorRulesTest, FindShortcutIsControlFAlone)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool taken;
    };
    const Case cases[] = {
        { Qt::Key_F, Qt::ControlModifier, true },
        // The keypad flag is no modifier the user holds.
        { Qt::Key_F, Qt::ControlModifier | Qt::KeypadModifier, true },
        { Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, false },
        { Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, false },
        { Qt::Key_F, Qt::MetaModifier, false },
        { Qt::Key_F, Qt::NoModifier, false },
        { Qt::Key_G, Qt::ControlModifier, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(isFindShortcut(c.key, c.modifiers), c.taken) << c.key << " " << int(c.modifiers);
}

TEST(ConnectorRulesTest, QueryNormalisationAndAnnouncement)
{
    // Normalising lowers the case, trims both ends and turns each inner run of white space into
    // one space. The next two lines add that accents are dropped, so "Café" is searched as "cafe",
    // and that white space alone becomes the empty string, which counts as no search.
    EXPECT_EQ(normalisedConnectorQuery(u"  GOOGLE   cal \t"_s), u"google cal"_s);
    EXPECT_EQ(normalisedConnectorQuery(u"Caf\u00E9"_s), u"cafe"_s);
    EXPECT_EQ(normalisedConnectorQuery(u" \n\t "_s), QString());

    // Both tabs report one result for different reasons: connected counts this account, while
    // browse counts the Google provider, which matches even with no account, as the BrowseRows
    // test shows.
    const QList<ConnectedAccount> accounts { account(u"a"_s, IntegrationProvider::google) };
    const ConnectorsListing google(accounts, {}, std::nullopt, u"google"_s);
    EXPECT_EQ(connectorsAnnouncement(google, ConnectorsTab::connected, u"google"_s, true),
              u"1 result"_s);
    EXPECT_EQ(connectorsAnnouncement(google, ConnectorsTab::browse, u"google"_s, true),
              u"1 result"_s);
    // Nothing to say before the lists arrive, and spaces are no search.
    EXPECT_EQ(connectorsAnnouncement(google, ConnectorsTab::browse, u"google"_s, false), QString());
    const ConnectorsListing blank(accounts, {}, std::nullopt, u"   "_s);
    EXPECT_EQ(connectorsAnnouncement(blank, ConnectorsTab::browse, u"   "_s, true), QString());
    // Each word names a provider, but no single entry matches both. The words of a query must
    // therefore all match the same entry; if one match were enough, this would find two.
    const ConnectorsListing none(accounts, {}, std::nullopt, u"slack linear"_s);
    EXPECT_EQ(connectorsAnnouncement(none, ConnectorsTab::browse, u"slack linear"_s, true),
              u"No connectors match."_s);
    // The query matches the group and not a provider name: Linear, Asana, Jira and GitHub are the
    // four providers listed under tasks.
    const ConnectorsListing tasks(accounts, {}, std::nullopt, u"tasks"_s);
    EXPECT_EQ(connectorsAnnouncement(tasks, ConnectorsTab::browse, u"tasks"_s, true),
              u"4 results"_s);
}

// The options offered are the loaded ones plus the current default where it is missing, so the
// picker has an entry for the default while the list is loading or after the target has left it.
TEST(ToolPickerRulesTest, TargetOptionsMergeTheCurrentDefault)
{
    const ToolTargetOption eng { u"eng"_s, u"Engineering"_s, u"ENG"_s };
    const ToolTargetOption design { u"des"_s, u"Design"_s, std::nullopt };
    // Shares its id with eng but has another name, to show what happens with duplicates: both are
    // kept in the options, and writing back picks the first.
    const ToolTargetOption engAgain { u"eng"_s, u"Eng (old)"_s, std::nullopt };
    const ToolTarget gone { u"gone"_s, u"Platform"_s };
    const ToolTarget engTarget { u"eng"_s, u"Engineering"_s };
    // What a saved target becomes as an option: the id and the name carry over, and the third
    // field stays empty because a ToolTarget holds just these two here.
    const ToolTargetOption goneOption { u"gone"_s, u"Platform"_s, std::nullopt };
    using Loaded = std::optional<QList<ToolTargetOption>>;

    // An empty loaded value means that the list has not arrived, which is not the same as a list
    // that arrived with no entries.
    struct Case
    {
        const char *name;
        Loaded loaded;
        std::optional<ToolTarget> current;
        QList<ToolTargetOption> options;
    };
    // The default is compared by id and appended last when no option has it. With eng and design
    // loaded, the default "gone" gives three options, while the default "eng" leaves the two as
    // they are.
    const Case cases[] = {
        { "nothing at all", std::nullopt, std::nullopt, {} },
        { "loaded, no default", Loaded({ eng, design }), std::nullopt, { eng, design } },
        { "loading with a default", std::nullopt, gone, { goneOption } },
        { "default listed", Loaded({ eng, design }), engTarget, { eng, design } },
        { "default no longer listed", Loaded({ eng, design }), gone, { eng, design, goneOption } },
        { "two with the default's id", Loaded({ eng, engAgain }), engTarget, { eng, engAgain } },
        { "empty directory", Loaded(QList<ToolTargetOption>()), gone, { goneOption } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(targetOptions(c.loaded, c.current), c.options) << c.name;

    // Writing back: the selected entry reports nothing; the first of equal ids wins; the fixed
    // first choice (empty id) and an id not listed report no target.
    const QList<ToolTargetOption> options { eng, engAgain, design };
    // The arguments are the chosen id, the current id and the options. The result has two levels:
    // an empty result means that nothing changed, and a result with an empty option means that the
    // target is to be cleared. A caller that confuses the two would either drop a clearing or
    // write when nothing was picked.
    EXPECT_FALSE(targetChoice(u"eng"_s, u"eng"_s, options));
    EXPECT_FALSE(targetChoice(QString(), QString(), options));
    EXPECT_EQ(targetChoice(u"eng"_s, QString(), options)->option, eng);
    EXPECT_EQ(targetChoice(u"des"_s, u"eng"_s, options)->option, design);
    EXPECT_EQ(targetChoice(QString(), u"eng"_s, options)->option, std::nullopt);
    EXPECT_EQ(targetChoice(u"missing"_s, u"eng"_s, options)->option, std::nullopt);
}

TEST(ToolPickerRulesTest, LabelsAndAccessTexts)
{
    struct Case
    {
        ToolProvider provider;
        const char *label;
        const char *first;
    };
    const Case cases[] = {
        { ToolProvider::linear, "Default team", "First team" },
        { ToolProvider::asana, "Default project", "My tasks" },
        { ToolProvider::jira, "Default project", "First project" },
        { ToolProvider::github, "Default repository", "Most recently active" },
        { ToolProvider::slack, "Default channel", "Ask each time" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(targetPickerLabel(c.provider), QString::fromUtf8(c.label));
        EXPECT_EQ(targetPickerFirstChoice(c.provider, false), QString::fromUtf8(c.first));
        // While the targets load, the first entry shows this text for each provider in the table,
        // in place of the provider's own first choice.
        EXPECT_EQ(targetPickerFirstChoice(c.provider, true), u"Loading\u2026"_s);
    }

    // The category changes the wording for read and write access alone: chat tools "post", while
    // tasks tools and tools without a category "create".
    EXPECT_EQ(accessMenuText(ToolAccess::readWrite, ToolCategory::chat), u"Read and post"_s);
    EXPECT_EQ(accessMenuText(ToolAccess::readWrite, ToolCategory::tasks), u"Read and create"_s);
    EXPECT_EQ(accessMenuText(ToolAccess::readWrite, std::nullopt), u"Read and create"_s);
    EXPECT_EQ(accessMenuText(ToolAccess::readOnly, ToolCategory::chat), u"Read only"_s);
    EXPECT_EQ(accessDescription(ToolAccess::readWrite, ToolCategory::chat),
              u"Vesko reads it, and posts there only after you approve."_s);
    EXPECT_EQ(accessDescription(ToolAccess::readOnly, std::nullopt),
              u"Vesko reads it to answer your questions, and never creates anything there."_s);
    // The chosen access comes first and the current one second. Choosing what is already set
    // returns nothing, so there is no change to send.
    EXPECT_EQ(accessChoice(ToolAccess::readOnly, ToolAccess::readOnly), std::nullopt);
    EXPECT_EQ(accessChoice(ToolAccess::readOnly, ToolAccess::readWrite), ToolAccess::readOnly);
}

TEST(ProviderMarkTest, MarksAndTheirImages)
{
    // GitHub and Google share the letter G, so without an image the badge is what tells the two
    // marks apart. That is why the badges are required to differ.
    EXPECT_EQ(providerMark(ToolProvider::github).letter, u"G"_s);
    EXPECT_EQ(providerMark(IntegrationProvider::google).letter, u"G"_s);
    EXPECT_NE(providerMark(ToolProvider::github).badge,
              providerMark(IntegrationProvider::google).badge);
    EXPECT_EQ(providerMark(IntegrationProvider::microsoft).iconAsset, u"OutlookCalendar"_s);

    // With no known provider the letter is the first of the raw id in upper case, here "é" to "É",
    // on a fixed grey badge.
    ToolConnection unknown = tool(u"t"_s, std::nullopt, std::nullopt);
    unknown.providerId = u"\u00E9tude"_s;
    EXPECT_EQ(providerMark(unknown),
              (ProviderMarkInfo { std::nullopt, u"\u00C9"_s, QColor(0x71, 0x71, 0x7A) }));
    // This letter takes two UTF-16 units in a QString, so taking the first QChar alone would yield
    // half a character.
    unknown.providerId = u"\U0001D4B3otes"_s; // a letter outside the basic plane stays whole
    EXPECT_EQ(providerMark(unknown).letter, u"\U0001D4B3"_s);
    // An empty id has no first letter to take, and a question mark stands in for it.
    unknown.providerId.clear();
    EXPECT_EQ(providerMark(unknown).letter, u"?"_s);

    // The lookup reads the folder at every call: an image added shows, one removed goes.
    QTemporaryDir dir;
    // The folder is still empty here, so the first lookup must find nothing. The same name is
    // asked for again after the file is written and once more after it is removed, which a
    // remembered answer would fail.
    ProviderMarkAssets::setSearchFolders({ dir.path() });
    EXPECT_TRUE(ProviderMarkAssets::lookUp(u"Slack"_s).isEmpty());
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // An assert, because without the file the next comparison would fail for a reason that has
    // nothing to do with the lookup.
    ASSERT_TRUE(image.save(dir.filePath(u"Slack.png"_s)));
    EXPECT_EQ(ProviderMarkAssets::lookUp(u"Slack"_s),
              QUrl::fromLocalFile(dir.filePath(u"Slack.png"_s)));
    EXPECT_TRUE(ProviderMarkAssets::lookUp(u"Linear"_s).isEmpty());
    // A name with a path in it and an empty name both give an empty url, the same answer as for an
    // image that is not there.
    EXPECT_TRUE(ProviderMarkAssets::lookUp(u"../Slack"_s).isEmpty());
    EXPECT_TRUE(ProviderMarkAssets::lookUp(QString()).isEmpty());
    QFile::remove(dir.filePath(u"Slack.png"_s));
    EXPECT_TRUE(ProviderMarkAssets::lookUp(u"Slack"_s).isEmpty());
    // The temporary folder is deleted when the test returns, while the search list would go on
    // naming it for later tests.
    ProviderMarkAssets::setSearchFolders({});
}

TEST(ConnectorCardsTest, AccountCards)
{
    // A state with nothing set: no action running, no disconnect being confirmed and no sign-in
    // under way.
    const ConnectorsPageState idle;
    const ConnectedCard used
        = accountCard(account(u"a"_s, IntegrationProvider::google), true, idle);
    EXPECT_EQ(used.tags, QStringList { u"Used for meetings"_s });
    EXPECT_EQ(used.button, ConnectedCard::Button::none);
    EXPECT_EQ(used.statusText, u"Connected"_s);

    // The flag passed as false says that this account is not the one used for meetings. The tag
    // gives way to a button that would make it so, and the two do not appear together.
    const ConnectedCard other
        = accountCard(account(u"b"_s, IntegrationProvider::google), false, idle);
    EXPECT_EQ(other.button, ConnectedCard::Button::makeDefault);
    EXPECT_EQ(other.buttonTitle, u"Use for meetings"_s);
    EXPECT_TRUE(other.buttonEnabled);

    // Missing calendar access goes before the choice of default. The account is active, yet it
    // gets Reconnect and not "Use for meetings", along with the provider name that a new sign-in
    // needs.
    const ConnectedCard noCalendar
        = accountCard(account(u"c"_s, IntegrationProvider::microsoft, false), false, idle);
    EXPECT_EQ(noCalendar.statusText, u"Calendar access wasn\u2019t granted"_s);
    EXPECT_TRUE(noCalendar.statusWarning);
    EXPECT_EQ(noCalendar.button, ConnectedCard::Button::reconnect);
    EXPECT_EQ(noCalendar.buttonTitle, u"Reconnect"_s);
    EXPECT_EQ(noCalendar.reconnectProvider, u"microsoft"_s);

    // Calendar access is granted here but the sign-in has lapsed. The button is the same as for
    // missing access, and the status text tells the two cases apart.
    const ConnectedCard stale
        = accountCard(account(u"d"_s, IntegrationProvider::google, true, false), false, idle);
    EXPECT_EQ(stale.statusText, u"Needs reconnecting"_s);
    EXPECT_EQ(stale.button, ConnectedCard::Button::reconnect);

    // While another row's action runs, the default button is off and the disconnect control
    // knows; a sign-in being started turns Reconnect off and the running one shows it.
    ConnectorsPageState busy;
    // Both ids name row "b". Card "e" is built first to show the effect on a row that is not
    // named, then card "b" to show the row itself.
    busy.busyId = u"b"_s;
    busy.confirmId = u"b"_s;
    EXPECT_FALSE(
        accountCard(account(u"e"_s, IntegrationProvider::google), false, busy).buttonEnabled);
    const ConnectedCard busyRow
        = accountCard(account(u"b"_s, IntegrationProvider::google), false, busy);
    EXPECT_TRUE(busyRow.confirming);
    EXPECT_TRUE(busyRow.disconnectBusy);
    ConnectorsPageState connecting;
    // The state names a provider and not an account, so a card finds out whether the running
    // sign-in is its own by comparing providers.
    connecting.starting = true;
    connecting.connecting = IntegrationProvider::microsoft;
    const ConnectedCard reconnecting
        = accountCard(account(u"c"_s, IntegrationProvider::microsoft, false), false, connecting);
    EXPECT_TRUE(reconnecting.buttonBusy);
    EXPECT_EQ(reconnecting.buttonTitle, u"Connecting\u2026"_s);
    EXPECT_FALSE(reconnecting.buttonEnabled);
}

TEST(ConnectorCardsTest, ToolCards)
{
    // Decides which providers can be signed in to, and with that whether a stale connection gets a
    // Reconnect button. GitHub is switched off further down to show the other outcome.
    ToolProviders configured;
    configured.linear = configured.github = configured.slack = true;
    const ConnectorsPageState idle;
    const QUrl install(u"https://github.com/apps/vesko/installations/new"_s);

    // One active tasks tool: no tag and no button, default or not.
    const ToolConnection linear = tool(u"l"_s, ToolProvider::linear, ToolCategory::tasks, true);
    // The second argument is the whole list of connections, which the card needs to tell whether
    // its category holds more than one active tool.
    ConnectedCard card = toolCard(linear, { linear }, configured, std::nullopt, idle);
    EXPECT_TRUE(card.tags.isEmpty());
    EXPECT_EQ(card.button, ConnectedCard::Button::none);
    EXPECT_TRUE(card.showsTargetPicker);

    // A second active tasks tool: the default shows the tag, the other the button.
    const ToolConnection github = tool(u"g"_s, ToolProvider::github, ToolCategory::tasks);
    // The connection is the same as above and the list beside it has grown, so the tag comes from
    // the list. The default flag alone does not bring it.
    card = toolCard(linear, { linear, github }, configured, install, idle);
    EXPECT_EQ(card.tags, QStringList { u"Used for tasks"_s });
    EXPECT_TRUE(card.installLink.isEmpty()) << "only GitHub links to its install page";
    card = toolCard(github, { linear, github }, configured, install, idle);
    EXPECT_EQ(card.buttonTitle, u"Use for tasks"_s);
    EXPECT_EQ(card.installLink, install);
    // The link is the address passed in. Without one, even a GitHub card has no link.
    EXPECT_TRUE(
        toolCard(github, { linear, github }, configured, std::nullopt, idle).installLink.isEmpty());

    // Read only: the tag, and no target picker.
    ToolConnection slack = tool(u"s"_s, ToolProvider::slack, ToolCategory::chat);
    // Slack is the one chat tool here, so no tag about its use joins "Read only". The tool
    // settings stay although the target picker goes.
    slack.access = ToolAccess::readOnly;
    slack.email = u"ann@example.com"_s;
    card = toolCard(slack, { slack }, configured, std::nullopt, idle);
    EXPECT_EQ(card.tags, QStringList { u"Read only"_s });
    EXPECT_FALSE(card.showsTargetPicker);
    EXPECT_TRUE(card.showsToolSettings);
    // The provider's name and the email are joined by a middle dot. A connection without an email
    // shows the name alone, as the unknown provider does at the end of this test.
    EXPECT_EQ(card.statusText, u"Slack \u00B7 ann@example.com"_s);

    // Needing reconnection: no settings; Reconnect only when the provider is configured.
    ToolConnection stale = github;
    stale.status = ToolConnection::Status::reauthRequired;
    // The install address is passed in and the provider is GitHub, yet the link stays empty: a
    // connection that must sign in again shows Reconnect first.
    card = toolCard(stale, { linear, stale }, configured, install, idle);
    EXPECT_EQ(card.statusText, u"Needs reconnecting"_s);
    EXPECT_FALSE(card.showsToolSettings);
    EXPECT_TRUE(card.installLink.isEmpty());
    EXPECT_EQ(card.button, ConnectedCard::Button::reconnect);
    configured.github = false;
    EXPECT_EQ(toolCard(stale, { stale }, configured, install, idle).button,
              ConnectedCard::Button::none);

    // A provider this version does not know: its raw id names it, and it has no target picker.
    const ToolConnection unknown = tool(u"u"_s, std::nullopt, std::nullopt);
    // The texts keep the raw id as it is, "notion", and put the workspace name after it for the
    // disconnect control. The mark alone raises its letter to "N".
    card = toolCard(unknown, { unknown }, configured, std::nullopt, idle);
    EXPECT_EQ(card.statusText, u"notion"_s);
    EXPECT_EQ(card.disconnectName, u"notion Workspace u"_s);
    EXPECT_FALSE(card.showsTargetPicker);
    EXPECT_EQ(card.mark.letter, u"N"_s);
}

TEST(ConnectorCardsTest, BrowseRows)
{
    // Google stays unconfigured and Microsoft is configured, so the two calendar rows show both
    // outcomes side by side.
    CalendarProviders providers;
    providers.microsoft = true;
    ToolProviders toolProviders;
    toolProviders.slack = true;
    toolProviders.linear = true;
    // Slack already has one connection, and that turns its button into "Add workspace".
    const QList<ToolConnection> tools { tool(u"s"_s, ToolProvider::slack, ToolCategory::chat) };
    ConnectorsPageState state;

    const ConnectorsListing all({}, tools, std::nullopt, QString());
    QList<BrowseRow> rows = browseRows(all, providers, toolProviders, {}, tools, state);
    QStringList ids;
    for (const BrowseRow &row : rows)
        ids.append(row.id);
    // Sections, groups and providers form one flat list, and the checks below address it by
    // position: 1 is Google, 4 the tasks group, 9 the chat group and 10 Slack. Providers that are
    // not configured, such as Asana, keep their rows.
    EXPECT_EQ(ids,
              (QStringList { u"section:calendar"_s, u"calendar:google"_s, u"calendar:microsoft"_s,
                             u"section:productivity"_s, u"group:tasks"_s, u"tool:linear"_s,
                             u"tool:asana"_s, u"tool:jira"_s, u"tool:github"_s, u"group:chat"_s,
                             u"tool:slack"_s }));
    EXPECT_EQ(rows.at(1).description, u"Not available yet"_s);
    EXPECT_FALSE(rows.at(1).buttonEnabled);
    EXPECT_EQ(rows.at(1).buttonAccessibleName, u"Connect Google Calendar"_s);
    EXPECT_EQ(rows.at(2).description, u"Microsoft 365, Outlook.com and Hotmail accounts"_s);
    EXPECT_TRUE(rows.at(2).buttonEnabled);
    // The first group under the section heading gets 4, and the group that follows other rows gets
    // 22.
    EXPECT_EQ(rows.at(4).topPadding, 4);
    EXPECT_EQ(rows.at(9).topPadding, 22);
    EXPECT_EQ(rows.at(10).buttonTitle, u"Add workspace"_s);

    // A search for google keeps the unconfigured provider; the tool section then comes first.
    const ConnectorsListing google({}, tools, std::nullopt, u"google"_s);
    rows = browseRows(google, providers, toolProviders, {}, tools, state);
    // The section heading and its one match. Headings whose providers are all filtered out are
    // dropped with them.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).id, u"calendar:google"_s);
    const ConnectorsListing slackOnly({}, tools, std::nullopt, u"slack"_s);
    rows = browseRows(slackOnly, providers, toolProviders, {}, tools, state);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.first().isFirst);
    // The chat group has 4 here and 22 in the full list, so the padding follows the place among
    // the rows shown and is not fixed for each group.
    EXPECT_EQ(rows.at(1).topPadding, 4);

    // A Slack sign-in running: its row says so, and every connect button waits.
    state.starting = true;
    state.connectingTool = ToolProvider::slack;
    // The unfiltered listing is used again, so Slack is the last row. The loop below also covers
    // the headings, whose button must be off as well.
    rows = browseRows(all, providers, toolProviders, {}, tools, state);
    EXPECT_EQ(rows.last().buttonTitle, u"Connecting\u2026"_s);
    EXPECT_TRUE(rows.last().buttonBusy);
    EXPECT_EQ(rows.last().buttonAccessibleName, u"Connecting Slack"_s);
    for (const BrowseRow &row : rows)
        EXPECT_FALSE(row.buttonEnabled) << row.id.toStdString();
}

// A refresh must reach the model as moves, insertions and removals of single rows. Replacing the
// whole content would show the same cards but lose which row is which.
TEST(ConnectorCardsTest, RowsKeepTheirPlaceByIdAcrossRefreshes)
{
    ConnectedCardsModel model;
    // Checks the model's signals and indexes on each change and, in this mode, ends the program at
    // the first breach of Qt's rules for models.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto cards = [](QStringList ids) {
        QList<ConnectedCard> list;
        for (const QString &id : ids) {
            ConnectedCard card;
            card.id = id;
            card.title = id;
            list.append(card);
        }
        return list;
    };
    model.setCards(cards({ u"a"_s, u"b"_s, u"c"_s }));
    // Qt keeps a persistent index on its row through moves and makes it invalid when the row is
    // removed. Removing "b" and adding it again would therefore be caught, even though the ids
    // would look right.
    const QPersistentModelIndex b = model.index(1);
    int resets = 0;
    // Connected after the first setCards, so what is counted are resets during the refreshes and
    // not one from filling the model.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    // From a, b, c the steps are a pure move of "c" to the front, then removals with "d" added at
    // the end, then insertions before and between the rows, and last the removal of all but "b".
    const QList<QStringList> sequences { { u"c"_s, u"a"_s, u"b"_s },
                                         { u"b"_s, u"d"_s },
                                         { u"x"_s, u"b"_s, u"y"_s, u"d"_s },
                                         { u"b"_s } };
    for (const QStringList &ids : sequences) {
        model.setCards(cards(ids));
        ASSERT_EQ(model.rowCount(), ids.size());
        for (int row = 0; row < ids.size(); ++row)
            EXPECT_EQ(model.data(model.index(row), ConnectedCardsModel::CardIdRole).toString(),
                      ids.at(row));
        // The row of "b" is the same row all along, wherever it moved.
        ASSERT_TRUE(b.isValid());
        EXPECT_EQ(b.data(ConnectedCardsModel::CardIdRole).toString(), u"b"_s);
    }
    // A reset would make an attached view drop its selection and current row.
    EXPECT_EQ(resets, 0);
}
