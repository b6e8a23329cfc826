#include "app/workspace_root.h"

#include "app/workspace_commands.h"
#include "connections/integrations_model.h"
#include "model/note_cache.h"
#include "platform/app_paths.h"
#include "platform/logging.h"
#include "recorder/unsent_imports.h"
#include "recording/recording_store.h"
#include "service/workspace_api.h"
#include "signin/authentication_store.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcWorkspaceRoot, "App");

namespace {

QCoro::Task<> runSignOut(QPointer<WorkspaceStore> store,
                         QPointer<AuthenticationStore> authentication, bool expired)
{
    // Edits the service never confirmed stay with the account on this computer; the user learns
    // that they are neither sent nor lost.
    const qsizetype unsent = store ? store->pendingSaves().size() : 0;
    bool keptHere = true;
    if (store) {
        co_await store->stop();
        // The store wrote them as it stopped.
        keptHere = !store || store->arePendingEditsOnDisk();
    }
    if (authentication)
        co_await authentication->signOut();
    // After the sign-out, which clears the message, so that the sign-in screen shows it.
    QStringList message;
    if (expired)
        message.append(AuthenticationStore::kSessionExpiredMessage);
    if (unsent > 0)
        message.append(WorkspaceStore::unsentEditsMessage(unsent, keptHere));
    if (authentication && !message.isEmpty())
        authentication->setMessage(message.join(u' '));
}

QCoro::Task<> runAccountDeletion(QPointer<WorkspaceStore> store,
                                 QPointer<AuthenticationStore> authentication, QString userId,
                                 std::shared_ptr<RecordingStore> recordings,
                                 QPointer<MeetingCoordinator> meetings)
{
    // A recording of the account that is under way ends now, unsent; the deletion below takes
    // its folder with the others.
    if (meetings && !userId.isEmpty())
        meetings->discardRecordingOf(userId);
    if (store)
        co_await store->stop();
    // The account is gone at the service whether or not its window still stands, so its
    // recordings and its cache folder (notes, unsent edits) go too: the user id and the recording
    // store were taken when the callback was installed, not read from a view that may have closed
    // meanwhile. Other accounts' files, this computer's preferences and the autostart entry stay.
    if (!userId.isEmpty()) {
        const QString cacheFolder = AppPaths::applicationSupport()
            + QStringLiteral("/Vesko/Accounts/") + NoteCache::folderName(userId);
        // Deleting folders is file work: off the main thread.
        auto deleting = QtConcurrent::run([recordings, userId, cacheFolder] {
            try {
                if (recordings)
                    recordings->deleteAll(userId);
            } catch (const std::exception &error) {
                qCWarning(lcWorkspaceRoot)
                    << "could not remove the deleted account's recordings:" << error.what();
            }
            if (!QDir(cacheFolder).removeRecursively())
                qCWarning(lcWorkspaceRoot) << "could not remove the deleted account's cache folder";
        });
        co_await deleting;
    }
    if (authentication)
        co_await authentication->signOut();
}

QCoro::Task<> startWorkspace(QPointer<WorkspaceStore> store, QPointer<MeetingCoordinator> meetings)
{
    if (!store)
        co_return;
    co_await store->start();
    // Only once the store has started: recovered recordings and imports go through its upload,
    // and the sync has said which of them the service has already.
    if (store)
        co_await UnsentImports::of(store)->resume();
    if (store && meetings)
        co_await meetings->recoverPendingRecordings();
}

QCoro::Task<> flushThenDelete(WorkspaceStore *store)
{
    QPointer<WorkspaceStore> guard(store);
    co_await store->flushPendingSave();
    if (guard)
        guard->deleteLater();
}

} // namespace

void WorkspaceRoot::StoreRelease::operator()(WorkspaceStore *store) const
{
    if (!store)
        return;
    // Closing the window must not lose the edit the user just typed: the store outlives its
    // view until that save has been written.
    if (!store->pendingSaves().isEmpty() || !store->inFlightSaves().isEmpty())
        flushThenDelete(store);
    else
        store->deleteLater();
}

WorkspaceRoot::WorkspaceRoot(QObject *parent)
    : QObject(parent)
{
}

