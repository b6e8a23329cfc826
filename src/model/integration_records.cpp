#include "model/integration_records.h"

#include "model/json_scalars.h"

#include <QJsonArray>

namespace vesko {

namespace {

using namespace Qt::StringLiterals;

const QString kMiddleDot = u" \u00B7 "_s;

// A string member that is missing, null, of another type or empty reads as absent.
std::optional<QString> nonEmptyString(const QJsonObject &object, QLatin1StringView key)
{
    std::optional<QString> text = jsonString(object.value(key));
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

QString stringOrEmpty(const QJsonObject &object, QLatin1StringView key)
{
    return jsonString(object.value(key)).value_or(QString());
}

bool isReauthRequired(const QJsonObject &object)
{
    return object.value("status"_L1) == "reauth_required"_L1;
}

bool isTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// One entry of "providers": {"configured": Boolean}, each part optional. Nothing when the entry
// cannot be read, which makes the whole "providers" value fall back.
std::optional<bool> calendarProviderFlag(const QJsonValue &entry)
{
    if (isMissing(entry))
        return false;
    if (!entry.isObject())
        return std::nullopt;
    const QJsonValue configured = entry.toObject().value("configured"_L1);
    if (isMissing(configured))
        return false;
    return jsonBool(configured);
}

CalendarProviders readCalendarProviders(const QJsonValue &value)
{
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    const std::optional<bool> google = calendarProviderFlag(object.value("google"_L1));
    const std::optional<bool> microsoft = calendarProviderFlag(object.value("microsoft"_L1));
    if (!google || !microsoft)
        return {};
    return CalendarProviders { *google, *microsoft };
}

// An install address the page may link to: https with a host, after trimming.
std::optional<QUrl> secureInstallUrl(const QJsonValue &value)
{
    const std::optional<QString> text = jsonString(value);
    if (!text)
        return std::nullopt;
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != "https"_L1 || url.host().isEmpty())
        return std::nullopt;
    return url;
}

template<typename Record> QList<Record> readLeniently(const QJsonArray &array)
{
    QList<Record> records;
    for (const QJsonValue &element : array)
        if (std::optional<Record> record = Record::fromJson(element))
            records.append(std::move(*record));
    return records;
}

} // namespace

// --- Calendar and e-mail accounts ---------------------------------------------------------------

QString rawValue(IntegrationProvider provider)
{
    return provider == IntegrationProvider::microsoft ? u"microsoft"_s : u"google"_s;
}

std::optional<IntegrationProvider> integrationProviderFromRawValue(QStringView raw)
{
    for (IntegrationProvider provider : kIntegrationProviders)
        if (raw == rawValue(provider))
            return provider;
    return std::nullopt;
}

bool CalendarProviders::isConfigured(IntegrationProvider provider) const
{
    return provider == IntegrationProvider::microsoft ? microsoft : google;
}

QList<IntegrationProvider> CalendarProviders::configuredProviders() const
{
    QList<IntegrationProvider> providers;
    for (IntegrationProvider provider : kIntegrationProviders)
        if (isConfigured(provider))
            providers.append(provider);
    return providers;
}

std::optional<ConnectedAccount> ConnectedAccount::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = jsonString(object.value("id"_L1));
    const std::optional<QString> providerText = jsonString(object.value("provider"_L1));
    if (!id || !providerText)
        return std::nullopt;
    const std::optional<IntegrationProvider> provider
        = integrationProviderFromRawValue(*providerText);
    if (!provider)
        return std::nullopt;

    ConnectedAccount account;
    account.id = *id;
    account.provider = *provider;
    account.email = stringOrEmpty(object, "email"_L1);
    account.displayName = nonEmptyString(object, "displayName"_L1);
    account.status = isReauthRequired(object) ? Status::reauthRequired : Status::active;
    account.isDefault = isTrue(object.value("isDefault"_L1));
    const QJsonValue capabilities = object.value("capabilities"_L1);
    account.calendar
        = capabilities.isObject() && isTrue(capabilities.toObject().value("calendar"_L1));
    account.connectedAt = stringOrEmpty(object, "connectedAt"_L1);
    return account;
}

std::optional<ConnectedAccount>
ConnectedAccount::defaultCalendarAccount(const QList<ConnectedAccount> &accounts)
{
    std::optional<ConnectedAccount> first;
    for (const ConnectedAccount &account : accounts) {
        if (account.status != Status::active || !account.calendar)
            continue;
        if (account.isDefault)
            return account;
        if (!first)
            first = account;
    }
    return first;
}

