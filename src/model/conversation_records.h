#pragma once

#include "model/agent_records.h"
#include "model/wire_reader.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The records in which the service hands back saved conversations and the Act thread. They are
// read leniently (see wire_reader.h for the reading modes); only the scope is also written.
namespace vesko {

class JsonWriter;

enum class ConversationRole { user, assistant };
QString rawValue(ConversationRole role);
// Strict: any other string gives none. The readers below never use it; they map "user" to
// `user` and every other string to `assistant`.
std::optional<ConversationRole> conversationRoleFromRawValue(QStringView raw);

// The filters an Ask question was asked over.
struct ConversationScope
{
    std::optional<QString> dateRange;
    std::optional<QStringList> meetingIds;
    std::optional<QStringList> participants;

    static ConversationScope read(const QJsonObject &object);
    static std::optional<ConversationScope> fromJson(const QJsonValue &value);
    // Each member only when present; never null.
    void writeJson(JsonWriter &writer) const;
    QJsonObject toJson() const;

    friend bool operator==(const ConversationScope &, const ConversationScope &) = default;
};

// One saved Ask conversation as the service lists it. The timestamps stay as sent.
struct ConversationSummary
{
    QString id;
    QString mode = QStringLiteral("ask");
    QString title;
    ConversationScope scope;
    QString createdAt;
    QString updatedAt;
    QString lastMessageAt;
    QString preview;

    static ConversationSummary read(const QJsonObject &object);
    static std::optional<ConversationSummary> fromJson(const QJsonValue &value);

    friend bool operator==(const ConversationSummary &, const ConversationSummary &) = default;
};

// The message that a message answers.
struct ConversationReplyRef
{
    QString id;
    ConversationRole role = ConversationRole::assistant;
    QString text;

    static ConversationReplyRef read(const QJsonObject &object);

    friend bool operator==(const ConversationReplyRef &, const ConversationReplyRef &) = default;
};

// A file or image attached to a message.
struct ConversationAttachment
{
    enum class Kind { image, file };

    QString id;
    Kind kind = Kind::file;
    QString name;
    QString mime;
    qint64 size = 0; // bytes; a negative number stays negative
    std::optional<qint64> width; // pixels, only when above 0
    std::optional<qint64> height;

    static ConversationAttachment read(const QJsonObject &object);
    static std::optional<ConversationAttachment> fromJson(const QJsonValue &value);

    friend bool operator==(const ConversationAttachment &, const ConversationAttachment &)
        = default;
};

// One message of a saved Ask conversation or of the Act thread. Only Act messages carry a turn,
// a plan state and a result.
struct ConversationMessage
{
    QString id;
    // The id the application gave a user message it sent, when the service stores the message
    // under an id of its own.
    std::optional<QString> clientId;
    QString conversationId;
    qint64 seq = 0;
    ConversationRole role = ConversationRole::assistant;
    QString text;
    std::optional<AgentTurn> turn;
    std::optional<PlanState> planState;
    std::optional<PlanDoneInfo> doneInfo;
    QString createdAt;
    std::optional<ConversationReplyRef> replyTo;
    std::optional<QString> reaction;
    // One emoji per part of the message, keyed by the part number as the service sent it.
    std::optional<QMap<QString, QString>> reactions;
    QList<ConversationAttachment> attachments;

    static ConversationMessage read(const QJsonObject &object);
    static std::optional<ConversationMessage> fromJson(const QJsonValue &value);

    friend bool operator==(const ConversationMessage &, const ConversationMessage &) = default;
};

// One row of a page while it is read: a "divider" row holds no message.
struct ConversationPageRow
{
    std::optional<ConversationMessage> message;

    static ConversationPageRow read(const QJsonValue &value);
};

// One page of messages, oldest first.
struct ConversationPage
{
    QList<ConversationMessage> messages;
    bool hasMore = false;
    // Rows that could not be read and were left out, and the ids of those whose "id" could still
    // be read. A reader merging the page must not take a message it holds for deleted because
    // its row was left out.
    int droppedRows = 0;
    QStringList droppedIds;
    // The smallest sequence number of any row, left out or not: the cursor of the page before
    // this one, so that paging moves past a page whose rows all fail.
    std::optional<qint64> firstSeq;

    // Divider rows are skipped. A row that cannot be read is dropped and the rest of the page
    // kept: one odd row from the service must not hide a whole thread. "messages" or "hasMore"
    // of the wrong type fails the page. A page that left rows out says so in one log line.
    static ConversationPage read(const QJsonObject &object);
    static std::optional<ConversationPage> fromJson(const QJsonValue &value);

    // Whether a row left out of this page may be the message of that id: it is among the ids
    // read, or a row without a readable id was left out.
    bool mayHaveDropped(const QString &id) const;
    // The "before" cursor of the next older page, given the one this page was asked with (none:
    // the newest page); nothing when paging cannot move further back, even though the service
    // says there is more.
    std::optional<qint64> olderCursor(std::optional<qint64> askedBefore) const;

    friend bool operator==(const ConversationPage &, const ConversationPage &) = default;
};

// One element of a list read without failing: it holds nothing where the element fails.
template<typename Element> struct LossyElement
{
    std::optional<Element> element;

    static LossyElement read(const QJsonValue &value)
    {
        if (!value.isObject())
            return {};
        try {
            return { Element::read(value.toObject()) };
        } catch (const DecodingError &) {
            return {};
        }
    }
};

} // namespace vesko
