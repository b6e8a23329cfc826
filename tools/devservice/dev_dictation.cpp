/*
 * Plays the part of a speech provider: it hands out short-lived keys over HTTP and runs a loopback
 * WebSocket server that answers audio with the words of one fixed sentence. grant() creates a key,
 * and the client presents it in the socket's URL or in its first message, depending on the
 * protocol, to unlock the stream. Audible frames are then counted and turned into words until the
 * client asks for the end and finish() sends the closing messages. The streams share the key
 * table, but each has its own counters and state.
 */
#include "dev_dictation.h"

#include "multipart_form.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

#include <cmath>

namespace vesko::devservice {

namespace {

// Limits only the time until a key is redeemed; a stream already open is not cut off when it
// passes.
constexpr int keyLifetimeSeconds = 60;
// About half a second of sound per word.
constexpr int audibleFramesPerWord = 5;

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

HttpResponse failure(int status, const QString &message, const QString &code)
{
    return HttpResponse::json(status,
                              { { QStringLiteral("success"), false },
                                { QStringLiteral("error"), message },
                                { QStringLiteral("code"), code } });
}

QString randomKey()
{
    // The 24 bytes are filled as six 32-bit numbers and become 32 characters. The URL-safe
    // alphabet lets the key stand in a query as it is.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / 4);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// 16-bit little-endian PCM louder than about -50 dBFS.
bool isAudible(const QByteArray &bytes)
{
    // The integer division leaves out an odd last byte.
    const qsizetype samples = bytes.size() / 2;
    if (samples == 0)
        return false;
    double sum = 0;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype i = 0; i < samples; ++i) {
        const double x = qFromLittleEndian<qint16>(data + 2 * i) / 32768.0;
        sum += x * x;
    }
    // Root mean square with full scale at 1.0: a steady sample value of 100 gives about 0.00305
    // and counts as sound, 90 gives about 0.00275 and does not.
    return std::sqrt(sum / double(samples)) > 0.003;
}

} // namespace

// The state of one connection, created in onConnection() and deleted when its socket disconnects
// or with the service. The socket's handlers hold a bare pointer to it, so they must not run after
// that.
struct DevDictation::Stream
{
    QWebSocket *socket = nullptr;
    bool soniox = true;
    // Set once a key has been redeemed; audio that arrives before is dropped.
    bool authorised = false;
    // Set by finish() or after a refused first message; later messages and audio are ignored while
    // the socket closes.
    bool ended = false;
    int audibleFrames = 0;
    // Words sent so far, which is also the index of the next one.
    int words = 0;
};

DevDictation::DevDictation(QString provider, QObject *parent)
    : QObject(parent)
    , m_provider(std::move(provider))
    , m_server(new QWebSocketServer(QStringLiteral("vesko-devservice-speech"),
                                    QWebSocketServer::NonSecureMode, this))
{
    // Port 0 lets the system choose a free port, which grant() reads back through port(). If
    // listening fails, grant() answers 503.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QWebSocketServer::newConnection, this, &DevDictation::onConnection);
}

DevDictation::~DevDictation()
{
    for (Stream *stream : std::as_const(m_streams)) {
        // The sockets are destroyed later, together with the server. Disconnecting first keeps
        // their disconnected signal from reaching the handler that would delete the stream a
        // second time.
        stream->socket->disconnect(this);
        delete stream;
    }
}

bool DevDictation::listening() const
{
    return m_server->isListening();
}

quint16 DevDictation::port() const
{
    return m_server->serverPort();
}

HttpResponse DevDictation::grant(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return failure(400, QStringLiteral("The request body is not a JSON object."),
                       QStringLiteral("invalid_json"));
    if (!listening())
        return failure(503, QStringLiteral("Dictation is not available right now."),
                       QStringLiteral("dictation_unavailable"));
    const QString key = randomKey();
    m_keys.insert(key, QDateTime::currentDateTimeUtc().addSecs(keyLifetimeSeconds));

    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    QJsonObject grant { { QStringLiteral("success"), true },
                        { QStringLiteral("provider"), m_provider } };
    // Only the second protocol below uses the language, and only its main part: "en-US" becomes
    // "en".
    const QString language
        = document.object().value(QStringLiteral("language")).toString(QStringLiteral("en"));
    if (m_provider == QLatin1String("assemblyai")) {
        url.setPath(QStringLiteral("/v3/ws"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("sample_rate"), QStringLiteral("16000"));
        query.addQueryItem(QStringLiteral("encoding"), QStringLiteral("pcm_s16le"));
        query.addQueryItem(QStringLiteral("format_turns"), QStringLiteral("true"));
        query.addQueryItem(QStringLiteral("token"), key);
        url.setQuery(query);
    } else {
        // Here the key is not in the URL but in the configuration, which the client sends as its
        // first text message; onText() looks for api_key there.
        url.setPath(QStringLiteral("/transcribe-websocket"));
        grant.insert(QStringLiteral("config"),
                     QJsonObject { { QStringLiteral("api_key"), key },
                                   { QStringLiteral("model"), QStringLiteral("dev-realtime") },
                                   { QStringLiteral("audio_format"), QStringLiteral("pcm_s16le") },
                                   { QStringLiteral("sample_rate"), 16000 },
                                   { QStringLiteral("num_channels"), 1 },
                                   { QStringLiteral("language_hints"),
                                     QJsonArray { language.section(QLatin1Char('-'), 0, 0) } } });
    }
    grant.insert(QStringLiteral("wsUrl"), url.toString(QUrl::FullyEncoded));
    return HttpResponse::json(200, grant);
}

// Checks that the form has a non-empty "audio" part but does not decode it: any recording gets the
// same sentence. A body that cannot be parsed ends in the same 400 as a missing part.
HttpResponse DevDictation::transcribe(const HttpRequest &request)
{
    const std::optional<MultipartForm> form
        = MultipartForm::parse(request.header("content-type"), request.body);
    const MultipartForm::Part *audio = form ? form->part(QStringLiteral("audio")) : nullptr;
    if (!audio || audio->data.isEmpty())
        return failure(400, QStringLiteral("Attach the recording as the field \"audio\"."),
                       QStringLiteral("missing_audio"));
    return HttpResponse::json(
        200, { { QStringLiteral("success"), true }, { QStringLiteral("text"), cannedTranscript } });
}

// A key works once: it is removed even when it turns out to have expired, so a second connection
// with the same key is refused.
bool DevDictation::redeem(const QString &key)
{
    const auto found = m_keys.find(key);
    if (key.isEmpty() || found == m_keys.end())
        return false;
    const bool valid = found.value() >= QDateTime::currentDateTimeUtc();
    m_keys.erase(found);
    return valid;
}

void DevDictation::onConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        auto *stream = new Stream;
        stream->socket = socket;
        // The path the client asked for decides the protocol, not the configured provider; any
        // other path is treated as the protocol with the token in the URL.
        stream->soniox = socket->requestUrl().path() == QLatin1String("/transcribe-websocket");
        m_streams.append(stream);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, stream](const QString &text) { onText(stream, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, stream](const QByteArray &bytes) { onAudio(stream, bytes); });
        connect(socket, &QWebSocket::disconnected, this, [this, stream] {
            // The stream leaves the list before it is deleted, so that the destructor does not
            // meet it again. The socket is still sending this signal, hence deleteLater().
            m_streams.removeOne(stream);
            stream->socket->deleteLater();
            delete stream;
        });
        if (!stream->soniox) {
            const QString key
                = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("token"));
            stream->authorised = redeem(key);
            if (!stream->authorised) {
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                              QStringLiteral("Invalid or expired token"));
                // The disconnected handler frees the refused stream; the loop goes on to the next
                // waiting connection.
                continue;
            }
            socket->sendTextMessage(QString::fromUtf8(
                compact({ { QStringLiteral("type"), QStringLiteral("Begin") } })));
        }
    }
}

