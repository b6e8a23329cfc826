/*
 * Checks how a stream grant is read from JSON, which stream addresses are accepted, and how long
 * and for whom a prefetched grant is kept. The first two tests are plain tables. The others
 * register a reply on the fake service, let a local holder start the request with prefetch(), and
 * collect its handle with take(). The reply arrives only while the event loop runs, so results are
 * awaited through the helpers here. Ages follow the fixture's manual clock, which moves only when
 * a test moves it, so the 40 s limit can be hit exactly.
 */
#include "dictation_fixture.h"

#include "service/service_errors.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>

using namespace vesko;
using namespace vesko::test;

namespace {

FakeReply grantReply(const QString &provider = "assemblyai",
                     const QString &url = "wss://stream.example/v3/ws")
{
    return FakeReply::json(200, QJsonObject { { "provider", provider }, { "wsUrl", url } });
}

// Whether the handle's request finished with a grant (runs the event loop until it finished).
std::optional<DictationStreamInfo> resultOf(const DictationSessionPrefetch::Handle &handle)
{
    // A time-out is recorded as a failure and gives no grant, the same value a failed request
    // gives; the recorded failure is what tells the two apart.
    EXPECT_TRUE(spinUntil([&] { return handle.isFinished(); }));
    return handle.isFinished() ? handle.result() : std::nullopt;
}

// Counts only requests for a stream grant, so other traffic from a store cannot disturb the
// totals.
int grantRequests(const FakeService &service)
{
    int count = 0;
    for (const RecordedRequest &request : service.requests())
        count += request.path == "/api/dictate/stream" ? 1 : 0;
    return count;
}

} // namespace

