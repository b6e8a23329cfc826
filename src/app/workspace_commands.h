#pragma once

#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The window's menu commands. They act on the store of the workspace the main window shows (the
// workspace root publishes it here); without one, the items that need a store are disabled and
// the "Go" items do nothing.
class WorkspaceCommands : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns the window's commands")

    Q_PROPERTY(WorkspaceStore *store READ store NOTIFY storeChanged)
    Q_PROPERTY(bool hasStore READ hasStore NOTIFY storeChanged)

public:
    explicit WorkspaceCommands(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    bool hasStore() const { return m_store != nullptr; }
    // A workspace root publishes its store when it comes on screen and withdraws it when it goes;
    // withdrawing a store that is no longer the published one changes nothing.
    void publish(WorkspaceStore *store);
    void withdraw(WorkspaceStore *store);

    // "New Note…": opens the new-note modal unless the settings, the share modal or the
    // template gallery stand.
    Q_INVOKABLE void newNote();
    // "Search Notes…"
    Q_INVOKABLE void toggleSearch();
    // "Settings…" and "Settings (Web Shortcut)": close the settings when open; otherwise open them
    // on the account page and reload the account settings.
    Q_INVOKABLE void toggleSettings();
    Q_INVOKABLE void toggleSidebar();
    // "notes", "actions" or "ask".
    Q_INVOKABLE void showTab(const QString &tab);
    Q_INVOKABLE void syncNow();

Q_SIGNALS:
    void storeChanged();

private:
    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_destroyedConnection;
};

} // namespace vesko
