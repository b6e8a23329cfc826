#include "model/conversation_records.h"

#include "model/json_scalars.h"

#include <QJsonArray>

namespace vesko {

namespace {

// Reads a member in "defaulted" mode: absent or null gives the fallback, another type fails.
bool defaultedString(const QJsonObject &object, const char *key, QString &out,
                     const QString &fallback = QString())
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        out = fallback;
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace

std::optional<ConversationScope> ConversationScope::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ConversationScope scope;
    if (!optionalMember(object, QLatin1String("dateRange"), scope.dateRange, jsonString)
        || !optionalMember(object, QLatin1String("meetingIds"), scope.meetingIds, jsonStringList)
        || !optionalMember(object, QLatin1String("participants"), scope.participants,
                           jsonStringList))
        return std::nullopt;
    return scope;
}

QJsonObject ConversationScope::toJson() const
{
    QJsonObject object;
    if (dateRange)
        object.insert(QLatin1String("dateRange"), *dateRange);
    if (meetingIds)
        object.insert(QLatin1String("meetingIds"), QJsonArray::fromStringList(*meetingIds));
    if (participants)
        object.insert(QLatin1String("participants"), QJsonArray::fromStringList(*participants));
    return object;
}

std::optional<ConversationSummary> ConversationSummary::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ConversationSummary summary;
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isString())
        return std::nullopt;
    summary.id = id.toString();
    if (!defaultedString(object, "mode", summary.mode, QStringLiteral("ask"))
        || !defaultedString(object, "title", summary.title)
        || !defaultedString(object, "createdAt", summary.createdAt)
        || !defaultedString(object, "updatedAt", summary.updatedAt, summary.createdAt)
        || !defaultedString(object, "lastMessageAt", summary.lastMessageAt, summary.updatedAt)
        || !defaultedString(object, "preview", summary.preview))
        return std::nullopt;
    summary.scope = ConversationScope::fromJson(object.value(QLatin1String("scope")))
                        .value_or(ConversationScope());
    return summary;
}

std::optional<ConversationAttachment> ConversationAttachment::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isString())
        return std::nullopt;
    ConversationAttachment attachment;
    attachment.id = id.toString();
    attachment.kind = object.value(QLatin1String("kind")).toString() == QLatin1String("image")
        ? Kind::image
        : Kind::file;
    attachment.name = object.value(QLatin1String("name")).toString();
    attachment.mime = object.value(QLatin1String("mime")).toString();
    attachment.size = jsonTruncatedInteger(object.value(QLatin1String("size"))).value_or(0);
    if (auto width = jsonTruncatedInteger(object.value(QLatin1String("width")));
        width && *width > 0)
        attachment.width = width;
    if (auto height = jsonTruncatedInteger(object.value(QLatin1String("height")));
        height && *height > 0)
        attachment.height = height;
    return attachment;
}

std::optional<ConversationMessage> ConversationMessage::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isString())
        return std::nullopt;
    ConversationMessage message;
    message.id = id.toString();
    QString role;
    if (!defaultedString(object, "conversationId", message.conversationId)
        || !defaultedString(object, "role", role, QStringLiteral("assistant"))
        || !defaultedString(object, "text", message.text))
        return std::nullopt;
    message.role
        = role == QLatin1String("user") ? QStringLiteral("user") : QStringLiteral("assistant");
    message.json = object;
    return message;
}

std::optional<ConversationPage> ConversationPage::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ConversationPage page;
    const QJsonValue messages = object.value(QLatin1String("messages"));
    if (messages.isArray()) {
        for (const QJsonValue &row : messages.toArray()) {
            if (row.toObject().value(QLatin1String("role")).toString() == QLatin1String("divider"))
                continue;
            if (auto message = ConversationMessage::fromJson(row))
                page.messages.append(*message);
        }
    } else if (!messages.isUndefined() && !messages.isNull()) {
        return std::nullopt;
    }
    const QJsonValue hasMore = object.value(QLatin1String("hasMore"));
    if (hasMore.isBool())
        page.hasMore = hasMore.toBool();
    else if (!hasMore.isUndefined() && !hasMore.isNull())
        return std::nullopt;
    return page;
}

} // namespace vesko
