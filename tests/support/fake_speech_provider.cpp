/*
 * Runs a scripted speech-to-text service over a local WebSocket and keeps a record of what clients
 * send. Each accepted socket gets a Live, which holds the protocol state until the disconnect, and
 * a ProviderConnection, which stays in the records so a test can still read it afterwards. Text
 * frames configure or end a stream, while audio frames advance counters that trigger either a
 * scripted failure or the next word. Everything runs on the event loop, so a test has to keep that
 * loop turning, for instance through the wait methods, for connections and frames to arrive.
 */
#include "support/fake_speech_provider.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vesko::test {

QList<QByteArray> ProviderConnection::binaryFrames() const
{
    QList<QByteArray> result;
    for (const ProviderFrame &frame : frames) {
        if (!frame.isText)
            result.append(frame.data);
    }
    return result;
}

QStringList ProviderConnection::textFrames() const
{
    QStringList result;
    for (const ProviderFrame &frame : frames) {
        if (frame.isText)
            result.append(QString::fromUtf8(frame.data));
    }
    return result;
}

QByteArray ProviderConnection::audio() const
{
    QByteArray result;
    for (const ProviderFrame &frame : frames) {
        if (!frame.isText)
            result.append(frame.data);
    }
    return result;
}

// State of one open connection. It is held by raw pointer in m_live and freed either by the
// disconnected handler or by the provider's destructor, while the shared record outlives it.
struct FakeSpeechProvider::Live
{
    QWebSocket *socket = nullptr;
    std::shared_ptr<ProviderConnection> record;
    FakeSpeechProvider::Protocol protocol = FakeSpeechProvider::Protocol::soniox;
    bool configured = false;
    // Counts the audio frames taken before the stream ended, silent ones included; the drop, error
    // and close thresholds compare against this.
    int audioFrames = 0;
    // Counts just the frames that may bring a word, so it lags behind audioFrames when silent
    // frames are filtered out.
    int countedFrames = 0;
    int wordsSent = 0;
    // Set before the provider ends the stream itself. From then on audio is recorded but not
    // answered, and the close code is not credited to the client.
    bool ended = false;
};

namespace {

// Reads the bytes as 16-bit little-endian samples and compares their RMS with 0.001 of full scale.
// A constant amplitude of 32 gives 32/32768 = 0.00098 and counts as silence, while 33 gives
// 0.00101 and is audible. An odd last byte is ignored, and a frame without a whole sample is
// silent.
bool isAudible(const QByteArray &bytes)
{
    const qsizetype samples = bytes.size() / 2;
    if (samples == 0)
        return false;
    double sum = 0;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype i = 0; i < samples; ++i) {
        const double x = qFromLittleEndian<qint16>(data + 2 * i) / 32768.0;
        sum += x * x;
    }
    return std::sqrt(sum / double(samples)) > 0.001;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

FakeSpeechProvider::FakeSpeechProvider(QObject *parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("vesko-fake-speech"),
                                    QWebSocketServer::NonSecureMode, this))
{
    m_clock.start();
    // Port 0 lets the system pick a free port. A failure to listen marks the test as failed but
    // does not stop it.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the fake speech provider cannot listen: "
                      << m_server->errorString().toStdString();
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeSpeechProvider::onNewConnection);
}

FakeSpeechProvider::~FakeSpeechProvider()
{
    for (Live *live : std::as_const(m_live)) {
        // Disconnecting first keeps abort() from running the disconnected handler, which would
        // change m_live during this loop and delete the same Live a second time.
        live->socket->disconnect(this);
        live->socket->abort();
        // The server hands its connections over without a parent: they are ours to delete.
        delete live->socket;
        delete live;
    }
}

quint16 FakeSpeechProvider::port() const
{
    return m_server->serverPort();
}

