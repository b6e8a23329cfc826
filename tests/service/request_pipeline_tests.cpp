/*
 * Tests what the endpoint calls are built on: the base URL from configuration, path and origin
 * rules, multipart bodies, audio types, and the sending of a request through to its result. The
 * plain helpers are called directly, while the PipelineTest cases send to a local fake service and
 * use the fixture's clock for time-outs. A reply is registered before the request goes out, and
 * errorOf turns the outcome into an exception pointer that is null on success. Where a test needs
 * another base URL or token, it builds its own WorkspaceAPI next to the fixture's.
 */
#include "service_test_support.h"

#include "platform/info_dictionary.h"
#include "service/request_pipeline.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTimer>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Kind = VeskoAPIError::Kind;

TEST(APIConfigurationTest, BuildsTheBaseURLFromTheInfoKeys)
{
    const auto base = [](QJsonObject info) {
        return APIConfiguration::fromInfo(InfoDictionary(info)).baseURL.toString();
    };
    EXPECT_EQ(base({ { "VeskoAPIScheme", "http" },
                     { "VeskoAPIHost", "localhost" },
                     { "VeskoAPIPort", "8080" } }),
              "http://localhost:8080");
    // Without a scheme the URL gets https.
    EXPECT_EQ(base({ { "VeskoAPIHost", "api.example.com" } }), "https://api.example.com");
    // A port counts only as a string of digits. An empty string, a word, a JSON number and " 8080"
    // with its leading space are all dropped, and the URL goes without a port.
    EXPECT_EQ(base({ { "VeskoAPIHost", "h" }, { "VeskoAPIPort", "" } }), "https://h");
    EXPECT_EQ(base({ { "VeskoAPIHost", "h" }, { "VeskoAPIPort", "eighty" } }), "https://h");
    EXPECT_EQ(base({ { "VeskoAPIHost", "h" }, { "VeskoAPIPort", 8080 } }), "https://h");
    EXPECT_EQ(base({}), QString("https://") + kServiceWebHost);
    // A scheme or host that no URL can carry is as good as none.
    EXPECT_EQ(base({ { "VeskoAPIScheme", "ht tp" }, { "VeskoAPIHost", "h" } }), "https://h");
    EXPECT_EQ(base({ { "VeskoAPIScheme", 5 }, { "VeskoAPIHost", "h" } }), "https://h");
    // Each key is judged by itself: the bad host is replaced by the default one, but the valid
    // scheme stays http.
    EXPECT_EQ(base({ { "VeskoAPIScheme", "http" }, { "VeskoAPIHost", "a b" } }),
              QString("http://") + kServiceWebHost);
    EXPECT_EQ(base({ { "VeskoAPIHost", "h" }, { "VeskoAPIPort", " 8080" } }), "https://h");
}

class PipelineTest : public ServiceTest
{
protected:
    // The address of a port nobody listens on: a connection there is refused.
    static QUrl closedPort()
    {
        QTcpServer closed;
        // Port 0 lets the system pick a free one. It has to be read before close(), because a
        // server that is not listening reports port 0.
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        return QUrl(QString("http://127.0.0.1:%1").arg(port));
    }
};

TEST_F(PipelineTest, ResolvesPathsAgainstTheBaseURL)
{
    EXPECT_EQ(api.url("/api/notes")->toString(), service.baseUrl().toString() + "/api/notes");
    // An absolute URL passes through with its query and is not joined to the base.
    EXPECT_EQ(api.url("https://cdn.example.com/a.m4a?x=1")->toString(),
              "https://cdn.example.com/a.m4a?x=1");
    // An absolute URL of another origin gets no bearer header.
    const APIRequest request = api.makeRequest("https://cdn.example.com/a", "GET", 30s);
    EXPECT_FALSE(request.request.hasRawHeader("Authorization"));
    EXPECT_EQ(request.header("Accept"), "application/json");
    // The origin decides about the bearer header, not the way the path was written: an absolute
    // URL on the service's own origin gets it too.
    EXPECT_EQ(
        api.makeRequest(service.baseUrl().toString() + "/a", "GET", 30s).header("Authorization"),
        "Bearer t0k");
    // A request made without a body announces no content type.
    EXPECT_TRUE(request.header("Content-Type").isEmpty());
    EXPECT_EQ(request.timeout, 30s);
}

