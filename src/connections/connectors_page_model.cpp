#include "connections/connectors_page_model.h"

#include "connections/connector_controls.h"
#include "connections/web_auth_sheet.h"
#include "service/service_errors.h"
#include "service/service_outcome.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QGuiApplication>
#include <QSet>

namespace vesko {

namespace {

using namespace Qt::StringLiterals;

const QString kChangeFailed = u"Couldn\u2019t change that. Try again."_s;
const QString kDisconnectFailed = u"Couldn\u2019t disconnect. Try again."_s;
const QString kConnectStartFailed = u"Couldn\u2019t start connecting. Try again."_s;

bool isNotConfigured(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const VeskoServerError &serverError) {
        return serverError.code == u"not_configured"_s;
    } catch (...) {
    }
    return false;
}

ConnectorsTab otherTab(ConnectorsTab tab)
{
    return tab == ConnectorsTab::browse ? ConnectorsTab::connected : ConnectorsTab::browse;
}

} // namespace

ConnectorsPageModel::ConnectorsPageModel(QObject *parent)
    : QObject(parent)
    , m_cards(new ConnectedCardsModel(this))
    , m_browseRows(new BrowseRowsModel(this))
{
}

ConnectorsPageModel::~ConnectorsPageModel() = default;

void ConnectorsPageModel::componentComplete()
{
    m_complete = true;
    startLoad();
    refresh();
}

void ConnectorsPageModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    m_integrations = store ? qobject_cast<IntegrationsModel *>(store->integrations()) : nullptr;
    if (m_integrations) {
        IntegrationsModel *model = m_integrations;
        for (auto signal :
             { &IntegrationsModel::accountsChanged, &IntegrationsModel::providersChanged,
               &IntegrationsModel::loadedChanged, &IntegrationsModel::errorChanged,
               &IntegrationsModel::connectingChanged, &IntegrationsModel::connectingToolChanged,
               &IntegrationsModel::startingChanged, &IntegrationsModel::toolsChanged,
               &IntegrationsModel::toolProvidersChanged,
               &IntegrationsModel::pickedConnectorsTabChanged })
            m_connections.append(connect(model, signal, this, &ConnectorsPageModel::refresh));
    }
    Q_EMIT storeChanged();
    if (m_complete)
        startLoad();
    refresh();
}

IntegrationsModel *ConnectorsPageModel::integrations() const
{
    return m_integrations;
}

void ConnectorsPageModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    refresh();
}

void ConnectorsPageModel::setWidth(double width)
{
    if (qFuzzyCompare(m_width + 1, width + 1))
        return;
    m_width = width;
    Q_EMIT widthChanged();
}

bool ConnectorsPageModel::narrow() const
{
    return isNarrowConnectorsWidth(m_width);
}

ConnectorsTab ConnectorsPageModel::tab() const
{
    return m_integrations ? m_integrations->pickedConnectorsTab().value_or(ConnectorsTab::browse)
                          : ConnectorsTab::browse;
}

bool ConnectorsPageModel::loaded() const
{
    return m_integrations && m_integrations->loaded();
}

QString ConnectorsPageModel::loadError() const
{
    return m_integrations ? m_integrations->errorText() : QString();
}

int ConnectorsPageModel::browsableCount() const
{
    return countBrowsableConnectors(m_listing.calendarProviders, m_listing.toolGroups);
}

QString ConnectorsPageModel::countLine() const
{
    if (!hasSearch() || connectedShownCount() == 0)
        return {};
    return connectedMatchCountText(m_listing.accounts, m_listing.tools, m_listing.totalConnected)
        .value_or(QString());
}

QString ConnectorsPageModel::unknownAppsNote() const
{
    const int unknown = unknownProviderToolCount(m_listing.tools);
    if (unknown == 0)
        return {};
    return unknown == 1 ? u"Update Vesko to manage one of these apps."_s
                        : u"Update Vesko to manage some of these apps."_s;
}

bool ConnectorsPageModel::showsNoMatch() const
{
    if (!hasSearch())
        return false;
    return tab() == ConnectorsTab::connected ? connectedShownCount() == 0 : browsableCount() == 0;
}

QString ConnectorsPageModel::noMatchText() const
{
    return showsNoMatch() ? emptySearchMessage(tab(), m_query) : QString();
}

QString ConnectorsPageModel::otherTabTitle() const
{
    if (!showsNoMatch())
        return {};
    const ConnectorsTab other = otherTab(tab());
    const int count = other == ConnectorsTab::connected ? connectedShownCount() : browsableCount();
    return count > 0 ? showMatchesTitle(other, count) : QString();
}

