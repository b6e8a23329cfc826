#include "service/agent_endpoints.h"

#include "platform/clock.h"
#include "service/request_pipeline.h"
#include "service/shared_session.h"
#include "service/workspace_api.h"

#include <QJsonDocument>

namespace vesko {

namespace {

using namespace std::chrono_literals;

// Reads the Act reply: only a 2xx event stream is read line by line, until the body ends.
class AgentProducer : public SseConnection
{
public:
    AgentProducer(std::shared_ptr<QNetworkAccessManager> manager, APIRequest request, Clock &clock,
                  std::shared_ptr<EventQueue<AgentStreamEvent>> queue)
        : SseConnection(std::move(manager), std::move(request), clock)
        , m_queue(std::move(queue))
    {
        start();
    }

protected:
    bool acceptsStream(int status, const QByteArray &contentType) override
    {
        return status >= 200 && status <= 299 && contentType.contains("text/event-stream");
    }
    bool handlePayload(QByteArrayView payload) override
    {
        if (std::optional<AgentStreamEvent> event = parseAgentEvent(payload))
            m_queue->push(std::move(*event));
        return true;
    }
    void finishCollected(int status, const QByteArray &body) override
    {
        if (status >= 200 && status <= 299)
            m_queue->finish(std::make_exception_ptr(VeskoAPIError::invalidResponse()));
        else
            m_queue->finish(std::make_exception_ptr(mapHTTPFailure(status, body)));
    }
    void finishStream() override { m_queue->finish(); }
    void fail(std::exception_ptr error) override { m_queue->finish(std::move(error)); }

private:
    std::shared_ptr<EventQueue<AgentStreamEvent>> m_queue;
};

QString messagePath(const QString &id)
{
    return QStringLiteral("/api/agent/messages/") + percentEncodedPathSegment(id);
}

} // namespace

QJsonObject agentReactionBody(const std::optional<QString> &reaction, int part)
{
    return { { "reaction", reaction ? QJsonValue(*reaction) : QJsonValue(QJsonValue::Null) },
             { "part", part } };
}

std::exception_ptr attachmentUploadError(int status, const QByteArray &body)
{
    if (status == 401)
        return std::make_exception_ptr(VeskoAPIError::unauthorized());
    const std::optional<Failure> failure = Failure::read(body);
    QString fallback = QStringLiteral("Couldn’t upload");
    if (status == 413)
        fallback = QStringLiteral("Too large to send");
    else if (status == 403)
        fallback = QStringLiteral("Not allowed");
    return std::make_exception_ptr(
        VeskoServerError(status, failure ? failure->code : std::nullopt,
                         failure && failure->error ? *failure->error : fallback));
}

QJsonObject planStateBody(PlanState state, const std::optional<PlanDoneInfo> &doneInfo)
{
    // The service takes these five members of a result; the label of the open link and the list
    // of links stay with the client.
    QJsonObject body { { "planState", rawValue(state) } };
    if (doneInfo) {
        QJsonObject info { { "label", doneInfo->label } };
        if (doneInfo->noteId)
            info.insert(QLatin1String("noteId"), *doneInfo->noteId);
        if (doneInfo->url)
            info.insert(QLatin1String("url"), *doneInfo->url);
        if (doneInfo->joinUrl)
            info.insert(QLatin1String("joinUrl"), *doneInfo->joinUrl);
        if (doneInfo->confirmation)
            info.insert(QLatin1String("confirmation"), *doneInfo->confirmation);
        body.insert(QLatin1String("doneInfo"), info);
    }
    return body;
}

APIRequest WorkspaceAPI::makeAgentRequest(const QList<ActOutbox::Item> &messages,
                                          const std::optional<QStringList> &noteIds,
                                          const std::optional<QString> &timeZone) const
{
    APIRequest request = makeRequest(QStringLiteral("/api/agent"), "POST", 120s);
    QJsonArray items;
    for (const ActOutbox::Item &item : messages)
        items.append(agentMessageBody(item));
    QJsonObject body { { "messages", items },
                       { "capabilities",
                         QJsonArray { "calendar_event", "tasks", "slack_message" } } };
    if (noteIds && !noteIds->isEmpty())
        body.insert(QLatin1String("noteIds"), QJsonArray::fromStringList(*noteIds));
    if (timeZone && !timeZone->isEmpty())
        body.insert(QLatin1String("timeZone"), *timeZone);
    request.setJsonBody(jsonBytes(body));
    request.setHeader("Accept", "text/event-stream");
    request.handleCookies = false;
    return request;
}

std::unique_ptr<EventStream<AgentStreamEvent>>
WorkspaceAPI::agentStream(const QList<ActOutbox::Item> &messages,
                          const std::optional<QStringList> &noteIds,
                          const std::optional<QString> &timeZone)
{
    auto queue = EventQueue<AgentStreamEvent>::create();
    try {
        auto producer = std::make_unique<AgentProducer>(
            SharedSession::manager(), makeAgentRequest(messages, noteIds, timeZone), *m_clock,
            queue);
        return std::make_unique<EventStream<AgentStreamEvent>>(queue, std::move(producer));
    } catch (...) {
        queue->finish(std::current_exception());
        return std::make_unique<EventStream<AgentStreamEvent>>(queue, nullptr);
    }
}

QCoro::Task<> WorkspaceAPI::warmUpAgent(CancellationToken token)
{
    try {
        APIRequest request = makeRequest(QStringLiteral("/api/agent"), "GET", 15s);
        request.handleCookies = false;
        co_await exchange(std::move(request), token);
    } catch (...) {
        // Waking the agent is a courtesy; nothing about it is worth reporting.
    }
}

QCoro::Task<ConversationPage>
WorkspaceAPI::fetchAgentThread(int limit, std::optional<qint64> before, CancellationToken token)
{
    QString path = QStringLiteral("/api/agent/thread?limit=") + QString::number(limit);
    if (before)
        path += QStringLiteral("&before=") + QString::number(*before);
    const HttpReply reply = co_await exchange(makeRequest(path, "GET", 30s), token);
    co_return readRecord<ConversationPage>(checkStandard(reply));
}

QCoro::Task<std::optional<ConversationMessage>>
WorkspaceAPI::updatePlanState(QString messageId, PlanState planState,
                              std::optional<PlanDoneInfo> doneInfo, CancellationToken token)
{
    APIRequest request = makeRequest(messagePath(messageId), "PATCH", 30s);
    request.setJsonBody(jsonBytes(planStateBody(planState, doneInfo)));
    const HttpReply reply = co_await exchange(std::move(request), token);
    const QJsonObject object = checkStandard(reply);
    co_return ConversationMessage::fromJson(object.value(QLatin1String("message")));
}

QCoro::Task<> WorkspaceAPI::deleteAgentMessage(QString id, CancellationToken token)
{
    try {
        co_await send(messagePath(id), "DELETE", std::nullopt, 30s, token);
    } catch (const VeskoAPIError &error) {
        if (error.kind() == VeskoAPIError::Kind::http && error.statusCode() == 404)
            co_return;
        throw;
    }
}

QCoro::Task<AgentAttachmentData> WorkspaceAPI::fetchAgentAttachment(QString id,
                                                                    CancellationToken token)
{
    APIRequest request = makeRequest(
        QStringLiteral("/api/agent/attachments/") + percentEncodedPathSegment(id), "GET", 120s);
    request.setHeader("Accept", "*/*");
    request.handleCookies = false;
    const HttpReply reply = co_await exchange(std::move(request), token);
    if (!reply.isSuccess())
        throw mapHTTPFailure(reply.status, reply.body);
    const std::optional<QByteArray> type = reply.header("Content-Type");
    co_return AgentAttachmentData { reply.body,
                                    type ? std::optional(QString::fromLatin1(*type))
                                         : std::nullopt };
}

QCoro::Task<ConversationAttachment>
WorkspaceAPI::uploadAgentAttachment(QByteArray data, QString fileName, QString mimeType,
                                    std::optional<int> width, std::optional<int> height,
                                    CancellationToken token)
{
    MultipartBody body;
    body.addFile(QStringLiteral("file"), cleanedUploadFileName(fileName), mimeType, data);
    if (width)
        body.addField(QStringLiteral("width"), QString::number(*width));
    if (height)
        body.addField(QStringLiteral("height"), QString::number(*height));
    APIRequest request = makeRequest(QStringLiteral("/api/agent/attachments"), "POST", 180s);
    request.setHeader("Content-Type", body.contentType());
    request.body = body.finish();
    request.handleCookies = false;
    const HttpReply reply = co_await exchange(std::move(request), token);
    if (!reply.isSuccess())
        std::rethrow_exception(attachmentUploadError(reply.status, reply.body));
    const QJsonObject object = requireObject(reply.body);
    co_return readRecord<ConversationAttachment>(object.value(QLatin1String("attachment")));
}

QCoro::Task<ConversationMessage> WorkspaceAPI::executeAgentMessage(QString id, AgentOutput output,
                                                                   CancellationToken token)
{
    APIRequest request = makeRequest(messagePath(id) + QStringLiteral("/execute"), "POST", 60s);
    request.setJsonBody(jsonBytes({ { "output", output.toJson() } }));
    const HttpReply reply = co_await exchange(std::move(request), token);
    const QJsonObject object = checkServerError(reply);
    co_return readRecord<ConversationMessage>(object.value(QLatin1String("message")));
}

} // namespace vesko
