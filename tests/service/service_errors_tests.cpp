#include "service_test_support.h"

#include "platform/network_reachability.h"
#include "service/service_errors.h"

#include <QJsonDocument>

using namespace vesko;
using namespace vesko::test;
using Kind = VeskoAPIError::Kind;

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

const QJsonObject kNote { { "id", "n1" }, { "title", "Standup" } };

} // namespace

TEST(MapTransportError, AnyTransferFailureIsOfflineWhileTheSystemSaysSo)
{
    const auto mapped
        = [](auto error) { return mapTransportError(std::make_exception_ptr(error)); };
    NetworkReachability::setStateForTesting(NetworkReachability::State::Offline);
    EXPECT_EQ(apiError(mapped(TransferError(QNetworkReply::UnknownNetworkError)))->kind(),
              Kind::offline);
    EXPECT_EQ(apiError(mapped(TransferError(QNetworkReply::TimeoutError)))->kind(), Kind::timedOut);
    NetworkReachability::setStateForTesting(NetworkReachability::State::Online);
    EXPECT_EQ(apiError(mapped(TransferError(QNetworkReply::UnknownNetworkError)))->kind(),
              Kind::network);
    NetworkReachability::setStateForTesting(NetworkReachability::State::Unknown);
}

TEST(MapTransportError, MapsTransferErrorsAndPassesOurOwnThrough)
{
    const auto mapped
        = [](auto error) { return mapTransportError(std::make_exception_ptr(error)); };
    EXPECT_EQ(apiError(mapped(TransferError(QNetworkReply::RemoteHostClosedError)))->kind(),
              Kind::offline);
    EXPECT_EQ(apiError(mapped(TransferError(QNetworkReply::TimeoutError)))->kind(), Kind::timedOut);
    // Our own time-out aborts the reply, which Qt reports as a cancellation: it stays a time-out.
    EXPECT_EQ(apiError(mapped(TransferError(QNetworkReply::OperationCanceledError, true)))->kind(),
              Kind::timedOut);
    // No route to the service the account signed in with is how Linux reports a missing network.
    EXPECT_EQ(apiError(mapped(TransferError(QNetworkReply::ConnectionRefusedError)))->kind(),
              Kind::offline);
    EXPECT_EQ(apiError(mapped(TransferError(QNetworkReply::HostNotFoundError)))->kind(),
              Kind::offline);
    EXPECT_EQ(apiError(mapped(TransferError(QNetworkReply::UnknownNetworkError)))->kind(),
              Kind::network);
    EXPECT_THROW(
        std::rethrow_exception(mapped(TransferError(QNetworkReply::OperationCanceledError))),
        CancellationError);
    EXPECT_EQ(apiError(mapped(VeskoAPIError::conflict(*Note::fromJson(kNote))))->kind(),
              Kind::conflict);
    EXPECT_THROW(std::rethrow_exception(mapped(VeskoServerError(400, std::nullopt, "x"))),
                 VeskoServerError);
    EXPECT_THROW(std::rethrow_exception(mapped(std::runtime_error("other"))), std::runtime_error);
}

TEST(MapHTTPFailure, FollowsTheStatusAndTheEnvelope)
{
    EXPECT_EQ(mapHTTPFailure(401, json({ { "success", true } })), VeskoAPIError::unauthorized());
    EXPECT_EQ(mapHTTPFailure(409, json({ { "code", "version_conflict" }, { "note", kNote } })),
              VeskoAPIError::conflict(*Note::fromJson(kNote)));
    EXPECT_EQ(mapHTTPFailure(409, json({ { "code", "version_conflict" }, { "error", "Changed" } })),
              VeskoAPIError::http(409, "Changed"));
    EXPECT_EQ(mapHTTPFailure(409, json({ { "error", "version_conflict" } })),
              VeskoAPIError::http(409, "version_conflict"));
    // A note that does not read spoils the whole envelope, its "error" included.
    EXPECT_EQ(mapHTTPFailure(409,
                             json({ { "code", "version_conflict" },
                                    { "error", "Changed" },
                                    { "note", QJsonObject { { "title", "no id" } } } })),
              VeskoAPIError::http(409, kTemporarilyUnavailable));
    EXPECT_EQ(mapHTTPFailure(500, QByteArray()), VeskoAPIError::http(500, kTemporarilyUnavailable));
    EXPECT_EQ(mapHTTPFailure(500, json({ { "error", "Boom" } })), VeskoAPIError::http(500, "Boom"));
    EXPECT_EQ(mapHTTPFailure(502, "<html>Bad gateway</html>"),
              VeskoAPIError::http(502, kTemporarilyUnavailable));
}

