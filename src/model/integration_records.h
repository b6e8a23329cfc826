#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace vesko {

// A connected calendar or e-mail account. The client decodes and returns it; the connections
// model reads the rest of the object.
struct ConnectedAccount
{
    QString id;
    QJsonObject json;

    static std::optional<ConnectedAccount> fromJson(const QJsonValue &value);
    bool operator==(const ConnectedAccount &) const = default;
};

// Reads one list element and holds nothing when it cannot be read.
struct LenientAccount
{
    std::optional<ConnectedAccount> account;
    static LenientAccount fromJson(const QJsonValue &value)
    {
        return LenientAccount { ConnectedAccount::fromJson(value) };
    }
};

// One connected work tool.
struct ToolConnection
{
    QString id;
    QString providerId; // "provider", trimmed, never empty
    QJsonObject json;

    static std::optional<ToolConnection> fromJson(const QJsonValue &value);
    bool operator==(const ToolConnection &) const = default;
};

// Reads a list element by element, dropping what cannot be read.
QList<ConnectedAccount> readAccountList(const QJsonArray &array);
QList<ToolConnection> readToolList(const QJsonArray &array);

// The whole state of the account's connections.
struct IntegrationsList
{
    QList<ConnectedAccount> accounts;
    QJsonObject providers;
    QList<ToolConnection> tools;
    QJsonObject toolProviders;

    // Nothing when the body is no object or "accounts" is not an array.
    static std::optional<IntegrationsList> fromJson(const QJsonValue &value);
    bool operator==(const IntegrationsList &) const = default;
};

// The reply of the tool operations: "tools", a mandatory array read element by element.
struct ToolConnectionsResponse
{
    QList<ToolConnection> tools;
    static std::optional<ToolConnectionsResponse> fromJson(const QJsonValue &value);
};

// The targets and people a tool offers; elements kept as sent.
struct ToolDirectory
{
    QList<QJsonObject> targets;
    QList<QJsonObject> people;

    static std::optional<ToolDirectory> fromJson(const QJsonValue &value);
    bool operator==(const ToolDirectory &) const = default;
};

// A tool's default target.
struct ToolTarget
{
    QString id;
    QString name;

    QJsonObject toJson() const { return { { "id", id }, { "name", name } }; }
    bool operator==(const ToolTarget &) const = default;
};

enum class ToolAccess { readWrite, readOnly };
inline QString toolAccessRawValue(ToolAccess access)
{
    return access == ToolAccess::readOnly ? QStringLiteral("read_only")
                                          : QStringLiteral("read_write");
}

} // namespace vesko
