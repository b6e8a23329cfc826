#include "platform/clock.h"
#include "service/request_pipeline.h"
#include "service/shared_session.h"
#include "service/workspace_api.h"

namespace vesko {

namespace {

using namespace std::chrono_literals;

// Reads the Ask reply: any 2xx is an event stream that "[DONE]" ends, except a JSON failure
// envelope with "success" false, which is the service refusing the question.
class AskProducer : public SseConnection
{
public:
    AskProducer(std::shared_ptr<QNetworkAccessManager> manager, APIRequest request, Clock &clock,
                std::shared_ptr<EventQueue<AskStreamEvent>> queue)
        : SseConnection(std::move(manager), std::move(request), clock)
        , m_queue(std::move(queue))
    {
        start();
    }

protected:
    bool acceptsStream(int status, const QByteArray &contentType) override
    {
        const bool json = contentType.contains("application/json");
        return status >= 200 && status <= 299 && !json;
    }
    bool handlePayload(QByteArrayView payload) override
    {
        if (payload == "[DONE]")
            return false;
        for (AskStreamEvent &event : parseAskEvents(payload))
            m_queue->push(std::move(event));
        return true;
    }
    void finishCollected(int status, const QByteArray &body) override
    {
        if (status < 200 || status > 299) {
            m_queue->finish(std::make_exception_ptr(mapHTTPFailure(status, body)));
            return;
        }
        const std::optional<Failure> failure = Failure::read(body);
        if (failure && failure->success == false) {
            m_queue->finish(std::make_exception_ptr(
                VeskoAPIError::server(failure->error.value_or(kSomethingWentWrong))));
            return;
        }
        // A JSON body that is no failure is read for "data:" lines like any other body.
        SseLineReader reader;
        bool go = true;
        const auto onLine = [this, &go](QByteArrayView line) {
            if (const std::optional<QByteArrayView> payload = ssePayload(line))
                go = handlePayload(*payload);
            return go;
        };
        reader.feed(body, onLine);
        if (go)
            if (const std::optional<QByteArray> last = reader.takeRemainder())
                onLine(*last);
        m_queue->finish();
    }
    void finishStream() override { m_queue->finish(); }
    void fail(std::exception_ptr error) override { m_queue->finish(std::move(error)); }

private:
    std::shared_ptr<EventQueue<AskStreamEvent>> m_queue;
};

// Keeps only the text pieces of an Ask stream.
class AskTextForwarder : public QObject
{
public:
    AskTextForwarder(std::unique_ptr<EventStream<AskStreamEvent>> inner,
                     std::shared_ptr<EventQueue<QString>> queue)
        : m_inner(std::move(inner))
        , m_queue(std::move(queue))
    {
        forward(m_inner.get(), m_queue, m_source.token());
    }
    ~AskTextForwarder() override { m_source.cancel(); }

private:
    static QCoro::Task<> forward(EventStream<AskStreamEvent> *inner,
                                 std::shared_ptr<EventQueue<QString>> queue,
                                 CancellationToken token)
    {
        try {
            while (std::optional<AskStreamEvent> event = co_await inner->next(token)) {
                if (const auto *text = std::get_if<AskStreamEvent::Text>(&event->value))
                    queue->push(text->text);
            }
            queue->finish();
        } catch (const CancellationError &) {
            // The consumer went away; nobody is left to tell.
        } catch (...) {
            if (!token.isCancelled())
                queue->finish(std::current_exception());
        }
    }

