/*
 * Plays the agent service from memory, with canned answers in place of a model. api() seeds a new
 * user if a seeder is set, then picks a handler by path and method. stream() stores the user's
 * messages, stores an answer made from keywords and sends it as timed events; an answer with a
 * plan waits as "pending" until execute() carries it out. Threads are kept per user, while
 * attachments share one table and carry their owner's id, which is checked on use.
 */
#include "dev_agent.h"

#include "multipart_form.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace vesko::devservice {

using namespace Qt::StringLiterals;

namespace {

// 20 MiB (20 * 1024 * 1024). A file of exactly this size is still accepted.
constexpr qint64 kAttachmentLimit = 20'971'520;

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

HttpResponse failure(int status, const QString &message, const QString &code)
{
    return HttpResponse::json(
        status, { { u"success"_s, false }, { u"error"_s, message }, { u"code"_s, code } });
}

HttpResponse notFound()
{
    return failure(404, u"Not found."_s, u"not_found"_s);
}

HttpResponse methodNotAllowed(const QByteArray &allowed)
{
    HttpResponse response
        = failure(405, u"This method is not allowed here."_s, u"method_not_allowed"_s);
    // A 405 answer has to name the methods that would work, which HTTP puts in the Allow header.
    response.setHeader("Allow", allowed);
    return response;
}

// Gives nothing both for malformed JSON and for valid JSON that is not an object, such as `[]`, so
// callers need a single test.
std::optional<QJsonObject> jsonBody(const HttpRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray sseEvent(const QJsonObject &object)
{
    // Compact JSON has no raw line breaks, so one "data:" line holds the whole object. The empty
    // line after it marks the end of the event.
    return "data: " + QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n\n";
}

QJsonObject step(const QString &label, bool done)
{
    return { { u"label"_s, label }, { u"status"_s, done ? u"done"_s : u"needs_approval"_s } };
}

// What the canned agent does with the words of a message: a reply, and a plan when the words ask
// for something to be done.
struct Answer
{
    QString reply;
    std::optional<QJsonObject> plan;
};

// The first matching branch wins, so the order of the branches decides mixed requests: "note the
// meeting" becomes a note, not a calendar event. Keys match anywhere inside a word, which is how
// "mail" also catches "e-mail". Text without a key, empty text included, gets a reply and no plan.
Answer answerTo(const QString &text)
{
    const QString words = text.toLower();
    const auto has = [&words](std::initializer_list<const char *> keys) {
        return std::any_of(keys.begin(), keys.end(), [&words](const char *key) {
            return words.contains(QLatin1String(key));
        });
    };
    // Only the date is computed; the hour is fixed text. On 2 March 2026 this gives
    // "2026-03-03T10:00", and the `timeZone` field of the event says how to read it.
    const QString tomorrow
        = QDateTime::currentDateTime().addDays(1).date().toString(Qt::ISODate) + u"T10:00"_s;
    QJsonObject output;
    QString title;
    QString reply;
    if (has({ "email", "mail" })) {
        title = u"Follow-up e-mail"_s;
        reply = u"Here is a draft of the e-mail. Edit it, then open it in your mail app."_s;
        output = { { u"kind"_s, u"email"_s },
                   { u"to"_s, QJsonArray { u"ada@example.com"_s } },
                   { u"subject"_s, u"Follow-up from our sync"_s },
                   { u"body"_s,
                     u"Hi Ada,\n\nThanks for the time today. As agreed, I'll send the "
                     u"numbers by Friday.\n\nBest"_s } };
    } else if (has({ "note" })) {
        title = u"Save a note"_s;
        reply = u"I wrote this up as a note. Save it to your notes?"_s;
        output = { { u"kind"_s, u"note"_s },
                   { u"title"_s, u"Decisions from the sync"_s },
                   { u"body"_s, u"- Ship the beta on Monday\n- Ada owns the launch e-mail"_s } };
    } else if (has({ "meeting", "invite", "calendar" })) {
        title = u"Book a follow-up"_s;
        reply = u"I can book a follow-up for tomorrow morning."_s;
        output = { { u"kind"_s, u"calendar_event"_s },
                   { u"title"_s, u"Follow-up"_s },
                   { u"start"_s, tomorrow },
                   { u"timeZone"_s, u"UTC"_s },
                   { u"durationMinutes"_s, 30 },
                   { u"attendees"_s, QJsonArray { u"ada@example.com"_s } },
                   { u"description"_s, u"Picking up where we left off."_s } };
    } else if (has({ "task", "todo" })) {
        title = u"Create tasks"_s;
        reply = u"These are the tasks I found. Create them?"_s;
        output
            = { { u"kind"_s, u"tasks"_s },
                { u"provider"_s, u"linear"_s },
                { u"items"_s,
                  QJsonArray { QJsonObject { { u"title"_s, u"Send the numbers"_s } },
                               QJsonObject { { u"title"_s, u"Draft the launch e-mail"_s } } } } };
    } else if (has({ "slack" })) {
        title = u"Post to Slack"_s;
        reply = u"Here is a message for the team channel."_s;
        output = { { u"kind"_s, u"slack_message"_s },
                   { u"text"_s, u"The beta ships on Monday."_s },
                   { u"channel"_s,
                     QJsonObject { { u"id"_s, u"C1"_s },
                                   { u"name"_s, u"general"_s },
                                   { u"type"_s, u"channel"_s } } } };
    } else {
        return { u"Got it. Ask me to draft an e-mail, save a note, book a meeting, create tasks "
                 u"or post to Slack."_s,
                 std::nullopt };
    }
    // execute() later replaces `output` inside this object with what was carried out, so the
    // nesting of turn, plan and output has to stay the same in both places.
    QJsonObject plan { { u"title"_s, title },
                       { u"sources"_s, QJsonArray() },
                       { u"steps"_s,
                         QJsonArray { step(u"Read your request"_s, true),
                                      step(u"Drafted it"_s, true),
                                      step(u"Waiting for your approval"_s, false) } },
                       { u"output"_s, output } };
    return { reply, plan };
}

// Writes a stream's events one after the other, a moment apart (the first at once), then ends
// it; it goes away with the stream or when the client does.
class EventPump : public QObject
{
public:
    // The pump deletes itself when it is finished. The parent covers the other case, an agent
    // destroyed while a stream is still running.
    EventPump(std::shared_ptr<HttpStream> body, QList<QByteArray> events, int delayMs,
              QObject *parent)
        : QObject(parent)
        , m_body(std::move(body))
        , m_events(std::move(events))
    {
        m_timer.setInterval(delayMs);
        connect(&m_timer, &QTimer::timeout, this, &EventPump::next);
        // The first event goes out before the timer starts. With three events, this call writes
        // one, two ticks write the others, and the third tick finds the list empty and ends the
        // stream.
        next();
        m_timer.start();
    }

private:
    void next()
    {
        // Tested before each write, so a client that left drops the remaining events. The end
        // comes one interval after the last event, not together with it.
        if (!m_body->isOpen() || m_events.isEmpty()) {
            m_body->end();
            m_timer.stop();
            deleteLater();
            return;
        }
        m_body->write(m_events.takeFirst());
    }

    std::shared_ptr<HttpStream> m_body;
    QList<QByteArray> m_events;
    QTimer m_timer;
};

} // namespace

DevAgent::DevAgent(int delayMs, QObject *parent)
    : QObject(parent)
    , m_delayMs(std::max(0, delayMs))
{
}

void DevAgent::api(const HttpRequest &request, const QString &userId, const HttpResponder &respond)
{
    // Runs before routing, so a user's first request of whatever kind finds the history in place.
    // The user is marked before the seeder is called, which keeps it to one run each. Without a
    // seeder nobody is marked, so one set later still reaches users who were already here.
    if (m_seeder && !m_seeded.contains(userId)) {
        m_seeded.insert(userId);
        m_seeder(*this, userId);
    }
    // The first two segments are only counted, not compared; choosing this agent by them is left
    // to the caller. A known path with the wrong method gets 405 and an unknown path gets 404.
    const QStringList &s = request.segments;
    const QByteArray &method = request.method;
    if (s.size() == 2) {
        if (method == "GET")
            respond(HttpResponse::json(200, { { u"ok"_s, true } }));
        else if (method == "POST")
            stream(request, userId, respond);
        else
            respond(methodNotAllowed("GET, POST"));
    } else if (s.size() == 3 && s[2] == u"thread") {
        if (method == "GET")
            thread(request, userId, respond);
        else
            respond(methodNotAllowed("GET"));
    } else if (s.size() == 4 && s[2] == u"messages") {
        if (method == "PATCH")
            patchMessage(request, userId, s[3], respond);
        else if (method == "DELETE")
            deleteMessage(userId, s[3], respond);
        else
            respond(methodNotAllowed("PATCH, DELETE"));
    } else if (s.size() == 5 && s[2] == u"messages" && s[4] == u"execute") {
        if (method == "POST")
            execute(request, userId, s[3], respond);
        else
            respond(methodNotAllowed("POST"));
    } else if (s.size() == 3 && s[2] == u"attachments") {
        if (method == "POST")
            upload(request, userId, respond);
        else
            respond(methodNotAllowed("POST"));
    } else if (s.size() == 4 && s[2] == u"attachments") {
        if (method == "GET")
            download(userId, s[3], respond);
        else
            respond(methodNotAllowed("GET"));
    } else {
        respond(notFound());
    }
}

// Returns a pointer into the stored list, so edits through it change the thread itself. It holds
// only until messages are added to or removed from that thread; look the message up again after
// any wait, as execute() does.
QJsonObject *DevAgent::message(const QString &userId, const QString &id)
{
    auto thread = m_threads.find(userId);
    if (thread == m_threads.end())
        return nullptr;
    for (QJsonObject &stored : *thread) {
        if (stored.value(u"id"_s).toString() == id)
            return &stored;
    }
    return nullptr;
}

QJsonObject DevAgent::store(const QString &userId, QJsonObject message)
{
    message.insert(u"conversationId"_s, QString(u"act-"_s + userId));
    // One counter serves all users. Numbers within a thread rise but can have gaps: two messages
    // of one user may get 4 and 6 when another user's message took 5. thread() relies on that
    // rising order for paging.
    message.insert(u"seq"_s, ++m_sequence);
    message.insert(u"createdAt"_s, nowText());
    m_threads[userId].append(message);
    return message;
}

QJsonObject DevAgent::addAttachment(const QString &userId, QJsonObject record,
                                    const QByteArray &data)
{
    // Messages and attachments draw on the same counter, so att-7 may be followed by msg-8. The
    // prefix tells the two kinds apart.
    record.insert(u"id"_s, u"att-%1"_s.arg(m_nextId++));
    record.insert(u"size"_s, data.size());
    m_attachments.insert(record.value(u"id"_s).toString(), { record, data, userId });
    return record;
}

QJsonObject DevAgent::addMessage(const QString &userId, QJsonObject message,
                                 const QDateTime &createdAt)
{
    message.insert(u"id"_s, u"msg-%1"_s.arg(m_nextId++));
    message = store(userId, message);
    // store() has just stamped the present time, so the wanted date goes in afterwards and the
    // last entry is overwritten with it. `seq` still follows the order of the calls, so messages
    // with past dates must be added oldest first.
    message.insert(u"createdAt"_s, createdAt.toUTC().toString(Qt::ISODateWithMs));
    m_threads[userId].last() = message;
    return message;
}

void DevAgent::thread(const HttpRequest &request, const QString &userId,
                      const HttpResponder &respond)
{
    bool limitOk = false;
    // A limit that is not a number parses as 0 and is clamped to 1 here, but `limitOk` then
    // selects the default of 40 below. Real numbers are held to 1 to 200: 0 gives 1 and 500 gives
    // 200.
    const int limit = std::clamp(request.query.queryItemValue(u"limit"_s).toInt(&limitOk), 1, 200);
    const QString beforeText = request.query.queryItemValue(u"before"_s);
    bool beforeOk = false;
    const qint64 before = beforeText.toLongLong(&beforeOk);
    const QList<QJsonObject> all = m_threads.value(userId);
    QList<QJsonObject> older;
    for (const QJsonObject &stored : all) {
        // `before` is exclusive. Without a readable value nothing is filtered out, which gives the
        // newest page.
        if (!beforeOk || stored.value(u"seq"_s).toInteger() < before)
            older.append(stored);
    }
    const qsizetype count = limitOk ? limit : 40;
    // Takes the end of the list, still oldest first. With seq 1 to 100 and the default count,
    // start is 60 and the page holds 61 to 100. Asking again with before=61 leaves 60 messages,
    // start is 20 and the page holds 21 to 60. `hasMore` turns false once start reaches 0.
    const qsizetype start = std::max<qsizetype>(0, older.size() - count);
    QJsonArray page;
    for (qsizetype i = start; i < older.size(); ++i)
        page.append(older.at(i));
    respond(HttpResponse::json(200, { { u"messages"_s, page }, { u"hasMore"_s, start > 0 } }));
}

void DevAgent::stream(const HttpRequest &request, const QString &userId,
                      const HttpResponder &respond)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body || !body->value(u"messages"_s).isArray()) {
        respond(failure(400, u"Send the messages of the turn."_s, u"invalid_request"_s));
        return;
    }
    // The batch is stored as it arrives; a message sent again (after a failed turn) is kept once
    // under the id the client gave it.
    QStringList clientIds;
    QString lastText;
    bool failBeforeAck = false;
    bool failAfterAck = false;
    for (const QJsonValue &value : body->value(u"messages"_s).toArray()) {
        const QJsonObject item = value.toObject();
        const QString clientId = item.value(u"id"_s).toString();
        const QString text = item.value(u"text"_s).toString();
        // An item without an id can't be acknowledged, so it is passed over whole, and its text
        // does not count for the answer either.
        if (clientId.isEmpty())
            continue;
        lastText = text;
        // "#fail" is also the beginning of "#fail-before-ack", so the longer marker has to be
        // tested first and then rules out the shorter one. From the message that carries it
        // onwards nothing more is stored, though earlier messages of the batch stay.
        failBeforeAck = failBeforeAck || text.contains(u"#fail-before-ack"_s);
        failAfterAck = failAfterAck || (text.contains(u"#fail"_s) && !failBeforeAck);
        if (failBeforeAck)
            continue;
        // Added before the test for a known message, so that one sent again is acknowledged too,
        // even though it isn't stored a second time.
        clientIds.append(clientId);
        // Read anew for each item, so an id repeated within one batch is caught as well. Seeded
        // messages have no `clientId` and never match, since empty ids were skipped above.
        const auto &thread = m_threads.value(userId);
        const bool known = std::any_of(thread.cbegin(), thread.cend(), [&](const QJsonObject &m) {
            return m.value(u"clientId"_s).toString() == clientId;
        });
        if (known)
            continue;
        QJsonObject stored { { u"id"_s, u"msg-%1"_s.arg(m_nextId++) },
                             { u"clientId"_s, clientId },
                             { u"role"_s, u"user"_s },
                             { u"text"_s, text } };
        QJsonArray attachments;
        for (const QJsonValue &id : item.value(u"attachments"_s).toArray()) {
            const auto found = m_attachments.constFind(id.toString());
            // An unknown id and one that belongs to another user are both dropped without an
            // error. The message gets a copy of the record, never the bytes, which download()
            // serves.
            if (found != m_attachments.cend() && found->userId == userId)
                attachments.append(found->record);
        }
        if (!attachments.isEmpty())
            stored.insert(u"attachments"_s, attachments);
        // The client sends the quote as three flat fields and it is stored as one object. Role and
        // text are kept as sent, without looking up the quoted message, so the quote survives its
        // deletion.
        if (item.contains(u"replyTo"_s))
            stored.insert(u"replyTo"_s,
                          QJsonObject { { u"id"_s, item.value(u"replyTo"_s) },
                                        { u"role"_s, item.value(u"replyToRole"_s) },
                                        { u"text"_s, item.value(u"replyToText"_s) } });
        store(userId, stored);
    }

    // The answer is stored now, so that a page read while the stream still runs has it.
    const Answer answer = answerTo(lastText);
    QJsonObject turn { { u"reply"_s, answer.reply } };
    if (answer.plan)
        turn.insert(u"plan"_s, *answer.plan);
    QJsonObject reply;
    // A failed turn leaves no assistant message behind. `reply` then stays empty, which is fine
    // because the "turn" event that reads it is sent only on success.
    if (!failBeforeAck && !failAfterAck) {
        QJsonObject assistant { { u"id"_s, u"msg-%1"_s.arg(m_nextId++) },
                                { u"role"_s, u"assistant"_s },
                                { u"text"_s, answer.reply },
                                { u"turn"_s, turn } };
        // execute() accepts a message only while this says "pending", so an answer without a plan
        // can't be executed.
        if (answer.plan)
            assistant.insert(u"planState"_s, u"pending"_s);
        reply = store(userId, assistant);
    }

    QList<QByteArray> events;
    if (failBeforeAck) {
        events.append(
            sseEvent({ { u"type"_s, u"error"_s }, { u"message"_s, u"The agent failed."_s } }));
    } else {
        // A full turn with a plan sends ack, reply, plan_started and turn, in that order. With
        // "#fail" the client gets ack, reply and error, so it has seen text that no later page
        // will contain.
        events.append(sseEvent(
            { { u"type"_s, u"ack"_s }, { u"ids"_s, QJsonArray::fromStringList(clientIds) } }));
        events.append(sseEvent({ { u"type"_s, u"reply"_s }, { u"text"_s, answer.reply } }));
        if (failAfterAck) {
            events.append(
                sseEvent({ { u"type"_s, u"error"_s }, { u"message"_s, u"The agent failed."_s } }));
        } else {
            if (answer.plan)
                events.append(sseEvent({ { u"type"_s, u"plan_started"_s } }));
            events.append(sseEvent({ { u"type"_s, u"turn"_s },
                                     { u"turn"_s, turn },
                                     { u"messageId"_s, reply.value(u"id"_s) },
                                     { u"createdAt"_s, reply.value(u"createdAt"_s) } }));
        }
    }

    HttpResponse response;
    response.setHeader("Content-Type", "text/event-stream");
    const int delay = m_delayMs;
    // Captures the events by value, because the stream may be started after this function has
    // returned.
    response.streamStart = [events, delay, this](std::shared_ptr<HttpStream> body) {
        new EventPump(body, events, delay, this);
    };
    respond(std::move(response));
}