void DevDictation::onText(Stream *stream, const QString &text)
{
    if (stream->ended)
        return;
    // The first text message must carry the key and is used up here, so an empty first message is
    // refused and not taken as the end of the stream.
    if (stream->soniox && !stream->authorised) {
        const QJsonObject config = QJsonDocument::fromJson(text.toUtf8()).object();
        stream->authorised = redeem(config.value(QStringLiteral("api_key")).toString());
        if (!stream->authorised) {
            stream->ended = true;
            stream->socket->sendTextMessage(QString::fromUtf8(compact(
                { { QStringLiteral("error_code"), 401 },
                  { QStringLiteral("error_message"), QStringLiteral("Invalid API key") } })));
            stream->socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        }
        return;
    }
    // One protocol ends with an empty text, the other with a JSON object of type "Terminate".
    // Other texts are ignored.
    const bool endOfStream = stream->soniox
        ? text.isEmpty()
        : QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("type")).toString()
            == QLatin1String("Terminate");
    if (endOfStream)
        finish(stream);
}

void DevDictation::onAudio(Stream *stream, const QByteArray &bytes)
{
    if (stream->ended || !stream->authorised || !isAudible(bytes))
        return;
    // Silent frames neither count nor reset the counter: after 12 audible frames two words have
    // been sent and two frames count towards the third.
    if (++stream->audibleFrames % audibleFramesPerWord == 0)
        sendWord(stream);
}