QString ConnectorsPageModel::searchPlaceholder() const
{
    return tab() == ConnectorsTab::connected ? u"Search connected"_s : u"Search connectors"_s;
}

QString ConnectorsPageModel::searchLabel() const
{
    return tab() == ConnectorsTab::connected ? u"Search connected apps"_s : u"Search connectors"_s;
}

QString ConnectorsPageModel::browseTabName() const
{
    return accessibilityLabel(ConnectorsTab::browse, m_listing.totalConnected);
}

QString ConnectorsPageModel::connectedTabName() const
{
    return accessibilityLabel(ConnectorsTab::connected, m_listing.totalConnected);
}

// --- Deriving ----------------------------------------------------------------------------------

std::optional<QUrl> ConnectorsPageModel::installLink() const
{
    if (!m_integrations || !m_integrations->toolProviders().githubInstallUrl)
        return std::nullopt;
    const QUrl link = *m_integrations->toolProviders().githubInstallUrl;
    // The address comes from the service: open it only as a sign-in address would be opened.
    const QUrl base = m_store && m_store->api() ? m_store->api()->baseURL() : QUrl();
    if (!isAcceptableAuthorisationURL(link, base))
        return std::nullopt;
    return link;
}

void ConnectorsPageModel::refresh()
{
    m_normalisedQuery = normalisedConnectorQuery(m_query);
    if (!m_integrations) {
        m_listing = ConnectorsListing({}, {}, std::nullopt, m_query);
        m_cards->setCards({});
        m_browseRows->setRows({});
        m_announcement.clear();
        Q_EMIT changed();
        return;
    }
    const IntegrationsModel &model = *m_integrations;
    const std::optional<ConnectedAccount> defaultAccount
        = ConnectedAccount::defaultCalendarAccount(model.accounts());
    const std::optional<QString> defaultId
        = defaultAccount ? std::optional(defaultAccount->id) : std::nullopt;
    m_listing = ConnectorsListing(model.accounts(), model.tools(), defaultId, m_query);

    const ConnectorsPageState state { m_busyId, m_confirmId, model.starting(), model.connecting(),
                                      model.connectingTool() };
    // Every connection has its card, in the listing's order (which a search does not change);
    // the search only hides the cards it leaves out.
    QSet<QString> matching;
    for (const ConnectedAccount &account : std::as_const(m_listing.accounts))
        matching.insert(account.id);
    for (const ToolConnection &tool : std::as_const(m_listing.tools))
        matching.insert(tool.id);
    const ConnectorsListing everything(model.accounts(), model.tools(), defaultId, QString());
    QList<ConnectedCard> cards;
    for (const ConnectedAccount &account : everything.accounts)
        cards.append(accountCard(account, account.id == defaultId, state));
    const std::optional<QUrl> link = installLink();
    for (const ToolConnection &tool : everything.tools)
        cards.append(toolCard(tool, model.tools(), model.toolProviders(), link, state));
    for (ConnectedCard &card : cards)
        card.shown = matching.contains(card.id);
    m_cards->setCards(cards);
    m_browseRows->setRows(vesko::browseRows(m_listing, model.providers(), model.toolProviders(),
                                            model.accounts(), model.tools(), state));
    m_announcement = connectorsAnnouncement(m_listing, tab(), m_query, model.loaded());
    Q_EMIT changed();
}

std::optional<ToolConnection> ConnectorsPageModel::toolById(const QString &id) const
{
    if (!m_integrations)
        return std::nullopt;
    for (const ToolConnection &tool : m_integrations->tools())
        if (tool.id == id)
            return tool;
    return std::nullopt;
}

std::optional<ConnectedAccount> ConnectorsPageModel::accountById(const QString &id) const
{
    if (!m_integrations)
        return std::nullopt;
    for (const ConnectedAccount &account : m_integrations->accounts())
        if (account.id == id)
            return account;
    return std::nullopt;
}

void ConnectorsPageModel::setBusyId(std::optional<QString> id)
{
    if (m_busyId == id)
        return;
    m_busyId = std::move(id);
    refresh();
}

void ConnectorsPageModel::setConfirmId(std::optional<QString> id)
{
    if (m_confirmId == id)
        return;
    m_confirmId = std::move(id);
    refresh();
}

// --- Simple operations -------------------------------------------------------------------------

void ConnectorsPageModel::selectTab(const QString &raw)
{
    const std::optional<ConnectorsTab> picked = connectorsTabFromRawValue(raw);
    if (picked && m_integrations)
        m_integrations->setPickedConnectorsTab(*picked);
}