TEST_F(PipelineTest, SendsNoAuthorizationWithoutAToken)
{
    // An empty token counts as none; otherwise a bare "Bearer " would be sent.
    for (const std::optional<QString> &token :
         { std::optional<QString>(), std::optional<QString>("") }) {
        WorkspaceAPI anonymous(APIConfiguration { service.baseUrl() }, token, &clock);
        EXPECT_TRUE(anonymous.authHeaders().isEmpty());
        service.on("GET", "/api/x", FakeReply::empty(204));
        await(anonymous.send("/api/x", "GET", std::nullopt, 30s));
        EXPECT_FALSE(service.last().hasHeader("Authorization"));
    }
}

TEST_F(PipelineTest, MakeRequestFailsWithoutAUsableBase)
{
    WorkspaceAPI broken(APIConfiguration { QUrl() }, QStringLiteral("t"), &clock);
    // makeRequest throws directly, while send reports the same trouble through its task, where the
    // caller awaits it.
    EXPECT_THROW(broken.makeRequest("/api/notes", "GET", 30s), VeskoAPIError);
    EXPECT_EQ(kindOf(broken.send("/api/notes", "GET", std::nullopt, 30s)),
              Kind::invalidConfiguration);
}

TEST(PathSegment, EncodesEverythingThatWouldLeaveTheSegment)
{
    // "/", "?" and "#" would each end the segment, so an id that contains them must be encoded to
    // stay one segment.
    EXPECT_EQ(percentEncodedPathSegment("a/b?c#d e"), "a%2Fb%3Fc%23d%20e");
    EXPECT_EQ(percentEncodedPathSegment("Note-1.x_y~z"), "Note-1.x_y~z");
    // The percent sign is encoded as well, or the receiver would take it for the start of an
    // escape.
    EXPECT_EQ(percentEncodedPathSegment("100%"), "100%25");
    EXPECT_EQ(percentEncodedPathSegment(".."), "..");
    // Characters outside ASCII are encoded byte by byte from their UTF-8 form, here C3 BC.
    EXPECT_EQ(percentEncodedPathSegment("ü"), "%C3%BC");
}

TEST(WrittenOrigin, KeepsTheSpellingOfSchemeAndHost)
{
    struct Case
    {
        QString text;
        // Without a value, the text is expected to have no origin at all; an empty host below is a
        // different case.
        std::optional<QString> scheme;
        QString host;
    };
    // QUrl turns scheme and host to lower case, so the spelling can only come from the text
    // itself. User, password, port and the brackets of an IPv6 address are left out, and the host
    // may end at "?" without a path. A mailto address has a scheme but an empty host, and in
    // "api/notes:1" the colon follows a slash, so it marks no scheme.
    const Case cases[] = {
        { "HTTPS://API.Example.com:8443/a?b#c", "HTTPS", "API.Example.com" },
        { "http://user:pw@localhost:3000", "http", "localhost" },
        { "http://[::1]:3000/x", "http", "::1" },
        { "https://h?q=1", "https", "h" },
        { "mailto:ada@example.com", "mailto", "" },
        { "/api/notes", std::nullopt, "" },
        { "api/notes:1", std::nullopt, "" },
    };
    for (const Case &c : cases) {
        const std::optional<WrittenOrigin> origin = writtenOrigin(c.text);
        // Has to stop on a mismatch, because the block below reads the expected scheme whenever an
        // origin was found.
        ASSERT_EQ(origin.has_value(), c.scheme.has_value()) << c.text.toStdString();
        if (origin) {
            EXPECT_EQ(origin->scheme, *c.scheme) << c.text.toStdString();
            EXPECT_EQ(origin->host, c.host) << c.text.toStdString();
        }
    }
}

