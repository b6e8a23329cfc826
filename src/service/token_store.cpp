#include "service/token_store.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QStringDecoder>

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

VESKO_LOGGING_CATEGORY(lcTokenStore, "TokenStore")

namespace vesko {

namespace {

// The session of this run when no Secret Service answers, by service and account.
QHash<QString, QByteArray> &memoryItems()
{
    static QHash<QString, QByteArray> items;
    return items;
}

QString memoryKey(const QString &service, const QString &account)
{
    return service + QChar(0) + account;
}

struct JobDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename Job>
std::unique_ptr<Job, JobDeleter> makeJob(const QString &service, const QString &account)
{
    std::unique_ptr<Job, JobDeleter> job(new Job(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

KeychainError failure(const QKeychain::Job &job)
{
    return KeychainError::operation(int(job.error()), job.errorString());
}

// The keyring's own answer to a search comes at once; one that takes longer is not waited for.
constexpr int kSearchTimeoutMs = 5000;

// Whether the Secret Service lists the item among its locked ones. A lookup whose unlock prompt
// was dismissed, or could not show, finds nothing and says so as if there were no item: the
// session is there but cannot be read. The search itself never prompts. The attributes are those
// the keychain library files its items under.
QCoro::Task<bool> heldInLockedKeyring(QString service, QString account)
{
    using Attributes = QMap<QString, QString>;
    static const bool registered = [] {
        qDBusRegisterMetaType<Attributes>();
        return true;
    }();
    Q_UNUSED(registered);
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(
        Attributes { { QStringLiteral("server"), service }, { QStringLiteral("user"), account } });
    QDBusPendingCallWatcher watcher(
        QDBusConnection::sessionBus().asyncCall(search, kSearchTimeoutMs));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = watcher;
    if (reply.isError()) {
        qCInfo(lcTokenStore).noquote()
            << "the keyring's locked items could not be listed:" << reply.error().message();
        co_return false;
    }
    co_return !reply.argumentAt<1>().isEmpty();
}

} // namespace

QString KeychainError::errorDescription() const
{
    if (m_kind == Kind::invalidData)
        return QStringLiteral("The saved Vesko session could not be read.");
    if (!m_systemMessage.isEmpty())
        return m_systemMessage;
    return QStringLiteral("Keyring error ") + QString::number(m_status);
}

bool KeychainTokenStore::Lock::Awaiter::await_ready()
{
    if (lock.m_locked)
        return false;
    lock.m_locked = true;
    return true;
}

void KeychainTokenStore::Lock::release()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // The lock passes straight to the next operation, resumed from the event loop.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

KeychainTokenStore::KeychainTokenStore(QString service, QString account)
    : m_state(std::make_shared<State>(State { std::move(service), std::move(account), {} }))
{
}

bool KeychainTokenStore::secretServiceAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (bus.interface()->isServiceRegistered(name))
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

QCoro::Task<std::optional<QString>> KeychainTokenStore::readToken()
{
    const std::shared_ptr<State> state = m_state;
    co_await state->lock.acquire();
    Held held { state->lock };
    QByteArray data;
    if (!secretServiceAvailable()) {
        const auto item = memoryItems().constFind(memoryKey(state->service, state->account));
        if (item == memoryItems().constEnd())
            co_return std::nullopt;
        data = item.value();
    } else {
        auto job = makeJob<QKeychain::ReadPasswordJob>(state->service, state->account);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        if (job->error() == QKeychain::EntryNotFound) {
            if (co_await heldInLockedKeyring(state->service, state->account)) {
                throw KeychainError::operation(
                    int(QKeychain::AccessDenied),
                    QStringLiteral("the keyring that holds the session is locked"));
            }
            co_return std::nullopt;
        }
        if (job->error() != QKeychain::NoError)
            throw failure(*job);
        data = job->binaryData();
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString token = decoder.decode(data);
    if (decoder.hasError())
        throw KeychainError::invalidData();
    co_return token;
}

QCoro::Task<> KeychainTokenStore::saveToken(QString token)
{
    const std::shared_ptr<State> state = m_state;
    co_await state->lock.acquire();
    Held held { state->lock };
    const QByteArray data = token.toUtf8();
    if (!secretServiceAvailable()) {
        qCInfo(lcTokenStore) << "no Secret Service answers; the session is kept for this run only";
        memoryItems().insert(memoryKey(state->service, state->account), data);
        co_return;
    }
    auto job = makeJob<QKeychain::WritePasswordJob>(state->service, state->account);
    job->setBinaryData(data);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw failure(*job);
}

QCoro::Task<> KeychainTokenStore::deleteToken()
{
    const std::shared_ptr<State> state = m_state;
    co_await state->lock.acquire();
    Held held { state->lock };
    memoryItems().remove(memoryKey(state->service, state->account));
    if (!secretServiceAvailable())
        co_return;
    auto job = makeJob<QKeychain::DeletePasswordJob>(state->service, state->account);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failure(*job);
}

} // namespace vesko