QList<ConnectedAccount> readAccountList(const QJsonArray &array)
{
    QList<ConnectedAccount> accounts;
    for (const QJsonValue &element : array)
        if (std::optional<ConnectedAccount> account = LenientAccount::fromJson(element).account)
            accounts.append(std::move(*account));
    return accounts;
}

// --- Work tools
// -----------------------------------------------------------------------------------

QString rawValue(ToolProvider provider)
{
    switch (provider) {
    case ToolProvider::linear:
        return u"linear"_s;
    case ToolProvider::asana:
        return u"asana"_s;
    case ToolProvider::jira:
        return u"jira"_s;
    case ToolProvider::github:
        return u"github"_s;
    case ToolProvider::slack:
        return u"slack"_s;
    }
    return {};
}

std::optional<ToolProvider> toolProviderFromRawValue(QStringView raw)
{
    for (ToolProvider provider : kToolProviders)
        if (raw == rawValue(provider))
            return provider;
    return std::nullopt;
}

QString displayName(ToolProvider provider)
{
    switch (provider) {
    case ToolProvider::linear:
        return u"Linear"_s;
    case ToolProvider::asana:
        return u"Asana"_s;
    case ToolProvider::jira:
        return u"Jira"_s;
    case ToolProvider::github:
        return u"GitHub"_s;
    case ToolProvider::slack:
        return u"Slack"_s;
    }
    return {};
}

ToolCategory defaultCategory(ToolProvider provider)
{
    return provider == ToolProvider::slack ? ToolCategory::chat : ToolCategory::tasks;
}

QString rawValue(ToolCategory category)
{
    return category == ToolCategory::chat ? u"chat"_s : u"tasks"_s;
}

std::optional<ToolCategory> toolCategoryFromRawValue(QStringView raw)
{
    if (raw == u"tasks")
        return ToolCategory::tasks;
    if (raw == u"chat")
        return ToolCategory::chat;
    return std::nullopt;
}

std::optional<ToolAccess> toolAccessFromRawValue(QStringView raw)
{
    if (raw == u"read_write")
        return ToolAccess::readWrite;
    if (raw == u"read_only")
        return ToolAccess::readOnly;
    return std::nullopt;
}

std::optional<ToolTarget> ToolTarget::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = jsonString(object.value("id"_L1));
    const std::optional<QString> name = jsonString(object.value("name"_L1));
    if (!value.isObject() || !id || !name)
        return std::nullopt;
    return ToolTarget { *id, *name };
}

std::optional<ToolConnection> ToolConnection::fromJson(const QJsonValue &value, QString *failure)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = jsonString(object.value("id"_L1));
    const std::optional<QString> providerText = jsonString(object.value("provider"_L1));
    if (!id || !providerText)
        return std::nullopt;
    const QString providerId = providerText->trimmed();
    if (providerId.isEmpty()) {
        if (failure)
            *failure = u"Empty tool provider"_s;
        return std::nullopt;
    }

    ToolConnection tool;
    tool.id = *id;
    tool.providerId = providerId;
    tool.provider = toolProviderFromRawValue(providerId);
    if (tool.provider)
        tool.category = defaultCategory(*tool.provider);
    if (const std::optional<QString> category = jsonString(object.value("category"_L1)))
        if (const std::optional<ToolCategory> known = toolCategoryFromRawValue(*category))
            tool.category = known;
    const QJsonValue workspace = object.value("workspace"_L1);
    tool.workspaceName
        = jsonString(workspace.toObject().value("name"_L1)).value_or(QString()).trimmed();
    if (tool.workspaceName.isEmpty())
        tool.workspaceName = tool.providerName();
    tool.email = nonEmptyString(object, "email"_L1);
    tool.displayName = nonEmptyString(object, "displayName"_L1);
    tool.status = isReauthRequired(object) ? Status::reauthRequired : Status::active;
    tool.isDefault = isTrue(object.value("isDefault"_L1));
    tool.defaultTarget = ToolTarget::fromJson(object.value("defaultTarget"_L1));
    tool.connectedAt = stringOrEmpty(object, "connectedAt"_L1);
    tool.access = object.value("access"_L1) == "read_only"_L1 ? ToolAccess::readOnly
                                                              : ToolAccess::readWrite;
    return tool;
}

QString ToolConnection::providerName() const
{
    return provider ? vesko::displayName(*provider) : providerId;
}

QString ToolConnection::accountLabel() const
{
    if (email)
        return providerName() + kMiddleDot + *email;
    if (displayName)
        return providerName() + kMiddleDot + *displayName;
    return providerName();
}

