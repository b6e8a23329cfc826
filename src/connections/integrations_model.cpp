/*
 * Keeps the connected accounts, tool connections and provider lists that the service reports, and
 * runs the browser sign-in that adds a new one. Callers that ask for the lists while a load runs
 * share its result, and change counters keep that load from overwriting newer answers. A sign-in
 * makes a verifier, sends its challenge, shows the sign-in address, reads the callback and trades
 * the result for a new list; a generation number tells the current attempt from a superseded one.
 * After every suspension the coroutines check a guarded pointer before touching the model, since
 * it may be gone by then.
 */
#include "connections/integrations_model.h"

#include "connections/web_auth_sheet.h"
#include "platform/logging.h"
#include "service/service_errors.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <coroutine>
#include <vector>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcIntegrations, "Connections");

namespace {

using namespace Qt::StringLiterals;

// Shown for callback codes without a text of their own and for a callback that brings no usable
// result.
const QString kConnectFailedMessage = u"Couldn\u2019t connect. Try again."_s;

// The text can stand in an address without escaping: "+" and "/" become "-" and "_", and trailing
// "=" is dropped.
QByteArray::Base64Options urlSafeUnpadded()
{
    return QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

// The query items of a callback address as its components decode them, in order; an item
// without "=" has no value, which is not the same as an empty one.
QList<std::pair<QString, std::optional<QString>>> queryItems(const QUrl &url)
{
    QList<std::pair<QString, std::optional<QString>>> items;
    if (!url.hasQuery())
        return items;
    // The query is split while still encoded and each piece decoded afterwards, so an escaped
    // separator stays inside its value: "a=1%262&b" gives "a" with "1&2", then "b" with no value.
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray &piece : query.split('&')) {
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0) {
            items.append({ QUrl::fromPercentEncoding(piece), std::nullopt });
            continue;
        }
        // Only the first "=" separates name from value, so "result=ab=c" yields "ab=c".
        items.append({ QUrl::fromPercentEncoding(piece.left(equals)),
                       QUrl::fromPercentEncoding(piece.mid(equals + 1)) });
    }
    return items;
}

// The first item with the name decides, even when it has no value. A bare "error" therefore gives
// the same answer as no "error" at all, while "error=" gives an empty string.
std::optional<QString> firstValue(const QList<std::pair<QString, std::optional<QString>>> &items,
                                  const QString &name)
{
    for (const auto &[itemName, value] : items)
        if (itemName == name)
            return value;
    return std::nullopt;
}

} // namespace

// One load shared by every caller that asks while it runs. The body finishes it; every waiter
// then resumes with the same result, from the event loop.
class IntegrationsModel::SharedLoad
{
public:
    using Result = std::optional<QList<ConnectedAccount>>;

    // The result and the done flag are set before any waiter is woken. The handles are swapped out
    // of the list, so each is resumed once, and the queued call keeps a waiter's code from running
    // in the middle of the caller.
    void finish(Result result)
    {
        m_result = std::move(result);
        m_done = true;
        for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<SharedLoad> load)
            : m_load(std::move(load))
        {
        }
        // A load that has already finished must not suspend its caller: the waiters are drained
        // only once, so a handle added later would never be resumed.
        bool await_ready() const noexcept { return m_load->m_done; }
        void await_suspend(std::coroutine_handle<> handle) { m_load->m_waiters.push_back(handle); }
        // Returns a copy, because several waiters may read the same result.
        Result await_resume() const { return m_load->m_result; }

    private:
        // Shared ownership keeps the result alive until this waiter has read it, even after the
        // model and the load's own coroutine have let go of it.
        std::shared_ptr<SharedLoad> m_load;
    };

private:
    Result m_result;
    bool m_done = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// An absent code matches neither comparison and gets the general message, as does an unknown one.
QString connectErrorMessage(const std::optional<QString> &code)
{
    if (code == u"expired"_s)
        return u"That sign-in expired. Try connecting again."_s;
    if (code == u"calendar_scope"_s)
        return u"Vesko needs access to your calendar to book meetings. Try again and leave the "
               "calendar box ticked."_s;
    return kConnectFailedMessage;
}