// A failure the service answered itself says the request was not carried out; one that came
// from the way there (a gateway's page, a dropped connection, a reply that does not read) may
// hide a request the service carried out.
TEST(MapHTTPFailure, TellsARefusalFromAnAnswerLostOnTheWay)
{
    struct Case
    {
        const char *name;
        VeskoAPIError error;
        bool refusal;
    };
    const Case cases[] = {
        { "a 400 without a body", mapHTTPFailure(400, QByteArray()), true },
        { "a 404 with the envelope", mapHTTPFailure(404, json({ { "error", "Gone" } })), true },
        { "a 500 with the envelope", mapHTTPFailure(500, json({ { "error", "Boom" } })), true },
        { "a 500 without a body", mapHTTPFailure(500, QByteArray()), false },
        { "a gateway's 502 page", mapHTTPFailure(502, "<html>Bad gateway</html>"), false },
        { "a 504 without a body", mapHTTPFailure(504, QByteArray()), false },
        { "a conflict",
          mapHTTPFailure(409, json({ { "code", "version_conflict" }, { "note", kNote } })), true },
        { "an expired session", mapHTTPFailure(401, QByteArray()), true },
        { "a 2xx saying it failed", VeskoAPIError::server("No"), true },
        { "a reply that does not read", VeskoAPIError::invalidResponse(), false },
        { "a dropped connection", VeskoAPIError::offline(), false },
        { "no answer in time", VeskoAPIError::timedOut(), false },
        { "another network failure", VeskoAPIError::network(), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.isRefusal(), c.refusal);
    }
}

TEST(ServerError, ReportsStatusCodeAndMessage)
{
    EXPECT_EQ(serverError(200, QByteArray()), nullptr);
    EXPECT_EQ(serverError(200, json({ { "success", true } })), nullptr);
    EXPECT_EQ(*serverErrorOf(serverError(200, json({ { "success", false }, { "code", "c" } }))),
              VeskoServerError(200, QString("c"), kSomethingWentWrong));
    EXPECT_EQ(*serverErrorOf(serverError(404, json({ { "code", "not_found" } }))),
              VeskoServerError(404, QString("not_found"), kTemporarilyUnavailable));
    EXPECT_EQ(*serverErrorOf(serverError(500, "not json")),
              VeskoServerError(500, std::nullopt, kTemporarilyUnavailable));
    EXPECT_EQ(apiError(serverError(401, json({ { "success", true } })))->kind(),
              Kind::unauthorized);
    // "success" as a string makes the envelope unreadable, so a 2xx reply carries none.
    EXPECT_EQ(serverError(200, json({ { "success", "false" } })), nullptr);
}

TEST(Failure, ReadsOnlyWellTypedEnvelopes)
{
    EXPECT_FALSE(Failure::read("[]"));
    EXPECT_FALSE(Failure::read(json({ { "success", "true" } })));
    EXPECT_FALSE(Failure::read(json({ { "error", 3 } })));
    const auto failure = Failure::read(json({ { "success", QJsonValue() }, { "other", 1 } }));
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->success);
}

TEST(VeskoAPIErrorText, GivesEachCaseItsSentence)
{
    const std::pair<VeskoAPIError, QString> table[] = {
        { VeskoAPIError::http(418, "Teapot"), "Teapot" },
        { VeskoAPIError::server(""), "" },
        { VeskoAPIError::conflict(*Note::fromJson(kNote)),
          "This note was changed on another device." },
        { VeskoAPIError::invalidConfiguration(),
          "Vesko’s server address is not configured correctly." },
        { VeskoAPIError::invalidResponse(),
          "Vesko returned an unexpected response. Please try again." },
        { VeskoAPIError::offline(), "You appear to be offline. Reconnect and try again." },
        { VeskoAPIError::timedOut(), "The request took too long. Please try again." },
        { VeskoAPIError::network(),
          "Vesko could not be reached. Check your connection and try again." },
        { VeskoAPIError::unauthorized(), "Please sign in to continue." },
        { VeskoAPIError::endpointUnavailable(), "This feature needs a newer Vesko server." },
        { VeskoAPIError::unreachable("https://api.example.com"),
          "Vesko could not be reached. Check your connection and try again." },
        { VeskoAPIError::unreachable("not a url at all ::"),
          "Vesko could not be reached. Check your connection and try again." },
        // The local hosts are compared letter for letter.
        { VeskoAPIError::unreachable("http://LOCALHOST:3000"),
          "Vesko could not be reached. Check your connection and try again." },
        { VeskoAPIError::unreachable("http://localhost.example.com"),
          "Vesko could not be reached. Check your connection and try again." },
    };
    for (const auto &[error, text] : table)
        EXPECT_EQ(error.errorDescription(), text);

    for (const QString server :
         { "http://localhost:3000", "http://127.0.0.1:8080", "http://[::1]:3000" }) {
        const QString text = VeskoAPIError::unreachable(server).errorDescription();
        EXPECT_TRUE(text.startsWith("The local Vesko server at " + server + " isn’t running."))
            << text.toStdString();
    }
}
