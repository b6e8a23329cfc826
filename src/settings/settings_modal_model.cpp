/*
 * Sizes the settings card, holds the state its views bind to, and lists the sidebar's rows. The
 * current page lives in the shared WorkspaceStore: a click on a sidebar row writes it there, and
 * the store's change signal then updates the modal and the active row, so the two models never
 * talk to each other. The search text, the select and covered flags and the window are kept in the
 * modal's model. Escape is judged from a snapshot of both sources. Until setStore has been given a
 * store, page changes are ignored and keys are not taken.
 */
#include "settings/settings_modal_model.h"

#include "platform/info_dictionary.h"
#include "settings/settings_escape.h"
#include "store/workspace_store.h"

#include <algorithm>

namespace vesko {

// A 1200-wide window gives min(980, 1160) = 980, an 800-wide one gives 760, and one of 40 or less
// gives 0 rather than a negative width.
double settingsCardWidth(double windowWidth)
{
    return std::max(0.0, std::min(980.0, windowWidth - 40));
}

// The three limits take turns: at 1000 high the fixed 680 wins, at 700 the 90% share gives 630,
// and below 400 the 40-pt margin is the tightest, so 300 gives 260.
double settingsCardHeight(double windowHeight)
{
    return std::max(0.0, std::min({ 680.0, 0.9 * windowHeight, windowHeight - 40 }));
}

// A 600-pt pane gives 528; a pane under 72 pt gives 0.
double settingsPageMinimumHeight(double paneHeight)
{
    // 30 pt above the page and 42 below.
    return std::max(0.0, paneHeight - 30 - 42);
}

SettingsModalModel::SettingsModalModel(QObject *parent)
    : QObject(parent)
{
}

// m_store is a QPointer, so a store destroyed before the modal reads as null here and is skipped.
SettingsModalModel::~SettingsModalModel()
{
    if (m_store)
        m_store->setDeleteAccountOpen(false);
}

// Old connections go before the new store is taken, so a former store can no longer change this
// model. The search text is not touched by the swap itself.
void SettingsModalModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (m_store) {
        // The query is cleared before the signal goes out, so a view that reacts to the new page
        // already reads an empty search.
        m_connections << connect(m_store, &WorkspaceStore::settingsTabChanged, this, [this] {
            // Leaving the Connectors page, or arriving on it, starts with an empty search.
            setConnectorQuery(QString());
            Q_EMIT settingsTabChanged();
        });
        m_connections << connect(m_store, &WorkspaceStore::isDeleteAccountOpenChanged, this,
                                 &SettingsModalModel::isDeleteAccountOpenChanged);
        m_connections << connect(m_store, &WorkspaceStore::savingSettingKeyChanged, this,
                                 &SettingsModalModel::saveStateChanged);
        m_connections << connect(m_store, &WorkspaceStore::savedSettingKeyChanged, this,
                                 &SettingsModalModel::saveStateChanged);
    }
    // Every store-backed property may differ under the new store, or fall back to its empty value
    // under none, so all of their signals are sent.
    Q_EMIT storeChanged();
    Q_EMIT settingsTabChanged();
    Q_EMIT isDeleteAccountOpenChanged();
    Q_EMIT saveStateChanged();
}

void SettingsModalModel::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
}

QString SettingsModalModel::settingsTab() const
{
    return m_store ? WorkspaceStore::rawValue(m_store->settingsTab()) : QString();
}

// Text that names no page is ignored. Nothing is emitted here: settingsTabChanged comes back
// through the store's own signal.
void SettingsModalModel::setSettingsTab(const QString &tab)
{
    const auto value = WorkspaceStore::settingsTabFromRawValue(tab);
    if (m_store && value)
        m_store->setSettingsTab(*value);
}

void SettingsModalModel::setConnectorQuery(const QString &query)
{
    if (m_connectorQuery == query)
        return;
    m_connectorQuery = query;
    Q_EMIT connectorQueryChanged();
}

void SettingsModalModel::setSelectMenuOpen(bool open)
{
    if (m_isSelectMenuOpen == open)
        return;
    m_isSelectMenuOpen = open;
    Q_EMIT isSelectMenuOpenChanged();
}

void SettingsModalModel::setCovered(bool covered)
{
    if (m_isCovered == covered)
        return;
    m_isCovered = covered;
    Q_EMIT isCoveredChanged();
}

bool SettingsModalModel::isDeleteAccountOpen() const
{
    return m_store && m_store->isDeleteAccountOpen();
}

// True while either key is set; isSaving looks at the saving key alone, which is how "Saving" wins
// when both are present. Since both keys count, both of the store's key signals lead to
// saveStateChanged.
bool SettingsModalModel::showsSaveIndicator() const
{
    return m_store && (m_store->savingSettingKey() || m_store->savedSettingKey());
}

bool SettingsModalModel::isSaving() const
{
    return m_store && m_store->savingSettingKey().has_value();
}

void SettingsModalModel::close()
{
    if (m_store)
        m_store->setSettingsOpen(false);
}

