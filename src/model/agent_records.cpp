#include "model/agent_records.h"

namespace vesko {

std::optional<AgentPlan> AgentPlan::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue output = object.value(QLatin1String("output"));
    if (!output.isObject() || !output.toObject().value(QLatin1String("kind")).isString())
        return std::nullopt;
    return AgentPlan { object };
}

std::optional<AgentTurn> AgentTurn::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    AgentTurn turn;
    const QJsonValue reply = object.value(QLatin1String("reply"));
    if (reply.isString())
        turn.reply = reply.toString();
    else if (!reply.isUndefined() && !reply.isNull())
        return std::nullopt;
    turn.plan = AgentPlan::fromJson(object.value(QLatin1String("plan")));
    return turn;
}

QString planStateRawValue(PlanState state)
{
    switch (state) {
    case PlanState::pending:
        return QStringLiteral("pending");
    case PlanState::done:
        return QStringLiteral("done");
    case PlanState::cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("pending");
}

} // namespace vesko