void ConnectorsPageModel::clearSearch()
{
    setQuery(QString());
    Q_EMIT focusSearchRequested();
}

void ConnectorsPageModel::retryLoad()
{
    startLoad();
}

bool ConnectorsPageModel::handleFindShortcut(int key, int modifiers)
{
    if (!isFindShortcut(key, Qt::KeyboardModifiers(modifiers)))
        return false;
    if (QGuiApplication::modalWindow())
        return false;
    if (m_store && (m_store->isSearchOpen() || m_store->isDeleteAccountOpen()))
        return false;
    // The browser sign-in's waiting sheet covers the page; the search field behind it must not
    // take the keyboard from the sheet's Cancel.
    if (WebAuthSheet::shared()->waiting())
        return false;
    Q_EMIT focusSearchRequested();
    return true;
}

void ConnectorsPageModel::askDisconnect(const QString &id)
{
    setConfirmId(id);
}

void ConnectorsPageModel::keepConnection()
{
    setConfirmId(std::nullopt);
}

void ConnectorsPageModel::startLoad()
{
    if (m_integrations)
        runLoad(m_integrations);
}

QCoro::Task<> ConnectorsPageModel::runLoad(QPointer<IntegrationsModel> model)
{
    if (!model)
        co_return;
    // load() never throws; its outcome shows through the model's state.
    auto loading = model->load();
    co_await std::move(loading);
}

// --- Row actions -------------------------------------------------------------------------------

void ConnectorsPageModel::useForMeetings(const QString &accountId)
{
    if (m_busyId || !accountById(accountId))
        return;
    performRowAction(accountId, u"Vesko will book on this calendar"_s, kChangeFailed,
                     { RowRequest::Kind::accountDefault, accountId });
}

void ConnectorsPageModel::disconnectAccount(const QString &accountId)
{
    if (m_busyId || !accountById(accountId))
        return;
    performRowAction(accountId, u"Calendar disconnected"_s, kDisconnectFailed,
                     { RowRequest::Kind::accountDisconnect, accountId });
}

void ConnectorsPageModel::useToolByDefault(const QString &toolId)
{
    const std::optional<ToolConnection> tool = toolById(toolId);
    if (m_busyId || !tool || !tool->category)
        return;
    const QString success = *tool->category == ToolCategory::chat
        ? u"Vesko will post in "_s + tool->workspaceName
        : u"Vesko will create tasks in "_s + tool->providerName();
    performRowAction(toolId, success, kChangeFailed, { RowRequest::Kind::toolDefault, toolId });
}

void ConnectorsPageModel::setAccess(const QString &toolId, const QString &raw)
{
    const std::optional<ToolConnection> tool = toolById(toolId);
    const std::optional<ToolAccess> access = toolAccessFromRawValue(raw);
    if (m_busyId || !tool || !access || *access == tool->access)
        return;
    performRowAction(toolId, tool->accessSummary(*access), kChangeFailed,
                     { RowRequest::Kind::toolAccess, toolId, *access });
}

void ConnectorsPageModel::setDefaultTarget(const QString &toolId, bool hasTarget,
                                           const QString &targetId, const QString &targetName)
{
    const std::optional<ToolConnection> tool = toolById(toolId);
    if (m_busyId || !tool)
        return;
    std::optional<ToolTarget> target;
    QString success = u"Default cleared"_s;
    if (hasTarget) {
        target = ToolTarget { targetId, targetName };
        const QString shown
            = tool->provider == ToolProvider::slack ? QString(u"#"_s + targetName) : targetName;
        success = u"Vesko will use "_s + shown + u" by default"_s;
    }
    performRowAction(toolId, success, kChangeFailed,
                     { RowRequest::Kind::toolTarget, toolId, ToolAccess::readWrite, target });
}

void ConnectorsPageModel::disconnectTool(const QString &toolId)
{
    const std::optional<ToolConnection> tool = toolById(toolId);
    if (m_busyId || !tool)
        return;
    performRowAction(toolId, tool->providerName() + u" disconnected"_s, kDisconnectFailed,
                     { RowRequest::Kind::toolDisconnect, toolId });
}

void ConnectorsPageModel::performRowAction(const QString &id, const QString &success,
                                           const QString &failure, RowRequest request)
{
    setBusyId(id);
    runRowAction(QPointer(this), m_store, m_integrations, success, failure, std::move(request));
}