QString ToolConnection::accessSummary(ToolAccess level) const
{
    if (level == ToolAccess::readOnly)
        return u"Vesko will only read "_s + providerName();
    const QString verb = category == ToolCategory::chat ? u"post"_s : u"create"_s;
    return u"Vesko can "_s + verb + u" in "_s + providerName() + u" after you approve"_s;
}

QList<ToolConnection> readToolList(const QJsonArray &array)
{
    QList<ToolConnection> tools;
    for (const QJsonValue &element : array)
        if (std::optional<ToolConnection> tool = LenientTool::fromJson(element).tool)
            tools.append(std::move(*tool));
    return tools;
}

QList<ToolConnection> activeToolConnections(ToolCategory category,
                                            const QList<ToolConnection> &tools)
{
    QList<ToolConnection> active;
    for (const ToolConnection &tool : tools)
        if (tool.category == category && tool.status == ToolConnection::Status::active)
            active.append(tool);
    return active;
}

std::optional<ToolConnectionsResponse> ToolConnectionsResponse::fromJson(const QJsonValue &value)
{
    const QJsonValue tools = value.toObject().value("tools"_L1);
    if (!value.isObject() || !tools.isArray())
        return std::nullopt;
    return ToolConnectionsResponse { readToolList(tools.toArray()) };
}

bool ToolProviders::isConfigured(ToolProvider provider) const
{
    switch (provider) {
    case ToolProvider::linear:
        return linear;
    case ToolProvider::asana:
        return asana;
    case ToolProvider::jira:
        return jira;
    case ToolProvider::github:
        return github;
    case ToolProvider::slack:
        return slack;
    }
    return false;
}

ToolProviders ToolProviders::fromJson(const QJsonValue &value)
{
    ToolProviders providers;
    const QJsonObject object = value.toObject();
    // Each entry on its own: one that is no object counts as missing, and inside an entry a
    // mistyped key only loses that key.
    const auto configured = [&](ToolProvider provider) {
        return isTrue(object.value(rawValue(provider)).toObject().value("configured"_L1));
    };
    providers.linear = configured(ToolProvider::linear);
    providers.asana = configured(ToolProvider::asana);
    providers.jira = configured(ToolProvider::jira);
    providers.github = configured(ToolProvider::github);
    providers.slack = configured(ToolProvider::slack);
    providers.githubInstallUrl
        = secureInstallUrl(object.value("github"_L1).toObject().value("installUrl"_L1));
    return providers;
}

std::optional<IntegrationsList> IntegrationsList::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue accounts = object.value("accounts"_L1);
    if (!accounts.isArray())
        return std::nullopt;
    IntegrationsList list;
    list.accounts = readAccountList(accounts.toArray());
    list.providers = readCalendarProviders(object.value("providers"_L1));
    list.tools = readToolList(object.value("tools"_L1).toArray());
    list.toolProviders = ToolProviders::fromJson(object.value("toolProviders"_L1));
    return list;
}

// --- Tool directories -------------------------------------------------------------------------

std::optional<ToolTargetOption> ToolTargetOption::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = jsonString(object.value("id"_L1));
    if (!value.isObject() || !id)
        return std::nullopt;
    return ToolTargetOption { *id, jsonString(object.value("name"_L1)).value_or(*id),
                              nonEmptyString(object, "detail"_L1) };
}

QString ToolTargetOption::displayLabel(ToolProvider provider) const
{
    QString label = provider == ToolProvider::slack ? u"#"_s + name : name;
    if (!detail || detail->isEmpty())
        return label;
    switch (provider) {
    case ToolProvider::asana:
    case ToolProvider::github:
    case ToolProvider::slack:
        if (*detail != "private"_L1)
            label += kMiddleDot + *detail;
        break;
    case ToolProvider::linear:
    case ToolProvider::jira:
        label += u" ("_s + *detail + u")"_s;
        break;
    }
    return label;
}

std::optional<ToolPerson> ToolPerson::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = jsonString(object.value("id"_L1));
    if (!value.isObject() || !id)
        return std::nullopt;
    ToolPerson person;
    person.id = *id;
    person.handle = nonEmptyString(object, "handle"_L1);
    person.email = nonEmptyString(object, "email"_L1);
    person.name = stringOrEmpty(object, "name"_L1).trimmed();
    if (person.name.isEmpty())
        person.name = person.handle.value_or(person.email.value_or(person.id));
    return person;
}

std::optional<ToolDirectory> ToolDirectory::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue targets = object.value("targets"_L1);
    if (!value.isObject() || !targets.isArray())
        return std::nullopt;
    return ToolDirectory { readLeniently<ToolTargetOption>(targets.toArray()),
                           readLeniently<ToolPerson>(object.value("people"_L1).toArray()) };
}

} // namespace vesko
