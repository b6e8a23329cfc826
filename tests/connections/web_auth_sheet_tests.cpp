/*
 * Tests the sign-in sheet that opens an address in the system browser and waits for a callback
 * address to be offered to it. A Browser object takes the place of the real one, and startRun runs
 * the sheet as a coroutine that records its outcome. The sheet is one shared object with at most
 * one waiting run, so each test has to end its runs before the next begins. The last test joins
 * the sheet to an IntegrationsModel and signs in through both.
 */
#include "connections/integrations_model.h"
#include "connections/web_auth_sheet.h"
#include "service/service_test_support.h"

#include <QDesktopServices>
#include <QSignalSpy>

using namespace vesko;
using namespace vesko::test;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the browser: Qt hands it every https address the application opens.
class Browser : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by its slot name, so "open" has to match the slot below and the class
    // needs Q_OBJECT.
    Browser() { QDesktopServices::setUrlHandler(u"https"_s, this, "open"); }
    // Without this Qt would keep a handler to a destroyed object, and the test that needs a
    // browser that fails to start would find one registered.
    ~Browser() override { QDesktopServices::unsetUrlHandler(u"https"_s); }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// Shared by the coroutine and the test, so it stays valid whichever of them ends first. When done
// is set with neither result nor error, the run was ended without a callback.
struct Waiting
{
    std::optional<QUrl> result;
    std::exception_ptr error;
    bool done = false;
};

std::shared_ptr<Waiting> startRun(const QUrl &url, CancellationToken token = {})
{
    auto waiting = std::make_shared<Waiting>();
    // Captures nothing and takes its arguments by value: a coroutine keeps copies of its
    // parameters, but captures would go with the lambda when startRun returns.
    const auto runner
        = [](QUrl url, CancellationToken token, std::shared_ptr<Waiting> waiting) -> QCoro::Task<> {
        try {
            auto run = WebAuthSheet::run(url, u"ai.tarnwick.app"_s, token);
            waiting->result = co_await std::move(run);
        } catch (...) {
            waiting->error = std::current_exception();
        }
        // Set last and on both paths, so a test that sees it can read the outcome.
        waiting->done = true;
    };
    // A QCoro task starts at once and runs to its first suspension, so the browser has been asked
    // before startRun returns.
    runner(url, std::move(token), waiting);
    return waiting;
}

const QUrl kSignIn(u"https://auth.example.com/consent?state=1"_s);

} // namespace

TEST(WebAuthSheetTest, TakesOneCallbackOfItsSchemeWhileItWaits)
{
    Browser browser;
    WebAuthSheet *sheet = WebAuthSheet::shared();
    QSignalSpy waitingSpy(sheet, &WebAuthSheet::waitingChanged);
    // No run is waiting yet, so even a well-formed callback is refused and is not kept for a later
    // run.
    EXPECT_FALSE(sheet->offerCallback(u"ai.tarnwick.app:/integrations/callback?result=early"_s));

    const auto waiting = startRun(kSignIn);
    EXPECT_EQ(browser.opened, QList { kSignIn });
    EXPECT_TRUE(sheet->waiting());
    EXPECT_EQ(waitingSpy.count(), 1);

    // The scheme has to match as a whole: a longer one that merely begins with the expected name
    // is refused.
    const char *refused[] = {
        "https://evil.example.com/?result=x",
        "ai.tarnwick.apps:/integrations/callback?result=x",
        "ai.tarnwick.app.evil:/x",
        "not a url at all %%",
        "",
    };
    for (const char *argument : refused)
        EXPECT_FALSE(sheet->offerCallback(QString::fromUtf8(argument))) << argument;
    const QString callback = u"ai.tarnwick.app:/integrations/callback?result="_s;
    // Builds an address exactly one character over the limit: the prefix plus maximum - prefix + 1
    // letters.
    EXPECT_FALSE(sheet->offerCallback(
        callback + QString(WebAuthSheet::maximumCallbackLength - callback.size() + 1, u'a')));
    EXPECT_TRUE(sheet->waiting());

    // The first argument that fits is taken and the other left alone, hence r1 and not r3 below.
    // Its scheme matches despite the capitals.
    EXPECT_TRUE(WebAuthSheet::offerLaunchArguments(
        { u"/usr/bin/vesko"_s, u"--show"_s, u"AI.Tarnwick.App:/integrations/callback?result=r1"_s,
          u"ai.tarnwick.app:/integrations/callback?result=r3"_s }));
    // The wait ends inside the call, before the coroutine resumes, so a second callback cannot
    // replace the first.
    EXPECT_FALSE(sheet->waiting());
    EXPECT_FALSE(sheet->offerCallback(u"ai.tarnwick.app:/integrations/callback?result=r2"_s));
    ASSERT_TRUE(spinUntil([&] { return waiting->done; }));
    ASSERT_TRUE(waiting->result);
    EXPECT_EQ(waiting->result->query(), u"result=r1"_s);
}

