#include "service/sign_in_records.h"

namespace vesko {

namespace {

constexpr std::pair<const char *, std::optional<QString> VeskoUser::*> kOptionalMembers[] = {
    { "displayName", &VeskoUser::displayName },
    { "avatarUrl", &VeskoUser::avatarUrl },
    { "acceptedTermsVersion", &VeskoUser::acceptedTermsVersion },
    { "acceptedPrivacyVersion", &VeskoUser::acceptedPrivacyVersion },
    { "createdAt", &VeskoUser::createdAt },
    { "updatedAt", &VeskoUser::updatedAt },
};

} // namespace

std::optional<VeskoUser> VeskoUser::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue email = object.value(QLatin1String("email"));
    if (!id.isString() || !email.isString())
        return std::nullopt;
    VeskoUser user;
    user.id = id.toString();
    user.email = email.toString();
    for (const auto &[key, member] : kOptionalMembers) {
        const QJsonValue field = object.value(QLatin1String(key));
        if (field.isString())
            user.*member = field.toString();
        else if (!field.isUndefined() && !field.isNull())
            return std::nullopt;
    }
    return user;
}

QJsonObject VeskoUser::toJson() const
{
    QJsonObject object { { "id", id }, { "email", email } };
    for (const auto &[key, member] : kOptionalMembers)
        if (this->*member)
            object.insert(QLatin1String(key), *(this->*member));
    return object;
}

} // namespace vesko
