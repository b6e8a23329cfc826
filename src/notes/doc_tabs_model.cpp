/*
 * Builds the tabs of one note and carries out the commands of their menus. Store signals lead to
 * refresh, which computes the whole list again, compares it with the one held and announces the
 * smallest change that fits. At most one menu is open, named by m_openMenu, which holds a tab's
 * menuKey and not its key. Menu commands act through the store: regenerating or adding a summary
 * hands it a template gallery intent, and removing one calls it directly.
 */
#include "notes/doc_tabs_model.h"

#include "notes/note_tab_state.h"

namespace vesko {

namespace {
constexpr double kFurtherTitleWidth = 170;
}

QList<DocTabsModel::Tab> DocTabsModel::tabsOf(const Note &note, const NoteTabState &state)
{
    QList<Tab> tabs;
    tabs.append({ QStringLiteral("transcript"),
                  QStringLiteral("Transcript"),
                  Kind::Transcript,
                  state.resolved == QLatin1String("transcript"),
                  {},
                  false,
                  0,
                  {} });
    tabs.append({ QStringLiteral("summary"),
                  QStringLiteral("Summary"),
                  Kind::Summary,
                  state.resolved == QLatin1String("summary"),
                  QStringLiteral("summary"),
                  false,
                  0,
                  {} });
    for (const NoteSummary &summary : note.summaries) {
        // The prefixed key selects the tab, while the bare id names its menu: a summary with id a1
        // has key summary:a1 and menuKey a1. Mixing them up would make the menu lookups miss.
        const QString key = QStringLiteral("summary:") + summary.id;
        tabs.append({ key, summary.templateName, Kind::Further, state.resolved == key, summary.id,
                      false, kFurtherTitleWidth, summary.templateName });
    }
    if (state.pendingAppendTab) {
        const QString name = state.pendingAppendName.value_or(QString());
        // A nameless pending tab borrows a title, but its tooltip stays empty. Its empty menuKey
        // means it offers no menu.
        tabs.append({ *state.pendingAppendTab,
                      name.isEmpty() ? QStringLiteral("Summary") : name,
                      Kind::Pending,
                      state.resolved == *state.pendingAppendTab,
                      {},
                      true,
                      kFurtherTitleWidth,
                      name });
    }
    return tabs;
}

DocTabsModel::DocTabsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DocTabsModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (m_store) {
        for (auto signal : { &WorkspaceStore::notesChanged, &WorkspaceStore::activeNoteTabChanged,
                             &WorkspaceStore::regeneratingChanged, &WorkspaceStore::userChanged })
            m_connections.append(connect(m_store, signal, this, &DocTabsModel::refresh));
    }
    Q_EMIT storeChanged();
    refresh();
}

void DocTabsModel::setNoteId(const QString &id)
{
    if (m_noteId == id)
        return;
    m_noteId = id;
    Q_EMIT noteIdChanged();
    // Another note's row starts with every menu closed.
    setOpenMenu({});
    refresh();
}

void DocTabsModel::setOpenMenu(const QString &menuKey)
{
    if (m_openMenu == menuKey)
        return;
    m_openMenu = menuKey;
    Q_EMIT openMenuChanged();
    // The whole row is reported because moving from one menu to another changes two tabs, the one
    // closing and the one opening.
    if (!m_tabs.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_tabs.size()) - 1), { MenuOpenRole });
}

void DocTabsModel::refresh()
{
    const Note *note = m_store ? m_store->noteById(m_noteId) : nullptr;
    QList<Tab> tabs;
    bool canRegenerate = false;
    if (note) {
        tabs = tabsOf(*note, NoteTabState::resolve(*note, *m_store));
        canRegenerate = m_store->canRegenerate(*note);
    }
    // Compared apart from the tabs, since it can change while they stay equal, and the early
    // return below would then hide the change.
    if (canRegenerate != m_canRegenerate) {
        m_canRegenerate = canRegenerate;
        Q_EMIT tabsChanged();
    }
    if (tabs == m_tabs)
        return;
    // The same keys in the same order, as when another tab becomes active, allow an update in
    // place. A tab added, removed or moved resets the model.
    bool sameShape = tabs.size() == m_tabs.size();
    for (qsizetype i = 0; sameShape && i < tabs.size(); ++i)
        sameShape = tabs.at(i).key == m_tabs.at(i).key;
    if (sameShape) {
        m_tabs = tabs;
        Q_EMIT dataChanged(index(0), index(int(m_tabs.size()) - 1));
    } else {
        beginResetModel();
        m_tabs = tabs;
        endResetModel();
    }
    // A menu whose tab went away (a removed summary) is closed.
    if (!m_openMenu.isEmpty()) {
        // This runs after m_tabs is replaced, because setOpenMenu reports its change over the
        // current rows.
        bool found = false;
        for (const Tab &tab : std::as_const(m_tabs))
            found = found || tab.menuKey == m_openMenu;
        if (!found)
            setOpenMenu({});
    }
    Q_EMIT tabsChanged();
}

int DocTabsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tabs.size());
}

QVariant DocTabsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Tab &tab = m_tabs.at(index.row());
    switch (role) {
    case KeyRole:
        return tab.key;
    case Qt::DisplayRole:
    case TitleRole:
        return tab.title;
    case KindRole:
        return QVariant::fromValue(tab.kind);
    case IsActiveRole:
        return tab.isActive;
    case HasMenuRole:
        return !tab.menuKey.isEmpty();
    case MenuOpenRole:
        // Tabs without a menu have an empty menuKey, which would equal m_openMenu whenever nothing
        // is open; the first test keeps them from reading as open.
        return !tab.menuKey.isEmpty() && tab.menuKey == m_openMenu;
    case MenuKeyRole:
        return tab.menuKey;
    case ShowsSpinnerRole:
        return tab.showsSpinner;
    case MaxTitleWidthRole:
        return tab.maxTitleWidth;
    case TooltipRole:
        return tab.tooltip;
    }
    return {};
}

QHash<int, QByteArray> DocTabsModel::roleNames() const
{
    return { { KeyRole, "key" },
             { TitleRole, "title" },
             { KindRole, "kind" },
             { IsActiveRole, "isActive" },
             { HasMenuRole, "hasMenu" },
             { MenuOpenRole, "menuOpen" },
             { MenuKeyRole, "menuKey" },
             { ShowsSpinnerRole, "showsSpinner" },
             { MaxTitleWidthRole, "maxTitleWidth" },
             { TooltipRole, "tooltip" } };
}

void DocTabsModel::clickTab(const QString &key)
{
    if (!m_store)
        return;
    for (const Tab &tab : std::as_const(m_tabs)) {
        if (tab.key != key)
            continue;
        // Clicking the active tab toggles its menu. Clicking an inactive tab, or one without a
        // menu, selects it and closes whatever menu was open.
        if (!tab.menuKey.isEmpty() && tab.isActive) {
            setOpenMenu(m_openMenu == tab.menuKey ? QString() : tab.menuKey);
            return;
        }
        m_store->setActiveNoteTab(tab.key);
        setOpenMenu({});
        return;
    }
}

void DocTabsModel::dismissMenu(const QString &menuKey)
{
    // The key is checked so that a late dismissal of one menu does not close another opened since.
    if (m_openMenu == menuKey)
        setOpenMenu({});
}

QString DocTabsModel::menuTemplateName() const
{
    const Note *note = m_store ? m_store->noteById(m_noteId) : nullptr;
    if (!note || m_openMenu.isEmpty())
        return {};
    // The main summary is not in note.summaries, so its name comes from the note's source tag,
    // with a fixed fallback.
    if (m_openMenu == QLatin1String("summary"))
        return sourceTag(*note).value_or(QStringLiteral("Default Summary"));
    for (const NoteSummary &summary : note->summaries) {
        if (summary.id == m_openMenu)
            return summary.templateName;
    }
    return {};
}

bool DocTabsModel::menuIsFurtherSummary() const
{
    return !m_openMenu.isEmpty() && m_openMenu != QLatin1String("summary");
}

void DocTabsModel::addSummary()
{
    const Note *note = m_store ? m_store->noteById(m_noteId) : nullptr;
    // The check is repeated at the time of the click, so a request made when regeneration is not
    // possible does nothing.
    if (!note || !m_store->canRegenerate(*note))
        return;
    TemplateGalleryIntent intent = TemplateGalleryIntent::append();
    intent.noteId = m_noteId;
    m_store->setTemplateGalleryIntent(intent);
}

void DocTabsModel::regenerateOpenMenu()
{
    const Note *note = m_store ? m_store->noteById(m_noteId) : nullptr;
    // Copied first, because closing the menu clears m_openMenu. The menu closes even when the
    // request is then turned down.
    const QString menu = m_openMenu;
    setOpenMenu({});
    if (!note || menu.isEmpty() || !m_store->canRegenerate(*note))
        return;
    // No id stands for the main summary; otherwise the menu key is already the id of the further
    // summary to replace.
    TemplateGalleryIntent intent = TemplateGalleryIntent::replace(
        menu == QLatin1String("summary") ? std::nullopt : std::optional<QString>(menu));
    intent.noteId = m_noteId;
    m_store->setTemplateGalleryIntent(intent);
}

void DocTabsModel::removeOpenMenuTab()
{
    const QString menu = m_openMenu;
    setOpenMenu({});
    // The main summary's menu closes but removes nothing; only a further summary's id reaches the
    // store.
    if (!m_store || menu.isEmpty() || menu == QLatin1String("summary"))
        return;
    m_store->removeSummaryTab(m_noteId, menu);
}

} // namespace vesko
