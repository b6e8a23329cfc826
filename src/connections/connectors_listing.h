#pragma once

#include "model/integration_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the Connectors page shows for the account's connections and the text in its search field:
// which entries, in which order and groups, with which counts and texts. Nothing here keeps
// state or talks to the service; the page rebuilds the listing whenever the lists or the query
// change.
namespace vesko {

enum class ConnectorsTab { browse, connected };

QString rawValue(ConnectorsTab tab);
std::optional<ConnectorsTab> connectorsTabFromRawValue(QStringView raw);
// "Browse", "Connected".
QString title(ConnectorsTab tab);
// The message of a tab that has no match; quotes the trimmed query.
QString emptySearchMessage(ConnectorsTab tab, const QString &query);
// The title of the button that switches to `tab`, which has `count` matches.
QString showMatchesTitle(ConnectorsTab tab, int count);
// What assistive technology reads for a tab button.
QString accessibilityLabel(ConnectorsTab tab, int connectedCount);

// --- The connector catalogue --------------------------------------------------------------------

inline const QString kCalendarSectionTitle = QStringLiteral("Calendar and email");
inline const QString kProductivitySectionTitle = QStringLiteral("Productivity");

// "Google", "Microsoft Outlook".
QString connectorName(IntegrationProvider provider);
// "Google Calendar", "Outlook Calendar".
QString connectorProductName(IntegrationProvider provider);
QString connectorDescription(IntegrationProvider provider);
QString connectorDescription(ToolProvider provider);
// "Tasks" for tasks, "Messaging" for chat.
QString categoryWord(ToolCategory category);

// The texts a query is matched against.
QStringList searchFields(IntegrationProvider provider);
QStringList searchFields(const ToolConnection &tool);

// The subtitle of a calendar provider's row on the Browse tab: its description when the
// service has configured it, else "Not available yet".
QString connectorSubtitle(IntegrationProvider provider, const CalendarProviders &providers);

// --- Matching, ordering, counting ---------------------------------------------------------------

// Case, diacritic and width insensitive, without a locale.
QString foldForSearch(const QString &text);
// True when every word of the query occurs in the joined fields; an empty or blank query
// matches everything.
bool connectorMatches(const QString &query, const QStringList &fields);

// By provider (linear … slack, unknown last), then provider string, then connection time;
// otherwise in their given order.
QList<ToolConnection> sortedToolConnections(QList<ToolConnection> tools);

// The tool connections of a provider this version does not know.
int unknownProviderToolCount(const QList<ToolConnection> &tools);

struct ConnectorsListing
{
    struct ToolGroup
    {
        ToolCategory category = ToolCategory::tasks;
        QList<ToolProvider> providers;
        friend bool operator==(const ToolGroup &, const ToolGroup &) = default;
    };

    QList<ConnectedAccount> accounts; // the default calendar account first
    QList<ToolConnection> tools; // in display order
    QList<IntegrationProvider> calendarProviders;
    QList<ToolGroup> toolGroups; // tasks before chat, none empty
    int totalConnected = 0; // every account and tool connection before filtering

    ConnectorsListing() = default;
    ConnectorsListing(const QList<ConnectedAccount> &accounts, const QList<ToolConnection> &tools,
                      const std::optional<QString> &defaultAccountId, const QString &query);

    // "No connectors match.", "1 result", "3 results".
    QString resultCountText(ConnectorsTab tab) const;

    friend bool operator==(const ConnectorsListing &, const ConnectorsListing &) = default;
};

int countBrowsableConnectors(const QList<IntegrationProvider> &calendarProviders,
                             const QList<ConnectorsListing::ToolGroup> &toolGroups);

// "2 of 5" while a search hides some of the connections; nothing when all of them match.
std::optional<QString> connectedMatchCountText(const QList<ConnectedAccount> &accounts,
                                               const QList<ToolConnection> &tools, int total);

} // namespace vesko