WorkspaceRoot::~WorkspaceRoot()
{
    if (m_commands)
        m_commands->withdraw(m_store.get());
    // Detaching withdraws a meeting prompt on screen; another workspace's store stays attached.
    if (m_meetings && m_store)
        m_meetings->detachWorkspace(m_store.get());
}

void WorkspaceRoot::setAuthentication(AuthenticationStore *authentication)
{
    if (m_authentication == authentication)
        return;
    m_authentication = authentication;
    Q_EMIT authenticationChanged();
}

void WorkspaceRoot::setCommands(WorkspaceCommands *commands)
{
    if (m_commands == commands)
        return;
    if (m_commands)
        m_commands->withdraw(m_store.get());
    m_commands = commands;
    if (m_commands && m_store)
        m_commands->publish(m_store.get());
    Q_EMIT commandsChanged();
}

void WorkspaceRoot::setServiceUrl(const QUrl &url)
{
    if (url == serviceUrl())
        return;
    if (url.isEmpty())
        m_configuration.reset();
    else
        m_configuration = APIConfiguration { url };
    Q_EMIT serviceUrlChanged();
}

void WorkspaceRoot::setMeetings(MeetingCoordinator *meetings)
{
    if (m_meetings == meetings)
        return;
    m_meetings = meetings;
    Q_EMIT meetingsChanged();
}

void WorkspaceRoot::signOutRequested(QPointer<WorkspaceStore> store,
                                     QPointer<AuthenticationStore> authentication, bool expired)
{
    runSignOut(std::move(store), std::move(authentication), expired);
}

void WorkspaceRoot::accountDeleted(QPointer<WorkspaceStore> store,
                                   QPointer<AuthenticationStore> authentication, QString userId,
                                   std::shared_ptr<RecordingStore> recordings,
                                   QPointer<MeetingCoordinator> meetings)
{
    runAccountDeletion(std::move(store), std::move(authentication), std::move(userId),
                       std::move(recordings), std::move(meetings));
}

void WorkspaceRoot::componentComplete()
{
    makeStore();
}

void WorkspaceRoot::makeStore()
{
    if (m_store || !m_authentication)
        return;
    const AuthenticationStore::Phase &phase = m_authentication->phase();
    if (phase.kind != AuthenticationStore::Phase::Kind::signedIn || !phase.user)
        return;
    const QString token = m_authentication->sessionToken();
    m_store.reset(new WorkspaceStore(
        *phase.user, token.isEmpty() ? std::nullopt : std::optional<QString>(token),
        m_configuration.value_or(APIConfiguration::defaultConfiguration())));
    QPointer<WorkspaceStore> store(m_store.get());
    QPointer<AuthenticationStore> authentication(m_authentication);
    m_store->onSignOutRequested = [store, authentication](bool expired) {
        signOutRequested(store, authentication, expired);
    };
    std::shared_ptr<RecordingStore> recordings
        = m_meetings && m_meetings->recorder() ? m_meetings->recorder()->sharedStore() : nullptr;
    m_store->onAccountDeleted = [store, authentication, userId = phase.user->id,
                                 recordings = std::move(recordings), meetings = m_meetings] {
        accountDeleted(store, authentication, userId, recordings, meetings);
    };
    // The account's connections go through its client and go with its store; a sign-in still
    // waiting in the browser then ends.
    m_store->setIntegrations(
        new IntegrationsModel(m_store->api(), {}, &m_store->clock(), m_store.get()));
    // A sign-in the keyring did not keep is told once, where the user lands after signing in,
    // until dismissed: the sign-in screen that could say it is gone by now.
    if (const QString notice = m_authentication->takeSessionNotice(); !notice.isEmpty())
        m_store->showToast(notice, true, true);
    Q_EMIT storeChanged();
    if (m_commands)
        m_commands->publish(m_store.get());
    // Attaching sets the coordinator's user, activates detection on its first call in the
    // process and refreshes the meeting card.
    if (m_meetings)
        m_meetings->attachWorkspace(m_store.get());
    startWorkspace(store, m_meetings);
}

} // namespace vesko
