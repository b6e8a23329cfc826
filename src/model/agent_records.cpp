/*
 * Reads and writes the agent's answers and the results of carried-out plans. A turn reads its
 * plan, which reads its sources, its steps and lastly its output; a failure in the output costs
 * the plan but not the reply. Results are read more loosely, with bad links dropped one at a time.
 * Link texts in a result pass through webLinkString before they are stored, so code that fills
 * these records another way has to apply that check itself.
 */
#include "model/agent_records.h"

#include "model/json_writer.h"
#include "model/wire_reader.h"

#include <QUrl>

namespace vesko {

using namespace Qt::StringLiterals;

QString rawValue(PlanState state)
{
    switch (state) {
    case PlanState::pending:
        return u"pending"_s;
    case PlanState::done:
        return u"done"_s;
    case PlanState::cancelled:
        return u"cancelled"_s;
    }
    // Reached only by a value outside the enumerators, which is then written as pending.
    return u"pending"_s;
}

// Compares against rawValue so that both directions share one set of strings. A new state must
// also join the list in this loop, or it would be written but not read back.
std::optional<PlanState> planStateFromRawValue(QStringView raw)
{
    for (PlanState state : { PlanState::pending, PlanState::done, PlanState::cancelled }) {
        if (raw == rawValue(state))
            return state;
    }
    return std::nullopt;
}

QString rawValue(AgentStepStatus status)
{
    return status == AgentStepStatus::needsApproval ? u"needs_approval"_s : u"done"_s;
}

std::optional<AgentStepStatus> agentStepStatusFromRawValue(QStringView raw)
{
    if (raw == u"done")
        return AgentStepStatus::done;
    if (raw == u"needs_approval")
        return AgentStepStatus::needsApproval;
    return std::nullopt;
}

std::optional<QString> webLinkString(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Strict parsing rejects malformed text where QUrl's default mode would try to correct it.
    // That matters because the caller gets its own text back, not the parsed URL.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    return text;
}

AgentSource AgentSource::read(const QJsonObject &object)
{
    // The values fill the members by position, so their order must follow the struct. Braces
    // evaluate from left to right, so with several bad keys the error names the first of them.
    return { Wire::mandatoryString(object, "noteId"_L1), Wire::mandatoryString(object, "title"_L1),
             Wire::mandatoryString(object, "createdAt"_L1) };
}

void AgentSource::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::field(writer, "noteId"_L1, noteId);
    Wire::field(writer, "title"_L1, title);
    Wire::field(writer, "createdAt"_L1, createdAt);
    writer.endObject();
}

AgentStep AgentStep::read(const QJsonObject &object)
{
    AgentStep step;
    step.label = Wire::mandatoryString(object, "label"_L1);
    const QString status = Wire::mandatoryString(object, "status"_L1);
    const std::optional<AgentStepStatus> known = agentStepStatusFromRawValue(status);
    // An unknown status is not replaced by a default: it fails the step, and with it the plan's
    // whole step list, which then comes out empty.
    if (!known)
        throw DecodingError::dataCorrupted(u"status"_s,
                                           u"Cannot initialize AgentStepStatus from "_s + status);
    step.status = *known;
    return step;
}

void AgentStep::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::field(writer, "label"_L1, label);
    Wire::field(writer, "status"_L1, rawValue(status));
    writer.endObject();
}

AgentPlan AgentPlan::read(const QJsonObject &object)
{
    AgentPlan plan;
    plan.title = Wire::defaultedString(object, "title"_L1);
    plan.sources = Wire::wholeList(object.value("sources"_L1), &AgentSource::read)
                       .value_or(QList<AgentSource>());
    plan.steps
        = Wire::wholeList(object.value("steps"_L1), &AgentStep::read).value_or(QList<AgentStep>());
    const QJsonValue output = object.value("output"_L1);
    // The output is the one member with no fallback. Absent and null are refused alike, because a
    // plan without an action has nothing to carry out.
    if (output.isUndefined() || output.isNull())
        throw DecodingError(DecodingError::Kind::keyNotFound, u"output"_s,
                            u"No value for the key \"output\"."_s);
    plan.output = AgentOutput::read(Wire::object(output, u"output"));
    return plan;
}

