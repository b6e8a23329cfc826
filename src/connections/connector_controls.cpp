#include "connections/connector_controls.h"

#include "connections/tool_pickers.h"
#include "model/conversation_formatting.h"

namespace vesko {

namespace {

constexpr ConnectorsTab kTabOrder[] = { ConnectorsTab::browse, ConnectorsTab::connected };
constexpr int kTabCount = int(std::size(kTabOrder));

ConnectorsTab tabFromRaw(const QString &raw)
{
    return connectorsTabFromRawValue(raw).value_or(ConnectorsTab::browse);
}

ToolAccess accessFromRaw(const QString &raw)
{
    return toolAccessFromRawValue(raw).value_or(ToolAccess::readWrite);
}

} // namespace

bool isNarrowConnectorsWidth(double width)
{
    return width > 0 && width < kConnectorsNarrowWidth;
}

std::optional<ConnectorsTab> tabAfterKey(ConnectorsTab selected, int key)
{
    int index = 0;
    for (int i = 0; i < kTabCount; ++i)
        if (kTabOrder[i] == selected)
            index = i;
    switch (key) {
    case Qt::Key_Left:
        return kTabOrder[(index + kTabCount - 1) % kTabCount];
    case Qt::Key_Right:
        return kTabOrder[(index + 1) % kTabCount];
    case Qt::Key_Home:
        return kTabOrder[0];
    case Qt::Key_End:
        return kTabOrder[kTabCount - 1];
    default:
        return std::nullopt;
    }
}

bool showsCountBadge(ConnectorsTab tab, int connectedCount)
{
    return tab == ConnectorsTab::connected && connectedCount >= 1;
}

QString normalisedConnectorQuery(const QString &query)
{
    return splitOnWhitespace(foldForSearch(query)).join(u' ');
}

QString connectorsAnnouncement(const ConnectorsListing &listing, ConnectorsTab tab,
                               const QString &query, bool loaded)
{
    if (!loaded || normalisedConnectorQuery(query).isEmpty())
        return {};
    return listing.resultCountText(tab);
}

bool isFindShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held == Qt::ControlModifier && key == Qt::Key_F;
}

QString ConnectorRules::tabAfterKey(const QString &selected, int key) const
{
    const std::optional<ConnectorsTab> next = vesko::tabAfterKey(tabFromRaw(selected), key);
    return next ? rawValue(*next) : QString();
}

bool ConnectorRules::showsCountBadge(const QString &tab, int connectedCount) const
{
    return vesko::showsCountBadge(tabFromRaw(tab), connectedCount);
}

QString ConnectorRules::tabTitle(const QString &tab) const
{
    return title(tabFromRaw(tab));
}

QString ConnectorRules::tabAccessibleName(const QString &tab, int connectedCount) const
{
    return accessibilityLabel(tabFromRaw(tab), connectedCount);
}

QString ConnectorRules::accessMenuText(const QString &access, const QString &category) const
{
    return vesko::accessMenuText(accessFromRaw(access), toolCategoryFromRawValue(category));
}

QString ConnectorRules::accessDescription(const QString &access, const QString &category) const
{
    return vesko::accessDescription(accessFromRaw(access), toolCategoryFromRawValue(category));
}

QString ConnectorRules::accessPickerTitle(const QString &workspaceName) const
{
    return QStringLiteral("What Vesko can do in ") + workspaceName;
}

} // namespace vesko
