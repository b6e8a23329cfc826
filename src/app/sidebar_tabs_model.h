#pragma once

#include "store/workspace_store.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The three tabs of the workspace as both forms of the sidebar show them: "Notes", "Action
// Items" and "Ask Vesko", with the icon and label of each form, the strip's tooltip, and whether
// the tab is the one on screen.
class SidebarTabsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)

public:
    enum Role {
        TabRole = Qt::UserRole + 1,
        TitleRole,
        IconRole,
        RoundCapsRole,
        StripIconRole,
        StripRoundCapsRole,
        StripLabelRole,
        TooltipTitleRole,
        TooltipBadgeRole,
        TooltipDescriptionRole,
        ActiveRole,
    };
    Q_ENUM(Role)

    explicit SidebarTabsModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows the tab ("notes", "actions" or "ask").
    Q_INVOKABLE void select(const QString &tab);

Q_SIGNALS:
    void storeChanged();

private:
    struct Tab
    {
        WorkspaceStore::WorkspaceTab tab;
        QString title;
        QString icon;
        bool roundCaps;
        QString stripIcon;
        bool stripRoundCaps;
        QString stripLabel;
        QString tooltipTitle;
        QString tooltipBadge;
        QString tooltipDescription;
    };

    QList<Tab> m_tabs;
    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_tabConnection;
};

} // namespace vesko
