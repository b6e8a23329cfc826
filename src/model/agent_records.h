#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesko {

// The agent's proposal. Read as far as the client needs: it must carry an "output" object; the
// rest stays in the object as sent.
struct AgentPlan
{
    QJsonObject json;

    static std::optional<AgentPlan> fromJson(const QJsonValue &value);
    bool operator==(const AgentPlan &) const = default;
};

// One turn of the Act agent: the reply and, when it proposes an action, a plan.
struct AgentTurn
{
    QString reply;
    std::optional<AgentPlan> plan;

    // Nothing when the turn is no object or "reply" has the wrong type; an unreadable plan is
    // dropped and the turn kept.
    static std::optional<AgentTurn> fromJson(const QJsonValue &value);
    bool operator==(const AgentTurn &) const = default;
};

struct ActMessage
{
    enum class Role { user, vesko };
};

// The message a reply quotes.
struct ActQuote
{
    QString id;
    ActMessage::Role role = ActMessage::Role::user;
    QString text;
};

struct ActOutbox
{
    // One unsent message of the Act thread.
    struct Item
    {
        QString id;
        QString text;
        std::optional<ActQuote> replyTo;
        QStringList attachments;
    };
};

enum class PlanState { pending, done, cancelled };
QString planStateRawValue(PlanState state);

struct PlanDoneLink
{
    QString label;
    QString url;
    bool operator==(const PlanDoneLink &) const = default;
};

// What an executed plan produced.
struct PlanDoneInfo
{
    QString label;
    std::optional<QString> noteId;
    std::optional<QString> url;
    std::optional<QString> urlLabel;
    std::optional<QString> joinUrl;
    std::optional<QString> confirmation;
    QList<PlanDoneLink> links;
    bool operator==(const PlanDoneInfo &) const = default;
};

// One output of an Act plan, as its writer produces it: a JSON object with a "kind".
struct AgentOutput
{
    QJsonObject json;

    QJsonObject toJson() const { return json; }
    bool operator==(const AgentOutput &) const = default;
};

} // namespace vesko
