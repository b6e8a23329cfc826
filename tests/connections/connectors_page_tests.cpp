/*
 * Drives the Connectors page model and the target picker model without any QML, against a real
 * store and connections model that talk to a loopback service. A case sets up the service, opens a
 * page, calls the methods its buttons would call, and spins the event loop until the answer has
 * arrived. It then compares three places: what the service received and now keeps, the toast in
 * the store, and the cards or rows the page shows. Requests are asynchronous, so a check placed
 * before its wait sees the state while the action is still running, and several cases rely on
 * that.
 */
#include "connections/connectors_page_model.h"
#include "connections/tool_target_picker_model.h"
#include "connections/web_auth_sheet.h"
#include "connectors_fixture.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <string_view>

using namespace vesko;
using namespace vesko::test;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the browser of the web sign-in: Qt hands it every https address opened.
class Browser : public QObject
{
    Q_OBJECT
public:
    // The handler is found by the name "open", so that method must stay a slot of a Q_OBJECT
    // class. It is removed again in the destructor because Qt would otherwise keep calling a
    // destroyed object.
    Browser() { QDesktopServices::setUrlHandler(u"https"_s, this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler(u"https"_s); }

public Q_SLOTS:
    // Does nothing, so a sign-in address opened by a test starts no real browser.
    void open(const QUrl &) { }
};

QJsonObject accountJson(const char *id, const char *provider, bool isDefault = false,
                        bool calendar = true, const char *status = "active")
{
    return { { "id", id },
             { "provider", provider },
             { "email", QString(QString::fromLatin1(id) + u"@example.com"_s) },
             { "status", status },
             { "isDefault", isDefault },
             { "capabilities", QJsonObject { { "calendar", calendar } } } };
}

// The workspace name is the id in capitals, such as "LINEAR-1". A target left at null means that
// the connection has no default target.
QJsonObject toolJson(const char *id, const char *provider, const char *category,
                     bool isDefault = false, const char *access = "read_write",
                     QJsonValue target = QJsonValue::Null)
{
    return { { "id", id },
             { "provider", provider },
             { "category", category },
             { "workspace", QJsonObject { { "name", QString::fromLatin1(id).toUpper() } } },
             { "status", "active" },
             { "isDefault", isDefault },
             { "access", access },
             { "defaultTarget", target } };
}

class ConnectorsPageTest : public ::testing::Test
{
protected:
    ConnectorsPageTest()
    {
        // The default account stands second here, so the page has to move it to the front. The
        // Microsoft account comes without the calendar capability, and its card offers Reconnect
        // instead of a choice for meetings.
        fixture.setAccounts({ accountJson("acc-b", "google"), accountJson("acc-a", "google", true),
                              accountJson("acc-o", "microsoft", false, false) });
        fixture.setTools({ toolJson("slack-1", "slack", "chat", true, "read_write",
                                    QJsonObject { { "id", "C1" }, { "name", "general" } }),
                           toolJson("linear-1", "linear", "tasks", true),
                           toolJson("github-1", "github", "tasks") });
        // Only linear-1 gets a directory. Its two targets are the ones the picker case expects to
        // see listed.
        fixture.setDirectory(u"linear-1"_s,
                             { QJsonObject { { "id", "eng" }, { "name", "Engineering" } },
                               QJsonObject { { "id", "des" }, { "name", "Design" } } });
    }

    // A page as the settings modal shows it: made, given the store, then completed (which loads).
    std::unique_ptr<ConnectorsPageModel> openPage()
    {
        // No QML engine is at work, so the test makes the parser calls itself. The store has to be
        // set before componentComplete(), which starts the load. The wait is checked with EXPECT
        // because ASSERT can't be used in a function that returns a value.
        auto page = std::make_unique<ConnectorsPageModel>();
        page->classBegin();
        page->setStore(fixture.store());
        page->componentComplete();
        EXPECT_TRUE(spinUntil([&] { return page->loaded(); }));
        return page;
    }

    // Hidden cards stay in the model with shown set to false while a search filters them out, so
    // they are skipped here.
    QStringList cardIds(const ConnectorsPageModel &page) const
    {
        QStringList ids;
        for (const ConnectedCard &card : page.cards()->cards())
            if (card.shown)
                ids.append(card.id);
        return ids;
    }