QUrl FakeSpeechProvider::url(Protocol protocol, const QString &query) const
{
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(protocol == Protocol::soniox ? QStringLiteral("/soniox")
                                             : QStringLiteral("/assemblyai"));
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

void FakeSpeechProvider::setStalled(bool stalled)
{
    if (stalled)
        m_server->pauseAccepting();
    else
        m_server->resumeAccepting();
}

// The failure is not fatal, so a shared placeholder is returned to give the caller a valid
// reference.
ProviderConnection &FakeSpeechProvider::last() const
{
    if (m_records.isEmpty()) {
        ADD_FAILURE() << "the fake speech provider has no connection";
        static ProviderConnection none;
        return none;
    }
    return *m_records.last();
}

void FakeSpeechProvider::send(int connection, const QByteArray &text)
{
    for (Live *live : std::as_const(m_live)) {
        // An index out of range yields a null record, which matches no open connection and so ends
        // in the failure below, as does the index of a connection that has already closed.
        if (live->record == m_records.value(connection)) {
            sendJson(live, text);
            return;
        }
    }
    ADD_FAILURE() << "no open connection " << connection;
}

void FakeSpeechProvider::onNewConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        auto *live = new Live;
        live->socket = socket;
        live->record = std::make_shared<ProviderConnection>();
        live->record->path = socket->requestUrl().path();
        live->record->query = socket->requestUrl().query();
        live->record->connectedAtMs = elapsedMs();
        // Any path other than "/assemblyai" is treated as Soniox.
        live->protocol = live->record->path == QLatin1String("/assemblyai") ? Protocol::assemblyai
                                                                            : Protocol::soniox;
        m_records.append(live->record);
        m_live.append(live);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, live](const QString &text) { onText(live, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, live](const QByteArray &bytes) { onBinary(live, bytes); });
        connect(socket, &QWebSocket::disconnected, this, [this, live] {
            live->record->disconnected = true;
            // A close frame from the client carries its code; a dropped connection has none, and
            // after a close of our own the code is ours.
            const int code = int(live->socket->closeCode());
            if (!live->ended && code != 0
                && code != int(QWebSocketProtocol::CloseCodeAbnormalDisconnection)) {
                live->record->closeCode = code;
                live->record->closedByClient = true;
            }
            // The entry leaves m_live before it is deleted, so send() and the destructor cannot
            // reach a dangling pointer. The socket is emitting this signal, hence its deletion is
            // deferred.
            m_live.removeOne(live);
            live->socket->deleteLater();
            delete live;
            Q_EMIT frameReceived();
        });
        // This protocol waits for no configuration message, so the greeting goes out at once; for
        // Soniox, onText sends it.
        if (live->protocol == Protocol::assemblyai) {
            live->configured = true;
            for (const QByteArray &message : std::as_const(m_script.greeting))
                sendJson(live, message);
        }
    }
}

void FakeSpeechProvider::onText(Live *live, const QString &text)
{
    live->record->frames.append({ true, text.toUtf8(), elapsedMs() });
    Q_EMIT frameReceived();
    if (live->protocol == Protocol::soniox && !live->configured) {
        live->configured = true;
        for (const QByteArray &message : std::as_const(m_script.greeting))
            sendJson(live, message);
        // The configuration frame stops here, so even an empty first frame is not taken for the
        // end of the stream.
        return;
    }
    const bool endOfStream = live->protocol == Protocol::soniox
        ? text.isEmpty()
        : QJsonDocument::fromJson(text.toUtf8()).object().value("type").toString() == "Terminate";
    if (endOfStream && m_script.answerEndOfStream)
        finishStream(live);
}

// Failures are checked before words, in the order drop, error, close. With errorAfterFrames and
// framesPerWord both 2, the second frame brings the error and no word.
void FakeSpeechProvider::onBinary(Live *live, const QByteArray &bytes)
{
    live->record->frames.append({ false, bytes, elapsedMs() });
    Q_EMIT frameReceived();
    if (live->ended)
        return;
    ++live->audioFrames;
    if (m_script.dropAfterFrames && live->audioFrames >= *m_script.dropAfterFrames) {
        // abort() can run the disconnected handler, which deletes live, so the flag is set first
        // and live is not touched afterwards.
        live->ended = true;
        live->socket->abort();
        return;
    }
    if (m_script.errorAfterFrames && live->audioFrames >= *m_script.errorAfterFrames) {
        live->ended = true;
        if (live->protocol == Protocol::soniox)
            sendJson(live,
                     compact({ { "error_code", 503 },
                               { "error_message", "Service is temporarily unavailable" } }));
        else
            sendJson(live, compact({ { "type", "Error" }, { "error", "Internal error" } }));
        live->socket->close(QWebSocketProtocol::CloseCode(1011));
        return;
    }
    if (m_script.closeAfterFrames && live->audioFrames >= *m_script.closeAfterFrames) {
        live->ended = true;
        live->socket->close(QWebSocketProtocol::CloseCode(m_script.closeCode));
        return;
    }
    if (m_script.onlyAudibleFrames && !isAudible(bytes))
        return;
    ++live->countedFrames;
    // With framesPerWord 2 and two words, counted frames 2 and 4 each bring one and later frames
    // bring none. Zero turns words off and also avoids a division by zero.
    if (m_script.framesPerWord > 0 && live->countedFrames % m_script.framesPerWord == 0
        && live->wordsSent < m_script.words.size())
        sendWord(live);
}

