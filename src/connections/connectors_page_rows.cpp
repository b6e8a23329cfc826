#include "connections/connectors_page_rows.h"

#include <algorithm>

namespace vesko {

namespace {

using namespace Qt::StringLiterals;

const QString kConnectingTitle = u"Connecting\u2026"_s;
const QString kNotAvailable = u"Not available yet"_s;

QString buttonKindName(ConnectedCard::Button button)
{
    switch (button) {
    case ConnectedCard::Button::reconnect:
        return u"reconnect"_s;
    case ConnectedCard::Button::makeDefault:
        return u"default"_s;
    case ConnectedCard::Button::none:
        break;
    }
    return u"none"_s;
}

QString kindName(BrowseRow::Kind kind)
{
    switch (kind) {
    case BrowseRow::Kind::section:
        return u"section"_s;
    case BrowseRow::Kind::group:
        return u"group"_s;
    case BrowseRow::Kind::calendarProvider:
        return u"calendar"_s;
    case BrowseRow::Kind::toolProvider:
        return u"tool"_s;
    }
    return {};
}

void setDisconnect(ConnectedCard &card, const QString &name, const ConnectorsPageState &state)
{
    card.disconnectName = name;
    card.confirming = state.confirmId == card.id;
    card.disconnectBusy = state.busyId == card.id;
}

} // namespace

ConnectedCard accountCard(const ConnectedAccount &account, bool usedForMeetings,
                          const ConnectorsPageState &state)
{
    ConnectedCard card;
    card.id = account.id;
    card.title = account.email;
    card.provider = rawValue(account.provider);
    card.mark = providerMark(account.provider);
    const bool active = account.status == ConnectedAccount::Status::active;
    if (!active) {
        card.statusText = u"Needs reconnecting"_s;
        card.statusWarning = true;
    } else if (account.calendar) {
        card.statusText = u"Connected"_s;
    } else {
        card.statusText = u"Calendar access wasn\u2019t granted"_s;
        card.statusWarning = true;
    }
    if (usedForMeetings)
        card.tags.append(u"Used for meetings"_s);

    if (!active || !account.calendar) {
        card.button = ConnectedCard::Button::reconnect;
        card.buttonBusy = state.connecting == account.provider;
        card.buttonTitle = card.buttonBusy ? kConnectingTitle : u"Reconnect"_s;
        card.buttonEnabled = !state.starting;
        card.reconnectProvider = rawValue(account.provider);
    } else if (!usedForMeetings) {
        card.button = ConnectedCard::Button::makeDefault;
        card.buttonTitle = u"Use for meetings"_s;
        card.buttonEnabled = !state.busyId;
    }
    setDisconnect(card, account.email, state);
    return card;
}

ConnectedCard toolCard(const ToolConnection &tool, const QList<ToolConnection> &allTools,
                       const ToolProviders &toolProviders, const std::optional<QUrl> &installLink,
                       const ConnectorsPageState &state)
{
    ConnectedCard card;
    card.id = tool.id;
    card.isTool = true;
    card.title = tool.workspaceName;
    card.provider = tool.provider ? rawValue(*tool.provider) : QString();
    card.category = tool.category ? rawValue(*tool.category) : QString();
    card.access = toolAccessRawValue(tool.access);
    card.mark = providerMark(tool);
    if (tool.defaultTarget) {
        card.hasDefaultTarget = true;
        card.defaultTargetId = tool.defaultTarget->id;
        card.defaultTargetName = tool.defaultTarget->name;
    }

    const bool active = tool.status == ToolConnection::Status::active;
    const bool several
        = tool.category && activeToolConnections(*tool.category, allTools).size() >= 2;
    const bool chat = tool.category == ToolCategory::chat;
    if (several && tool.isDefault)
        card.tags.append(chat ? u"Used for Slack"_s : u"Used for tasks"_s);
    if (tool.access == ToolAccess::readOnly)
        card.tags.append(u"Read only"_s);

    if (!active) {
        card.statusText = u"Needs reconnecting"_s;
        card.statusWarning = true;
    } else {
        card.statusText = tool.accountLabel();
        card.showsToolSettings = true;
        if (tool.provider == ToolProvider::github && installLink)
            card.installLink = *installLink;
        card.showsTargetPicker = tool.access != ToolAccess::readOnly && tool.provider;
    }

    if (!active) {
        if (tool.provider && toolProviders.isConfigured(*tool.provider)) {
            card.button = ConnectedCard::Button::reconnect;
            card.buttonBusy = state.connectingTool == tool.provider;
            card.buttonTitle = card.buttonBusy ? kConnectingTitle : u"Reconnect"_s;
            card.buttonEnabled = !state.starting;
            card.reconnectProvider = rawValue(*tool.provider);
        }
    } else if (several && !tool.isDefault) {
        card.button = ConnectedCard::Button::makeDefault;
        card.buttonTitle = chat ? u"Use for Slack"_s : u"Use for tasks"_s;
        card.buttonEnabled = !state.busyId;
    }
    setDisconnect(card, tool.providerName() + u' ' + tool.workspaceName, state);
    return card;
}

QList<BrowseRow> browseRows(const ConnectorsListing &listing, const CalendarProviders &providers,
                            const ToolProviders &toolProviders,
                            const QList<ConnectedAccount> &accounts,
                            const QList<ToolConnection> &tools, const ConnectorsPageState &state)
{
    QList<BrowseRow> rows;
    if (!listing.calendarProviders.isEmpty()) {
        BrowseRow section;
        section.id = u"section:calendar"_s;
        section.title = kCalendarSectionTitle;
        section.isFirst = true;
        rows.append(section);
    }
    for (IntegrationProvider provider : listing.calendarProviders) {
        BrowseRow row;
        row.id = u"calendar:"_s + rawValue(provider);
        row.kind = BrowseRow::Kind::calendarProvider;
        row.provider = rawValue(provider);
        row.title = connectorProductName(provider);
        row.description = connectorSubtitle(provider, providers);
        row.mark = providerMark(provider);
        row.buttonIcon = u"calendarCheck"_s;
        row.buttonBusy = state.connecting == provider;
        const bool held
            = std::any_of(accounts.cbegin(), accounts.cend(), [&](const ConnectedAccount &account) {
                  return account.provider == provider;
              });
        row.buttonTitle = row.buttonBusy ? kConnectingTitle
            : held                       ? u"Add another"_s
                                         : u"Connect"_s;
        row.buttonEnabled = providers.isConfigured(provider) && !state.starting;
        row.buttonAccessibleName = row.buttonBusy ? QString(u"Connecting "_s + row.title)
                                                  : QString(row.buttonTitle + u' ' + row.title);
        rows.append(row);
    }

    if (!listing.toolGroups.isEmpty()) {
        BrowseRow section;
        section.id = u"section:productivity"_s;
        section.title = kProductivitySectionTitle;
        section.isFirst = listing.calendarProviders.isEmpty();
        rows.append(section);
    }
    bool firstGroup = true;
    for (const ConnectorsListing::ToolGroup &group : listing.toolGroups) {
        BrowseRow heading;
        heading.id = u"group:"_s + rawValue(group.category);
        heading.kind = BrowseRow::Kind::group;
        heading.title = categoryWord(group.category);
        heading.topPadding = firstGroup ? 4 : 22;
        firstGroup = false;
        rows.append(heading);
        for (ToolProvider provider : group.providers) {
            BrowseRow row;
            row.id = u"tool:"_s + rawValue(provider);
            row.kind = BrowseRow::Kind::toolProvider;
            row.provider = rawValue(provider);
            row.title = displayName(provider);
            row.description = toolProviders.isConfigured(provider) ? connectorDescription(provider)
                                                                   : kNotAvailable;
            row.mark = providerMark(provider);
            row.buttonIcon = u"plug"_s;
            row.buttonBusy = state.connectingTool == provider;
            const bool held
                = std::any_of(tools.cbegin(), tools.cend(), [&](const ToolConnection &tool) {
                      return tool.provider == provider;
                  });
            row.buttonTitle = row.buttonBusy ? kConnectingTitle
                : held                       ? u"Add workspace"_s
                                             : u"Connect"_s;
            row.buttonEnabled = toolProviders.isConfigured(provider) && !state.starting;
            row.buttonAccessibleName = row.buttonBusy ? QString(u"Connecting "_s + row.title)
                                                      : QString(row.buttonTitle + u' ' + row.title);
            rows.append(row);
        }
    }
    return rows;
}

// --- List models -------------------------------------------------------------------------------

int ConnectedCardsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant ConnectedCardsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ConnectedCard &card = m_cards.at(index.row());
    switch (role) {
    case CardIdRole:
        return card.id;
    case ShownRole:
        return card.shown;
    case IsToolRole:
        return card.isTool;
    case Qt::DisplayRole:
    case TitleRole:
        return card.title;
    case StatusTextRole:
        return card.statusText;
    case StatusWarningRole:
        return card.statusWarning;
    case TagsRole:
        return card.tags;
    case ButtonKindRole:
        return buttonKindName(card.button);
    case ButtonTitleRole:
        return card.buttonTitle;
    case ButtonBusyRole:
        return card.buttonBusy;
    case ButtonEnabledRole:
        return card.buttonEnabled;
    case ReconnectProviderRole:
        return card.reconnectProvider;
    case DisconnectNameRole:
        return card.disconnectName;
    case ConfirmingRole:
        return card.confirming;
    case DisconnectBusyRole:
        return card.disconnectBusy;
    case ShowsToolSettingsRole:
        return card.showsToolSettings;
    case InstallLinkRole:
        return card.installLink;
    case ShowsTargetPickerRole:
        return card.showsTargetPicker;
    case ProviderRole:
        return card.provider;
    case CategoryRole:
        return card.category;
    case AccessRole:
        return card.access;
    case HasDefaultTargetRole:
        return card.hasDefaultTarget;
    case DefaultTargetIdRole:
        return card.defaultTargetId;
    case DefaultTargetNameRole:
        return card.defaultTargetName;
    case MarkAssetRole:
        return card.mark.iconAsset.value_or(QString());
    case MarkLetterRole:
        return card.mark.letter;
    case MarkBadgeRole:
        return card.mark.badge;
    default:
        return {};
    }
}