// Empty sources and steps are still written as empty arrays, unlike the links of PlanDoneInfo,
// which are left out.
void AgentPlan::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::field(writer, "title"_L1, title);
    writer.key("sources"_L1);
    writer.beginArray();
    for (const AgentSource &source : sources)
        source.writeJson(writer);
    writer.endArray();
    writer.key("steps"_L1);
    writer.beginArray();
    for (const AgentStep &step : steps)
        step.writeJson(writer);
    writer.endArray();
    writer.key("output"_L1);
    output.writeJson(writer);
    writer.endObject();
}

AgentTurn AgentTurn::read(const QJsonObject &object)
{
    AgentTurn turn;
    turn.reply = Wire::defaultedString(object, "reply"_L1);
    // An object with the reply "Hi" and a plan lacking "output" gives a turn with "Hi" and no
    // plan, so the conversation can still show the answer.
    turn.plan = Wire::tolerantRecord(object, "plan"_L1, &AgentPlan::read);
    return turn;
}

std::optional<AgentTurn> AgentTurn::fromJson(const QJsonValue &value)
{
    return Wire::readOptional<AgentTurn>(value);
}

void AgentTurn::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::field(writer, "reply"_L1, reply);
    // Without a plan the key is left out rather than written as null.
    if (plan) {
        writer.key("plan"_L1);
        plan->writeJson(writer);
    }
    writer.endObject();
}

QJsonObject AgentTurn::toJson() const
{
    return Wire::toObject(*this);
}

// Takes both strings as sent. The web-link check lies in LenientLink::read, which PlanDoneInfo
// uses instead of this reader.
PlanDoneLink PlanDoneLink::read(const QJsonObject &object)
{
    return { Wire::mandatoryString(object, "label"_L1), Wire::mandatoryString(object, "url"_L1) };
}

void PlanDoneLink::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::field(writer, "label"_L1, label);
    Wire::field(writer, "url"_L1, url);
    writer.endObject();
}

// Reports a bad element through an empty holder, so the caller can skip it and go on. The label is
// stored trimmed, and one of blanks only counts as missing; the URL keeps its text as sent.
PlanDoneInfo::LenientLink PlanDoneInfo::LenientLink::read(const QJsonValue &value)
{
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    const QString label
        = trimmedPlain(Wire::tolerantString(object, "label"_L1).value_or(QString()));
    const std::optional<QString> url = webLinkString(Wire::tolerantString(object, "url"_L1));
    if (label.isEmpty() || !url)
        return {};
    return { PlanDoneLink { label, *url } };
}

PlanDoneInfo PlanDoneInfo::read(const QJsonObject &object)
{
    PlanDoneInfo info;
    // The only mandatory key; the others may be absent without failing the record.
    info.label = Wire::mandatoryString(object, "label"_L1);
    info.noteId = Wire::tolerantString(object, "noteId"_L1);
    info.url = webLinkString(Wire::tolerantString(object, "url"_L1));
    info.urlLabel = nonEmptyTrimmed(Wire::tolerantString(object, "urlLabel"_L1));
    info.joinUrl = webLinkString(Wire::tolerantString(object, "joinUrl"_L1));
    info.confirmation = nonEmptyTrimmed(Wire::tolerantString(object, "confirmation"_L1));
    const QJsonValue links = object.value("links"_L1);
    if (links.isArray()) {
        // Goes element by element rather than through wholeList, so one bad entry does not empty
        // the list: an array of a good link, a number and another good link gives two links, in
        // their original order.
        for (const QJsonValue &element : links.toArray()) {
            if (std::optional<PlanDoneLink> link = LenientLink::read(element).link)
                info.links.append(std::move(*link));
        }
    }
    return info;
}

std::optional<PlanDoneInfo> PlanDoneInfo::fromJson(const QJsonValue &value)
{
    return Wire::readOptional<PlanDoneInfo>(value);
}

void PlanDoneInfo::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::field(writer, "label"_L1, label);
    Wire::fieldIfPresent(writer, "noteId"_L1, noteId);
    Wire::fieldIfPresent(writer, "url"_L1, url);
    Wire::fieldIfPresent(writer, "urlLabel"_L1, urlLabel);
    Wire::fieldIfPresent(writer, "joinUrl"_L1, joinUrl);
    Wire::fieldIfPresent(writer, "confirmation"_L1, confirmation);
    if (!links.isEmpty()) {
        writer.key("links"_L1);
        writer.beginArray();
        for (const PlanDoneLink &link : links)
            link.writeJson(writer);
        writer.endArray();
    }
    writer.endObject();
}

QJsonObject PlanDoneInfo::toJson() const
{
    return Wire::toObject(*this);
}

} // namespace vesko