void DevAgent::patchMessage(const HttpRequest &request, const QString &userId, const QString &id,
                            const HttpResponder &respond)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    QJsonObject *stored = message(userId, id);
    // The body is checked before the message, so bad JSON gives 400 even when the id is unknown.
    if (!body) {
        respond(failure(400, u"The request body is not a JSON object."_s, u"invalid_json"_s));
        return;
    }
    if (!stored) {
        respond(notFound());
        return;
    }
    if (body->contains(u"part"_s)) {
        // Object keys are text, so part 1 becomes "1". A string reaction sets or replaces the
        // entry for that part; null, another type or a missing value removes it. A `part` that is
        // not a number counts as 0.
        const QString part = QString::number(body->value(u"part"_s).toInt());
        QJsonObject reactions = stored->value(u"reactions"_s).toObject();
        if (body->value(u"reaction"_s).isString())
            reactions.insert(part, body->value(u"reaction"_s));
        else
            reactions.remove(part);
        stored->insert(u"reactions"_s, reactions);
    }
    // Stored as sent, with no check of the value. Anything other than "pending" makes execute()
    // refuse the plan with 409.
    if (body->contains(u"planState"_s))
        stored->insert(u"planState"_s, body->value(u"planState"_s));
    if (body->value(u"doneInfo"_s).isObject())
        stored->insert(u"doneInfo"_s, body->value(u"doneInfo"_s));
    respond(HttpResponse::json(200, { { u"success"_s, true }, { u"message"_s, *stored } }));
}