TEST(Multipart, WritesFieldsAndFilesByteForByte)
{
    MultipartBody body("B");
    body.addField("consent", "true");
    // finish() writes the closing boundary, so it is called on a copy; the original still has to
    // take the file part.
    EXPECT_EQ(MultipartBody(body).finish(),
              "--B\r\nContent-Disposition: form-data; name=\"consent\"\r\n\r\ntrue\r\n--B--\r\n");
    // The length is given because the first byte is zero, which would otherwise end the literal at
    // once.
    body.addFile("audio", "voice-sample.m4a", "audio/mp4", QByteArray("\x00\x01", 2));
    EXPECT_EQ(body.finish(),
              QByteArray("--B\r\nContent-Disposition: form-data; name=\"consent\"\r\n\r\ntrue\r\n"
                         "--B\r\nContent-Disposition: form-data; name=\"audio\"; "
                         "filename=\"voice-sample.m4a\"\r\nContent-Type: audio/mp4\r\n\r\n")
                  + QByteArray("\x00\x01", 2) + "\r\n--B--\r\n");
    EXPECT_EQ(body.contentType(), "multipart/form-data; boundary=B");

    const QByteArray fresh = MultipartBody().boundary();
    EXPECT_TRUE(fresh.startsWith("VeskoBoundary-"));
    // The prefix has 14 characters and is followed by a UUID in its 36-character form, without
    // braces.
    EXPECT_EQ(fresh.size(), 14 + 36);
    // Upper-casing everything and then restoring the prefix gives the same text only if the UUID
    // has no lower-case letters.
    EXPECT_EQ(fresh, fresh.toUpper().replace("VESKOBOUNDARY", "VeskoBoundary"));
    EXPECT_EQ(cleanedUploadFileName("a\"b\r\nc.png"), "a'b  c.png");
}

TEST(AudioTypes, MapContentTypesAndExtensions)
{
    // The match ignores case and anything after the semicolon, as in "audio/ogg; codecs=opus". An
    // unknown or missing type falls back to m4a.
    const std::pair<std::optional<QString>, QString> extensions[] = {
        { QString("audio/mpeg"), "mp3" },
        { QString("AUDIO/MPEG"), "mp3" },
        { QString("audio/x-wav"), "wav" },
        { QString("audio/mp4"), "m4a" },
        { QString("audio/aac"), "m4a" },
        { QString("audio/ogg; codecs=opus"), "ogg" },
        { QString("audio/webm"), "webm" },
        { QString("audio/flac"), "flac" },
        { QString("application/octet-stream"), "m4a" },
        { std::nullopt, "m4a" },
    };
    for (const auto &[type, extension] : extensions)
        EXPECT_EQ(audioFileExtension(type), extension) << type.value_or("nil").toStdString();

    // Not the exact reverse of the table above: "aac" and "m4a" share one type, and "mpeg" is not
    // known as an extension although audio/mpeg is a known type.
    const std::pair<QString, QString> types[] = {
        { "M4A", "audio/mp4" },
        { "aac", "audio/mp4" },
        { "mp3", "audio/mpeg" },
        { "wav", "audio/wav" },
        { "oga", "audio/ogg" },
        { "webm", "audio/webm" },
        { "flac", "audio/flac" },
        { "aiff", "audio/aiff" },
        { "caf", "audio/x-caf" },
        { "mpeg", "application/octet-stream" },
        { "", "application/octet-stream" },
    };
    for (const auto &[extension, type] : types)
        EXPECT_EQ(audioMimeType(extension), type) << extension.toStdString();
}

TEST_F(PipelineTest, SendJudgesTheReplyEnvelope)
{
    struct Case
    {
        FakeReply reply;
        std::optional<VeskoAPIError> error;
    };
    // send has no value to decode, so an empty body or one that is not JSON passes under a 2xx
    // status; only a "success" of false turns such a reply into an error. A 404 stays a plain HTTP
    // error here, unlike in fetchChanges.
    const Case cases[] = {
        { FakeReply::empty(200), std::nullopt },
        { FakeReply::empty(204), std::nullopt },
        { FakeReply::text(200, "not json"), std::nullopt },
        { FakeReply::json(200, QJsonObject { { "success", true } }), std::nullopt },
        { FakeReply::json(200, QJsonObject { { "success", false } }),
          VeskoAPIError::server(kSomethingWentWrong) },
        { FakeReply::json(200, QJsonObject { { "success", false }, { "error", "No" } }),
          VeskoAPIError::server("No") },
        { FakeReply::json(401, QJsonObject()), VeskoAPIError::unauthorized() },
        { FakeReply::json(404, QJsonObject { { "error", "Gone" } }),
          VeskoAPIError::http(404, "Gone") },
        { FakeReply::empty(500), VeskoAPIError::http(500, kTemporarilyUnavailable) },
    };
    for (const Case &c : cases) {
        service.on("PATCH", "/api/agent/messages/m1", c.reply);
        const auto error = errorOf(api.send("/api/agent/messages/m1", "PATCH",
                                            QByteArray(R"({"reaction":null,"part":0})"), 30s));
        if (c.error)
            EXPECT_EQ(apiError(error), c.error);
        else
            EXPECT_EQ(error, nullptr);
    }
    // The last case failed with a 500, but the request was recorded all the same. Its body must
    // arrive byte for byte, with the null kept.
    const RecordedRequest &request = service.last();
    EXPECT_EQ(request.method, "PATCH");
    EXPECT_EQ(request.body, R"({"reaction":null,"part":0})");
    expectStandardHeaders(request, true);
}

