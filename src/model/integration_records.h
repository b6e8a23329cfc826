#pragma once

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The account's connections as the service sends them: calendar and e-mail accounts, work tools
// and their directories. They are read field by field: only the identity keys can make a list
// element fail (and a failed element is dropped from its list); every other missing, null or
// mistyped key takes a fixed default.
namespace vesko {

// --- Calendar and e-mail accounts ---------------------------------------------------------------

// The calendar providers, in the order in which every list of them is built.
enum class IntegrationProvider { google, microsoft };

inline constexpr IntegrationProvider kIntegrationProviders[]
    = { IntegrationProvider::google, IntegrationProvider::microsoft };

QString rawValue(IntegrationProvider provider);
// Exact, case-sensitive match.
std::optional<IntegrationProvider> integrationProviderFromRawValue(QStringView raw);

// Which calendar providers the service has configured.
struct CalendarProviders
{
    bool google = false;
    bool microsoft = false;

    bool isConfigured(IntegrationProvider provider) const;
    // The configured ones, google first.
    QList<IntegrationProvider> configuredProviders() const;

    friend bool operator==(const CalendarProviders &, const CalendarProviders &) = default;
};

struct ConnectedAccount
{
    enum class Status { active, reauthRequired };

    QString id;
    IntegrationProvider provider = IntegrationProvider::google;
    QString email;
    std::optional<QString> displayName; // never empty
    Status status = Status::active;
    bool isDefault = false; // the account the user chose for meetings
    bool calendar = false; // the account granted calendar access
    QString connectedAt; // the service's timestamp text, never parsed

    // Fails only when "id" or "provider" cannot be read.
    static std::optional<ConnectedAccount> fromJson(const QJsonValue &value);
    // The account meetings are scheduled with: among the active accounts with calendar access,
    // the first marked default, else the first of them.
    static std::optional<ConnectedAccount>
    defaultCalendarAccount(const QList<ConnectedAccount> &accounts);

    friend bool operator==(const ConnectedAccount &, const ConnectedAccount &) = default;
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

// --- Work tools
// -----------------------------------------------------------------------------------

// The tool providers this version knows, in declaration (and display) order.
enum class ToolProvider { linear, asana, jira, github, slack };

inline constexpr ToolProvider kToolProviders[]
    = { ToolProvider::linear, ToolProvider::asana, ToolProvider::jira, ToolProvider::github,
        ToolProvider::slack };

enum class ToolCategory { tasks, chat };

enum class ToolAccess { readWrite, readOnly };

QString rawValue(ToolProvider provider);
// Exact, case-sensitive match; nothing for a provider this version does not know.
std::optional<ToolProvider> toolProviderFromRawValue(QStringView raw);
// "Linear", "Asana", "Jira", "GitHub", "Slack": the name wherever a provider is shown.
QString displayName(ToolProvider provider);
ToolCategory defaultCategory(ToolProvider provider);

QString rawValue(ToolCategory category);
std::optional<ToolCategory> toolCategoryFromRawValue(QStringView raw);

inline QString toolAccessRawValue(ToolAccess access)
{
    return access == ToolAccess::readOnly ? QStringLiteral("read_only")
                                          : QStringLiteral("read_write");
}
std::optional<ToolAccess> toolAccessFromRawValue(QStringView raw);

// A connection's default target: a project, board, repository or channel.
struct ToolTarget
{
    QString id;
    QString name;

    // Both keys are mandatory strings.
    static std::optional<ToolTarget> fromJson(const QJsonValue &value);
    QJsonObject toJson() const { return { { "id", id }, { "name", name } }; }
    friend bool operator==(const ToolTarget &, const ToolTarget &) = default;
};

// One connected tool account.
struct ToolConnection
{
    enum class Status { active, reauthRequired };

    QString id;
    std::optional<ToolProvider> provider; // none when this version does not know it
    QString providerId; // "provider" as sent, trimmed, never empty
    std::optional<ToolCategory> category;
    QString workspaceName;
    std::optional<QString> email; // never empty
    std::optional<QString> displayName; // never empty
    Status status = Status::active;
    bool isDefault = false;
    std::optional<ToolTarget> defaultTarget;
    QString connectedAt; // the service's timestamp text
    ToolAccess access = ToolAccess::readWrite;

