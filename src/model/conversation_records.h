#pragma once

#include "model/agent_records.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesko {

// The filters an Ask question was asked over.
struct ConversationScope
{
    std::optional<QString> dateRange;
    std::optional<QStringList> meetingIds;
    std::optional<QStringList> participants;

    // Nothing when a present member has the wrong type.
    static std::optional<ConversationScope> fromJson(const QJsonValue &value);
    // Each member only when present; never null.
    QJsonObject toJson() const;
    bool operator==(const ConversationScope &) const = default;
};

// One saved Ask conversation as the service lists it.
struct ConversationSummary
{
    QString id;
    QString mode;
    QString title;
    ConversationScope scope;
    QString createdAt;
    QString updatedAt;
    QString lastMessageAt;
    QString preview;

    static std::optional<ConversationSummary> fromJson(const QJsonValue &value);
    bool operator==(const ConversationSummary &) const = default;
};

// A stored attachment of a message.
struct ConversationAttachment
{
    enum class Kind { image, file };

    QString id;
    Kind kind = Kind::file;
    QString name;
    QString mime;
    qint64 size = 0;
    std::optional<qint64> width;
    std::optional<qint64> height;

    static std::optional<ConversationAttachment> fromJson(const QJsonValue &value);
    bool operator==(const ConversationAttachment &) const = default;
};

// One message of a conversation or of the Act thread. The client only passes it on, so it keeps
// the id, the members it needs to tell rows apart, and the object as the service sent it.
struct ConversationMessage
{
    QString id;
    QString conversationId;
    QString role; // "user" or "assistant"
    QString text;
    QJsonObject json;

    static std::optional<ConversationMessage> fromJson(const QJsonValue &value);
    bool operator==(const ConversationMessage &) const = default;
};

// One page of stored messages; unreadable rows and divider rows are dropped.
struct ConversationPage
{
    QList<ConversationMessage> messages;
    bool hasMore = false;

    static std::optional<ConversationPage> fromJson(const QJsonValue &value);
    bool operator==(const ConversationPage &) const = default;
};

} // namespace vesko
