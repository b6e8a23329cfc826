/*
 * Answers questions over a user's notes and keeps the exchanges as conversations in memory. A chat
 * request picks the question and the notes in scope, composes the whole answer at once and stores
 * both sides if asked to persist; a timer then sends the finished text out in small events. The
 * conversation requests read and change the same hash, which is keyed by conversation id across
 * users, so a lookup for one user has to check the owner. Pointers into that hash are used only
 * until the next insertion, since an insertion can move its entries.
 */
#include "dev_ask.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace vesko::devservice {

namespace {

// Messages kept per conversation; addMessage() drops the oldest beyond this.
constexpr int kMaxMessages = 1000;

// UTC with milliseconds has a fixed width, so comparing two of these texts compares the times. The
// sort in conversations() relies on that.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

HttpResponse failure(int status, const QString &message, const QString &code)
{
    return HttpResponse::json(status,
                              { { QStringLiteral("success"), false },
                                { QStringLiteral("error"), message },
                                { QStringLiteral("code"), code } });
}

HttpResponse notFound(const QString &message)
{
    return failure(404, message, QStringLiteral("not_found"));
}

// HTTP wants a 405 answer to name the methods that are allowed, hence the Allow header.
HttpResponse methodNotAllowed(const QByteArray &allowed)
{
    HttpResponse response = failure(405, QStringLiteral("This method is not allowed here."),
                                    QStringLiteral("method_not_allowed"));
    response.setHeader("Allow", allowed);
    return response;
}

// Gives nothing for malformed JSON and also for valid JSON that is not an object, such as an
// array, so callers have one case to refuse.
std::optional<QJsonObject> jsonBody(const HttpRequest &request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// A blank line ends an event. Compact JSON holds no raw line break, because those inside strings
// are escaped, so a text with several lines still fits one data line.
QByteArray sseEvent(const QJsonObject &object)
{
    return "data: " + QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n\n";
}

// The first sentence of a text, or its first 120 characters.
QString firstSentence(const QString &text)
{
    const QString flat = text.simplified();
    const qsizetype end = flat.indexOf(QLatin1String(". "));
    // The cut keeps the full stop: in "Done. Next" the separator is at 4 and left(5) gives
    // "Done.". A text without ". " is taken whole.
    QString sentence = end > 0 ? flat.left(end + 1) : flat;
    // 117 characters and three dots make 120; trimming can leave the result a little shorter.
    if (sentence.size() > 120)
        sentence = sentence.left(117).trimmed() + QStringLiteral("...");
    return sentence;
}

// A title on one line, at most 60 characters.
QString titleOf(const QString &question)
{
    QString title = question.simplified();
    if (title.size() > 60)
        title = title.left(57).trimmed() + QStringLiteral("...");
    return title.isEmpty() ? QStringLiteral("New chat") : title;
}

} // namespace

DevAsk::DevAsk(NotesOf notes, Options options, QObject *parent)
    : QObject(parent)
    , m_notes(std::move(notes))
    , m_options(options)
{
}

// Composes Markdown from the notes alone; the question is quoted but does not affect which notes
// or items appear. The notes are taken in the order given, so the first ones fill the list and the
// closing line.
QString DevAsk::answer(const QString &question, const QList<QJsonObject> &notes)
{
    const QString asked = question.simplified();
    // Past this return there is at least one note, which notes.first() at the end needs.
    if (notes.isEmpty())
        return QStringLiteral("## No notes in scope\n\nThere are no meetings to answer **\"")
            + asked + QStringLiteral("\"** from. Try a wider date range.");
    QStringList lines;
    lines << QStringLiteral("## What the notes say") << QString()
          << QStringLiteral("You asked: *") + asked + QLatin1Char('*') << QString()
          << QStringLiteral("Across **") + QString::number(notes.size())
            + (notes.size() == 1 ? QStringLiteral(" note") : QStringLiteral(" notes"))
            + QStringLiteral("**:")
          << QString();
    // Only the first five notes are listed, while the count above covers the whole scope: 12 notes
    // give "12 notes" and five bullets.
    for (const QJsonObject &note : notes.mid(0, 5)) {
        const QString summary = firstSentence(note.value(QStringLiteral("summary")).toString());
        lines << QStringLiteral("- **") + note.value(QStringLiteral("title")).toString()
                + QStringLiteral("**: ")
                + (summary.isEmpty() ? QStringLiteral("No summary yet.") : summary);
    }
    QStringList items;
    for (const QJsonObject &note : notes) {
        for (const QJsonValue &item : note.value(QStringLiteral("actionItems")).toArray()) {
            const QString text = item.toObject().value(QStringLiteral("text")).toString();
            // The size of the list so far is both the limit and the number: with one item kept,
            // the next becomes "2. ...". Items without text use up no number.
            if (!text.isEmpty() && items.size() < 3)
                items << QString::number(items.size() + 1) + QStringLiteral(". ") + text;
        }
    }
    if (!items.isEmpty())
        lines << QString() << QStringLiteral("Next steps:") << items;
    lines << QString()
          << QStringLiteral("**In short:** ")
            + firstSentence(notes.first().value(QStringLiteral("summary")).toString());
    return lines.join(QLatin1Char('\n'));
}

// Returns null for an unknown id and for another user's conversation alike, so callers answer 404
// in both cases and do not reveal that the id exists. The pointer goes into the hash and must not
// be kept across an insertion or removal.
DevAsk::Conversation *DevAsk::owned(const QString &userId, const QString &id)
{
    const auto found = m_conversations.find(id);
    if (found == m_conversations.end() || found->userId != userId)
        return nullptr;
    return &found.value();
}

// updatedAt repeats the time of the last message, so renaming a conversation neither changes it
// nor moves the conversation in the list. Without messages the preview stays empty.
QJsonObject DevAsk::summary(const Conversation &conversation) const
{
    QString preview;
    if (!conversation.messages.isEmpty())
        preview
            = firstSentence(conversation.messages.last().value(QStringLiteral("text")).toString());
    return { { QStringLiteral("id"), conversation.id },
             { QStringLiteral("mode"), QStringLiteral("ask") },
             { QStringLiteral("title"), conversation.title },
             { QStringLiteral("scope"), conversation.scope },
             { QStringLiteral("createdAt"), conversation.createdAt },
             { QStringLiteral("updatedAt"), conversation.lastMessageAt },
             { QStringLiteral("lastMessageAt"), conversation.lastMessageAt },
             { QStringLiteral("preview"), preview } };
}

// Message ids come from one counter for all conversations, while seq starts at 1 in each of them.
// The conversation is changed in place, and its lastMessageAt takes the same time as the message.
QJsonObject DevAsk::addMessage(Conversation &conversation, const QString &role, const QString &text)
{
    const QString now = nowText();
    QJsonObject message { { QStringLiteral("id"),
                            QString(QStringLiteral("msg-") + QString::number(m_nextMessage++)) },
                          { QStringLiteral("conversationId"), conversation.id },
                          { QStringLiteral("seq"), conversation.messages.size() + 1 },
                          { QStringLiteral("role"), role },
                          { QStringLiteral("text"), text },
                          { QStringLiteral("createdAt"), now } };
    conversation.messages.append(message);
    if (conversation.messages.size() > kMaxMessages)
        conversation.messages.removeFirst();
    conversation.lastMessageAt = now;
    return message;
}

// The checks run before anything is stored: a bad body, an empty question, an unknown note or an
// unknown conversation is refused without leaving a new conversation or message behind.
void DevAsk::chat(const HttpRequest &request, const QString &userId, const QString &noteId,
                  const HttpResponder &respond)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body) {
        respond(failure(400, QStringLiteral("The request body is not a JSON object."),
                        QStringLiteral("invalid_json")));
        return;
    }
    const QJsonArray messages = body->value(QStringLiteral("messages")).toArray();
    QString question;
    // Each user message overwrites the one before, so the last one is the question; earlier turns
    // in the request are not used.
    for (const QJsonValue &message : messages) {
        if (message.toObject().value(QStringLiteral("role")) == QStringLiteral("user"))
            question = message.toObject().value(QStringLiteral("text")).toString();
    }
    if (question.trimmed().isEmpty()) {
        respond(failure(400, QStringLiteral("Ask a question."), QStringLiteral("no_question")));
        return;
    }

    const QList<QJsonObject> all = m_notes(userId);
    QList<QJsonObject> scope;
    // A note id in the path wins over noteIds in the body, which counts only for "all".
    if (noteId != QLatin1String("all")) {
        const auto found = std::find_if(all.cbegin(), all.cend(), [&](const QJsonObject &note) {
            return note.value(QStringLiteral("id")).toString() == noteId;
        });
        if (found == all.cend()) {
            respond(notFound(QStringLiteral("Note not found.")));
            return;
        }
        scope.append(*found);
    } else if (body->value(QStringLiteral("noteIds")).isArray()) {
        // Looping over the user's own notes keeps their order and passes over unknown ids without
        // an error. An empty noteIds array selects nothing, unlike a missing one, which selects
        // all notes.
        QSet<QString> wanted;
        for (const QJsonValue &id : body->value(QStringLiteral("noteIds")).toArray())
            wanted.insert(id.toString());
        for (const QJsonObject &note : all) {
            if (wanted.contains(note.value(QStringLiteral("id")).toString()))
                scope.append(note);
        }
    } else {
        scope = all;
    }

    Conversation *conversation = nullptr;
    // A missing or non-boolean value counts as false; the answer is then streamed without a
    // conversation event and nothing is stored.
    const bool persist = body->value(QStringLiteral("persist")).toBool();
    if (persist) {
        const QString wanted = body->value(QStringLiteral("conversationId")).toString();
        if (!wanted.isEmpty()) {
            conversation = owned(userId, wanted);
            if (!conversation) {
                respond(notFound(QStringLiteral("Conversation not found.")));
                return;
            }
        } else {
            Conversation made;
            made.id = QStringLiteral("conv-") + QString::number(m_nextConversation++);
            made.userId = userId;
            made.title = titleOf(question);
            made.createdAt = nowText();
            made.lastMessageAt = made.createdAt;
            // This points at the stored entry, not at the local copy, so that the changes below
            // are kept.
            conversation = &m_conversations.insert(made.id, made).value();
        }
        // The scope is replaced with each question, so a continued conversation shows the one sent
        // last.
        conversation->scope = body->value(QStringLiteral("scope")).toObject();
        addMessage(*conversation, QStringLiteral("user"), question);
    }

    const QString text = answer(question, scope);
    QList<QByteArray> pieces;
    // The conversation event goes first, so that the client knows the id of a new conversation
    // before any text arrives and can send it back with the next question.
    if (conversation)
        pieces.append(sseEvent({ { QStringLiteral("conversationId"), conversation->id },
                                 { QStringLiteral("title"), conversation->title } }));
    // pieceSize must be positive, or the loop would not advance. With 18, a text of 40 characters
    // gives pieces of 18, 18 and 4.
    for (qsizetype at = 0; at < text.size(); at += m_options.pieceSize)
        pieces.append(sseEvent({ { QStringLiteral("text"), text.mid(at, m_options.pieceSize) } }));
    pieces.append("data: [DONE]\n\n");
    // Stored before the first piece is sent, so the history holds the full answer even if the
    // client leaves halfway.
    if (conversation)
        addMessage(*conversation, QStringLiteral("assistant"), text);

    HttpResponse response;
    response.setHeader("Content-Type", "text/event-stream");
    const auto gap = m_options.pieceGap;
    // The guarded pointer covers a stream that starts after this object has been destroyed.
    QPointer<DevAsk> self(this);
    response.streamStart = [self, pieces, gap](std::shared_ptr<HttpStream> stream) {
        if (!self)
            return;
        // The timer belongs to this object and goes with it. Its connection holds the stream, the
        // pieces and the position, so deleting the timer also lets go of those.
        auto *timer = new QTimer(self);
        auto next = std::make_shared<qsizetype>(0);
        timer->setInterval(gap);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, stream, pieces, next] {
            // The first piece goes out after one interval, and the tick after the last piece ends
            // the stream. If the client has left, the next tick cleans up. The timer's own handler
            // is still running here, so it must be deleted later and not at once.
            if (!stream->isOpen() || *next >= pieces.size()) {
                stream->end();
                timer->deleteLater();
                timer->stop();
                return;
            }
            stream->write(pieces.at((*next)++));
        });
        timer->start();
    };
    respond(std::move(response));
}