namespace {

// The canned sentence's word of that index, round and round, with the space in front that a
// provider's token carries (none for the first).
QString tokenText(int index)
{
    static const QStringList words = DevDictation::cannedTranscript.split(QLatin1Char(' '));
    const QString word = words.at(index % words.size());
    return index > 0 ? QStringLiteral(" ") + word : word;
}

QJsonObject token(const QString &text, bool isFinal)
{
    return { { QStringLiteral("text"), text }, { QStringLiteral("is_final"), isFinal } };
}

QString spokenText(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += tokenText(i);
    return text;
}

} // namespace

void DevDictation::sendWord(Stream *stream)
{
    const int index = stream->words++;
    if (stream->soniox) {
        // The word before turns final, the new one is still pending.
        QJsonArray tokens;
        // For the third word index is 2: word 1 goes out as final and word 2 as pending. A client
        // that joins the final tokens gets each word once.
        if (index > 0)
            tokens.append(token(tokenText(index - 1), true));
        tokens.append(token(tokenText(index), false));
        stream->socket->sendTextMessage(
            QString::fromUtf8(compact({ { QStringLiteral("tokens"), tokens } })));
        return;
    }
    // The whole turn is sent again with each word, in lower case and marked unformatted: the third
    // word sends all three. finish() replaces it under the same turn number.
    const QString transcript = spokenText(index + 1).toLower();
    stream->socket->sendTextMessage(
        QString::fromUtf8(compact({ { QStringLiteral("type"), QStringLiteral("Turn") },
                                    { QStringLiteral("turn_order"), 0 },
                                    { QStringLiteral("transcript"), transcript },
                                    { QStringLiteral("turn_is_formatted"), false } })));
}

void DevDictation::finish(Stream *stream)
{
    stream->ended = true;
    if (stream->soniox) {
        QJsonArray tokens;
        // sendWord() leaves the newest word pending, so it must be made final here or it would be
        // missing from the final text.
        if (stream->words > 0)
            tokens.append(token(tokenText(stream->words - 1), true));
        tokens.append(token(QStringLiteral("<fin>"), true));
        stream->socket->sendTextMessage(
            QString::fromUtf8(compact({ { QStringLiteral("tokens"), tokens } })));
        stream->socket->sendTextMessage(QString::fromUtf8(compact(
            { { QStringLiteral("tokens"), QJsonArray() }, { QStringLiteral("finished"), true } })));
    } else {
        QString formatted = spokenText(stream->words);
        // A stream without words keeps an empty transcript, and a last word that carries its own
        // full stop gets no second one.
        if (!formatted.isEmpty() && !formatted.endsWith(QLatin1Char('.')))
            formatted += QLatin1Char('.');
        stream->socket->sendTextMessage(
            QString::fromUtf8(compact({ { QStringLiteral("type"), QStringLiteral("Turn") },
                                        { QStringLiteral("turn_order"), 0 },
                                        { QStringLiteral("transcript"), formatted },
                                        { QStringLiteral("turn_is_formatted"), true } })));
        stream->socket->sendTextMessage(QString::fromUtf8(
            compact({ { QStringLiteral("type"), QStringLiteral("Termination") } })));
    }
    // Closing comes last, so that the final messages go out before the close.
    stream->socket->close(QWebSocketProtocol::CloseCodeNormal);
}

} // namespace vesko::devservice