void DevAgent::deleteMessage(const QString &userId, const QString &id, const HttpResponder &respond)
{
    auto thread = m_threads.find(userId);
    if (thread == m_threads.end()) {
        respond(notFound());
        return;
    }
    // Only the user's own words can be deleted. The id of an assistant message removes nothing and
    // gets the same 404 as an unknown id.
    const qsizetype removed = thread->removeIf([&id](const QJsonObject &stored) {
        return stored.value(u"id"_s).toString() == id
            && stored.value(u"role"_s).toString() == u"user";
    });
    respond(removed > 0 ? HttpResponse::json(200, { { u"success"_s, true } }) : notFound());
}

void DevAgent::execute(const HttpRequest &request, const QString &userId, const QString &id,
                       const HttpResponder &respond)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    const QJsonObject *stored = message(userId, id);
    if (!body || !body->value(u"output"_s).isObject()) {
        respond(failure(400, u"Send the output to carry out."_s, u"invalid_request"_s));
        return;
    }
    if (!stored) {
        respond(notFound());
        return;
    }
    // Messages without a plan have no `planState`, so they end up here as well and not only plans
    // already carried out.
    if (stored->value(u"planState"_s).toString() != u"pending") {
        respond(failure(409, u"This plan was already handled."_s, u"not_pending"_s));
        return;
    }
    const QJsonObject output = body->value(u"output"_s).toObject();
    // Carrying a plan out takes a moment, as it does with the real tools.
    QTimer::singleShot(m_delayMs * 2, this, [this, userId, id, output, respond] {
        QJsonObject *current = message(userId, id);
        if (!current) {
            respond(notFound());
            return;
        }
        // The captured `output` is const in this lambda, so carryOut() gets a copy, and what it
        // leaves there is what goes into the plan.
        QJsonObject carried = output;
        const QJsonObject doneInfo = m_results.carryOut(carried);
        // Reading a nested JSON object gives a copy, so each level has to be put back from the
        // inside out: output into plan, plan into turn, turn into the message. Leaving out one
        // step would lose the change.
        QJsonObject turn = current->value(u"turn"_s).toObject();
        QJsonObject plan = turn.value(u"plan"_s).toObject();
        plan.insert(u"output"_s, carried);
        turn.insert(u"plan"_s, plan);
        current->insert(u"turn"_s, turn);
        current->insert(u"planState"_s, u"done"_s);
        current->insert(u"doneInfo"_s, doneInfo);
        respond(HttpResponse::json(200, { { u"success"_s, true }, { u"message"_s, *current } }));
    });
}