    // Fails when "id" or "provider" is missing or no string, and when the provider is blank; in
    // that case `failure` (when given) reads "Empty tool provider".
    static std::optional<ToolConnection> fromJson(const QJsonValue &value,
                                                  QString *failure = nullptr);

    // The provider's display name, or the service's provider string when this version does not
    // know it.
    QString providerName() const;
    // "Jira · ann@example.com": the provider name, then the e-mail, else the display name.
    QString accountLabel() const;
    // The sentence the connectors page shows for the connection at an access level.
    QString accessSummary(ToolAccess access) const;

    friend bool operator==(const ToolConnection &, const ToolConnection &) = default;
};

// Reads one list element and holds nothing when it cannot be read.
struct LenientTool
{
    std::optional<ToolConnection> tool;
    static LenientTool fromJson(const QJsonValue &value)
    {
        return LenientTool { ToolConnection::fromJson(value) };
    }
};

// Read a list element by element; the elements that fail are dropped, the others keep their order.
QList<ConnectedAccount> readAccountList(const QJsonArray &array);
QList<ToolConnection> readToolList(const QJsonArray &array);

// The active connections of a category, in list order; connections without a category never
// qualify.
QList<ToolConnection> activeToolConnections(ToolCategory category,
                                            const QList<ToolConnection> &tools);

// The answer of the calls that change or complete tool connections.
struct ToolConnectionsResponse
{
    QList<ToolConnection> tools;
    // Nothing when "tools" is missing or no array.
    static std::optional<ToolConnectionsResponse> fromJson(const QJsonValue &value);
};

// Which tool providers the service has configured. The default value stands wherever the object
// cannot be read.
struct ToolProviders
{
    bool linear = false;
    bool asana = false;
    bool jira = false;
    bool github = false;
    bool slack = false;
    // Where the user installs the GitHub app: https with a host only.
    std::optional<QUrl> githubInstallUrl;

    bool isConfigured(ToolProvider provider) const;
    // Never fails: an unreadable object, or entry, counts as not configured.
    static ToolProviders fromJson(const QJsonValue &value);

    friend bool operator==(const ToolProviders &, const ToolProviders &) = default;
};

// The one answer that carries everything the account has connected.
struct IntegrationsList
{
    QList<ConnectedAccount> accounts;
    CalendarProviders providers;
    QList<ToolConnection> tools;
    ToolProviders toolProviders;

    // Nothing when the body is no object or "accounts" is not an array.
    static std::optional<IntegrationsList> fromJson(const QJsonValue &value);
    friend bool operator==(const IntegrationsList &, const IntegrationsList &) = default;
};

// --- Tool directories -------------------------------------------------------------------------

// One target of a directory: a project, board, repository or channel.
struct ToolTargetOption
{
    QString id;
    QString name; // the id when the service sent no name
    std::optional<QString> detail; // a short qualifier, never empty

    static std::optional<ToolTargetOption> fromJson(const QJsonValue &value);
    // "#general", "Website (Team)", "repo · archived": how the target is listed and shown.
    QString displayLabel(ToolProvider provider) const;

    friend bool operator==(const ToolTargetOption &, const ToolTargetOption &) = default;
};

// One person a task can be assigned to or a message sent to.
struct ToolPerson
{
    QString id;
    QString name; // the trimmed name, else the handle, the e-mail, the id
    std::optional<QString> handle;
    std::optional<QString> email;

    static std::optional<ToolPerson> fromJson(const QJsonValue &value);
    friend bool operator==(const ToolPerson &, const ToolPerson &) = default;
};

struct ToolDirectory
{
    QList<ToolTargetOption> targets;
    QList<ToolPerson> people;

    // Nothing when "targets" is missing or no array; elements that fail are dropped.
    static std::optional<ToolDirectory> fromJson(const QJsonValue &value);
    friend bool operator==(const ToolDirectory &, const ToolDirectory &) = default;
};

inline size_t qHash(IntegrationProvider provider, size_t seed = 0)
{
    return ::qHash(static_cast<int>(provider), seed);
}
inline size_t qHash(ToolProvider provider, size_t seed = 0)
{
    return ::qHash(static_cast<int>(provider), seed);
}

} // namespace vesko
