#include "app/workspace_commands.h"

#include "store/workspace_store.h"

namespace vesko {

WorkspaceCommands::WorkspaceCommands(QObject *parent)
    : QObject(parent)
{
}

void WorkspaceCommands::publish(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_destroyedConnection);
    m_store = store;
    if (m_store)
        m_destroyedConnection
            = connect(m_store, &QObject::destroyed, this, &WorkspaceCommands::storeChanged);
    Q_EMIT storeChanged();
}

void WorkspaceCommands::withdraw(WorkspaceStore *store)
{
    if (m_store && m_store == store)
        publish(nullptr);
}

void WorkspaceCommands::newNote()
{
    if (!m_store)
        return;
    if (m_store->isSettingsOpen() || m_store->isShareOpen() || m_store->templateGalleryIntent())
        return;
    m_store->setCreateOpen(true);
}

void WorkspaceCommands::toggleSearch()
{
    if (m_store)
        m_store->setSearchOpen(!m_store->isSearchOpen());
}

void WorkspaceCommands::toggleSettings()
{
    if (!m_store)
        return;
    if (m_store->isSettingsOpen()) {
        m_store->setSettingsOpen(false);
        return;
    }
    m_store->setSettingsTab(SettingsTab::account);
    m_store->setSettingsOpen(true);
    m_store->requestLoadSettings();
}

void WorkspaceCommands::toggleSidebar()
{
    if (m_store)
        m_store->setSidebarCollapsed(!m_store->isSidebarCollapsed());
}

void WorkspaceCommands::showTab(const QString &tab)
{
    if (!m_store)
        return;
    if (const std::optional<WorkspaceTab> parsed = WorkspaceStore::workspaceTabFromRawValue(tab))
        m_store->setWorkspaceTab(*parsed);
}

void WorkspaceCommands::syncNow()
{
    if (m_store)
        m_store->syncNow();
}

} // namespace vesko