    std::unique_ptr<EventStream<AskStreamEvent>> m_inner;
    std::shared_ptr<EventQueue<QString>> m_queue;
    CancellationSource m_source;
};

} // namespace

APIRequest WorkspaceAPI::makeAskRequest(const QString &noteId, const QList<ChatMessage> &messages,
                                        const std::optional<QStringList> &noteIds,
                                        const std::optional<AskPersistence> &persistence) const
{
    APIRequest request = makeRequest(
        QStringLiteral("/api/notes/") + percentEncodedPathSegment(noteId) + QStringLiteral("/chat"),
        "POST", 120s);
    QJsonArray history;
    for (const ChatMessage &message : messages)
        history.append(QJsonObject {
            { "role", message.role == ChatMessage::Role::assistant ? "assistant" : "user" },
            { "text", message.text } });
    QJsonObject body { { "messages", history } };
    if (noteIds && !noteIds->isEmpty())
        body.insert(QLatin1String("noteIds"), QJsonArray::fromStringList(*noteIds));
    if (persistence) {
        body.insert(QLatin1String("persist"), true);
        if (persistence->conversationId)
            body.insert(QLatin1String("conversationId"), *persistence->conversationId);
        if (persistence->scope)
            body.insert(QLatin1String("scope"), persistence->scope->toJson());
    }
    request.setJsonBody(jsonBytes(body));
    request.setHeader("Accept", "text/event-stream");
    request.handleCookies = false;
    return request;
}

std::unique_ptr<EventStream<AskStreamEvent>> WorkspaceAPI::startAskStream(APIRequest request)
{
    auto queue = EventQueue<AskStreamEvent>::create();
    auto producer = std::make_unique<AskProducer>(SharedSession::manager(), std::move(request),
                                                  *m_clock, queue);
    return std::make_unique<EventStream<AskStreamEvent>>(queue, std::move(producer));
}

std::unique_ptr<EventStream<AskStreamEvent>>
WorkspaceAPI::askStream(const QString &noteId, const QList<ChatMessage> &messages,
                        const std::optional<QStringList> &noteIds,
                        const std::optional<AskPersistence> &persistence)
{
    try {
        return startAskStream(makeAskRequest(noteId, messages, noteIds, persistence));
    } catch (...) {
        auto queue = EventQueue<AskStreamEvent>::create();
        queue->finish(std::current_exception());
        return std::make_unique<EventStream<AskStreamEvent>>(queue, nullptr);
    }
}

std::unique_ptr<EventStream<QString>>
WorkspaceAPI::askTextStream(const QString &noteId, const QList<ChatMessage> &messages,
                            const std::optional<QStringList> &noteIds)
{
    auto queue = EventQueue<QString>::create();
    auto forwarder = std::make_unique<AskTextForwarder>(
        askStream(noteId, messages, noteIds, std::nullopt), queue);
    return std::make_unique<EventStream<QString>>(queue, std::move(forwarder));
}

QCoro::Task<QList<ConversationSummary>> WorkspaceAPI::fetchConversations(int limit,
                                                                         CancellationToken token)
{
    const HttpReply reply = co_await exchange(
        makeRequest(QStringLiteral("/api/conversations?limit=") + QString::number(limit), "GET",
                    30s),
        token);
    const QJsonObject object = checkStandard(reply);
    QList<ConversationSummary> conversations;
    for (const QJsonValue &element :
         optionalArray(object, QStringLiteral("conversations")).value_or(QJsonArray())) {
        std::optional<ConversationSummary> summary = ConversationSummary::fromJson(element);
        if (!summary)
            throw VeskoAPIError::invalidResponse();
        conversations.append(std::move(*summary));
    }
    co_return conversations;
}

QCoro::Task<ConversationPage> WorkspaceAPI::fetchConversationMessages(QString id, int limit,
                                                                      CancellationToken token)
{
    const HttpReply reply = co_await exchange(
        makeRequest(QStringLiteral("/api/conversations/") + percentEncodedPathSegment(id)
                        + QStringLiteral("/messages?limit=") + QString::number(limit),
                    "GET", 30s),
        token);
    co_return readRecord<ConversationPage>(checkStandard(reply));
}

QCoro::Task<> WorkspaceAPI::deleteConversation(QString id, CancellationToken token)
{
    const HttpReply reply = co_await exchange(
        makeRequest(QStringLiteral("/api/conversations/") + percentEncodedPathSegment(id), "DELETE",
                    30s),
        token);
    if (reply.isSuccess() && reply.body.trimmed().isEmpty())
        co_return;
    optionalBool(checkStandard(reply), QStringLiteral("success"));
}

QCoro::Task<QString> WorkspaceAPI::renameConversation(QString id, QString title,
                                                      CancellationToken token)
{
    APIRequest request = makeRequest(
        QStringLiteral("/api/conversations/") + percentEncodedPathSegment(id), "PATCH", 30s);
    request.setJsonBody(jsonBytes({ { "title", title } }));
    const HttpReply reply = co_await exchange(std::move(request), token);
    const QJsonObject object = checkStandard(reply);
    if (const auto saved = optionalObject(object, QStringLiteral("conversation")))
        if (const auto savedTitle = optionalString(*saved, QStringLiteral("title"));
            savedTitle && !savedTitle->isEmpty())
            co_return *savedTitle;
    co_return title;
}

} // namespace vesko