// Gives a text only for status 400, whichever of the two error types carries it. A null pointer,
// another status or an unrelated exception leaves the status at something other than 400 and
// yields nothing, so the caller has to choose its own message.
std::optional<QString> connectFailureMessage(std::exception_ptr error, ToolProvider provider,
                                             bool reconnecting)
{
    int status = 0;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const VeskoServerError &serverError) {
        status = serverError.status;
    } catch (const VeskoAPIError &apiError) {
        if (apiError.kind() == VeskoAPIError::Kind::http)
            status = apiError.statusCode();
    } catch (...) {
    }
    if (status != 400)
        return std::nullopt;
    return u"Couldn\u2019t "_s + (reconnecting ? u"reconnect"_s : u"connect"_s) + u' '
        + displayName(provider) + u". Try again."_s;
}

QString makeCodeVerifier()
{
    // The system generator reads the kernel's random source and never reports failure.
    QByteArray bytes(48, Qt::Uninitialized);
    // Fills whole 32-bit words: 48 bytes make 12 of them. A length that is not a multiple of 4
    // would leave its last bytes uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / qsizetype(sizeof(quint32)));
    // 48 bytes become 64 characters, within the 43 to 128 that PKCE allows for a verifier.
    return QString::fromLatin1(bytes.toBase64(urlSafeUnpadded()));
}

// The PKCE S256 challenge. It hashes the verifier's text, not the random bytes behind it, and the
// 32-byte digest becomes 43 characters once the padding is dropped.
QString codeChallenge(const QString &verifier)
{
    const QByteArray digest
        = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(urlSafeUnpadded()));
}

// An empty `webAuth` or a null `clock` falls back to the real one. `service` has no fallback and
// is used without a check, so it must not be null.
IntegrationsModel::IntegrationsModel(IntegrationsService *service, WebAuth webAuth, Clock *clock,
                                     QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_webAuth(webAuth ? std::move(webAuth) : WebAuth(&WebAuthSheet::run))
    , m_clock(clock ? clock : Clock::system())
{
}

IntegrationsModel::~IntegrationsModel()
{
    // Cancelling wakes the suspended tasks; let them wake once this object is gone, so that
    // their guards already read null.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [lifetime = m_lifetime]() mutable { lifetime.cancel(); },
        Qt::QueuedConnection);
}

// --- Published state ---------------------------------------------------------------------------

void IntegrationsModel::setAccounts(const QList<ConnectedAccount> &accounts)
{
    // An equal list changes nothing: no signal is sent and the counter stays, so a load under way
    // may still apply its own list.
    if (m_accounts == accounts)
        return;
    m_accounts = accounts;
    // Counted before the signal goes out. runLoad() compares this number with the one it noted at
    // its start to see whether its accounts are still the newest.
    ++m_accountsChanges;
    Q_EMIT accountsChanged();
}

void IntegrationsModel::setTools(const QList<ToolConnection> &tools)
{
    if (m_tools == tools)
        return;
    m_tools = tools;
    // Counted apart from the accounts, so a change to the tools does not hold back a loaded
    // account list, nor the other way round.
    ++m_toolsChanges;
    Q_EMIT toolsChanged();
}

void IntegrationsModel::setPickedConnectorsTab(std::optional<ConnectorsTab> tab)
{
    if (m_pickedConnectorsTab == tab)
        return;
    m_pickedConnectorsTab = tab;
    Q_EMIT pickedConnectorsTabChanged();
}

void IntegrationsModel::setProviders(const CalendarProviders &providers)
{
    if (m_providers == providers)
        return;
    m_providers = providers;
    Q_EMIT providersChanged();
}

void IntegrationsModel::setLoaded(bool loaded)
{
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    Q_EMIT loadedChanged();
}

// Passing no value clears the error.
void IntegrationsModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void IntegrationsModel::setConnecting(std::optional<IntegrationProvider> provider)
{
    if (m_connecting == provider)
        return;
    m_connecting = provider;
    Q_EMIT connectingChanged();
}