// Runs at the start of each conversations request, so a user's saved chats exist before the first
// list is built.
void DevAsk::seedConversations(const QString &userId)
{
    if (!m_options.seedChats || m_seeded.contains(userId))
        return;
    // Marked before the file is read: a resource that cannot be opened is not tried again, and
    // saved chats the user has deleted do not come back.
    m_seeded.insert(userId);
    QFile file(QStringLiteral(":/devservice/ask_conversations.json"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Reads at most 1 MiB; a longer file would be cut off, fail to parse and give no chats.
    const QJsonArray seeds = QJsonDocument::fromJson(file.read(1 << 20))
                                 .object()
                                 .value(QStringLiteral("conversations"))
                                 .toArray();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QJsonValue &value : seeds) {
        const QJsonObject seed = value.toObject();
        Conversation made;
        made.id = QStringLiteral("conv-") + QString::number(m_nextConversation++);
        made.userId = userId;
        made.title = seed.value(QStringLiteral("title")).toString();
        Conversation &kept = m_conversations.insert(made.id, made).value();
        addMessage(kept, QStringLiteral("user"), seed.value(QStringLiteral("question")).toString());
        addMessage(kept, QStringLiteral("assistant"),
                   seed.value(QStringLiteral("answer")).toString());
        // addMessage() has just stamped the present time on the messages and the conversation, so
        // the past time must be written after it. hoursAgo may be a fraction: 1.5 goes 5400
        // seconds back.
        const QString at
            = now.addSecs(-qint64(seed.value(QStringLiteral("hoursAgo")).toDouble() * 3600))
                  .toString(Qt::ISODateWithMs);
        kept.createdAt = at;
        kept.lastMessageAt = at;
        for (QJsonObject &message : kept.messages)
            message.insert(QStringLiteral("createdAt"), at);
    }
}

// Routes by path length, with "api" and "conversations" as the first two segments: two are the
// list, three one conversation, and four ending in "messages" its messages.
void DevAsk::conversations(const HttpRequest &request, const QString &userId,
                           const HttpResponder &respond)
{
    seedConversations(userId);
    const QStringList &s = request.segments;
    const QByteArray &method = request.method;
    if (s.size() == 2) {
        if (method != "GET") {
            respond(methodNotAllowed("GET"));
            return;
        }
        bool ok = false;
        int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        // A missing, unreadable or non-positive limit falls back to 50.
        if (!ok || limit <= 0)
            limit = 50;
        QList<const Conversation *> mine;
        for (const Conversation &conversation : std::as_const(m_conversations)) {
            if (conversation.userId == userId)
                mine.append(&conversation);
        }
        // The hash has no useful order. Sorting before the cut below makes the limit drop the
        // conversations that have been quiet longest.
        std::sort(mine.begin(), mine.end(), [](const Conversation *a, const Conversation *b) {
            return a->lastMessageAt > b->lastMessageAt;
        });
        QJsonArray list;
        for (const Conversation *conversation : mine.mid(0, limit))
            list.append(summary(*conversation));
        respond(HttpResponse::json(
            200,
            { { QStringLiteral("success"), true }, { QStringLiteral("conversations"), list } }));
        return;
    }
    // value() gives an empty text if the segment is missing, which matches no stored id, as those
    // begin with "conv-".
    Conversation *conversation = owned(userId, s.value(2));
    if (!conversation) {
        respond(notFound(QStringLiteral("Conversation not found.")));
        return;
    }
    if (s.size() == 4 && s[3] == QLatin1String("messages")) {
        if (method != "GET") {
            respond(methodNotAllowed("GET"));
            return;
        }
        bool ok = false;
        int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit <= 0)
            limit = 50;
        const QList<QJsonObject> &all = conversation->messages;
        // Picks the newest messages but keeps them oldest first: with 120 stored and a limit of
        // 50, first is 70, the last 50 are sent and hasMore is true. With 30 stored, first is 0
        // and all are sent.
        const qsizetype first = std::max<qsizetype>(0, all.size() - limit);
        QJsonArray page;
        for (qsizetype i = first; i < all.size(); ++i)
            page.append(all.at(i));
        respond(HttpResponse::json(200,
                                   { { QStringLiteral("success"), true },
                                     { QStringLiteral("messages"), page },
                                     { QStringLiteral("hasMore"), first > 0 } }));
        return;
    }
    if (s.size() != 3) {
        respond(notFound(QStringLiteral("Not found.")));
        return;
    }
    if (method == "DELETE") {
        m_conversations.remove(conversation->id);
        respond(HttpResponse::json(200, { { QStringLiteral("success"), true } }));
    } else if (method == "PATCH") {
        const std::optional<QJsonObject> body = jsonBody(request);
        // A bad body, a missing title and one made of blanks all end as an empty text, refused in
        // one place.
        const QString title
            = body ? body->value(QStringLiteral("title")).toString().simplified() : QString();
        if (title.isEmpty()) {
            respond(failure(400, QStringLiteral("A title is needed."),
                            QStringLiteral("invalid_title")));
            return;
        }
        conversation->title = title.left(80);
        respond(HttpResponse::json(200,
                                   { { QStringLiteral("success"), true },
                                     { QStringLiteral("conversation"), summary(*conversation) } }));
    } else {
        respond(methodNotAllowed("PATCH, DELETE"));
    }
}

} // namespace vesko::devservice