    // Finds hidden cards too, unlike cardIds(). It gives null for an unknown id, and the callers
    // dereference the result at once, so they must ask for a card that exists.
    const ConnectedCard *card(const ConnectorsPageModel &page, const QString &id) const
    {
        for (const ConnectedCard &card : page.cards()->cards())
            if (card.id == id)
                return &card;
        return nullptr;
    }

    // False means that the wait timed out with an action still running. Callers assert on it,
    // since later checks would otherwise read a half-finished state.
    bool waitIdle(const ConnectorsPageModel &page)
    {
        return spinUntil([&] { return !page.anyBusy(); });
    }

    // Made afresh for each case, with its own service, so request counts start at zero.
    ConnectorsFixture fixture;
};

} // namespace

TEST_F(ConnectorsPageTest, LoadsAndListsWithTheDefaultAccountFirst)
{
    const auto page = openPage();
    // The testers stay attached for the whole case and abort it as soon as a model breaks the
    // rules of Qt's item models, for instance by announcing rows that don't fit its row count.
    QAbstractItemModelTester cards(page->cards(),
                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester rows(page->browseRows(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(fixture.requestCount(u"GET"_s, u"/api/integrations"_s), 1);
    EXPECT_EQ(page->tabRawValue(), u"browse"_s);
    EXPECT_EQ(page->totalConnected(), 6);
    // Accounts come before tools. The service sent Slack first, yet the cards follow the
    // catalogue: Linear, GitHub, Slack.
    EXPECT_EQ(cardIds(*page),
              (QStringList { u"acc-a"_s, u"acc-b"_s, u"acc-o"_s, u"linear-1"_s, u"github-1"_s,
                             u"slack-1"_s }));
    EXPECT_EQ(card(*page, u"acc-a"_s)->tags, QStringList { u"Used for meetings"_s });
    EXPECT_EQ(page->connectedTabName(), u"Connected, 6"_s);
    EXPECT_EQ(page->announcement(), QString());

    // The tab lives in the connections model: a page opened later starts on it.
    page->selectTab(u"connected"_s);
    EXPECT_EQ(fixture.integrations()->pickedConnectorsTab(), ConnectorsTab::connected);
    // The second page is a temporary, opened only to read the tab it starts on, while the first
    // one stays open.
    EXPECT_EQ(openPage()->tabRawValue(), u"connected"_s);
    EXPECT_EQ(page->searchPlaceholder(), u"Search connected"_s);
    EXPECT_EQ(page->searchLabel(), u"Search connected apps"_s);
}

TEST_F(ConnectorsPageTest, AFailedLoadShowsItsErrorUntilARetryLoads)
{
    fixture.setListFails(true);
    const auto page = openPage();
    EXPECT_TRUE(page->loaded()) << "the tabs show once the first load ended, even a failed one";
    EXPECT_EQ(page->loadError(), u"Couldn\u2019t load your connected calendars."_s);
    // Nothing was loaded before, so the failure leaves an empty page rather than old entries.
    EXPECT_EQ(page->totalConnected(), 0);

    fixture.setListFails(false);
    page->retryLoad();
    ASSERT_TRUE(spinUntil([&] { return page->loadError().isEmpty(); }));
    EXPECT_EQ(page->totalConnected(), 6);
    // One request for the failed load and one for the retry: the model did not ask again by itself
    // in between.
    EXPECT_EQ(fixture.requestCount(u"GET"_s, u"/api/integrations"_s), 2);
}

TEST_F(ConnectorsPageTest, SearchCountsAnnouncesAndOffersTheOtherTab)
{
    const auto page = openPage();
    page->selectTab(u"connected"_s);
    struct Case
    {
        const char *query;
        int shown;
        const char *countLine;
        const char *announcement;
        bool noMatch;
        const char *otherTab;
    };
    // The count line and the announcement differ on purpose of use: the first sets matches against
    // the total, the second gives the result alone. Blank queries leave both empty. "productivity"
    // finds no connection but matches the five tools in Browse, so the page offers that tab, while
    // "zzz" matches nothing on either side and offers none.
    const Case cases[] = {
        { "   ", 6, "", "", false, "" },
        { "  GOOGLE   cal ", 2, "2 of 6", "2 results", false, "" },
        { "tasks", 2, "2 of 6", "2 results", false, "" },
        { "slack", 1, "1 of 6", "1 result", false, "" },
        { "productivity", 0, "", "No connectors match.", true, "Show 5 in Browse" },
        { "zzz", 0, "", "No connectors match.", true, "" },
    };
    for (const Case &c : cases) {
        page->setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(page->connectedShownCount(), c.shown) << c.query;
        EXPECT_EQ(page->countLine(), QString::fromUtf8(c.countLine)) << c.query;
        EXPECT_EQ(page->announcement(), QString::fromUtf8(c.announcement)) << c.query;
        EXPECT_EQ(page->showsNoMatch(), c.noMatch) << c.query;
        EXPECT_EQ(page->otherTabTitle(), QString::fromUtf8(c.otherTab)) << c.query;
        EXPECT_EQ(page->totalConnected(), 6) << "the tab bar counts everything";
    }
    page->setQuery(u"  zzz \n"_s);
    EXPECT_EQ(page->noMatchText(), u"Nothing connected matches \u201Czzz\u201D."_s);

    page->selectTab(u"browse"_s);
    // Both words must match the same connector. Slack and Linear are each in the list, but neither
    // has both words.
    page->setQuery(u"slack linear"_s);
    EXPECT_TRUE(page->showsNoMatch());
    EXPECT_EQ(page->noMatchText(), u"No connectors match \u201Cslack linear\u201D."_s);
    page->setQuery(u"github"_s);
    EXPECT_EQ(page->browsableCount(), 1);
    EXPECT_FALSE(page->showsNoMatch());

    // Clearing also asks once for the focus, so that typing can go on in the search field.
    QSignalSpy focus(page.get(), &ConnectorsPageModel::focusSearchRequested);
    page->clearSearch();
    EXPECT_EQ(page->query(), QString());
    EXPECT_EQ(focus.count(), 1);
}

TEST_F(ConnectorsPageTest, EveryRowActionSendsItsRequestAndTellsTheOutcome)
{
    struct Case
    {
        const char *name;
        std::function<void(ConnectorsPageModel &)> act;
        const char *method;
        const char *path;
        QJsonObject body;
        const char *toast;
        // Looks at the service's own copy after the change. It may be left empty, and is then
        // skipped.
        std::function<bool(ConnectorsFixture &)> landed;
    };
    const auto tool = [](ConnectorsFixture &f, const char *id) {
        return f.serviceTool(QString::fromLatin1(id));
    };
    // The cases share one service and run in this order, so each starts from what the earlier ones
    // left. The GitHub tool has to be made the default before the last case disconnects it, and
    // the Slack target is set before it is cleared.
    const Case cases[] = {
        { "use for meetings",
          [](auto &p) { p.useForMeetings(u"acc-b"_s); },
          "PATCH",
          "/api/integrations/accounts/acc-b",
          { { "isDefault", true } },
          "Vesko will book on this calendar",
          [](auto &f) {
              // Index 0 is acc-b: the service keeps the order given in the constructor, which has
              // acc-b first.
              return f.serviceAccounts().at(0).toObject().value("isDefault").toBool();
          } },
        { "disconnect an account",
          [](auto &p) { p.disconnectAccount(u"acc-o"_s); },
          "DELETE",
          "/api/integrations/accounts/acc-o",
          {},
          "Calendar disconnected",
          [](auto &f) { return f.serviceAccounts().size() == 2; } },
        { "use for tasks",
          [](auto &p) { p.useToolByDefault(u"github-1"_s); },
          "PATCH",
          "/api/integrations/tools/github-1",
          { { "isDefault", true } },
          "Vesko will create tasks in GitHub",
          [&](auto &f) { return tool(f, "github-1").value("isDefault").toBool(); } },
        { "read only",
          [](auto &p) { p.setAccess(u"slack-1"_s, u"read_only"_s); },
          "PATCH",
          "/api/integrations/tools/slack-1",
          { { "access", "read_only" } },
          "Vesko will only read Slack",
          [&](auto &f) { return tool(f, "slack-1").value("access") == u"read_only"_s; } },
        { "a target",
          [](auto &p) { p.setDefaultTarget(u"linear-1"_s, true, u"des"_s, u"Design"_s); },
          "PATCH",
          "/api/integrations/tools/linear-1",
          { { "defaultTarget", QJsonObject { { "id", "des" }, { "name", "Design" } } } },
          "Vesko will use Design by default",
          [&](auto &f) {
              // Compares the id alone; the name was already checked as part of the request body.
              return tool(f, "linear-1").value("defaultTarget").toObject().value("id") == u"des"_s;
          } },
        { "a channel",
          [](auto &p) { p.setDefaultTarget(u"slack-1"_s, true, u"C2"_s, u"random"_s); },
          "PATCH",
          "/api/integrations/tools/slack-1",
          { { "defaultTarget", QJsonObject { { "id", "C2" }, { "name", "random" } } } },
          "Vesko will use #random by default",
          {} },
        { "clear the target",
          [](auto &p) { p.setDefaultTarget(u"slack-1"_s, false, {}, {}); },
          "PATCH",
          "/api/integrations/tools/slack-1",
          { { "defaultTarget", QJsonValue::Null } },
          "Default cleared",
          [&](auto &f) { return tool(f, "slack-1").value("defaultTarget").isNull(); } },
        { "disconnect a tool",
          [](auto &p) { p.disconnectTool(u"github-1"_s); },
          "DELETE",
          "/api/integrations/tools/github-1",
          {},
          "GitHub disconnected",
          [&](auto &f) { return tool(f, "github-1").isEmpty(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectorsFixture &f = fixture;
        const auto page = openPage();
        // Three of the cases patch slack-1, so the count is taken as a difference and not expected
        // to be 1.
        const int before
            = f.requestCount(QString::fromLatin1(c.method), QString::fromLatin1(c.path));
        c.act(*page);
        // The action marks the page busy before the event loop runs again. Without this check, the
        // wait below could pass for an action that never began.
        EXPECT_TRUE(page->anyBusy());
        ASSERT_TRUE(waitIdle(*page));
        EXPECT_EQ(f.requestCount(QString::fromLatin1(c.method), QString::fromLatin1(c.path)),
                  before + 1);
        // A disconnect has no body to compare; its method and path say everything.
        if (QLatin1String(c.method) == "PATCH") {
            EXPECT_EQ(f.lastBody(QString::fromLatin1(c.method), QString::fromLatin1(c.path)),
                      c.body);
        }
        EXPECT_EQ(f.store()->property("toastText").toString(), QString::fromUtf8(c.toast));
        EXPECT_FALSE(f.store()->property("toastIsError").toBool());
        if (c.landed) {
            EXPECT_TRUE(c.landed(f));
        }
        // What the service answered is what the page shows now.
        const QStringList shown = cardIds(*page);
        EXPECT_EQ(shown.size(), f.serviceAccounts().size() + f.serviceTools().size());
    }

    // The cases above left Slack read only: asking for that again sends nothing, and going back
    // to read and write on a chat tool says so.
    const auto page = openPage();
    // Taken before both calls, so the final count of one more proves that the first call sent
    // nothing and the second sent a single change.
    const int patches = fixture.requestCount(u"PATCH"_s, u"/api/integrations/tools/slack-1"_s);
    page->setAccess(u"slack-1"_s, u"read_only"_s);
    EXPECT_FALSE(page->anyBusy());
    page->setAccess(u"slack-1"_s, u"read_write"_s);
    ASSERT_TRUE(waitIdle(*page));
    EXPECT_EQ(fixture.store()->property("toastText").toString(),
              u"Vesko can post in Slack after you approve"_s);
    EXPECT_EQ(fixture.requestCount(u"PATCH"_s, u"/api/integrations/tools/slack-1"_s), patches + 1);
    EXPECT_EQ(fixture.serviceTool(u"slack-1"_s).value("access").toString(), u"read_write"_s);
}

// A list the service read before a disconnect, and answered after it, brings nothing back.
TEST_F(ConnectorsPageTest, AListOnItsWayDoesNotUndoAChangeAnsweredMeanwhile)
{
    ConnectorsFixture &f = fixture;
    const auto page = openPage();
    const int lists = f.requestCount(u"GET"_s, u"/api/integrations"_s);
    // From here the service takes down each list as it stands when asked, but keeps the answer
    // back until releaseLists().
    f.setProperty("holdLists", true);
    f.integrations()->reloadIfLoaded();
    // The request must have reached the service before the disconnect below. Otherwise the list
    // would be taken without github-1, and the case would prove nothing.
    ASSERT_TRUE(spinUntil([&] { return f.requestCount(u"GET"_s, u"/api/integrations"_s) > lists; }))
        << "the list was never asked for";

    page->disconnectTool(u"github-1"_s);
    ASSERT_TRUE(waitIdle(*page));
    ASSERT_TRUE(f.serviceTool(u"github-1"_s).isEmpty());
    EXPECT_FALSE(cardIds(*page).contains(u"github-1"_s));

    // Joins the list on its way, then lets its answer (still holding the tool) arrive.
    auto loading = f.integrations()->load();
    f.releaseLists();
    ASSERT_TRUE(spinUntil([&] { return loading.isReady(); })) << "the list never arrived";
    EXPECT_FALSE(cardIds(*page).contains(u"github-1"_s));
    EXPECT_EQ(cardIds(*page).size(), f.serviceAccounts().size() + f.serviceTools().size());
}

TEST_F(ConnectorsPageTest, AFailedActionKeepsTheRowAsItWasAndSaysSo)
{
    // Changes to linear-1 now answer 500, while the lists still load normally.
    fixture.setProperty("failingIds", QStringList { u"linear-1"_s });
    const auto page = openPage();
    page->askDisconnect(u"linear-1"_s);
    page->setDefaultTarget(u"linear-1"_s, true, u"eng"_s, u"Engineering"_s);
    ASSERT_TRUE(waitIdle(*page));
    EXPECT_EQ(fixture.store()->property("toastText").toString(),
              u"Couldn\u2019t change that. Try again."_s);
    EXPECT_TRUE(fixture.store()->property("toastIsError").toBool());
    // linear-1 had no default target at the start, so the refused "Engineering" must not appear on
    // its card.
    EXPECT_FALSE(card(*page, u"linear-1"_s)->hasDefaultTarget) << "the model kept its tool";
    // The disconnect question opened above is closed although the action failed.
    EXPECT_EQ(page->confirmId(), QString());
    // An error status is still an answer, so it does not count as having lost the connection.
    EXPECT_FALSE(fixture.store()->isOffline());

    page->disconnectTool(u"linear-1"_s);
    ASSERT_TRUE(waitIdle(*page));
    EXPECT_EQ(fixture.store()->property("toastText").toString(),
              u"Couldn\u2019t disconnect. Try again."_s);
    EXPECT_TRUE(cardIds(*page).contains(u"linear-1"_s));
}

TEST_F(ConnectorsPageTest, WhileAnActionRunsEveryRowWaits)
{
    // The service keeps back the answers to changes, which leaves time to look at the page while
    // an action is under way.
    fixture.setProperty("holdChanges", true);
    const auto page = openPage();
    page->askDisconnect(u"acc-o"_s);
    page->askDisconnect(u"github-1"_s);
    EXPECT_EQ(page->confirmId(), u"github-1"_s) << "asking on another row moves the question";
    EXPECT_TRUE(card(*page, u"github-1"_s)->confirming);
    EXPECT_FALSE(card(*page, u"acc-o"_s)->confirming);

    page->useForMeetings(u"acc-b"_s);
    // The two requests are the page's list and this change, so the service now holds the change
    // unanswered.
    ASSERT_TRUE(fixture.waitForRequests(2));
    EXPECT_EQ(page->busyId(), u"acc-b"_s);
    // Only the row being changed shows itself as busy. The GitHub row is not busy, but its button
    // is off because one action at a time is allowed.
    EXPECT_TRUE(card(*page, u"acc-b"_s)->disconnectBusy);
    EXPECT_FALSE(card(*page, u"github-1"_s)->disconnectBusy);
    EXPECT_FALSE(card(*page, u"github-1"_s)->buttonEnabled) << "Use for tasks waits too";
    EXPECT_TRUE(card(*page, u"acc-o"_s)->buttonEnabled) << "Reconnect follows sign-ins only";
    // A second action cannot start meanwhile.
    page->useToolByDefault(u"github-1"_s);
    EXPECT_EQ(page->busyId(), u"acc-b"_s);

    fixture.releaseChanges();
    ASSERT_TRUE(waitIdle(*page));
    EXPECT_EQ(page->confirmId(), QString());
    EXPECT_EQ(fixture.requestCount(u"PATCH"_s, u"/api/integrations/tools/github-1"_s), 0);
    EXPECT_EQ(cardIds(*page).first(), u"acc-b"_s) << "the new meetings calendar leads";
}

TEST_F(ConnectorsPageTest, ClosingThePageLetsTheActionFinishAndSigningOutDropsIt)
{
    fixture.setProperty("holdChanges", true);
    auto page = openPage();
    page->useToolByDefault(u"github-1"_s);
    ASSERT_TRUE(fixture.waitForRequests(2));
    // The page goes while its change is unanswered. The toast must still come, so the action can't
    // depend on the page being alive.
    page.reset();
    fixture.releaseChanges();
    ASSERT_TRUE(
        spinUntil([&] { return !fixture.store()->property("toastText").toString().isEmpty(); }));
    EXPECT_EQ(fixture.store()->property("toastText").toString(),
              u"Vesko will create tasks in GitHub"_s);
    EXPECT_TRUE(fixture.serviceTool(u"github-1"_s).value("isDefault").toBool());

    // Signing out while a disconnect waits: the connections go with the store, and the answer
    // reaches nobody.
    page = openPage();
    page->disconnectTool(u"slack-1"_s);
    // The count runs from the start of the case, so it includes the requests made for the first
    // page.
    ASSERT_TRUE(fixture.waitForRequests(4));
    // fixture.integrations() points at a destroyed object from here on, so nothing further down
    // may use it. The page itself stays open and has to stop being busy without an answer.
    delete fixture.integrations();
    ASSERT_TRUE(spinUntil([&] { return !page->anyBusy(); }));
    fixture.releaseChanges();
    // The condition is false throughout, so this simply runs the event loop for 100 milliseconds.
    // That gives the released answer time to arrive and wrongly show a toast, if it were going to.
    spinUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_NE(fixture.store()->property("toastText").toString(), u"Slack disconnected"_s);
}

TEST_F(ConnectorsPageTest, ConnectFlowsTellTheirOutcome)
{
    // Both providers answer 400 but with different codes, and the last cases show that the page
    // tells them apart.
    fixture.setNotConfigured(u"jira"_s);
    fixture.setRefused(u"asana"_s);
    const auto page = openPage();
    const auto signIns = [&] { return fixture.signInCount(); };

    page->connectCalendar(u"google"_s);
    ASSERT_TRUE(spinUntil([&] { return signIns() == 1; }));
    // The model may be asking for the sign-in address or waiting for the browser at this moment,
    // so either state is accepted.
    EXPECT_TRUE(fixture.integrations()->starting() || fixture.integrations()->connecting());
    fixture.allowSignIn(0);
    ASSERT_TRUE(spinUntil([&] {
        return fixture.store()->property("toastText").toString() == u"Google Calendar connected"_s;
    }));
    EXPECT_EQ(fixture.serviceAccounts().size(), 4);
    EXPECT_EQ(page->totalConnected(), 7);

    page->connectTool(u"slack"_s, false);
    ASSERT_TRUE(spinUntil([&] { return signIns() == 2; }));
    // Slack is the last row because the chat group follows the tasks group. The row is copied, so
    // it keeps the title it had while the sign-in was open.
    const BrowseRow slackRow = page->browseRows()->rows().last();
    EXPECT_EQ(slackRow.buttonTitle, u"Connecting\u2026"_s);
    // Sign-ins are numbered from 0 in the order they started, so 1 is the Slack one.
    fixture.cancelSignIn(1);
    ASSERT_TRUE(spinUntil([&] { return !fixture.integrations()->connectingTool(); }));
    EXPECT_EQ(fixture.store()->property("toastText").toString(), u"Google Calendar connected"_s)
        << "cancelling says nothing";

    page->connectCalendar(u"microsoft"_s);
    ASSERT_TRUE(spinUntil([&] { return signIns() == 3; }));
    // The code "expired" has its own wording, unlike the general texts for a refused connection
    // below.
    fixture.failSignIn(2, u"expired"_s);
    ASSERT_TRUE(spinUntil([&] { return fixture.store()->property("toastIsError").toBool(); }));
    EXPECT_EQ(fixture.store()->property("toastText").toString(),
              u"That sign-in expired. Try connecting again."_s);

    struct Case
    {
        const char *provider;
        bool reconnect;
        const char *toast;
        bool reloads;
    };
    const Case cases[] = {
        { "jira", false, "Not available yet", true },
        { "asana", true, "Couldn\u2019t reconnect Asana. Try again.", true },
        { "asana", false, "Couldn\u2019t connect Asana. Try again.", true },
    };
    for (const Case &c : cases) {
        const int lists = fixture.requestCount(u"GET"_s, u"/api/integrations"_s);
        // Clears the toast left by the step before, so the wait below can end only on the one this
        // case causes.
        fixture.store()->showToast(QString());
        page->connectTool(QString::fromLatin1(c.provider), c.reconnect);
        ASSERT_TRUE(spinUntil([&] {
            return fixture.store()->property("toastText").toString() == QString::fromUtf8(c.toast);
        })) << fixture.store()->property("toastText").toString().toStdString();
        EXPECT_TRUE(fixture.store()->property("toastIsError").toBool());
        // A refused connection also loads the lists again. The exact comparison with one more
        // request would fail if the reload ran twice.
        if (c.reloads) {
            EXPECT_TRUE(spinUntil([&] {
                return fixture.requestCount(u"GET"_s, u"/api/integrations"_s) == lists + 1;
            }));
        }
    }
}

TEST_F(ConnectorsPageTest, FindShortcutFocusesTheSearchUnlessSomethingIsAbove)
{
    struct Case
    {
        const char *above;
        std::function<void(ConnectorsFixture &)> open;
        std::function<void(ConnectorsFixture &)> close;
    };
    // Each layer is opened and closed again within its own turn, so the next one starts with
    // nothing above the page.
    const Case cases[] = {
        { "nothing", [](ConnectorsFixture &) {}, [](ConnectorsFixture &) {} },
        { "the search palette", [](ConnectorsFixture &f) { f.store()->setSearchOpen(true); },
          [](ConnectorsFixture &f) { f.store()->setSearchOpen(false); } },
        { "the delete-account dialog",
          [](ConnectorsFixture &f) { f.store()->setDeleteAccountOpen(true); },
          [](ConnectorsFixture &f) { f.store()->setDeleteAccountOpen(false); } },
        { "the web sign-in sheet",
          [](ConnectorsFixture &) {
              // The address goes to the Browser object below, which ignores it, so the sheet stays
              // waiting until it is cancelled.
              WebAuthSheet::run(QUrl(u"https://auth.example.com/consent"_s), u"ai.tarnwick.app"_s);
              ASSERT_TRUE(WebAuthSheet::shared()->waiting());
          },
          [](ConnectorsFixture &) {
              WebAuthSheet::shared()->cancel();
              // Lets events already queued by the cancel run before the next turn or the end of
              // the case.
              QTest::qWait(0);
          } },
    };
    Browser browser;
    const auto page = openPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.above);
        const bool free = std::string_view(c.above) == "nothing";
        // Made anew in each turn, so its count starts at zero.
        QSignalSpy focus(page.get(), &ConnectorsPageModel::focusSearchRequested);
        c.open(fixture);

        EXPECT_EQ(page->handleFindShortcut(Qt::Key_F, Qt::ControlModifier), free);
        // With Shift held, the key is not taken, even when nothing is above. That is why the focus
        // count is 1 and not 2 in the free case.
        EXPECT_FALSE(page->handleFindShortcut(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier));
        EXPECT_EQ(focus.count(), free ? 1 : 0);
        c.close(fixture);
    }
}

TEST_F(ConnectorsPageTest, InstallLinkOnlyWhenTheAddressMayBeOpened)
{
    struct Case
    {
        const char *link;
        bool shown;
    };
    const Case cases[] = {
        { "https://github.com/apps/vesko/installations/new", true },
        { "http://github.com/apps/vesko", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
    };
    for (const Case &c : cases) {
        // Each link gets its own service and store, because the link arrives with the provider
        // configuration when the lists load. The single GitHub tool makes the first card the one
        // to look at.
        ConnectorsFixture local;
        local.setTools({ toolJson("github-1", "github", "tasks") });
        local.setToolProviders(
            { { "github", QJsonObject { { "configured", true }, { "installUrl", c.link } } } });
        ConnectorsPageModel page;
        page.classBegin();
        page.setStore(local.store());
        page.componentComplete();
        ASSERT_TRUE(spinUntil([&] { return page.loaded(); }));
        // An empty link means that the card offers none. Of these addresses only the https one is
        // passed on, although the service sent each in the same way.
        EXPECT_EQ(!page.cards()->cards().first().installLink.isEmpty(), c.shown) << c.link;
    }
}

TEST_F(ConnectorsPageTest, TargetPickerLoadsMergesAndReportsChoices)
{
    // The picker works on the connections model alone, so no page is opened here.
    fixture.load();
    ToolTargetPickerModel picker;
    QAbstractItemModelTester tester(&picker, QAbstractItemModelTester::FailureReportingMode::Fatal);
    picker.classBegin();
    picker.setIntegrations(fixture.integrations());
    picker.setProviderRawValue(u"linear"_s);
    picker.setToolId(u"linear-1"_s);
    picker.setHasDefaultTarget(true);
    // This id is not in the directory, as happens when a team was removed after it had been
    // chosen.
    picker.setDefaultTargetId(u"gone"_s);
    picker.setDefaultTargetName(u"Platform"_s);
    picker.componentComplete();

    // While loading: the default is the one entry besides "Loading…".
    EXPECT_TRUE(picker.loading());
    ASSERT_EQ(picker.rowCount(), 2);
    EXPECT_EQ(picker.data(picker.index(0), ToolTargetPickerModel::TextRole).toString(),
              u"Loading\u2026"_s);
    EXPECT_EQ(picker.currentIndex(), 1);
    ASSERT_TRUE(spinUntil([&] { return !picker.loading(); }));
    QStringList texts;
    for (int row = 0; row < picker.rowCount(); ++row)
        texts.append(picker.data(picker.index(row), ToolTargetPickerModel::TextRole).toString());
    // The fixed choice comes first, then the directory in the service's order, then the default
    // that the directory lacks.
    EXPECT_EQ(texts,
              (QStringList { u"First team"_s, u"Engineering"_s, u"Design"_s, u"Platform"_s }));
    EXPECT_EQ(picker.currentIndex(), 3) << "the default no longer listed stays chosen, last";

    QSignalSpy chosen(&picker, &ToolTargetPickerModel::targetChosen);
    picker.choose(3);
    EXPECT_EQ(chosen.count(), 0) << "the chosen entry is the current one";
    // Row 2 is Design and is reported with its id and name. Row 0 is the fixed choice, reported as
    // false with two empty strings, which is the form setDefaultTarget() on the page takes to
    // clear a target.
    picker.choose(2);
    picker.choose(0);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0), (QVariantList { true, u"des"_s, u"Design"_s }));
    EXPECT_EQ(chosen.at(1), (QVariantList { false, QString(), QString() }));

    // A new default for the same connection keeps the list; another connection loads its own.
    const int directoryRequests
        = fixture.requestCount(u"GET"_s, u"/api/integrations/tools/linear-1/directory"_s);
    picker.setDefaultTargetId(u"eng"_s);
    picker.setDefaultTargetName(u"Engineering"_s);
    EXPECT_FALSE(picker.loading());
    // Engineering is in the directory, so the extra row for Platform is gone: the fixed choice
    // plus two targets make 3, with the default at index 1.
    EXPECT_EQ(picker.rowCount(), 3);
    EXPECT_EQ(picker.currentIndex(), 1);
    fixture.setDirectory(u"github-1"_s, {}, 500);
    picker.setToolId(u"github-1"_s);
    EXPECT_TRUE(picker.loading());
    ASSERT_TRUE(spinUntil([&] { return picker.failed(); }));
    EXPECT_EQ(picker.rowCount(), 2) << "the fixed choice and the default";
    // Still the count taken before the default changed, so the Linear directory was not asked for
    // again.
    EXPECT_EQ(fixture.requestCount(u"GET"_s, u"/api/integrations/tools/linear-1/directory"_s),
              directoryRequests);
}

TEST_F(ConnectorsPageTest, ATargetPickerThatGoesStopsItsLoad)
{
    fixture.load();
    // The directory request is accepted but gets no answer, so the load can end only by being
    // given up.
    fixture.service().on("GET", "/api/integrations/tools/linear-1/directory", FakeReply::stall());
    auto picker = std::make_unique<ToolTargetPickerModel>();
    picker->classBegin();
    picker->setIntegrations(fixture.integrations());
    picker->setToolId(u"linear-1"_s);
    picker->componentComplete();
    // Waits for the list and the directory request. Dropping the picker earlier could mean that no
    // request was open, and the check below would pass without testing anything.
    ASSERT_TRUE(fixture.waitForRequests(2));
    picker.reset();
    // The stalled request is aborted: the service sees its connection closed.
    EXPECT_TRUE(fixture.service().waitForNoConnections());
}

#include "connectors_page_tests.moc"