void IntegrationsModel::setConnectingTool(std::optional<ToolProvider> provider)
{
    if (m_connectingTool == provider)
        return;
    m_connectingTool = provider;
    Q_EMIT connectingToolChanged();
}

void IntegrationsModel::setStarting(bool starting)
{
    if (m_starting == starting)
        return;
    m_starting = starting;
    Q_EMIT startingChanged();
}

void IntegrationsModel::setToolProviders(const ToolProviders &providers)
{
    if (m_toolProviders == providers)
        return;
    m_toolProviders = providers;
    Q_EMIT toolProvidersChanged();
}

// Empty while no calendar connect runs.
QString IntegrationsModel::connectingRawValue() const
{
    return m_connecting ? rawValue(*m_connecting) : QString();
}

QString IntegrationsModel::connectingToolRawValue() const
{
    return m_connectingTool ? rawValue(*m_connectingTool) : QString();
}

// --- Loading -----------------------------------------------------------------------------------

QCoro::Task<std::optional<QList<ConnectedAccount>>> IntegrationsModel::load()
{
    // The local pointer is needed besides the member: runLoad() clears the member when it
    // finishes, which can happen before this function gets to wait.
    std::shared_ptr<SharedLoad> shared = m_loadTask;
    if (!shared) {
        shared = std::make_shared<SharedLoad>();
        // Stored before runLoad() starts, because a QCoro task runs at once up to its first
        // suspension and may finish there. Stored afterwards, a finished load would stay in the
        // member and answer later calls with its old result.
        m_loadTask = shared;
        runLoad(QPointer(this), m_service, shared, m_lifetime.token());
    }
    SharedLoad::Awaiter awaiter(shared);
    // Nothing of the model is touched after this wait, so the caller can still be resumed when the
    // model has been destroyed.
    co_return co_await awaiter;
}

QCoro::Task<> IntegrationsModel::runLoad(QPointer<IntegrationsModel> model,
                                         IntegrationsService *service,
                                         std::shared_ptr<SharedLoad> shared,
                                         CancellationToken token)
{
    std::optional<IntegrationsList> list;
    // Both counters are read before the request goes out, so that any change made while it runs
    // shows as a difference.
    const quint64 accountsChanges = model ? model->m_accountsChanges : 0;
    const quint64 toolsChanges = model ? model->m_toolsChanges : 0;
    try {
        auto call = service->fetchIntegrations(token);
        list = co_await std::move(call);
    } catch (const std::exception &error) {
        qCInfo(lcIntegrations) << "loading the connections failed:" << error.what();
    }
    SharedLoad::Result result;
    if (model && !token.isCancelled()) {
        // Cleared before the setters, whose signals may lead a listener to call load() again; that
        // call then starts a new load instead of joining this one.
        if (model->m_loadTask == shared)
            model->m_loadTask.reset();
        if (list) {
            // A change answered while the list was on its way (a disconnect, a new default) is
            // newer than what the service read for the list: that list is not applied over it.
            if (model->m_accountsChanges == accountsChanges)
                model->setAccounts(list->accounts);
            // The providers have no counter, as only a load sets them here; they are applied even
            // when the accounts beside them are not.
            model->setProviders(list->providers);
            if (model->m_toolsChanges == toolsChanges)
                model->setTools(list->tools);
            model->setToolProviders(list->toolProviders);
            model->setLoaded(true);
            model->setError(std::nullopt);
            // Takes the model's list rather than the loaded one, so callers get the newer accounts
            // when the loaded ones were dropped.
            result = model->m_accounts;
        } else {
            // The lists keep what they held.
            model->setLoaded(true);
            model->setError(kLoadFailedMessage);
        }
    }
    // Also reached after a failure, a cancellation or the loss of the model; without it the
    // waiters would stay suspended.
    shared->finish(std::move(result));
}

// Does nothing until a first load has ended or a connect has stored its list.
void IntegrationsModel::reloadIfLoaded()
{
    if (m_loaded)
        startBackgroundLoad();
}

