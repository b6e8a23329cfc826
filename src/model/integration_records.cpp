#include "model/integration_records.h"

#include <QJsonArray>

namespace vesko {

std::optional<ConnectedAccount> ConnectedAccount::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isString())
        return std::nullopt;
    return ConnectedAccount { id.toString(), object };
}

std::optional<ToolConnection> ToolConnection::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue provider = object.value(QLatin1String("provider"));
    if (!id.isString() || !provider.isString())
        return std::nullopt;
    const QString providerId = provider.toString().trimmed();
    if (providerId.isEmpty())
        return std::nullopt;
    return ToolConnection { id.toString(), providerId, object };
}

QList<ConnectedAccount> readAccountList(const QJsonArray &array)
{
    QList<ConnectedAccount> accounts;
    for (const QJsonValue &element : array)
        if (auto account = LenientAccount::fromJson(element).account)
            accounts.append(*account);
    return accounts;
}

QList<ToolConnection> readToolList(const QJsonArray &array)
{
    QList<ToolConnection> tools;
    for (const QJsonValue &element : array)
        if (auto tool = ToolConnection::fromJson(element))
            tools.append(*tool);
    return tools;
}

std::optional<IntegrationsList> IntegrationsList::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue accounts = object.value(QLatin1String("accounts"));
    if (!accounts.isArray())
        return std::nullopt;
    IntegrationsList list;
    list.accounts = readAccountList(accounts.toArray());
    list.providers = object.value(QLatin1String("providers")).toObject();
    list.tools = readToolList(object.value(QLatin1String("tools")).toArray());
    list.toolProviders = object.value(QLatin1String("toolProviders")).toObject();
    return list;
}

std::optional<ToolConnectionsResponse> ToolConnectionsResponse::fromJson(const QJsonValue &value)
{
    const QJsonValue tools = value.toObject().value(QLatin1String("tools"));
    if (!value.isObject() || !tools.isArray())
        return std::nullopt;
    return ToolConnectionsResponse { readToolList(tools.toArray()) };
}

std::optional<ToolDirectory> ToolDirectory::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    ToolDirectory directory;
    for (const auto &[key, list] : { std::pair { "targets", &directory.targets },
                                     std::pair { "people", &directory.people } }) {
        for (const QJsonValue &element : value.toObject().value(QLatin1String(key)).toArray())
            if (element.isObject())
                list->append(element.toObject());
    }
    return directory;
}

} // namespace vesko