TEST_F(PipelineTest, TimesOutWhenTheServiceStalls)
{
    service.on("GET", "/api/slow", FakeReply::stall());
    expectTimeout(api.send("/api/slow", "GET", std::nullopt, 30s), 30s);
}

TEST_F(PipelineTest, IdleTimeRestartsWhileBytesArrive)
{
    // Eight pieces 100 ms apart while the clock runs 60 times faster: 48 s in all, more than the
    // 30 s time-out, but never 30 s without a byte.
    service.on(
        "GET", "/api/trickle",
        FakeReply::events({ "[", "1", ",", "2", ",", "3", ",", "4]" }, 100ms, "application/json"));
    // Not awaited here, because the clock has to be moved on while the transfer runs.
    auto task = api.send("/api/trickle", "GET", std::nullopt, 30s);
    ASSERT_TRUE(service.waitForRequests(1));
    // Runs on real time, so a task that never finishes ends the loop after 10 s instead of hanging
    // the test.
    QDeadlineTimer deadline(10s);
    // Each round lets up to 50 ms of real time pass and then moves the clock by 3 s, which gives
    // the factor of 60.
    while (!task.isReady() && !deadline.hasExpired()) {
        spinUntil([&] { return task.isReady(); }, 50ms);
        clock.advance(3s);
    }
    // Shows that the clock did pass the 30 s limit; without this the success below would prove
    // nothing about idle time.
    EXPECT_GT(clock.monotonic(), 30s);
    EXPECT_EQ(errorOf(std::move(task)), nullptr);
}

TEST_F(PipelineTest, AReplyWrittenSlowlyLeavesTheConnectionUsable)
{
    FakeReply slow = FakeReply::json(200, QJsonObject { { "success", true } });
    // Only the first piece is held back, so the reply is still being written for a moment after
    // the request has arrived.
    slow.chunks.first().delay = 20ms;
    service.on("GET", "/api/slow", slow);
    // Sent one after another, so a later request can meet whatever state the reply before it left
    // on the connection.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(errorOf(api.send("/api/slow", "GET", std::nullopt, 30s)), nullptr) << i;
    // Exactly three: a request that was silently sent again would show up here.
    EXPECT_EQ(service.requests().size(), 3);
}

TEST_F(PipelineTest, CancellingAbortsTheTransferSilently)
{
    service.on("GET", "/api/slow", FakeReply::stall());
    CancellationSource source;
    auto task = api.send("/api/slow", "GET", std::nullopt, 30s, source.token());
    // The request must have arrived before the cancel, or there would be no transfer to abort.
    ASSERT_TRUE(service.waitForRequests(1));
    source.cancel();
    // Cancelling has its own exception type, so callers can tell it from a service error.
    EXPECT_THROW(await(std::move(task)), CancellationError);
    // Ending the task is not enough; its connection has to be closed as well.
    EXPECT_TRUE(service.waitForNoConnections());
}