// For "hello", "world", Soniox first gets "hello" pending, then "hello" final together with "
// world" pending; the leading space lets a client join tokens directly. AssemblyAI gets the whole
// transcript so far each time: "hello", then "hello world".
void FakeSpeechProvider::sendWord(Live *live)
{
    const int index = live->wordsSent++;
    const QString word = m_script.words.at(index);
    if (live->protocol == Protocol::soniox) {
        QJsonArray tokens;
        if (index > 0)
            tokens.append(QJsonObject {
                { "text", QString((index > 1 ? " " : "") + m_script.words.at(index - 1)) },
                { "is_final", true } });
        tokens.append(QJsonObject { { "text", QString((index > 0 ? " " : "") + word) },
                                    { "is_final", false } });
        sendJson(live, compact({ { "tokens", tokens } }));
    } else {
        const QStringList words = m_script.words.mid(0, index + 1);
        sendJson(live,
                 compact({ { "type", "Turn" },
                           { "turn_order", 0 },
                           { "transcript", words.join(' ') },
                           { "turn_is_formatted", false } }));
    }
}

void FakeSpeechProvider::finishStream(Live *live)
{
    if (live->ended)
        return;
    live->ended = true;
    // Only words already sent are finalised; those the audio never reached are left out.
    const QStringList words = m_script.words.mid(0, live->wordsSent);
    if (live->protocol == Protocol::soniox) {
        QJsonArray tokens;
        // Earlier words turned final when their successor was sent, so just the last one is still
        // pending.
        if (!words.isEmpty())
            tokens.append(
                QJsonObject { { "text", QString((words.size() > 1 ? " " : "") + words.last()) },
                              { "is_final", true } });
        tokens.append(QJsonObject { { "text", "<fin>" }, { "is_final", true } });
        sendJson(live, compact({ { "tokens", tokens } }));
        sendJson(live, compact({ { "tokens", QJsonArray() }, { "finished", true } }));
    } else {
        // "hello world" becomes "Hello world."; with no words sent, the formatted turn carries an
        // empty transcript.
        QString formatted = words.join(' ');
        if (!formatted.isEmpty()) {
            formatted[0] = formatted.at(0).toUpper();
            formatted += '.';
        }
        sendJson(live,
                 compact({ { "type", "Turn" },
                           { "turn_order", 0 },
                           { "transcript", formatted },
                           { "turn_is_formatted", true } }));
        sendJson(live, compact({ { "type", "Termination" } }));
    }
    live->socket->close(QWebSocketProtocol::CloseCodeNormal);
}

void FakeSpeechProvider::sendJson(Live *live, const QByteArray &json)
{
    live->socket->sendTextMessage(QString::fromUtf8(json));
}

namespace {

// The condition is tested before the deadline, so one that already holds succeeds even with a zero
// timeout. Short passes of about 5 ms let both be checked again often.
bool spin(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace

// Records are never removed, so connections that have since closed count too.
bool FakeSpeechProvider::waitForConnections(int count, std::chrono::milliseconds timeout)
{
    return spin([&] { return m_records.size() >= count; }, timeout);
}

bool FakeSpeechProvider::waitForBinaryFrames(int count, std::chrono::milliseconds timeout)
{
    // The emptiness check keeps last() from failing the test while no client has connected yet.
    // Only the newest connection's frames count, so a reconnect starts the count again.
    return spin([&] { return !m_records.isEmpty() && last().binaryFrames().size() >= count; },
                timeout);
}

bool FakeSpeechProvider::waitForDisconnect(std::chrono::milliseconds timeout)
{
    return spin([&] { return !m_records.isEmpty() && last().disconnected; }, timeout);
}

} // namespace vesko::test