void DevAgent::upload(const HttpRequest &request, const QString &userId,
                      const HttpResponder &respond)
{
    const std::optional<MultipartForm> form
        = MultipartForm::parse(request.header("content-type"), request.body);
    // A body that isn't a readable form and a form without a "file" part both end in the same 400.
    const MultipartForm::Part *file = form ? form->part(u"file"_s) : nullptr;
    if (!file) {
        respond(failure(400, u"Send the file as \"file\"."_s, u"invalid_request"_s));
        return;
    }
    if (file->data.size() > kAttachmentLimit) {
        respond(failure(413, u"Too large to send"_s, u"too_large"_s));
        return;
    }
    const QString mime = file->contentType.isEmpty() ? u"application/octet-stream"_s
                                                     : QString::fromLatin1(file->contentType);
    // The kind follows the declared type alone, not the content: "image/png" is an image, while a
    // picture sent without a type is a plain file.
    QJsonObject record { { u"id"_s, u"att-%1"_s.arg(m_nextId++) },
                         { u"kind"_s, mime.startsWith(u"image/"_s) ? u"image"_s : u"file"_s },
                         { u"name"_s, file->fileName.value_or(u"file"_s) },
                         { u"mime"_s, mime },
                         { u"size"_s, file->data.size() } };
    // Width and height are optional and taken from the form as given. Without the field the key is
    // left out, so a reader can tell "not known" from 0.
    if (const auto width = form->field(u"width"_s))
        record.insert(u"width"_s, width->toInt());
    if (const auto height = form->field(u"height"_s))
        record.insert(u"height"_s, height->toInt());
    m_attachments.insert(record.value(u"id"_s).toString(), { record, file->data, userId });
    respond(HttpResponse::json(200, { { u"success"_s, true }, { u"attachment"_s, record } }));
}

void DevAgent::download(const QString &userId, const QString &id, const HttpResponder &respond)
{
    const auto found = m_attachments.constFind(id);
    // Another user's attachment gets the same answer as one that doesn't exist, so the caller
    // can't tell the two apart.
    if (found == m_attachments.cend() || found->userId != userId) {
        respond(notFound());
        return;
    }
    HttpResponse response;
    response.body = found->data;
    response.setHeader("Content-Type", found->record.value(u"mime"_s).toString().toLatin1());
    respond(std::move(response));
}

} // namespace vesko::devservice
