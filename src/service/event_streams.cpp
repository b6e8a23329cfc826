#include "service/event_streams.h"

#include "platform/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextBoundaryFinder>

namespace vesko {

namespace {

QByteArrayView trimmedSpaces(QByteArrayView view)
{
    qsizetype begin = 0;
    qsizetype end = view.size();
    while (begin < end && (view[begin] == ' ' || view[begin] == '\t'))
        ++begin;
    while (end > begin && (view[end - 1] == ' ' || view[end - 1] == '\t'))
        --end;
    return view.sliced(begin, end - begin);
}

std::optional<QJsonObject> parseObject(QByteArrayView payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

std::optional<QByteArrayView> ssePayload(QByteArrayView line)
{
    const QByteArrayView trimmed = trimmedSpaces(line);
    if (!trimmed.startsWith("data:"))
        return std::nullopt;
    return trimmedSpaces(trimmed.sliced(5));
}

QList<AskStreamEvent> parseAskEvents(QByteArrayView payload)
{
    if (payload == "[DONE]")
        return {};
    const std::optional<QJsonObject> object = parseObject(payload);
    if (!object)
        return {};
    QList<AskStreamEvent> events;
    const QJsonValue conversationId = object->value(QLatin1String("conversationId"));
    if (conversationId.isString() && !conversationId.toString().isEmpty()) {
        const QJsonValue title = object->value(QLatin1String("title"));
        events.append(AskStreamEvent::conversation(
            conversationId.toString(),
            title.isString() ? std::optional(title.toString()) : std::nullopt));
    }
    const QJsonValue text = object->value(QLatin1String("text"));
    if (text.isString() && !text.toString().isEmpty())
        events.append(AskStreamEvent::text(text.toString()));
    return events;
}

std::optional<AgentStreamEvent> parseAgentEvent(QByteArrayView payload)
{
    if (payload == "[DONE]")
        return std::nullopt;
    const std::optional<QJsonObject> object = parseObject(payload);
    if (!object)
        return std::nullopt;
    // The wire record: "type" must be a string, the other members are optional but typed.
    const auto member = [&](const char *key) {
        const QJsonValue value = object->value(QLatin1String(key));
        return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    };
    const QJsonValue type = member("type");
    if (!type.isString())
        return std::nullopt;
    QStringList ids;
    if (const QJsonValue value = member("ids"); !value.isUndefined()) {
        if (!value.isArray())
            return std::nullopt;
        for (const QJsonValue &id : value.toArray()) {
            if (!id.isString())
                return std::nullopt;
            ids.append(id.toString());
        }
    }
    std::optional<QString> strings[4];
    const char *keys[4] = { "text", "messageId", "createdAt", "message" };
    for (int i = 0; i < 4; ++i) {
        const QJsonValue value = member(keys[i]);
        if (value.isUndefined())
            continue;
        if (!value.isString())
            return std::nullopt;
        strings[i] = value.toString();
    }
    std::optional<AgentTurn> turn;
    if (const QJsonValue value = member("turn"); !value.isUndefined()) {
        turn = AgentTurn::fromJson(value);
        if (!turn)
            return std::nullopt;
    }

    const QString kind = type.toString();
    if (kind == QLatin1String("ack"))
        return AgentStreamEvent { AgentStreamEvent::Ack { ids } };
    if (kind == QLatin1String("reply"))
        return AgentStreamEvent { AgentStreamEvent::Reply { strings[0].value_or(QString()) } };
    if (kind == QLatin1String("plan_started"))
        return AgentStreamEvent { AgentStreamEvent::PlanStarted {} };
    if (kind == QLatin1String("reply_reset"))
        return AgentStreamEvent { AgentStreamEvent::ReplyReset {} };
    if (kind == QLatin1String("turn")) {
        if (!turn)
            return std::nullopt;
        return AgentStreamEvent { AgentStreamEvent::Turn { *turn, strings[1], strings[2] } };
    }
    if (kind == QLatin1String("error"))
        return AgentStreamEvent { AgentStreamEvent::Error {
            strings[3].value_or(QStringLiteral("Vesko could not finish that. Try again.")) } };
    return std::nullopt;
}

namespace {

// The first `count` characters as the user sees them (grapheme clusters), not code units.
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

} // namespace

QJsonObject agentMessageBody(const ActOutbox::Item &item)
{
    QJsonObject object { { "id", item.id }, { "text", item.text } };
    if (!item.attachments.isEmpty())
        object.insert(QLatin1String("attachments"), QJsonArray::fromStringList(item.attachments));
    if (item.replyTo) {
        object.insert(QLatin1String("replyTo"), item.replyTo->id);
        object.insert(QLatin1String("replyToText"), firstCharacters(item.replyTo->text, 2000));
        object.insert(QLatin1String("replyToRole"),
                      item.replyTo->role == ActMessage::Role::user ? QStringLiteral("user")
                                                                   : QStringLiteral("assistant"));
    }
    return object;
}

SseConnection::SseConnection(std::shared_ptr<QNetworkAccessManager> manager, APIRequest request,
                             Clock &clock)
    : m_manager(std::move(manager))
    , m_request(std::move(request))
    , m_clock(clock)
{
}

SseConnection::~SseConnection()
{
    m_done = true;
    if (m_idleTimer)
        m_idleTimer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void SseConnection::start()
{
    prepareRequest(m_request);
    m_reply = m_request.body
        ? m_manager->sendCustomRequest(m_request.request, m_request.method, *m_request.body)
        : m_manager->sendCustomRequest(m_request.request, m_request.method);
    // Each piece is read as it comes; the cap keeps Qt from reading far ahead of us.
    m_reply->setReadBufferSize(kHeldLimit);
    connect(m_reply, &QIODevice::readyRead, this, &SseConnection::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &SseConnection::onFinished);
    m_idleTimer = m_clock.createTimer(this);
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer.get(), &Timer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    const auto restart = [this] { m_idleTimer->start(m_request.timeout); };
    connect(m_reply, &QNetworkReply::uploadProgress, this, restart);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, restart);
    m_idleTimer->start(m_request.timeout);
}

void SseConnection::decide()
{
    if (m_streaming)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    m_status = status.toInt();
    m_streaming
        = status.isValid() && acceptsStream(m_status, m_reply->rawHeader("Content-Type").toLower());
}

void SseConnection::onReadyRead()
{
    if (m_done || !m_reply)
        return;
    m_idleTimer->start(m_request.timeout);
    decide();
    const QByteArray bytes = m_reply->readAll();
    if (!*m_streaming) {
        if (m_collected.size() + bytes.size() > kHeldLimit)
            return overflow();
        m_collected.append(bytes);
        return;
    }
    m_reader.feed(bytes, [this](QByteArrayView line) {
        const std::optional<QByteArrayView> payload = ssePayload(line);
        return !payload || handlePayload(*payload);
    });
    if (m_reader.overflowed())
        overflow();
    else if (m_reader.stopped())
        stop();
}

void SseConnection::overflow()
{
    m_done = true;
    m_idleTimer->stop();
    m_collected = QByteArray();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    fail(std::make_exception_ptr(VeskoAPIError::invalidResponse()));
}

void SseConnection::stop()
{
    // The stream said it is complete: the rest of the body is of no interest.
    m_done = true;
    m_idleTimer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    finishStream();
}

void SseConnection::onFinished()
{
    if (m_done || !m_reply)
        return;
    m_idleTimer->stop();
    const QNetworkReply::NetworkError error = m_reply->error();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_timedOut || (error != QNetworkReply::NoError && int(error) < 200) || !status.isValid()) {
        m_done = true;
        std::exception_ptr failure;
        if (m_timedOut)
            failure = std::make_exception_ptr(TransferError(QNetworkReply::TimeoutError, true));
        else if (!status.isValid()
                 && (error == QNetworkReply::NoError || (int(error) >= 300 && int(error) < 400)))
            failure = std::make_exception_ptr(VeskoAPIError::invalidResponse());
        else
            failure = std::make_exception_ptr(TransferError(error));
        m_reply->deleteLater();
        fail(mapTransportError(failure));
        return;
    }
    decide();
    const QByteArray rest = m_reply->readAll();
    if (!*m_streaming && m_collected.size() + rest.size() > kHeldLimit)
        return overflow();
    m_done = true;
    m_reply->deleteLater();
    m_reply = nullptr;
    if (!*m_streaming) {
        finishCollected(m_status, m_collected + rest);
        return;
    }
    bool go = true;
    const auto onLine = [this, &go](QByteArrayView line) {
        const std::optional<QByteArrayView> payload = ssePayload(line);
        go = !payload || handlePayload(*payload);
        return go;
    };
    m_reader.feed(rest, onLine);
    if (m_reader.overflowed()) {
        fail(std::make_exception_ptr(VeskoAPIError::invalidResponse()));
        return;
    }
    if (!m_reader.stopped())
        if (const std::optional<QByteArray> last = m_reader.takeRemainder())
            onLine(*last);
    finishStream();
}

} // namespace vesko
