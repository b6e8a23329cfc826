/*
 * Tests the dictation side of the development service, which is created inside the test process
 * and reached over real HTTP and WebSocket connections on the local machine. start() loads the
 * seed, listens, signs in with the code the service signals, and leaves a bearer token for later
 * requests. The streaming tests ask for a grant, open the address in it with Client and compare
 * the messages that come back; a recorded clip goes through a form upload instead. Waiting is done
 * by running the event loop in spinUntil(), because the service is created on the same thread as
 * its clients.
 */
#include "dev_dictation.h"
#include "dev_service.h"
#include "seed_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace vesko::devservice;

namespace {

// Tests the condition before the clock, so one that already holds succeeds whatever the timeout,
// and one met by the last batch of events still counts. False means the time ran out.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// 100 ms of 16 kHz mono PCM: a tone, or silence.
QByteArray frame(double amplitude)
{
    // 16,000 samples a second for 0.1 s make 1,600 samples of two bytes, hence 3,200 bytes. At 440
    // Hz that is exactly 44 periods, so frames sent back to back join without a jump. An amplitude
    // of 0.3 peaks near 9,830; one above 1.0 would not fit 16 bits.
    QByteArray bytes(3200, Qt::Uninitialized);
    for (int i = 0; i < 1600; ++i)
        qToLittleEndian<qint16>(qint16(amplitude * 32767 * std::sin(2 * M_PI * 440 * i / 16000.0)),
                                bytes.data() + 2 * i);
    return bytes;
}

// Collects what one connection receives. The handlers are connected before open() and hold `this`,
// so the object has to stay where it was made. Text that is not a JSON object is still appended,
// as an empty object, so the list's size counts each text message.
struct Client
{
    QWebSocket socket;
    QList<QJsonObject> messages;
    bool closed = false;

    explicit Client(const QUrl &url)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        socket.open(url);
    }
    bool connected()
    {
        return spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
};

class DevDictationTest : public ::testing::Test
{
protected:
    void start(const QString &provider)
    {
        QString error;
        auto fixture = SeedFixture::load(SeedFixture::builtInPath(), QDate::currentDate(), &error);
        ASSERT_TRUE(fixture) << error.toStdString();
        DevService::Options options;
        options.processingDelayMs = 0;
        options.dictationProvider = provider;
        service = std::make_unique<DevService>(std::move(*fixture), options);
        ASSERT_TRUE(service->listen(0));
        // Connected before the code is requested: the signal is the one way the test learns the
        // code, and verify-otp below needs it.
        QObject::connect(service.get(), &DevService::codeIssued,
                         [this](const QString &, const QString &issued) { code = issued; });
        const QJsonObject sent
            = post("/api/auth/email/send-otp", {}, { { "email", "dev@vesko.local" } });
        ASSERT_TRUE(spinUntil([&] { return !code.isEmpty(); }));
        token = post("/api/auth/email/verify-otp", {},
                     { { "email", "dev@vesko.local" }, { "code", code } })
                    .value("token")
                    .toString();
        ASSERT_FALSE(token.isEmpty());
    }

    QUrl url(const QString &path) const
    {
        // The path is filled in last, so a percent sign followed by a digit in it is not taken for
        // a place marker.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(service->port()).arg(path));
    }

