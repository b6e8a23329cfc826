#include "app/sidebar_tabs_model.h"

namespace vesko {

SidebarTabsModel::SidebarTabsModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_tabs {
        { WorkspaceStore::WorkspaceTab::notes, tr("Notes"), QStringLiteral("fileText"), true,
          QStringLiteral("notesBars"), true, tr("Notes"), tr("Notes"), QString(),
          tr("All notes and recordings") },
        { WorkspaceStore::WorkspaceTab::actions, tr("Action Items"), QStringLiteral("checkSquare"),
          false, QStringLiteral("checkSquare"), false, tr("Action Items"), tr("Action Items"),
          QString(), tr("Tasks extracted from notes") },
        { WorkspaceStore::WorkspaceTab::ask, tr("Ask Vesko"), QStringLiteral("messageSquare"),
          false, QStringLiteral("messageSquare"), false, tr("Ask Vesko AI"), tr("Ask Vesko"),
          QStringLiteral("AI"), tr("Chat with AI about your notes") },
    }
{
}

void SidebarTabsModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_tabConnection);
    m_store = store;
    if (m_store) {
        m_tabConnection = connect(m_store, &WorkspaceStore::workspaceTabChanged, this, [this] {
            Q_EMIT dataChanged(index(0), index(int(m_tabs.size()) - 1), { ActiveRole });
        });
    }
    Q_EMIT storeChanged();
    Q_EMIT dataChanged(index(0), index(int(m_tabs.size()) - 1), { ActiveRole });
}

int SidebarTabsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tabs.size());
}

QVariant SidebarTabsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Tab &tab = m_tabs.at(index.row());
    switch (role) {
    case TabRole:
        return WorkspaceStore::rawValue(tab.tab);
    case Qt::DisplayRole:
    case TitleRole:
        return tab.title;
    case IconRole:
        return tab.icon;
    case RoundCapsRole:
        return tab.roundCaps;
    case StripIconRole:
        return tab.stripIcon;
    case StripRoundCapsRole:
        return tab.stripRoundCaps;
    case StripLabelRole:
        return tab.stripLabel;
    case TooltipTitleRole:
        return tab.tooltipTitle;
    case TooltipBadgeRole:
        return tab.tooltipBadge;
    case TooltipDescriptionRole:
        return tab.tooltipDescription;
    case ActiveRole:
        return m_store && m_store->workspaceTab() == tab.tab;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarTabsModel::roleNames() const
{
    return { { TabRole, "tab" },
             { TitleRole, "title" },
             { IconRole, "iconName" },
             { RoundCapsRole, "roundCaps" },
             { StripIconRole, "stripIconName" },
             { StripRoundCapsRole, "stripRoundCaps" },
             { StripLabelRole, "stripLabel" },
             { TooltipTitleRole, "tooltipTitle" },
             { TooltipBadgeRole, "tooltipBadge" },
             { TooltipDescriptionRole, "tooltipDescription" },
             { ActiveRole, "active" } };
}

void SidebarTabsModel::select(const QString &tab)
{
    if (!m_store)
        return;
    if (const auto known = WorkspaceStore::workspaceTabFromRawValue(tab))
        m_store->setWorkspaceTab(*known);
}

} // namespace vesko