QCoro::Task<> ConnectorsPageModel::runRowAction(QPointer<ConnectorsPageModel> page,
                                                QPointer<WorkspaceStore> store,
                                                QPointer<IntegrationsModel> model, QString success,
                                                QString failure, RowRequest request)
{
    auto sending = outcomeOf(sendRowRequest(model, std::move(request)));
    const ServiceOutcome<void> sent = co_await std::move(sending);
    // Signed out meanwhile (the store and its connections are gone): nothing to tell.
    if (store && model && !sent.cancelled()) {
        if (!sent.failed()) {
            store->showToast(success, false, false);
        } else {
            store->handleError(sent.error, true);
            store->showToast(failure, false, true);
        }
    }
    if (page) {
        page->setBusyId(std::nullopt);
        page->setConfirmId(std::nullopt);
    }
}

QCoro::Task<> ConnectorsPageModel::sendRowRequest(QPointer<IntegrationsModel> model,
                                                  RowRequest request)
{
    if (!model)
        throw CancellationError();
    IntegrationsService *service = model->service();
    const CancellationToken token = model->lifetimeToken();
    switch (request.kind) {
    case RowRequest::Kind::accountDefault:
    case RowRequest::Kind::accountDisconnect: {
        auto call = request.kind == RowRequest::Kind::accountDefault
            ? service->setDefaultAccount(request.id, token)
            : service->disconnectAccount(request.id, token);
        const QList<ConnectedAccount> accounts = co_await std::move(call);
        if (!model)
            throw CancellationError();
        model->setAccounts(accounts);
        co_return;
    }
    case RowRequest::Kind::toolDisconnect: {
        auto call = model->disconnectTool(request.id);
        co_await std::move(call);
        co_return;
    }
    case RowRequest::Kind::toolDefault:
    case RowRequest::Kind::toolAccess:
    case RowRequest::Kind::toolTarget:
        break;
    }
    auto call = request.kind == RowRequest::Kind::toolDefault
        ? service->setDefaultTool(request.id, token)
        : request.kind == RowRequest::Kind::toolAccess
        ? service->setToolAccess(request.id, request.access, token)
        : service->setToolDefaultTarget(request.id, request.target, token);
    const QList<ToolConnection> tools = co_await std::move(call);
    if (!model)
        throw CancellationError();
    model->setTools(tools);
}

// --- Connect flows -----------------------------------------------------------------------------

void ConnectorsPageModel::connectCalendar(const QString &raw)
{
    const std::optional<IntegrationProvider> provider = integrationProviderFromRawValue(raw);
    if (provider && m_integrations)
        runCalendarConnect(m_store, m_integrations, *provider);
}

void ConnectorsPageModel::connectTool(const QString &raw, bool reconnect)
{
    const std::optional<ToolProvider> provider = toolProviderFromRawValue(raw);
    if (provider && m_integrations)
        runToolConnect(m_store, m_integrations, *provider, reconnect);
}

QCoro::Task<> ConnectorsPageModel::runCalendarConnect(QPointer<WorkspaceStore> store,
                                                      QPointer<IntegrationsModel> model,
                                                      IntegrationProvider provider)
{
    auto connecting = outcomeOf(model->connect(provider));
    const ServiceOutcome<bool> connected = co_await std::move(connecting);
    if (!store || !model || connected.cancelled())
        co_return;
    if (connected.failed()) {
        store->handleError(connected.error, true);
        store->showToast(errorMessage(connected.error, kConnectStartFailed), false, true);
    } else if (*connected.value) {
        store->showToast(provider == IntegrationProvider::microsoft
                             ? u"Outlook connected"_s
                             : u"Google Calendar connected"_s,
                         false, false);
    }
}

QCoro::Task<> ConnectorsPageModel::runToolConnect(QPointer<WorkspaceStore> store,
                                                  QPointer<IntegrationsModel> model,
                                                  ToolProvider provider, bool reconnect)
{
    auto connecting = outcomeOf(model->connectTool(provider));
    const ServiceOutcome<bool> connected = co_await std::move(connecting);
    if (!store || !model || connected.cancelled())
        co_return;
    if (!connected.failed()) {
        if (*connected.value)
            store->showToast(displayName(provider) + u" connected"_s, false, false);
        co_return;
    }
    const std::exception_ptr &error = connected.error;
    store->handleError(error, true);
    std::optional<QString> reloadAfter;
    if (isNotConfigured(error))
        reloadAfter = u"Not available yet"_s;
    else
        reloadAfter = connectFailureMessage(error, provider, reconnect);
    if (!reloadAfter) {
        store->showToast(errorMessage(error, kConnectStartFailed), false, true);
        co_return;
    }
    store->showToast(*reloadAfter, false, true);
    auto loading = model->load();
    co_await std::move(loading);
}

} // namespace vesko