TEST(DictationStreamInfo, ReaderTable)
{
    struct Case
    {
        const char *body;
        // When this is false the reader must throw, and the provider, address and config of the
        // row are not looked at.
        bool reads;
        const char *provider;
        const char *wsUrl;
        std::optional<QString> config;
    };
    // A string in wsUrl wins over url even when it is empty, and the empty one is then rejected; a
    // wsUrl of another type, such as 5, falls back to url. The config is kept as compact JSON text
    // when it is an object or array, and is otherwise left out without failing the read. The
    // provider keeps its letter case.
    const Case cases[] = {
        { R"({"provider":"soniox","url":"wss://a"})", true, "soniox", "wss://a", std::nullopt },
        { R"({"provider":"soniox","wsUrl":"wss://b","url":"wss://a"})", true, "soniox", "wss://b",
          std::nullopt },
        { R"({"provider":"soniox","wsUrl":"","url":"wss://a"})", false, "", "", std::nullopt },
        { R"({"provider":"soniox","wsUrl":5,"url":"wss://a"})", true, "soniox", "wss://a",
          std::nullopt },
        { R"({"provider":"AssemblyAI","wsUrl":"wss://x"})", true, "AssemblyAI", "wss://x",
          std::nullopt },
        { R"({"provider":"soniox","wsUrl":"wss://x","config":{"api_key":"k"}})", true, "soniox",
          "wss://x", QString(R"({"api_key":"k"})") },
        { R"({"provider":"soniox","wsUrl":"wss://x","config":[1,{"a":true}]})", true, "soniox",
          "wss://x", QString(R"([1,{"a":true}])") },
        { R"({"provider":"soniox","wsUrl":"wss://x","config":"text"})", true, "soniox", "wss://x",
          std::nullopt },
        { R"({"provider":"soniox","wsUrl":"wss://x","config":3})", true, "soniox", "wss://x",
          std::nullopt },
        { R"({"provider":"soniox","wsUrl":"wss://x","config":true})", true, "soniox", "wss://x",
          std::nullopt },
        { R"({"provider":"soniox","wsUrl":"wss://x","config":null})", true, "soniox", "wss://x",
          std::nullopt },
        { R"({"provider":"","wsUrl":"wss://x"})", false, "", "", std::nullopt },
        { R"({"provider":7,"wsUrl":"wss://x"})", false, "", "", std::nullopt },
        { R"({"provider":"soniox"})", false, "", "", std::nullopt },
        { R"([{"provider":"soniox","wsUrl":"wss://x"}])", false, "", "", std::nullopt },
        { R"("soniox")", false, "", "", std::nullopt },
        { R"({broken)", false, "", "", std::nullopt },
    };
    for (const Case &c : cases) {
        try {
            const DictationStreamInfo info = DictationStreamInfo::read(c.body);
            EXPECT_TRUE(c.reads) << c.body;
            EXPECT_EQ(info, (DictationStreamInfo { c.provider, c.wsUrl, c.config })) << c.body;
        } catch (const VeskoAPIError &error) {
            // Reached only when the read threw: a row that should have been readable fails here,
            // and one that should throw but did not fails in the try block.
            EXPECT_FALSE(c.reads) << c.body;
            EXPECT_EQ(error.kind(), VeskoAPIError::Kind::invalidResponse) << c.body;
        }
    }
}

TEST(DictationSession, StreamAddressRule)
{
    const QUrl https("https://api.vesko.ai");
    const QUrl http("http://127.0.0.1:8787");
    struct Case
    {
        const char *url;
        // A reference is enough: the two named addresses outlive the table, and the temporary
        // QUrl() in one row lives as long as the array it initialises.
        const QUrl &service;
        bool acceptable;
    };
    // The service's own scheme decides: wss with a host is accepted for both services, plain ws
    // only when the service itself is reached over http. An empty service address gives no such
    // permission.
    const Case cases[] = {
        { "wss://stt.example/v3/ws?token=t", https, true },
        { "WSS://stt.example/x", https, true },
        { "ws://stt.example/x", https, false },
        { "ws://127.0.0.1:9000/soniox", http, true },
        { "wss://127.0.0.1:9000/soniox", http, true },
        { "https://stt.example/x", https, false },
        { "http://stt.example/x", http, false },
        { "wss:///nohost", https, false },
        { "file:///etc/passwd", https, false },
        { "ws://x", QUrl(), false },
        { "not a url", https, false },
    };
    for (const Case &c : cases) {
        // Strict mode leaves a malformed address invalid; the tolerant default would try to repair
        // it, for example by encoding the spaces.
        EXPECT_EQ(isAcceptableStreamURL(QUrl(c.url, QUrl::StrictMode), c.service), c.acceptable)
            << c.url;
    }
}

using DictationPrefetchTest = StoreFixture;

TEST_F(DictationPrefetchTest, GrantRequestSendsTheLanguageAndReadsTheReply)
{
    service.on("POST", "/api/dictate/stream", grantReply());
    WorkspaceStore *store = makeStore();
    DictationSessionPrefetch holder(&clock);
    // The request captures a QPointer, which turns null if the store is deleted, where a raw
    // pointer would dangle.
    holder.prefetch([store = QPointer(store)] { return requestStreamGrant(store); }, store);
    const auto handle = holder.take(store);
    ASSERT_TRUE(handle);
    EXPECT_EQ(resultOf(*handle),
              (DictationStreamInfo { "assemblyai", "wss://stream.example/v3/ws", std::nullopt }));
    // The language depends on the machine running the test, so both outcomes are checked: a
    // language field, or an empty object.
    const std::optional<QString> language = preferredDictationLanguage();
    if (language)
        EXPECT_EQ(service.last().json(), (QJsonObject { { "language", *language } }));
    else
        EXPECT_EQ(service.last().body, "{}");
    EXPECT_EQ(service.last().header("Authorization"), "Bearer secret-token");
}

TEST_F(DictationPrefetchTest, AgeRulesOfTheHolder)
{
    service.on("POST", "/api/dictate/stream", grantReply());
    WorkspaceStore *store = makeStore();
    DictationSessionPrefetch holder(&clock);
    const auto request = [store = QPointer(store)] { return requestStreamGrant(store); };

    // The client's own time-outs run on this clock too, so every request is answered before
    // the clock moves on.
    const auto answered = [&](int count) {
        // The count shows only that the service has received the request. The extra 100 ms of real
        // time let the reply get back to the client before the manual clock jumps.
        return spinUntil([&] { return grantRequests(service) == count; }) && (spinFor(100ms), true);
    };

    // Two prefetches 10 s apart start one request.
    holder.prefetch(request, store);
    ASSERT_TRUE(answered(1));
    clock.advance(10s);
    holder.prefetch(request, store);
    // Gives a wrongly started second request time to arrive; checking at once would pass even if
    // one were on its way.
    spinFor(50ms);
    EXPECT_EQ(grantRequests(service), 1);

    // At 39.9 s it is still fresh; taking it empties the holder.
    clock.advance(29900ms);
    // 10 s and 29.9 s add up to 39.9 s since the only request.
    EXPECT_TRUE(holder.isFresh());
    auto handle = holder.take(store);
    ASSERT_TRUE(handle);
    EXPECT_TRUE(resultOf(*handle));
    EXPECT_FALSE(holder.take(store));

    // At exactly 40 s it is stale.
    holder.prefetch(request, store);
    ASSERT_TRUE(answered(2));
    clock.advance(40s);
    // The limit itself is excluded: an age of exactly 40 s is already too old, and take() hands
    // out nothing.
    EXPECT_FALSE(holder.isFresh());
    EXPECT_FALSE(holder.take(store));

    // Prefetches at 0 and 45 s start two requests.
    holder.prefetch(request, store);
    ASSERT_TRUE(answered(3));
    clock.advance(45s);
    // The held request is 45 s old, so this call must replace it rather than keep it.
    holder.prefetch(request, store);
    EXPECT_TRUE(answered(4));

    // A clock set back makes the request look younger, still fresh.
    clock.setNow(clock.now().addSecs(-3600));
    EXPECT_TRUE(holder.isFresh());
}

TEST_F(DictationPrefetchTest, AFailedPrefetchGivesNoGrant)
{
    service.on("POST", "/api/dictate/stream", FakeReply::json(500, QJsonObject()));
    WorkspaceStore *store = makeStore();
    DictationSessionPrefetch holder(&clock);
    holder.prefetch([store = QPointer(store)] { return requestStreamGrant(store); }, store);
    const auto handle = holder.take(store);
    // A failed request still yields a handle. The failure shows only in its result, so a taker has
    // to check both.
    ASSERT_TRUE(handle);
    EXPECT_EQ(resultOf(*handle), std::nullopt);

    // A store that is gone gives none either, without a request.
    QPointer<WorkspaceStore> gone;
    holder.prefetch([gone] { return requestStreamGrant(gone); }, nullptr);
    EXPECT_FALSE(holder.take(nullptr));
}

TEST_F(DictationPrefetchTest, PendingRequestIsAwaitedByTheTaker)
{
    FakeReply slow = grantReply();
    // The delay keeps the reply out for 300 ms, so take() has to hand over an unfinished handle
    // without waiting for it.
    slow.chunks.first().delay = 300ms;
    service.on("POST", "/api/dictate/stream", slow);
    WorkspaceStore *store = makeStore();
    DictationSessionPrefetch holder(&clock);
    holder.prefetch([store = QPointer(store)] { return requestStreamGrant(store); }, store);
    const auto handle = holder.take(store);
    ASSERT_TRUE(handle);
    EXPECT_FALSE(handle->isFinished());
    EXPECT_TRUE(resultOf(*handle));
}

// A grant belongs to the account it was requested for: after a sign-out and another sign-in
// the next dictation must not stream on it.
TEST_F(DictationPrefetchTest, GrantServesOnlyTheStoreItWasRequestedFor)
{
    service.on("POST", "/api/dictate/stream", grantReply());
    WorkspaceStore *first = makeStore("u-1");
    WorkspaceStore *second = makeStore("u-2");
    DictationSessionPrefetch holder(&clock);

    holder.prefetch([store = QPointer(first)] { return requestStreamGrant(store); }, first);
    // Asking with the wrong store empties the holder, so a grant cannot linger for a later
    // sign-in.
    EXPECT_FALSE(holder.take(second));
    EXPECT_FALSE(holder.take(first)); // dropped, not kept for its owner

    // A prefetch for another store replaces the held one at once.
    holder.prefetch([store = QPointer(first)] { return requestStreamGrant(store); }, first);
    holder.prefetch([store = QPointer(second)] { return requestStreamGrant(store); }, second);
    // One request came from the first prefetch above and two from this pair. The second of the
    // pair starts although the held one is still fresh, because it belongs to another store.
    EXPECT_TRUE(spinUntil([&] { return grantRequests(service) == 3; }));
    EXPECT_TRUE(holder.take(second));

    // The store it was made for is gone: nobody gets it, not even a new store.
    holder.prefetch([store = QPointer(first)] { return requestStreamGrant(store); }, first);
    // Destroys the first store, the one the held grant was requested for. The store made next may
    // land at the same address, so comparing raw addresses would not be enough to tell them apart.
    stores.erase(stores.begin());
    WorkspaceStore *third = makeStore("u-3");
    EXPECT_FALSE(holder.take(third));
}
