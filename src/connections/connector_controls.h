#pragma once

#include "connections/connectors_listing.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The small rules of the Connectors page's own controls and of its search: when the page is
// narrow, how the tab bar answers keys, what the search announces, which key press is the find
// shortcut. The views call them through ConnectorRules; the page model calls them directly.
namespace vesko {

// Below this width (once the page has been measured) the page takes its narrow layout.
inline constexpr double kConnectorsNarrowWidth = 560;

// A width of 0 means "not measured yet", which lays out wide.
bool isNarrowConnectorsWidth(double width);

// The tab a focused tab button moves to for a key (left and right arrows wrap, Home and End go
// to the ends); nothing for any other key.
std::optional<ConnectorsTab> tabAfterKey(ConnectorsTab selected, int key);

// Only the Connected tab with at least one connection carries a count.
bool showsCountBadge(ConnectorsTab tab, int connectedCount);

// The query as the search compares it: folded without regard to case, diacritics and width,
// split at white space and joined with single spaces. Empty means there is no search.
QString normalisedConnectorQuery(const QString &query);

// What the page announces for the current search: the current tab's count once the lists have
// loaded and a search is typed; empty otherwise.
QString connectorsAnnouncement(const ConnectorsListing &listing, ConnectorsTab tab,
                               const QString &query, bool loaded);

// Ctrl+F and nothing else: of Shift, Ctrl, Alt and Meta exactly Ctrl is held (other flags, such
// as the keypad's, do not count).
bool isFindShortcut(int key, Qt::KeyboardModifiers modifiers);

// The rules above for the views.
class ConnectorRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Raw tab values ("browse", "connected"); an empty text when the key moves nowhere.
    Q_INVOKABLE QString tabAfterKey(const QString &selected, int key) const;
    Q_INVOKABLE bool showsCountBadge(const QString &tab, int connectedCount) const;
    Q_INVOKABLE QString tabTitle(const QString &tab) const;
    Q_INVOKABLE QString tabAccessibleName(const QString &tab, int connectedCount) const;
    // The access picker's entries and help, by raw access ("read_write", "read_only") and raw
    // category ("chat", "tasks", or empty).
    Q_INVOKABLE QString accessMenuText(const QString &access, const QString &category) const;
    Q_INVOKABLE QString accessDescription(const QString &access, const QString &category) const;
    Q_INVOKABLE QString accessPickerTitle(const QString &workspaceName) const;
};

} // namespace vesko
