#include "app/overlay_stack.h"

#include "connections/web_auth_sheet.h"

#include <QMetaEnum>

namespace vesko {

namespace {

OverlayStack::Placement placementOf(OverlayStack::Layer layer)
{
    switch (layer) {
    case OverlayStack::Layer::accountMenu:
        // The menu stands at its trigger, which draws it.
        return OverlayStack::Placement::None;
    case OverlayStack::Layer::readyAlert:
        return OverlayStack::Placement::TopTrailing;
    case OverlayStack::Layer::toast:
        return OverlayStack::Placement::BottomCentre;
    default:
        return OverlayStack::Placement::Fill;
    }
}

bool takesFocus(OverlayStack::Layer layer)
{
    switch (layer) {
    case OverlayStack::Layer::accountMenu:
    case OverlayStack::Layer::readyAlert:
    case OverlayStack::Layer::toast:
        // Passing news and a menu at its trigger leave the keyboard where it was.
        return false;
    default:
        return true;
    }
}

} // namespace

void openAccountSettings(WorkspaceStore &store)
{
    store.setSettingsTab(WorkspaceStore::SettingsTab::account);
    store.setSettingsOpen(true);
    store.requestLoadSettings();
}

OverlayStack::OverlayStack(QObject *parent)
    : QAbstractListModel(parent)
    , m_webAuth(WebAuthSheet::shared())
{
    // A connect waits on the one sheet of the application, whichever model started it.
    connect(m_webAuth, &WebAuthSheet::waitingChanged, this, &OverlayStack::refresh);
    refresh();
}

OverlayStack::~OverlayStack() = default;

QString OverlayStack::layerName(Layer layer)
{
    return QString::fromLatin1(QMetaEnum::fromType<Layer>().valueToKey(int(layer)));
}

void OverlayStack::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (m_store) {
        for (auto signal :
             { &WorkspaceStore::readyAlertChanged, &WorkspaceStore::isCreateOpenChanged,
               &WorkspaceStore::isSettingsOpenChanged, &WorkspaceStore::isShareOpenChanged,
               &WorkspaceStore::templateGalleryIntentChanged,
               &WorkspaceStore::isDeleteConfirmOpenChanged, &WorkspaceStore::isDeletingNoteChanged,
               &WorkspaceStore::isSearchOpenChanged, &WorkspaceStore::toastChanged,
               &WorkspaceStore::notesChanged, &WorkspaceStore::selectedNoteIdChanged,
               &WorkspaceStore::dateFilterChanged }) {
            m_connections << connect(m_store, signal, this, &OverlayStack::refresh);
        }
        // Either form of the sidebar is made anew when it flips, with its popup closed.
        m_connections << connect(m_store, &WorkspaceStore::isSidebarCollapsedChanged, this,
                                 [this] { setAccountMenuOpen(false); });
        // A store that goes before the window takes its overlays along; its members are not read
        // while it is being destroyed.
        m_connections << connect(m_store, &QObject::destroyed, this, [this] {
            m_store = nullptr;
            m_connections.clear();
            m_accountMenuOpen = false;
            Q_EMIT storeChanged();
            Q_EMIT accountMenuOpenChanged();
            refresh();
        });
    }
    // A menu of another account's sidebar never stays open.
    m_accountMenuOpen = false;
    Q_EMIT storeChanged();
    Q_EMIT accountMenuOpenChanged();
    refresh();
}

QString OverlayStack::topLayer() const
{
    return m_rows.isEmpty() ? QString() : layerName(m_rows.constLast().layer);
}

bool OverlayStack::coversContent() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const Row &row) { return row.layer != Layer::toast; });
}

QList<OverlayStack::Layer> OverlayStack::layers() const
{
    QList<Layer> result;
    for (const Row &row : m_rows)
        result.append(row.layer);
    return result;
}