// The lambda takes the model as a parameter instead of capturing it: parameters are copied into
// the coroutine's frame, while captures would die with the temporary lambda at the first
// suspension.
void IntegrationsModel::startBackgroundLoad()
{
    // Nobody waits for it; load() never throws.
    [](QPointer<IntegrationsModel> model) -> QCoro::Task<> {
        if (!model)
            co_return;
        auto loading = model->load();
        co_await std::move(loading);
    }(QPointer(this));
}

// Answers from the cache while the entry is younger than kDirectoryFreshness, otherwise asks the
// service. Requests are not shared as in load(): two calls for the same id that both miss the
// cache each send one. Errors go on to the caller.
QCoro::Task<ToolDirectory> IntegrationsModel::directory(QString connectionId,
                                                        CancellationToken token)
{
    const auto cached = m_directoryCache.constFind(connectionId);
    if (cached != m_directoryCache.cend()
        && m_clock->monotonic() - cached->at < kDirectoryFreshness)
        co_return cached->directory;

    QPointer<IntegrationsModel> guard(this);
    // The request ends when the model goes or when the caller stops waiting.
    CancellationSource either;
    // Both callbacks hold copies of the source, so whichever fires first cancels the one token
    // given to the request. The registrations are locals and last until this coroutine ends.
    const CancelRegistration byModel(m_lifetime.token(), [either]() mutable { either.cancel(); });
    const CancelRegistration byCaller(token, [either]() mutable { either.cancel(); });
    auto call = m_service->fetchToolDirectory(connectionId, either.token());
    ToolDirectory directory;
    try {
        directory = co_await std::move(call);
    } catch (const VeskoServerError &error) {
        // The connection needs signing in again: refresh the lists so that its status shows it.
        if (guard && error.code == u"reconnect"_s)
            guard->startBackgroundLoad();
        throw;
    }
    // An empty directory is not cached, so the next call asks again. The age counts from the
    // arrival of the answer, not from the request.
    if (guard && !directory.targets.isEmpty())
        guard->m_directoryCache.insert(connectionId,
                                       CachedDirectory { m_clock->monotonic(), directory });
    co_return directory;
}

// The lists change only once the service has answered; if it fails, the error reaches the caller
// and the connection stays listed.
QCoro::Task<> IntegrationsModel::disconnectTool(QString id)
{
    QPointer<IntegrationsModel> guard(this);
    auto call = m_service->disconnectTool(id, m_lifetime.token());
    const QList<ToolConnection> tools = co_await std::move(call);
    if (!guard)
        co_return;
    setTools(tools);
    // Otherwise directory() could go on answering for the removed connection until its entry grew
    // too old.
    m_directoryCache.remove(id);
}

// --- Connecting --------------------------------------------------------------------------------

int IntegrationsModel::beginConnect()
{
    // The new number supersedes any attempt still running. If attempt 1 is waiting when attempt 2
    // begins, attempt 1 finds 2 here and stops without a result.
    ++m_connectGeneration;
    setStarting(true);
    // Both are cleared so that a calendar and a tool never show as connecting together; the caller
    // then sets its own.
    setConnecting(std::nullopt);
    setConnectingTool(std::nullopt);
    return m_connectGeneration;
}

void IntegrationsModel::endConnect(int generation)
{
    // A superseded attempt must not clear the busy state that now belongs to the newer one.
    if (generation != m_connectGeneration)
        return;
    setStarting(false);
    setConnecting(std::nullopt);
    setConnectingTool(std::nullopt);
}

// Returns true only when a new account list was stored. A cancelled or superseded sign-in, or a
// model that is gone, gives false; failures are thrown after the busy state is cleared.
QCoro::Task<bool> IntegrationsModel::connect(IntegrationProvider provider)
{
    const int generation = beginConnect();
    setConnecting(provider);
    QPointer<IntegrationsModel> guard(this);
    // The token and the service are copied to locals because members cannot be read once the model
    // is gone.
    const CancellationToken token = m_lifetime.token();
    IntegrationsService *service = m_service;
    const StartConnect start = [service, raw = rawValue(provider), token](QString challenge) {
        return service->startConnect(raw, std::move(challenge), token);
    };

    std::optional<ConnectOutcome> outcome;
    std::optional<QList<ConnectedAccount>> accounts;
    try {
        auto flow = runConnectFlow(generation, start);
        outcome = co_await std::move(flow);
        if (outcome && guard) {
            auto complete
                = service->completeAccountConnect(outcome->result, outcome->verifier, token);
            accounts = co_await std::move(complete);
        }
    } catch (...) {
        if (guard)
            guard->endConnect(generation);
        throw;
    }
    if (!guard)
        co_return false;
    // The generation is not checked here: the service has completed this sign-in, so its list is
    // stored even if a newer attempt has begun. endConnect() then leaves that attempt's busy state
    // alone.
    if (accounts) {
        setAccounts(*accounts);
        setLoaded(true);
        setError(std::nullopt);
    }
    endConnect(generation);
    co_return accounts.has_value();
}