TEST(WebAuthSheetTest, CancelANewerRunOrTheOwnerEndsTheWaitWithNothing)
{
    Browser browser;
    WebAuthSheet *sheet = WebAuthSheet::shared();

    const auto cancelled = startRun(kSignIn);
    sheet->cancel();
    EXPECT_FALSE(sheet->waiting());
    ASSERT_TRUE(spinUntil([&] { return cancelled->done; }));
    EXPECT_FALSE(cancelled->result || cancelled->error);

    const auto older = startRun(kSignIn);
    const auto newer = startRun(kSignIn);
    ASSERT_TRUE(spinUntil([&] { return older->done; }));
    EXPECT_FALSE(older->result || older->error);
    // A newer run takes over the shared sheet and ends the older one, while the wait itself goes
    // on for the newer.
    EXPECT_TRUE(sheet->waiting());
    EXPECT_FALSE(newer->done);

    CancellationSource owner;
    const auto owned = startRun(kSignIn, owner.token());
    ASSERT_TRUE(spinUntil([&] { return newer->done; }));
    owner.cancel();
    EXPECT_FALSE(sheet->waiting());
    ASSERT_TRUE(spinUntil([&] { return owned->done; }));
    EXPECT_FALSE(owned->result || owned->error);
    // Each of the four runs opened the browser, also those that were ended later.
    EXPECT_EQ(browser.opened.size(), 4);
}

TEST(WebAuthSheetTest, ABrowserThatDoesNotStartIsAnError)
{
    // No handler for https, and the offscreen platform opens nothing.
    const auto waiting = startRun(kSignIn);
    ASSERT_TRUE(spinUntil([&] { return waiting->done; }));
    ASSERT_TRUE(waiting->error);
    // The type held by an exception_ptr can only be read by throwing it again.
    try {
        std::rethrow_exception(waiting->error);
    } catch (const WebAuthError &error) {
        EXPECT_EQ(error.code, WebAuthError::Code::cannotOpen);
    } catch (...) {
        ADD_FAILURE() << "another error";
    }
    EXPECT_FALSE(WebAuthSheet::shared()->waiting());
}

// The model's own sign-in is the sheet: the address the service gives opens in the browser, and
// signing out (the model goes) closes the waiting sheet.
class SheetModelTest : public ServiceTest
{
};

TEST_F(SheetModelTest, TheModelConnectsThroughTheBrowser)
{
    Browser browser;
    service.on("POST", "/api/integrations/connect",
               FakeReply::json(200, QJsonObject { { "url", "https://auth.example.com/c?s=2" } }));
    service.on(
        "POST", "/api/integrations/complete",
        FakeReply::json(200,
                        QJsonObject { { "tools",
                                        QJsonArray { QJsonObject {
                                            { "id", "t1" }, { "provider", "github" } } } } }));
    // With an empty WebAuth function the model uses the shared sheet.
    auto model = std::make_unique<IntegrationsModel>(&api, IntegrationsModel::WebAuth(), &clock);
    bool connected = false;
    bool ended = false;
    // The flags are taken by reference, so the test waits for ended before they go out of scope.
    const auto runner
        = [](IntegrationsModel *model, bool &connected, bool &ended) -> QCoro::Task<> {
        auto connecting = model->connectTool(ToolProvider::github);
        connected = co_await std::move(connecting);
        ended = true;
    };
    runner(model.get(), connected, ended);
    ASSERT_TRUE(spinUntil([&] { return WebAuthSheet::shared()->waiting(); }));
    EXPECT_EQ(browser.opened, QList { QUrl(u"https://auth.example.com/c?s=2"_s) });
    EXPECT_TRUE(WebAuthSheet::shared()->offerCallback(
        u"ai.tarnwick.app:/integrations/callback?result=ok"_s));
    ASSERT_TRUE(spinUntil([&] { return ended; }));
    EXPECT_TRUE(connected);
    EXPECT_EQ(model->tools().first().id, u"t1"_s);

    ended = false;
    runner(model.get(), connected, ended);
    ASSERT_TRUE(spinUntil([&] { return WebAuthSheet::shared()->waiting(); }));
    model.reset();
    ASSERT_TRUE(spinUntil([&] { return !WebAuthSheet::shared()->waiting(); }));
    ASSERT_TRUE(spinUntil([&] { return ended; }));
    // connected was still true from the first sign-in, so false here shows that the second one did
    // return a value.
    EXPECT_FALSE(connected);
}

#include "web_auth_sheet_tests.moc"