// Returns false for anything the modal leaves alone, so the caller can pass the key on. The order
// of precedence is decided in settingsEscapeRule; this method only collects the facts and carries
// out the verdict.
bool SettingsModalModel::handleKey(int key)
{
    if (!m_store)
        return false;
    SettingsEscapeContext context;
    context.isEscape = key == Qt::Key_Escape;
    if (!context.isEscape)
        return false;
    // Being covered by an overlay of the same window counts the same as a key press meant for
    // another window.
    context.otherWindow = !keyBelongsTo(m_window) || m_isCovered;
    context.selectMenuOpen = m_isSelectMenuOpen;
    context.searchOpen = m_store->isSearchOpen();
    context.deleteAccountOpen = m_store->isDeleteAccountOpen();
    // A query counts only while the Connectors page is showing.
    context.connectorsWithQuery = m_store->settingsTab() == WorkspaceStore::SettingsTab::connectors
        && !m_connectorQuery.isEmpty();
    switch (settingsEscapeRule(context)) {
    case SettingsEscape::ignore:
        return false;
    // The modal stays open. With the query now empty, connectorsWithQuery is false at the next
    // Escape.
    case SettingsEscape::clearQuery:
        setConnectorQuery(QString());
        return true;
    case SettingsEscape::close:
        close();
        return true;
    }
    return false;
}

// Built once, on first use, and shared by all callers. List order is row order. A section label
// stands only on the row that opens the section, so Preferences to Notifications fall under
// "Account". Each tab text must match a raw value of the store's tabs, or its row could be neither
// selected nor active.
const QList<SettingsSidebarModel::Entry> &SettingsSidebarModel::entries()
{
    static const QList<Entry> table {
        { QStringLiteral("Account"), QStringLiteral("account"), QStringLiteral("userRound"),
          QStringLiteral("Account") },
        { QStringLiteral("Preferences"),
          QStringLiteral("preferences"),
          QStringLiteral("slidersVertical"),
          {} },
        { QStringLiteral("Personalization"),
          QStringLiteral("personalization"),
          QStringLiteral("sparkle"),
          {} },
        { QStringLiteral("Voice Profile"), QStringLiteral("voice"), QStringLiteral("mic"), {} },
        { QStringLiteral("Notifications"),
          QStringLiteral("notifications"),
          QStringLiteral("bell"),
          {} },
        { QStringLiteral("Connectors"), QStringLiteral("connectors"), QStringLiteral("plug"),
          QStringLiteral("Integrations") },
        { QStringLiteral("About Vesko"), QStringLiteral("about"), QStringLiteral("monitor"),
          QStringLiteral("App") },
    };
    return table;
}

SettingsSidebarModel::SettingsSidebarModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SettingsSidebarModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    // Before the first store this handle is empty, and disconnecting an empty handle does nothing.
    disconnect(m_connection);
    m_store = store;
    if (m_store)
        m_connection = connect(m_store, &WorkspaceStore::settingsTabChanged, this,
                               [this] { refreshRows({ IsActiveRole }); });
    Q_EMIT storeChanged();
    refreshRows({ IsActiveRole });
}

void SettingsSidebarModel::setUpdateAvailable(bool available)
{
    if (m_updateAvailable == available)
        return;
    m_updateAvailable = available;
    Q_EMIT updateAvailableChanged();
    refreshRows({ ShowsBadgeRole });
}

// The highlight does not move here; it follows when the store reports the new tab and IsActiveRole
// is refreshed.
void SettingsSidebarModel::select(const QString &tab)
{
    const auto value = WorkspaceStore::settingsTabFromRawValue(tab);
    if (m_store && value)
        m_store->setSettingsTab(*value);
}

// A flat list: rows have no children, so a valid parent has a count of 0.
int SettingsSidebarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(entries().size());
}

QVariant SettingsSidebarModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = entries().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return entry.title;
    case TabRole:
        return entry.tab;
    case IconRole:
        return entry.icon;
    case SectionRole:
        return entry.section;
    case IsActiveRole:
        return m_store && WorkspaceStore::rawValue(m_store->settingsTab()) == entry.tab;
    // Tied to the tab text "about" rather than a row number, so reordering the table keeps the dot
    // on the right row.
    case ShowsBadgeRole:
        return m_updateAvailable && entry.tab == QLatin1String("about");
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsSidebarModel::roleNames() const
{
    return { { TitleRole, "title" },       { TabRole, "tab" },
             { IconRole, "iconName" },     { SectionRole, "section" },
             { IsActiveRole, "isActive" }, { ShowsBadgeRole, "showsBadge" } };
}

// Covers the whole table, because a page change affects two rows, the one left and the one
// entered. The table is never empty, so both ends are valid indexes.
void SettingsSidebarModel::refreshRows(const QList<int> &roles)
{
    Q_EMIT dataChanged(index(0), index(int(entries().size()) - 1), roles);
}

QString SettingsBuildInfo::currentVersion()
{
    const QString version
        = InfoDictionary::main().string(QStringLiteral("CFBundleShortVersionString"));
    return version.isEmpty() ? QStringLiteral("—") : version;
}

QString SettingsBuildInfo::currentBuild()
{
    const QString build = InfoDictionary::main().string(QStringLiteral("CFBundleVersion"));
    return build.isEmpty() ? QStringLiteral("—") : build;
}

} // namespace vesko
