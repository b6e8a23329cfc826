#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace vesko {

// The signed-in account. Read strictly: "id" and "email" must be strings, the others are
// optional but typed when present.
struct VeskoUser
{
    QString id;
    QString email;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;
    std::optional<QString> acceptedTermsVersion;
    std::optional<QString> acceptedPrivacyVersion;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static std::optional<VeskoUser> fromJson(const QJsonValue &value);
    // Optional members only when present, never null.
    QJsonObject toJson() const;
    bool operator==(const VeskoUser &) const = default;
};

// The result of a sign-in: the user and, when the service gave one, the bearer token.
struct AuthSession
{
    VeskoUser user;
    std::optional<QString> token;
    bool operator==(const AuthSession &) const = default;
};

} // namespace vesko