OverlayEscape OverlayStack::escapeOf(Layer layer) const
{
    for (const Row &row : m_rows) {
        if (row.layer == layer)
            return row.escape;
    }
    return OverlayEscape::Passes;
}

QList<OverlayStack::Row> OverlayStack::derivedRows() const
{
    QList<Row> rows;
    WorkspaceStore *store = m_store.data();
    if (m_accountMenuOpen && store)
        rows.append({ Layer::accountMenu, {}, OverlayEscape::Closes });
    if (store) {
        const bool hasNote = store->selectedNote().has_value();
        if (const auto &alert = store->readyAlert())
            rows.append({ Layer::readyAlert, alert->noteId, OverlayEscape::Passes });
        // The new-note modal keeps Escape rules of its own (its gallery, a file dialog over it).
        if (store->isCreateOpen())
            rows.append({ Layer::newNote, {}, OverlayEscape::Passes });
        // The settings keep Escape rules of their own (an open select, the delete-account
        // dialog, the Connectors page's search).
        if (store->isSettingsOpen())
            rows.append({ Layer::settings, {}, OverlayEscape::Passes });
        // The share modal closes its role menu and its confirmation first, so it takes the key
        // itself (and leaves it to the layers above).
        if (store->isShareOpen() && hasNote)
            rows.append({ Layer::share, {}, OverlayEscape::Passes });
        if (store->templateGalleryIntent() && hasNote)
            rows.append({ Layer::templateGallery, {}, OverlayEscape::Closes });
        if (store->isDeleteConfirmOpen()) {
            // While the deletion runs the dialog stays, and the key goes nowhere else.
            rows.append(
                { Layer::deleteNote,
                  {},
                  store->isDeletingNote() ? OverlayEscape::Swallows : OverlayEscape::Closes });
        }
        if (store->isSearchOpen())
            rows.append({ Layer::search, {}, OverlayEscape::Closes });
    }
    // Over the screen that started the connect; Escape, like Cancel, ends the wait.
    if (m_webAuth && m_webAuth->waiting())
        rows.append({ Layer::webAuth, {}, OverlayEscape::Closes });
    if (m_aboutOpen)
        rows.append({ Layer::about, {}, OverlayEscape::Closes });
    if (m_quitConfirmOpen)
        rows.append({ Layer::quitConfirm, {}, OverlayEscape::Closes });
    if (store) {
        if (const auto &toast = store->toast())
            rows.append(
                { Layer::toast, toast->id.toString(QUuid::WithoutBraces), OverlayEscape::Passes });
    }
    return rows;
}

void OverlayStack::refresh()
{
    const QList<Row> next = derivedRows();
    const qsizetype countBefore = m_rows.size();
    const QString topBefore = topLayer();
    // Rows that stand no more go first, top down so that the indexes hold.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const Row &row = m_rows.at(i);
        const bool stays = std::any_of(next.begin(), next.end(),
                                       [&](const Row &other) { return other.sameOverlay(row); });
        if (!stays) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Then the new ones, each at its place in the fixed order; both lists keep that order.
    for (int i = 0; i < next.size(); ++i) {
        const Row &row = next.at(i);
        if (i < m_rows.size() && m_rows.at(i).sameOverlay(row)) {
            if (m_rows.at(i).escape != row.escape) {
                m_rows[i].escape = row.escape;
                const QModelIndex changed = index(i);
                Q_EMIT dataChanged(changed, changed, { EscapeRole });
            }
            continue;
        }
        beginInsertRows({}, i, i);
        m_rows.insert(i, row);
        endInsertRows();
    }
    if (countBefore != m_rows.size() || topBefore != topLayer())
        Q_EMIT countChanged();
}

int OverlayStack::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OverlayStack::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LayerRole:
        return layerName(row.layer);
    case LayerKeyRole:
        return row.key;
    case PlacementRole:
        return int(placementOf(row.layer));
    case TakesFocusRole:
        return takesFocus(row.layer);
    case EscapeRole:
        return int(row.escape);
    default:
        return {};
    }
}

