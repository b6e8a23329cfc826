#include "connections/connectors_listing.h"

#include <algorithm>

namespace vesko {

namespace {

using namespace Qt::StringLiterals;

bool isMark(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The folded text split at white space, empty pieces dropped.
QStringList words(const QString &folded)
{
    QStringList words;
    QString word;
    for (char32_t codePoint : folded.toUcs4()) {
        if (QChar::isSpace(codePoint)) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
            continue;
        }
        word.append(QString::fromUcs4(&codePoint, 1));
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

int providerRank(const ToolConnection &tool)
{
    return tool.provider ? int(*tool.provider) : int(std::size(kToolProviders));
}

QString optionalText(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

} // namespace

QString rawValue(ConnectorsTab tab)
{
    return tab == ConnectorsTab::connected ? u"connected"_s : u"browse"_s;
}

std::optional<ConnectorsTab> connectorsTabFromRawValue(QStringView raw)
{
    if (raw == u"browse")
        return ConnectorsTab::browse;
    if (raw == u"connected")
        return ConnectorsTab::connected;
    return std::nullopt;
}

QString title(ConnectorsTab tab)
{
    return tab == ConnectorsTab::connected ? u"Connected"_s : u"Browse"_s;
}

QString emptySearchMessage(ConnectorsTab tab, const QString &query)
{
    const QString quoted = u"\u201C"_s + query.trimmed() + u"\u201D."_s;
    return tab == ConnectorsTab::connected ? u"Nothing connected matches "_s + quoted
                                           : u"No connectors match "_s + quoted;
}

QString showMatchesTitle(ConnectorsTab tab, int count)
{
    return u"Show "_s + QString::number(count) + u" in "_s + title(tab);
}

QString accessibilityLabel(ConnectorsTab tab, int connectedCount)
{
    if (tab == ConnectorsTab::browse || connectedCount < 1)
        return title(tab);
    return title(tab) + u", "_s + QString::number(connectedCount);
}

QString connectorName(IntegrationProvider provider)
{
    return provider == IntegrationProvider::microsoft ? u"Microsoft Outlook"_s : u"Google"_s;
}

QString connectorProductName(IntegrationProvider provider)
{
    return provider == IntegrationProvider::microsoft ? u"Outlook Calendar"_s
                                                      : u"Google Calendar"_s;
}

QString connectorDescription(IntegrationProvider provider)
{
    return provider == IntegrationProvider::microsoft
        ? u"Microsoft 365, Outlook.com and Hotmail accounts"_s
        : u"Gmail and Google Workspace accounts"_s;
}

QString connectorDescription(ToolProvider provider)
{
    switch (provider) {
    case ToolProvider::linear:
        return u"Turn action items into issues, with owners and due dates"_s;
    case ToolProvider::asana:
        return u"Turn action items into tasks, with owners and due dates"_s;
    case ToolProvider::jira:
        return u"Turn action items into Jira issues, with owners and due dates"_s;
    case ToolProvider::github:
        return u"Turn action items into issues in the repositories you choose"_s;
    case ToolProvider::slack:
        return u"Post recaps and updates as you, and look up what was said"_s;
    }
    return {};
}

QString categoryWord(ToolCategory category)
{
    return category == ToolCategory::chat ? u"Messaging"_s : u"Tasks"_s;
}

QStringList searchFields(IntegrationProvider provider)
{
    return { connectorName(provider),
             connectorProductName(provider),
             connectorDescription(provider),
             kCalendarSectionTitle,
             u"calendar"_s,
             u"email"_s,
             u"mail"_s };
}

QStringList searchFields(const ToolConnection &tool)
{
    return { tool.providerName(),
             tool.category ? categoryWord(*tool.category) : QString(),
             tool.provider ? connectorDescription(*tool.provider) : QString(),
             tool.workspaceName,
             optionalText(tool.email),
             optionalText(tool.displayName) };
}

QString connectorSubtitle(IntegrationProvider provider, const CalendarProviders &providers)
{
    return providers.isConfigured(provider) ? connectorDescription(provider)
                                            : u"Not available yet"_s;
}

QString foldForSearch(const QString &text)
{
    // Compatibility decomposition maps full-width and half-width forms to their normal forms and
    // splits accented letters into letter and mark; the marks then go.
    QString folded;
    for (char32_t codePoint : text.normalized(QString::NormalizationForm_KD).toUcs4())
        if (!isMark(codePoint))
            folded.append(QString::fromUcs4(&codePoint, 1));
    return folded.toCaseFolded();
}

bool connectorMatches(const QString &query, const QStringList &fields)
{
    const QStringList queryWords = words(foldForSearch(query));
    if (queryWords.isEmpty())
        return true;
    QStringList present;
    for (const QString &field : fields)
        if (!field.isEmpty())
            present.append(field);
    // Collapsing white space to single spaces keeps a word from matching across two fields:
    // query words hold no space.
    const QString haystack = words(foldForSearch(present.join(u' '))).join(u' ');
    return std::all_of(queryWords.cbegin(), queryWords.cend(),
                       [&](const QString &word) { return haystack.contains(word); });
}

QList<ToolConnection> sortedToolConnections(QList<ToolConnection> tools)
{
    std::stable_sort(tools.begin(), tools.end(),
                     [](const ToolConnection &a, const ToolConnection &b) {
                         const int rankA = providerRank(a);
                         const int rankB = providerRank(b);
                         if (rankA != rankB)
                             return rankA < rankB;
                         // Code point order, as the service's timestamps sort oldest first.
                         if (const int byId = QString::compare(a.providerId, b.providerId))
                             return byId < 0;
                         return QString::compare(a.connectedAt, b.connectedAt) < 0;
                     });
    return tools;
}

int unknownProviderToolCount(const QList<ToolConnection> &tools)
{
    return int(std::count_if(tools.cbegin(), tools.cend(),
                             [](const ToolConnection &tool) { return !tool.provider; }));
}

ConnectorsListing::ConnectorsListing(const QList<ConnectedAccount> &allAccounts,
                                     const QList<ToolConnection> &allTools,
                                     const std::optional<QString> &defaultAccountId,
                                     const QString &query)
    : totalConnected(int(allAccounts.size() + allTools.size()))
{
    QList<ConnectedAccount> ordered;
    if (defaultAccountId)
        for (const ConnectedAccount &account : allAccounts)
            if (account.id == *defaultAccountId)
                ordered.append(account);
    for (const ConnectedAccount &account : allAccounts)
        if (!defaultAccountId || account.id != *defaultAccountId)
            ordered.append(account);
    for (const ConnectedAccount &account : std::as_const(ordered)) {
        const QStringList fields = searchFields(account.provider)
            + QStringList { account.email, optionalText(account.displayName) };
        if (connectorMatches(query, fields))
            accounts.append(account);
    }

    for (const ToolConnection &tool : sortedToolConnections(allTools))
        if (connectorMatches(query, searchFields(tool)))
            tools.append(tool);

    for (IntegrationProvider provider : kIntegrationProviders)
        if (connectorMatches(query, searchFields(provider)))
            calendarProviders.append(provider);

    for (ToolCategory category : { ToolCategory::tasks, ToolCategory::chat }) {
        ToolGroup group { category, {} };
        for (ToolProvider provider : kToolProviders) {
            if (defaultCategory(provider) != category)
                continue;
            const QStringList fields { displayName(provider), connectorDescription(provider),
                                       categoryWord(category), kProductivitySectionTitle };
            if (connectorMatches(query, fields))
                group.providers.append(provider);
        }
        if (!group.providers.isEmpty())
            toolGroups.append(group);
    }
}

QString ConnectorsListing::resultCountText(ConnectorsTab tab) const
{
    const int count = tab == ConnectorsTab::connected
        ? int(accounts.size() + tools.size())
        : countBrowsableConnectors(calendarProviders, toolGroups);
    if (count == 0)
        return u"No connectors match."_s;
    if (count == 1)
        return u"1 result"_s;
    return QString::number(count) + u" results"_s;
}

int countBrowsableConnectors(const QList<IntegrationProvider> &calendarProviders,
                             const QList<ConnectorsListing::ToolGroup> &toolGroups)
{
    int count = int(calendarProviders.size());
    for (const ConnectorsListing::ToolGroup &group : toolGroups)
        count += int(group.providers.size());
    return count;
}

std::optional<QString> connectedMatchCountText(const QList<ConnectedAccount> &accounts,
                                               const QList<ToolConnection> &tools, int total)
{
    const int matching = int(accounts.size() + tools.size());
    if (matching == total)
        return std::nullopt;
    return QString::number(matching) + u" of "_s + QString::number(total);
}

} // namespace vesko
