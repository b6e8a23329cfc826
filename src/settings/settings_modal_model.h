#pragma once

#include "store/workspace_store.h"
#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The settings card's size in a window (or pane) of the given size: at most 980 wide and the
// window less the backdrop's 20-pt inset on each side; h = max(0, min(680, 0.9 H, H − 40)).
double settingsCardWidth(double windowWidth);
double settingsCardHeight(double windowHeight);
// The least height of a page in a pane of height P, so that a short page fills it from the top.
double settingsPageMinimumHeight(double paneHeight);

// The state of one settings modal while it is shown: the page (the store's settings tab), the
// Connectors page's search text, whether a select inside is open, and what Escape does. Closing
// only clears the store's flag; when the modal goes, the delete-account dialog goes with it.
class SettingsModalModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The modal's window, whose key presses its Escape handling looks at.
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString settingsTab READ settingsTab WRITE setSettingsTab NOTIFY settingsTabChanged)
    // The Connectors page's search text; empty when the modal opens and whenever the page changes.
    Q_PROPERTY(QString connectorQuery READ connectorQuery WRITE setConnectorQuery NOTIFY
                   connectorQueryChanged)
    Q_PROPERTY(bool isSelectMenuOpen READ isSelectMenuOpen WRITE setSelectMenuOpen NOTIFY
                   isSelectMenuOpenChanged)
    // Another overlay of the window (the wait for a browser sign-in, About) lies above the modal
    // and has the keyboard.
    Q_PROPERTY(bool isCovered READ isCovered WRITE setCovered NOTIFY isCoveredChanged)
    Q_PROPERTY(bool isDeleteAccountOpen READ isDeleteAccountOpen NOTIFY isDeleteAccountOpenChanged)
    // The save indicator: shown while a setting saves or was just saved; "Saving" wins.
    Q_PROPERTY(bool showsSaveIndicator READ showsSaveIndicator NOTIFY saveStateChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY saveStateChanged)

public:
    explicit SettingsModalModel(QObject *parent = nullptr);
    // The modal went: the delete-account dialog never reappears with the next opening.
    ~SettingsModalModel() override;

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    QString settingsTab() const;
    void setSettingsTab(const QString &tab);
    QString connectorQuery() const { return m_connectorQuery; }
    void setConnectorQuery(const QString &query);
    bool isSelectMenuOpen() const { return m_isSelectMenuOpen; }
    void setSelectMenuOpen(bool open);
    bool isCovered() const { return m_isCovered; }
    void setCovered(bool covered);
    bool isDeleteAccountOpen() const;
    bool showsSaveIndicator() const;
    bool isSaving() const;

    Q_INVOKABLE static double cardWidth(double windowWidth)
    {
        return settingsCardWidth(windowWidth);
    }
    Q_INVOKABLE static double cardHeight(double windowHeight)
    {
        return settingsCardHeight(windowHeight);
    }
    Q_INVOKABLE static double pageMinimumHeight(double paneHeight)
    {
        return settingsPageMinimumHeight(paneHeight);
    }

    // The close button, a click on the backdrop, and Escape.
    Q_INVOKABLE void close();
    // A key press of the application, by its Qt key code; true when the modal takes it.
    Q_INVOKABLE bool handleKey(int key);

Q_SIGNALS:
    void storeChanged();
    void windowChanged();
    void settingsTabChanged();
    void connectorQueryChanged();
    void isSelectMenuOpenChanged();
    void isCoveredChanged();
    void isDeleteAccountOpenChanged();
    void saveStateChanged();

private:
    QPointer<WorkspaceStore> m_store;
    QPointer<QWindow> m_window;
    QList<QMetaObject::Connection> m_connections;
    QString m_connectorQuery;
    bool m_isSelectMenuOpen = false;
    bool m_isCovered = false;
};

// The rows of the settings sidebar, in order: the five account pages, Connectors and About, each
// with its section label when it opens a section. The row of the store's page is active; the
// About row carries the update dot while an update waits.
class SettingsSidebarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable WRITE setUpdateAvailable NOTIFY
                   updateAvailableChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        TabRole,
        IconRole,
        SectionRole, // the label above the row, or empty
        IsActiveRole,
        ShowsBadgeRole,
    };
    Q_ENUM(Role)

    struct Entry
    {
        QString title;
        QString tab;
        QString icon;
        QString section;
    };
    static const QList<Entry> &entries();

    explicit SettingsSidebarModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    bool updateAvailable() const { return m_updateAvailable; }
    void setUpdateAvailable(bool available);

    // A row's click.
    Q_INVOKABLE void select(const QString &tab);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void storeChanged();
    void updateAvailableChanged();

private:
    void refreshRows(const QList<int> &roles);

    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_connection;
    bool m_updateAvailable = false;
};

// This build's version and build number for the sidebar's footer, from the compiled-in
// information dictionary ("—" where one is missing).
class SettingsBuildInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString currentBuild READ currentBuild CONSTANT)

public:
    using QObject::QObject;
    static QString currentVersion();
    static QString currentBuild();
};

} // namespace vesko