QHash<int, QByteArray> OverlayStack::roleNames() const
{
    return { { LayerRole, "layerName" },
             { LayerKeyRole, "layerKey" },
             { PlacementRole, "placement" },
             { TakesFocusRole, "takesFocus" },
             { EscapeRole, "escape" } };
}

bool OverlayStack::handleKey(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    for (auto row = m_rows.crbegin(); row != m_rows.crend(); ++row) {
        switch (row->escape) {
        case OverlayEscape::Passes:
            continue;
        case OverlayEscape::Swallows:
            return true;
        case OverlayEscape::Closes:
            close(row->layer);
            return true;
        }
    }
    return false;
}

bool OverlayStack::isCovered(const QString &layer) const
{
    bool above = false;
    for (const Row &row : m_rows) {
        if (above && row.escape != OverlayEscape::Passes)
            return true;
        if (layerName(row.layer) == layer)
            above = true;
    }
    return false;
}

void OverlayStack::close(const QString &layer)
{
    bool known = false;
    const int value = QMetaEnum::fromType<Layer>().keyToValue(layer.toLatin1().constData(), &known);
    if (known)
        close(Layer(value));
}

void OverlayStack::close(Layer layer)
{
    WorkspaceStore *store = m_store.data();
    switch (layer) {
    case Layer::accountMenu:
        setAccountMenuOpen(false);
        return;
    case Layer::about:
        setAboutOpen(false);
        return;
    case Layer::quitConfirm:
        setQuitConfirmOpen(false);
        return;
    case Layer::webAuth:
        if (m_webAuth)
            m_webAuth->cancel();
        return;
    default:
        break;
    }
    if (!store)
        return;
    switch (layer) {
    case Layer::readyAlert:
        store->setReadyAlert(std::nullopt);
        break;
    case Layer::newNote:
        store->setCreateOpen(false);
        break;
    case Layer::settings:
        store->setSettingsOpen(false);
        break;
    case Layer::share:
        store->setShareOpen(false);
        break;
    case Layer::templateGallery:
        store->setTemplateGalleryIntent(std::nullopt);
        break;
    case Layer::deleteNote:
        // A dialog whose deletion runs stays until the store closes it.
        if (!store->isDeletingNote())
            store->setDeleteConfirmOpen(false);
        break;
    case Layer::search:
        store->setSearchOpen(false);
        break;
    case Layer::toast:
        store->clearToast();
        break;
    case Layer::accountMenu:
    case Layer::about:
    case Layer::quitConfirm:
    case Layer::webAuth:
        break;
    }
}

void OverlayStack::openAbout()
{
    setAboutOpen(true);
}

void OverlayStack::openQuitConfirm()
{
    setQuitConfirmOpen(true);
}

void OverlayStack::setQuitConfirmOpen(bool open)
{
    if (m_quitConfirmOpen == open)
        return;
    m_quitConfirmOpen = open;
    refresh();
}

void OverlayStack::toggleAccountMenu()
{
    setAccountMenuOpen(!m_accountMenuOpen && !m_store.isNull());
}

void OverlayStack::openAccountSettings()
{
    setAccountMenuOpen(false);
    if (m_store)
        vesko::openAccountSettings(*m_store);
}

void OverlayStack::signOutFromAccountMenu()
{
    setAccountMenuOpen(false);
    // The store writes a pending edit before it asks the workspace root to sign out.
    if (m_store)
        m_store->requestSignOut();
}

void OverlayStack::setAboutOpen(bool open)
{
    if (m_aboutOpen == open)
        return;
    m_aboutOpen = open;
    Q_EMIT aboutOpenChanged();
    refresh();
}

void OverlayStack::setAccountMenuOpen(bool open)
{
    if (m_accountMenuOpen == open)
        return;
    m_accountMenuOpen = open;
    Q_EMIT accountMenuOpenChanged();
    refresh();
}

} // namespace vesko