    QJsonObject post(const QString &path, const QString &bearer, const QJsonObject &body,
                     int *status = nullptr)
    {
        QNetworkRequest request(url(path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        return finish(network.post(request, QJsonDocument(body).toJson()), status);
    }

    // Takes over the reply: the body is read first, then the reply is handed to deleteLater().
    // After a timeout without a response the status is 0, and a body that is not JSON gives an
    // empty object, so the caller's checks fail instead of the test hanging.
    QJsonObject finish(QNetworkReply *reply, int *status)
    {
        spinUntil([&] { return reply->isFinished(); }, 10000);
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return json;
    }

    std::unique_ptr<DevService> service;
    QNetworkAccessManager network;
    QString code;
    QString token;
};

} // namespace

TEST_F(DevDictationTest, SonioxGrantStreamsCannedWordsWhileThereIsSound)
{
    start("soniox");
    int status = 0;
    post("/api/dictate/stream", {}, {}, &status);
    EXPECT_EQ(status, 401);

    const QJsonObject grant
        = post("/api/dictate/stream", token, { { "language", "de-DE" } }, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(grant.value("provider").toString(), "soniox");
    const QUrl wsUrl(grant.value("wsUrl").toString());
    EXPECT_EQ(wsUrl.scheme(), "ws");
    EXPECT_EQ(wsUrl.host(), "127.0.0.1");
    const QJsonObject config = grant.value("config").toObject();
    EXPECT_EQ(config.value("sample_rate").toInt(), 16000);
    EXPECT_EQ(config.value("language_hints").toArray(), QJsonArray { "de" });
    ASSERT_FALSE(config.value("api_key").toString().isEmpty());

    Client client(wsUrl);
    ASSERT_TRUE(client.connected());
    client.socket.sendTextMessage(QString::fromUtf8(QJsonDocument(config).toJson()));
    // Two seconds of silence, then one second of tone. Exactly two messages may arrive: if silence
    // counted as speech, three seconds of audio would have produced more.
    for (int i = 0; i < 20; ++i)
        client.socket.sendBinaryMessage(frame(0.0));
    for (int i = 0; i < 10; ++i)
        client.socket.sendBinaryMessage(frame(0.3));
    ASSERT_TRUE(spinUntil([&] { return client.messages.size() == 2; }));
    EXPECT_EQ(client.messages[1].value("tokens").toArray().size(), 2);
    // This text message ends the stream. Two more messages follow before the service closes, four
    // in all, and the last one carries the finished flag.
    client.socket.sendTextMessage(QString());
    ASSERT_TRUE(spinUntil([&] { return client.closed; }));
    ASSERT_EQ(client.messages.size(), 4);
    EXPECT_TRUE(client.messages.last().value("finished").toBool());

    // The key opened one stream; it opens no other.
    Client again(wsUrl);
    // The connection itself still succeeds, since the key travels in the first message and not in
    // the address. The refusal therefore arrives as a message, followed by the close.
    ASSERT_TRUE(again.connected());
    again.socket.sendTextMessage(QString::fromUtf8(QJsonDocument(config).toJson()));
    ASSERT_TRUE(spinUntil([&] { return again.closed; }));
    ASSERT_EQ(again.messages.size(), 1);
    EXPECT_EQ(again.messages[0].value("error_code").toInt(), 401);
}

TEST_F(DevDictationTest, AssemblyAIGrantCarriesItsKeyInTheAddress)
{
    start("assemblyai");
    int status = 0;
    const QJsonObject grant = post("/api/dictate/stream", token, {}, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(grant.value("provider").toString(), "assemblyai");
    EXPECT_FALSE(grant.contains("config"));
    const QUrl wsUrl(grant.value("wsUrl").toString());
    EXPECT_TRUE(wsUrl.query().contains("token="));

    Client client(wsUrl);
    ASSERT_TRUE(client.connected());
    // No configuration message goes first here; audio follows the connection directly, as the
    // address already holds the key.
    for (int i = 0; i < 10; ++i)
        client.socket.sendBinaryMessage(frame(0.3));
    ASSERT_TRUE(spinUntil([&] { return client.messages.size() == 3; })); // Begin and two turns
    EXPECT_EQ(client.messages[2].value("transcript").toString(), "this is");
    EXPECT_FALSE(client.messages[2].value("turn_is_formatted").toBool());
    client.socket.sendTextMessage(R"({"type":"Terminate"})");
    ASSERT_TRUE(spinUntil([&] { return client.closed; }));
    ASSERT_EQ(client.messages.size(), 5);
    EXPECT_EQ(client.messages[3].value("transcript").toString(), "This is.");
    EXPECT_TRUE(client.messages[3].value("turn_is_formatted").toBool());
    EXPECT_EQ(client.messages[4].value("type").toString(), "Termination");

    // A forged key is turned away.
    QUrl forged = wsUrl;
    forged.setQuery("token=forged");
    Client stranger(forged);
    // Waits for the close and not for the connection, which may be open too briefly to be seen.
    ASSERT_TRUE(spinUntil([&] { return stranger.closed; }));
    EXPECT_EQ(stranger.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
}

TEST_F(DevDictationTest, RecordedClipGetsTheCannedText)
{
    start("soniox");
    auto upload = [&](bool withAudio, int *status) {
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart language;
        language.setHeader(QNetworkRequest::ContentDispositionHeader,
                           "form-data; name=\"language\"");
        language.setBody("en-US");
        multipart->append(language);
        if (withAudio) {
            QHttpPart audio;
            audio.setHeader(QNetworkRequest::ContentDispositionHeader,
                            "form-data; name=\"audio\"; filename=\"dictation.m4a\"");
            audio.setHeader(QNetworkRequest::ContentTypeHeader, "audio/mp4");
            audio.setBody(QByteArray(2000, 'x'));
            multipart->append(audio);
        }
        QNetworkRequest request(url("/api/dictate"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = network.post(request, multipart);
        // The form must live while the reply uploads it; as the reply's child it is freed by the
        // deleteLater() in finish().
        multipart->setParent(reply);
        return finish(reply, status);
    };
    int status = 0;
    const QJsonObject answer = upload(true, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(answer.value("text").toString(), DevDictation::cannedTranscript);
    upload(false, &status);
    EXPECT_EQ(status, 400);
}
