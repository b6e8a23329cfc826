#include "model/records.h"

#include "model/json_scalars.h"

#include <QJsonArray>

#include <cmath>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

// A mandatory member of the right type, or none.
std::optional<QString> mandatoryText(const QJsonObject &object, QLatin1StringView key)
{
    return jsonString(object.value(key));
}

std::optional<QStringList> texts(const QJsonObject &object, QLatin1StringView key)
{
    return jsonStringList(object.value(key));
}

template<typename T>
std::optional<QList<T>> records(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    QList<T> list;
    for (const QJsonValue &element : value.toArray()) {
        std::optional<T> record = T::fromJson(element);
        if (!record)
            return std::nullopt;
        list.append(std::move(*record));
    }
    return list;
}

} // namespace

std::optional<TemplateIndustry> TemplateIndustry::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    auto id = mandatoryText(object, "id"_L1);
    auto label = mandatoryText(object, "label"_L1);
    auto blurb = mandatoryText(object, "blurb"_L1);
    auto count = jsonInteger(object.value("count"_L1));
    if (!value.isObject() || !id || !label || !blurb || !count)
        return std::nullopt;
    return TemplateIndustry { *id, *label, *blurb, *count };
}

QJsonObject TemplateIndustry::toJson() const
{
    return { { "id"_L1, id }, { "label"_L1, label }, { "blurb"_L1, blurb }, { "count"_L1, count } };
}

std::optional<TemplateSummary> TemplateSummary::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    auto id = mandatoryText(object, "id"_L1);
    auto name = mandatoryText(object, "name"_L1);
    auto industry = mandatoryText(object, "industry"_L1);
    auto description = mandatoryText(object, "description"_L1);
    if (!value.isObject() || !id || !name || !industry || !description)
        return std::nullopt;
    return TemplateSummary { *id, *name, *industry, *description };
}

QJsonObject TemplateSummary::toJson() const
{
    return { { "id"_L1, id },
             { "name"_L1, name },
             { "industry"_L1, industry },
             { "description"_L1, description } };
}

std::optional<TemplateIndex> TemplateIndex::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    auto defaultTemplateId = mandatoryText(object, "defaultTemplateId"_L1);
    auto featured = texts(object, "featuredTemplateIds"_L1);
    auto industries = records<TemplateIndustry>(object, "industries"_L1);
    auto templates = records<TemplateSummary>(object, "templates"_L1);
    if (!value.isObject() || !defaultTemplateId || !featured || !industries || !templates)
        return std::nullopt;
    return TemplateIndex { *defaultTemplateId, *featured, *industries, *templates };
}

std::optional<TemplateDetail> TemplateDetail::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    auto id = mandatoryText(object, "id"_L1);
    auto name = mandatoryText(object, "name"_L1);
    auto persona = mandatoryText(object, "persona"_L1);
    auto description = mandatoryText(object, "description"_L1);
    auto industry = mandatoryText(object, "industry"_L1);
    auto industryLabel = mandatoryText(object, "industryLabel"_L1);
    auto outline = texts(object, "outline"_L1);
    if (!value.isObject() || !id || !name || !persona || !description || !industry || !industryLabel
        || !outline)
        return std::nullopt;
    return TemplateDetail {
        *id, *name, *persona, *description, *industry, *industryLabel, *outline
    };
}

std::optional<ShareState> ShareState::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ShareState state;
    const bool ok = optionalMember(object, "isShared"_L1, state.isShared, jsonBool)
        && optionalMember(object, "shareToken"_L1, state.shareToken, jsonString)
        && optionalMember(object, "invitedEmails"_L1, state.invitedEmails, jsonStringList)
        && optionalMember(object, "shareUrl"_L1, state.shareUrl, jsonString);
    if (!ok)
        return std::nullopt;
    return state;
}

std::optional<VoiceProfile> VoiceProfile::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue enrolled = object.value("enrolled"_L1);
    if (!enrolled.isBool())
        return std::nullopt;
    VoiceProfile profile;
    profile.enrolled = enrolled.toBool();
    const bool ok = optionalMember(object, "recordedAt"_L1, profile.recordedAt, jsonString)
        && optionalMember(object, "speechSeconds"_L1, profile.speechSeconds, jsonNumber);
    if (!ok)
        return std::nullopt;
    return profile;
}

QJsonObject VoiceProfile::toJson() const
{
    QJsonObject object { { "enrolled"_L1, enrolled } };
    if (recordedAt)
        object.insert("recordedAt"_L1, *recordedAt);
    if (speechSeconds)
        object.insert("speechSeconds"_L1, *speechSeconds);
    return object;
}

QString ChatMessage::rawValue(Role role)
{
    return role == Role::user ? u"user"_s : u"assistant"_s;
}

std::optional<ChatMessage::Role> ChatMessage::roleFromRawValue(QStringView raw)
{
    if (raw == u"user")
        return Role::user;
    if (raw == u"assistant")
        return Role::assistant;
    return std::nullopt;
}

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const auto role = mandatoryText(object, "role"_L1);
    const auto body = mandatoryText(object, "text"_L1);
    if (!value.isObject() || !role || !body)
        return std::nullopt;
    const auto parsedRole = roleFromRawValue(*role);
    if (!parsedRole)
        return std::nullopt;
    ChatMessage message;
    message.role = *parsedRole;
    message.text = *body;
    return message;
}

QJsonObject ChatMessage::toJson() const
{
    return { { "role"_L1, rawValue(role) }, { "text"_L1, text } };
}

} // namespace vesko