TEST_F(PipelineTest, TransportFailuresBecomeServiceErrors)
{
    // A body that breaks off is a lost connection, not an invalid response, even though what
    // arrived is cut-off JSON.
    service.on("GET", "/api/drop", FakeReply::dropMidBody("{\"notes\":["));
    EXPECT_EQ(kindOf(api.send("/api/drop", "GET", std::nullopt, 30s)), Kind::offline);

    // Qt tells a reply that is no HTTP at all only as a closed connection.
    service.on("GET", "/api/garbage", FakeReply::raw("SSH-2.0-OpenSSH\r\n\r\n"));
    EXPECT_EQ(kindOf(api.send("/api/garbage", "GET", std::nullopt, 30s)), Kind::offline);

    WorkspaceAPI nowhere(APIConfiguration { closedPort() }, QStringLiteral("t"), &clock);
    EXPECT_EQ(kindOf(nowhere.send("/api/x", "GET", std::nullopt, 30s)), Kind::offline)
        << "a service that no longer answers is out of reach: offline, not a failure of its own";
}

// Both are offline to the store; only the refused connection proves that nothing of a save
// reached the service, so only it may be forgotten as a write.
TEST_F(PipelineTest, OnlyARequestThatNeverLeftIsToldAsUnsent)
{
    WorkspaceAPI nowhere(APIConfiguration { closedPort() }, QStringLiteral("t"), &clock);
    // The top-level domain "invalid" is reserved and never resolves, so the lookup is bound to
    // fail.
    WorkspaceAPI noHost(APIConfiguration { QUrl("http://no-such-host.invalid") },
                        QStringLiteral("t"), &clock);
    service.on("POST", "/api/drop", FakeReply::dropMidBody("{\"note\":"));
    // The request arrives, and the service goes away before it answers: the network layer may
    // try once more, and find the port closed. The first try left all the same.
    FakeService goesAway;
    goesAway.on("POST", "/api/x", [&](const RecordedRequest &) {
        // Deferred to the event loop, so the port closes only after this handler has returned and
        // the request is recorded as received.
        QTimer::singleShot(0, &goesAway, [&] { goesAway.setRefusingConnections(true); });
        return FakeReply::stall();
    });
    WorkspaceAPI leaving(APIConfiguration { goesAway.baseUrl() }, QStringLiteral("t"), &clock);
    struct Case
    {
        const char *name;
        // A function and not a task, so that each request starts only when its case is reached.
        std::function<QCoro::Task<>()> call;
        bool neverSent;
    };
    const Case cases[] = {
        { "the connection refused",
          [&] { return nowhere.send("/api/x", "POST", QByteArray("{}"), 30s); }, true },
        { "the host not found",
          [&] { return noHost.send("/api/x", "POST", QByteArray("{}"), 30s); }, true },
        { "the connection dropped with the answer",
          [&] { return api.send("/api/drop", "POST", QByteArray("{}"), 30s); }, false },
        { "refused when tried again after it arrived",
          [&] { return leaving.send("/api/x", "POST", QByteArray("{}"), 30s); }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The failure is rethrown below to get at the typed error, since both its kind and its
        // neverSent answer are checked.
        const std::exception_ptr failure = errorOf(c.call());
        try {
            std::rethrow_exception(failure);
        } catch (const VeskoAPIError &error) {
            EXPECT_EQ(error.kind(), Kind::offline);
            EXPECT_EQ(error.wasNeverSent(), c.neverSent);
        } catch (...) {
            ADD_FAILURE() << "not a service error";
        }
    }
}

TEST_F(PipelineTest, RedirectsKeepTheBearerOnlyOnTheServiceOrigin)
{
    // A second service has its own address and therefore counts as a different origin.
    FakeService other;
    other.on("GET", "/file", FakeReply::empty(204));
    // The Location is relative and resolves to the same service, so the bearer header must survive
    // this redirect.
    service.on("GET", "/same", FakeReply::empty(302).withHeader("Location", "/file"));
    service.on("GET", "/file", FakeReply::empty(204));
    service.on("GET", "/away",
               FakeReply::empty(302).withHeader("Location",
                                                (other.baseUrl().toString() + "/file").toUtf8()));

    await(api.send("/same", "GET", std::nullopt, 30s));
    EXPECT_EQ(service.last().path, "/file");
    EXPECT_EQ(service.last().header("Authorization"), "Bearer t0k");

    await(api.send("/away", "GET", std::nullopt, 30s));
    // Checked first, since last() needs a recorded request; it also shows that the redirect was
    // followed to the other origin, not merely dropped.
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_FALSE(other.last().hasHeader("Authorization"));
}
