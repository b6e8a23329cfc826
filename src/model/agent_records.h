#pragma once

#include "model/agent_output.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// What the Act agent answers and what became of its proposals. Readers are lenient (see
// wire_reader.h); writers produce the same keys in a fixed order.
namespace vesko {

class JsonWriter;

enum class PlanState { pending, done, cancelled };
QString rawValue(PlanState state);
// Strict: any other string gives none.
std::optional<PlanState> planStateFromRawValue(QStringView raw);

enum class AgentStepStatus { done, needsApproval };
QString rawValue(AgentStepStatus status);
std::optional<AgentStepStatus> agentStepStatusFromRawValue(QStringView raw);

// A note the plan drew on.
struct AgentSource
{
    QString noteId;
    QString title;
    QString createdAt; // as sent

    static AgentSource read(const QJsonObject &object);
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const AgentSource &, const AgentSource &) = default;
};

// One line of a plan's step list.
struct AgentStep
{
    QString label;
    AgentStepStatus status = AgentStepStatus::done;

    static AgentStep read(const QJsonObject &object);
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const AgentStep &, const AgentStep &) = default;
};

// The agent's proposal: what it drew on, the steps it shows and the one output to carry out.
struct AgentPlan
{
    QString title;
    QList<AgentSource> sources; // one unreadable source empties the list
    QList<AgentStep> steps; // likewise
    AgentOutput output;

    static AgentPlan read(const QJsonObject &object);
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const AgentPlan &, const AgentPlan &) = default;
};

// One answer of the agent: a reply and, when it proposes an action, a plan. A plan that cannot
// be read leaves the turn with its reply and no plan.
struct AgentTurn
{
    QString reply;
    std::optional<AgentPlan> plan;

    static AgentTurn read(const QJsonObject &object);
    static std::optional<AgentTurn> fromJson(const QJsonValue &value);
    void writeJson(JsonWriter &writer) const;
    QJsonObject toJson() const;

    friend bool operator==(const AgentTurn &, const AgentTurn &) = default;
};

// One link of a carried-out plan.
struct PlanDoneLink
{
    QString label;
    QString url;

    static PlanDoneLink read(const QJsonObject &object);
    void writeJson(JsonWriter &writer) const;

    friend bool operator==(const PlanDoneLink &, const PlanDoneLink &) = default;
};

// What a carried-out plan produced.
struct PlanDoneInfo
{
    // One element of "links" while it is read: it holds a link only with a label and a web URL.
    struct LenientLink
    {
        std::optional<PlanDoneLink> link;

        static LenientLink read(const QJsonValue &value);
    };

    QString label;
    std::optional<QString> noteId;
    std::optional<QString> url; // http or https only
    std::optional<QString> urlLabel;
    std::optional<QString> joinUrl; // http or https only
    std::optional<QString> confirmation;
    QList<PlanDoneLink> links;

    static PlanDoneInfo read(const QJsonObject &object);
    static std::optional<PlanDoneInfo> fromJson(const QJsonValue &value);
    // Optional members only when present, "links" only when not empty.
    void writeJson(JsonWriter &writer) const;
    QJsonObject toJson() const;

    friend bool operator==(const PlanDoneInfo &, const PlanDoneInfo &) = default;
};

// The text unchanged when it parses as a URL whose scheme is http or https (in any letter case);
// none for anything else, a relative reference or a mailto link included.
std::optional<QString> webLinkString(const std::optional<QString> &text);

} // namespace vesko