// Follows the same path and return rules as connect(), but completes through the tool call and
// replaces the tools instead of the accounts.
QCoro::Task<bool> IntegrationsModel::connectTool(ToolProvider provider)
{
    const int generation = beginConnect();
    setConnectingTool(provider);
    QPointer<IntegrationsModel> guard(this);
    const CancellationToken token = m_lifetime.token();
    IntegrationsService *service = m_service;
    const StartConnect start = [service, raw = rawValue(provider), token](QString challenge) {
        return service->startConnect(raw, std::move(challenge), token);
    };

    std::optional<ConnectOutcome> outcome;
    std::optional<QList<ToolConnection>> tools;
    try {
        auto flow = runConnectFlow(generation, start);
        outcome = co_await std::move(flow);
        if (outcome && guard) {
            auto complete = service->completeToolConnect(outcome->result, outcome->verifier, token);
            tools = co_await std::move(complete);
        }
    } catch (...) {
        if (guard)
            guard->endConnect(generation);
        throw;
    }
    if (!guard)
        co_return false;
    if (tools) {
        setTools(*tools);
        setLoaded(true);
        setError(std::nullopt);
    }
    endConnect(generation);
    co_return tools.has_value();
}

QCoro::Task<std::optional<IntegrationsModel::ConnectOutcome>>
IntegrationsModel::runConnectFlow(int generation, StartConnect start)
{
    // Only the challenge goes out with the start request. The verifier stays in this frame and is
    // handed over with the result, so that the completing call can prove both come from one
    // attempt.
    const QString verifier = makeCodeVerifier();
    QPointer<IntegrationsModel> guard(this);
    const CancellationToken token = m_lifetime.token();
    const WebAuth webAuth = m_webAuth;

    auto starting = start(codeChallenge(verifier));
    const QUrl signInUrl = co_await std::move(starting);
    // A newer connect began meanwhile: its sheet is the one to show.
    if (!guard || m_connectGeneration != generation)
        co_return std::nullopt;

    std::optional<QUrl> callback;
    try {
        auto showing = webAuth(signInUrl, kCallbackScheme, token);
        callback = co_await std::move(showing);
    } catch (const std::exception &error) {
        qCWarning(lcIntegrations) << "the sign-in could not be shown:" << error.what();
        // The cause is only logged; the caller gets one general text, whatever went wrong in
        // showing the sheet.
        throw VeskoServerError(0, std::nullopt, kOpenFailedMessage);
    }
    // Ignored once superseded, even when the callback reports an error.
    if (!guard || m_connectGeneration != generation || !callback)
        co_return std::nullopt;

    const auto items = queryItems(*callback);
    // Checked before the result, so a callback that carries both counts as failed.
    // "error=cancelled" ends quietly without an outcome, while "error=expired" throws with that
    // code and its own text.
    if (const std::optional<QString> error = firstValue(items, u"error"_s)) {
        if (*error == u"cancelled"_s)
            co_return std::nullopt;
        throw VeskoServerError(0, *error, connectErrorMessage(*error));
    }
    const std::optional<QString> result = firstValue(items, u"result"_s);
    // A missing result and an empty one, as in "result=", are both failures, so the service is
    // never asked to complete with nothing.
    if (!result || result->isEmpty())
        throw VeskoServerError(0, std::nullopt, kConnectFailedMessage);
    co_return ConnectOutcome { *result, verifier };
}

} // namespace vesko