QHash<int, QByteArray> ConnectedCardsModel::roleNames() const
{
    return {
        { CardIdRole, "cardId" },
        { ShownRole, "shown" },
        { IsToolRole, "isTool" },
        { TitleRole, "title" },
        { StatusTextRole, "statusText" },
        { StatusWarningRole, "statusWarning" },
        { TagsRole, "tags" },
        { ButtonKindRole, "buttonKind" },
        { ButtonTitleRole, "buttonTitle" },
        { ButtonBusyRole, "buttonBusy" },
        { ButtonEnabledRole, "buttonEnabled" },
        { ReconnectProviderRole, "reconnectProvider" },
        { DisconnectNameRole, "disconnectName" },
        { ConfirmingRole, "confirming" },
        { DisconnectBusyRole, "disconnectBusy" },
        { ShowsToolSettingsRole, "showsToolSettings" },
        { InstallLinkRole, "installLink" },
        { ShowsTargetPickerRole, "showsTargetPicker" },
        { ProviderRole, "provider" },
        { CategoryRole, "category" },
        { AccessRole, "access" },
        { HasDefaultTargetRole, "hasDefaultTarget" },
        { DefaultTargetIdRole, "defaultTargetId" },
        { DefaultTargetNameRole, "defaultTargetName" },
        { MarkAssetRole, "markAsset" },
        { MarkLetterRole, "markLetter" },
        { MarkBadgeRole, "markBadge" },
    };
}

int BrowseRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BrowseRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BrowseRow &row = m_rows.at(index.row());
    switch (role) {
    case RowIdRole:
        return row.id;
    case KindRole:
        return kindName(row.kind);
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case DescriptionRole:
        return row.description;
    case IsFirstRole:
        return row.isFirst;
    case TopPaddingRole:
        return row.topPadding;
    case ProviderRole:
        return row.provider;
    case ButtonTitleRole:
        return row.buttonTitle;
    case ButtonIconRole:
        return row.buttonIcon;
    case ButtonBusyRole:
        return row.buttonBusy;
    case ButtonEnabledRole:
        return row.buttonEnabled;
    case ButtonAccessibleNameRole:
        return row.buttonAccessibleName;
    case MarkAssetRole:
        return row.mark.iconAsset.value_or(QString());
    case MarkLetterRole:
        return row.mark.letter;
    case MarkBadgeRole:
        return row.mark.badge;
    default:
        return {};
    }
}

QHash<int, QByteArray> BrowseRowsModel::roleNames() const
{
    return {
        { RowIdRole, "rowId" },
        { KindRole, "kind" },
        { TitleRole, "title" },
        { DescriptionRole, "description" },
        { IsFirstRole, "isFirst" },
        { TopPaddingRole, "topPadding" },
        { ProviderRole, "provider" },
        { ButtonTitleRole, "buttonTitle" },
        { ButtonIconRole, "buttonIcon" },
        { ButtonBusyRole, "buttonBusy" },
        { ButtonEnabledRole, "buttonEnabled" },
        { ButtonAccessibleNameRole, "buttonAccessibleName" },
        { MarkAssetRole, "markAsset" },
        { MarkLetterRole, "markLetter" },
        { MarkBadgeRole, "markBadge" },
    };
}

} // namespace vesko
