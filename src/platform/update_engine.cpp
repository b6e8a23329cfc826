/*
 * Takes an update from the feed to a staged build: a check fetches and parses the feed, the result
 * is offered in the window, through the delegate or as a background download, and a download is
 * verified, unpacked and handed to the installer, which acts at quit. Two kept coroutine tasks,
 * one for the check and one for the download, do the waiting; m_sessionItem is the update the
 * window is busy with and m_staged the one ready on disk. Checks begin only after startUpdater.
 * Each task ends itself before it reports, so a report finds the engine free. Only verifying and
 * unpacking leave the main thread.
 */
#include "platform/update_engine.h"

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/info_dictionary.h"
#include "platform/logging.h"
#include "platform/update_archive.h"
#include "platform/update_user_driver.h"
#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

VESKO_LOGGING_CATEGORY(lcUpdate, "Update")

namespace vesko {

namespace {

// For a transfer that ended without any HTTP status; an answer with a bad status gets its own
// message in fetch.
UpdateError unreachable()
{
    return UpdateError::make(UpdateError::feedUnreachable,
                             QStringLiteral("Vesko couldn’t reach the update server."));
}

// A reply can be released while one of its own signals is still on the stack, so its deletion
// waits for the event loop.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Shared by fetch and the reply's signal handlers. The flags keep the reason for an abort, because
// afterwards the reply itself only reports that it was cancelled.
struct TransferState
{
    // Counts what arrived, including a chunk that breaks the limit and is not stored.
    qint64 received = 0;
    // Filled only when there is no sink.
    QByteArray body;
    bool insecureRedirect = false;
    bool tooLarge = false;
    bool writeFailed = false;
};

// Moves what the reply has into the sink (or the body), refusing more than `limit` bytes.
void drain(QNetworkReply *reply, TransferState &state, QIODevice *sink, qint64 limit)
{
    // After a refusal the rest is ignored: fetch drains once more when its wait is over and must
    // not add to a transfer already given up.
    if (state.tooLarge || state.writeFailed)
        return;
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty())
        return;
    // Counted before it is stored, so the sink never holds more than the limit: with a limit of
    // 100 and 90 received, a chunk of 20 makes 110 and is dropped whole.
    state.received += chunk.size();
    if (state.received > limit) {
        state.tooLarge = true;
        reply->abort();
        return;
    }
    if (!sink) {
        state.body.append(chunk);
    } else if (sink->write(chunk) != chunk.size()) {
        // A short write, as on a full disk, leaves a gap in the file, so it ends the transfer like
        // a failed one.
        state.writeFailed = true;
        reply->abort();
    }
}

// What the worker hands back to runDownload. The plan means something only when there is no error.
struct Prepared
{
    std::optional<UpdateError> error;
    UpdateInstaller::Plan plan;
};

// Off the main thread: the signature over the whole archive first; only a verified archive is
// unpacked, into a staging folder of its own.
Prepared prepareUpdate(const QString &archivePath, const AppcastItem &item,
                       const QByteArray &publicKey, const QString &stagingFolder,
                       const QString &prefix)
{
    Prepared prepared;
    if (auto refused = UpdateArchive::verifySignature(archivePath, item.signature, publicKey)) {
        prepared.error = refused;
        return prepared;
    }
    // unpack needs an existing, empty folder, so anything under this name goes first.
    QDir(stagingFolder).removeRecursively();
    if (!QDir().mkpath(stagingFolder)) {
        prepared.error = UpdateError::make(UpdateError::archiveInvalid,
                                           QStringLiteral("The update could not be unpacked."));
        return prepared;
    }
    // The version from the feed must match the one inside the archive, so a correctly signed
    // archive of another version is refused. The default limits apply: 4 GiB unpacked and 100000
    // entries.
    const UpdateArchive::Unpacked unpacked
        = UpdateArchive::unpack(archivePath, stagingFolder, item.version);
    if (unpacked.error) {
        // A refused archive may have been partly written, and unpack leaves the clearing up to its
        // caller.
        QDir(stagingFolder).removeRecursively();
        prepared.error = unpacked.error;
        return prepared;
    }
    prepared.plan = UpdateInstaller::Plan { stagingFolder, prefix, unpacked.files };
    return prepared;
}

// The name offered to the user when the archive is saved. A path ending in "vesko-2.0.tar.gz"
// keeps that name; an unsuitable or dot-led one, which would be hidden, becomes "Vesko-2.0.tar.gz"
// for version 2.0.
QString safeFileNameFor(const AppcastItem &item)
{
    const QString name = QFileInfo(item.archiveUrl.path()).fileName();
    if (AppPaths::isSafeFileName(name) && !name.startsWith(QLatin1Char('.')))
        return name;
    return QStringLiteral("Vesko-%1.tar.gz").arg(item.version);
}

} // namespace

// Saved settings are found by this exact text: with another key, what the user chose before would
// no longer be read.
QString UpdateEngine::automaticallyChecksKey()
{
    return QStringLiteral("vesko.update.automaticallyChecks");
}

QString UpdateEngine::automaticallyDownloadsKey()
{
    return QStringLiteral("vesko.update.automaticallyDownloads");
}

QString UpdateEngine::lastCheckDateKey()
{
    return QStringLiteral("vesko.update.lastCheckDate");
}

UpdateEngine::Configuration UpdateEngine::configurationFromInfo(const InfoDictionary &info)
{
    Configuration configuration;
    // Strict parsing rejects a malformed address instead of correcting it, as the default tolerant
    // mode would.
    configuration.feedUrl
        = QUrl(info.string(QStringLiteral("VeskoUpdateFeedURL")).trimmed(), QUrl::StrictMode);
    // One illegal character makes the whole decoding fail, so a damaged key is not shortened into
    // another. A key of the wrong length is not stored either, and runCheck tests the length again
    // before it uses the network.
    const auto key = QByteArray::fromBase64Encoding(
        info.string(QStringLiteral("VeskoUpdatePublicKey")).trimmed().toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    if (key && key.decoded.size() == UpdateArchive::publicKeyBytes)
        configuration.publicKey = key.decoded;
    const QString authorities = info.string(QStringLiteral("VeskoUpdateTrustedCA"));
    // The PEM text may hold several certificates; all those read are kept.
    if (!authorities.isEmpty())
        configuration.extraCaCertificates
            = QSslCertificate::fromData(authorities.toLatin1(), QSsl::Pem);
    configuration.currentVersion = info.string(QStringLiteral("CFBundleVersion"));
    configuration.currentDisplayVersion = info.string(QStringLiteral("CFBundleShortVersionString"));
    configuration.executablePath = QCoreApplication::applicationFilePath();
    return configuration;
}

UpdateEngine::UpdateEngine(Configuration configuration, UpdaterDelegate *delegate,
                           UserDefaults *defaults, Clock *clock, QObject *parent)
    : UpdaterController(parent)
    , m_configuration(std::move(configuration))
    , m_delegate(delegate)
    , m_defaults(defaults)
    , m_clock(clock ? clock : Clock::system())
    , m_ssl(QSslConfiguration::defaultConfiguration())
    , m_driver(std::make_unique<UpdateUserDriver>(m_configuration.currentDisplayVersion))
{
    // Added to the default authorities, not put in their place, so servers with ordinary
    // certificates still verify.
    if (!m_configuration.extraCaCertificates.isEmpty())
        m_ssl.addCaCertificates(m_configuration.extraCaCertificates);
    if (m_configuration.temporaryFolder.isEmpty())
        m_configuration.temporaryFolder = AppPaths::temporary();
    // The quit is queued, so installNow and whoever called it return before the application starts
    // to shut down. A configuration that brings its own function keeps it.
    if (!m_configuration.requestQuit) {
        m_configuration.requestQuit = [] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        };
    }
    // fetch owns each reply and reads its status and error after it has finished; the manager must
    // not delete it before that.
    m_network.setAutoDeleteReplies(false);

    m_scheduleTimer = m_clock->createTimer(this);
    m_scheduleTimer->setSingleShot(true);
    connect(m_scheduleTimer.get(), &Timer::timeout, this, [this] {
        if (m_checkTask.isRunning() || updateInProgress()) {
            // Someone is on it already; look again a day later.
            scheduleNextCheck();
            return;
        }
        startCheck(CheckKind::scheduled);
    });

    // One signal serves two steps: on a found update it starts the download, on a ready one the
    // install. In other phases it does nothing.
    connect(m_driver.get(), &UpdateUserDriver::installRequested, this, [this] {
        if (m_driver->phase() == UpdateUserDriver::Phase::Found && m_sessionItem)
            startDownload(*m_sessionItem, true);
        else if (m_driver->phase() == UpdateUserDriver::Phase::Ready)
            installNow();
    });
    // Cancelling or closing the window stops a download it shows; a check goes on without it.
    const auto leave = [this] {
        // Only a download the window shows is stopped; one running in the background goes on.
        if (m_driver->phase() == UpdateUserDriver::Phase::Downloading)
            m_downloadTask.cancel();
        m_checkInWindow = false;
        // An information check ends without an offer, so its result does not bring back the window
        // just closed. A scheduled check that had joined the window keeps its kind and is offered
        // as scheduled.
        if (m_checkKind == CheckKind::interactive)
            m_checkKind = CheckKind::information;
        endSession();
        updateCanCheck();
    };
    connect(m_driver.get(), &UpdateUserDriver::cancelRequested, this, leave);
    connect(m_driver.get(), &UpdateUserDriver::dismissed, this, leave);
    connect(m_driver.get(), &UpdateUserDriver::saveArchiveRequested, this,
            &UpdateEngine::saveArchive);
}

UpdateEngine::~UpdateEngine()
{
    m_checkTask.cancel();
    m_downloadTask.cancel();
    // A cancelled transfer reaches its coroutine through a call queued on the reply, and the
    // network manager's end would delete the reply with that call still queued, leaving the check
    // or the download suspended for good: deliver it now, so they unwind here.
    for (QNetworkReply *reply : m_network.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    // The installer works from the unpacked folder, so the archive can go in either case.
    if (m_staged) {
        QFile::remove(m_staged->archivePath);
        // A staged update that installs at quit keeps its folder until then.
        const auto &pending = UpdateInstaller::pending();
        if (!pending || pending->plan.stagingFolder != m_staged->plan.stagingFolder)
            QDir(m_staged->plan.stagingFolder).removeRecursively();
    }
}

void UpdateEngine::startUpdater()
{
    if (m_started)
        return;
    m_started = true;
    qCInfo(lcUpdate) << "update engine started; feed" << m_configuration.feedUrl.host()
                     << "installable:" << canInstall();
    // What a run that ended without its quit path left behind: nothing is pending at a start.
    const QDir temporary(m_configuration.temporaryFolder);
    // The pattern covers both names runDownload makes, the ".download" file and the ".staged"
    // folder. Changing the prefix there means changing it here.
    for (const QString &name : temporary.entryList({ QStringLiteral("vesko-update-*") },
                                                   QDir::AllEntries | QDir::Hidden)) {
        const QString path = temporary.filePath(name);
        const auto &pending = UpdateInstaller::pending();
        // A folder the installer still has to use is spared. QFileInfo compares locations, not the
        // text of the paths.
        if (pending && QFileInfo(pending->plan.stagingFolder) == QFileInfo(path))
            continue;
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    // An install runs after the application has quit, so its failure can only be told by a later
    // run, here.
    if (const auto message = UpdateInstaller::takeFailureRecord()) {
        const UpdateError error = UpdateError::make(UpdateError::installFailed, *message);
        m_driver->showFailed(error.message);
        m_delegate->installFailed(error);
    }
    scheduleNextCheck();
    updateCanCheck();
}

// Checks are on until the user turns them off; automatic downloads are the opposite.
bool UpdateEngine::automaticallyChecks() const
{
    return m_defaults->boolValue(automaticallyChecksKey(), true);
}

void UpdateEngine::setAutomaticallyChecks(bool value)
{
    m_defaults->setValue(automaticallyChecksKey(), value);
    // Handles both directions: switched off, the waiting timer is stopped; switched on, it is
    // started.
    if (m_started)
        scheduleNextCheck();
}

bool UpdateEngine::automaticallyDownloads() const
{
    // Tested again on reading, so a stored "on" has no effect once the build can no longer be
    // replaced.
    return m_defaults->boolValue(automaticallyDownloadsKey(), false) && canInstall();
}

void UpdateEngine::setAutomaticallyDownloads(bool value)
{
    // Nothing downloads by itself where nothing could install it.
    m_defaults->setValue(automaticallyDownloadsKey(), value && canInstall());
}

// A missing or unreadable date counts as no check yet, and scheduleNextCheck then waits just the
// first delay.
std::optional<QDateTime> UpdateEngine::lastCheckDate() const
{
    const QString stored = m_defaults->string(lastCheckDateKey());
    const QDateTime date = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void UpdateEngine::setLastCheckDate(const QDateTime &date)
{
    // Stored in UTC, so a change of the time zone does not shift the next check.
    m_defaults->setValue(lastCheckDateKey(), date.toUTC().toString(Qt::ISODateWithMs));
    Q_EMIT lastCheckDateChanged();
}

// A check without a window does not count, but a background download does. An open session counts
// until endSession, which keeps scheduled checks from replacing what the window shows.
bool UpdateEngine::updateInProgress() const
{
    return (m_checkTask.isRunning() && m_checkInWindow) || m_downloadTask.isRunning()
        || m_sessionItem.has_value();
}

bool UpdateEngine::canCheckForUpdates() const
{
    return m_canCheck;
}

// To be called after every start or end of a task. The answer is kept, so the signal goes out only
// on a real change and agrees with what canCheckForUpdates returns.
void UpdateEngine::updateCanCheck()
{
    const bool canCheck = m_started && !m_checkTask.isRunning() && !m_downloadTask.isRunning();
    if (canCheck == m_canCheck)
        return;
    m_canCheck = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

bool UpdateEngine::canInstall() const
{
    return UpdateInstaller::canReplace(m_configuration.executablePath);
}

std::optional<AppcastItem> UpdateEngine::stagedUpdate() const
{
    if (!m_staged)
        return std::nullopt;
    return m_staged->item;
}

void UpdateEngine::scheduleNextCheck()
{
    // Stopped first, so any number of calls leaves one wait at most.
    m_scheduleTimer->stop();
    if (!m_started || !automaticallyChecks())
        return;
    using std::chrono::milliseconds;
    milliseconds wait = m_configuration.firstCheckDelay;
    // With an interval of 24 hours and a first delay of one minute, a check 20 hours ago gives a
    // wait of 4 hours; one 30 hours ago gives minus 6, which the first delay raises to one minute.
    if (const auto last = lastCheckDate()) {
        const milliseconds sinceLast(last->msecsTo(m_clock->now()));
        wait = std::max(wait, m_configuration.checkInterval - sinceLast);
    }
    // One timer for the whole wait: between checks the engine does nothing at all.
    m_scheduleTimer->start(wait);
}

// Nothing is queued: a running check keeps its own kind, and its reports serve this caller too.
void UpdateEngine::checkForUpdateInformation()
{
    if (!m_started)
        return;
    // A check under way answers this one too.
    if (m_checkTask.isRunning())
        return;
    startCheck(CheckKind::information);
}

// The order of the cases matters. A download in the window also has a session, so the download is
// looked at first, then an open session, then a running check; only an idle engine starts a new
// one.
void UpdateEngine::checkForUpdates()
{
    if (!m_started)
        return;
    if (m_downloadTask.isRunning()) {
        // A download in the background comes into the window, with its progress.
        m_downloadInWindow = true;
        m_sessionItem = m_downloadItem;
        // Shown from 0 only until the next data arrives, since progress reports carry the total
        // received so far.
        m_driver->showDownloading(m_downloadItem.displayVersion, 0, m_downloadItem.length);
        return;
    }
    if (m_sessionItem) {
        if (m_driver->isShown())
            m_driver->present();
        else
            showInWindow(*m_sessionItem);
        return;
    }
    if (m_checkTask.isRunning()) {
        // The check under way reports to the window as well.
        m_checkInWindow = true;
        m_driver->showChecking();
        return;
    }
    m_driver->showChecking();
    startCheck(CheckKind::interactive);
}

void UpdateEngine::startCheck(CheckKind kind)
{
    // Both are set before the start, because a QCoro task runs at once up to its first suspension.
    m_checkKind = kind;
    m_checkInWindow = kind == CheckKind::interactive;
    m_checkTask.start([this](CancellationToken token) { return runCheck(std::move(token)); });
    updateCanCheck();
}

QCoro::Task<> UpdateEngine::runCheck(CancellationToken token)
{
    Fetched fetched;
    // Without a valid key no archive could be verified, so the feed is not even asked for.
    if (m_configuration.publicKey.size() != UpdateArchive::publicKeyBytes) {
        fetched.error = UpdateError::make(UpdateError::invalidConfiguration,
                                          QStringLiteral("This build’s update key is not valid."));
    } else {
        auto fetching
            = fetch(m_configuration.feedUrl, nullptr, m_configuration.maximumFeedBytes, {}, token);
        fetched = co_await std::move(fetching);
        // A cancelled check ends without a report and without touching the engine's state.
        if (token.isCancelled() || fetched.cancelled)
            co_return;
    }
    // The check has ended: a new one may start from inside the reports below.
    const CheckKind kind = m_checkInWindow ? CheckKind::interactive : m_checkKind;
    // Read before the reports, as a check started inside them overwrites m_checkKind. A scheduled
    // check that joined the window reports as interactive but still counts as scheduled here.
    const bool scheduled = m_checkKind == CheckKind::scheduled;
    // (Ending the kept task cancels this body's token; nothing below looks at it.)
    m_checkTask.cancel();
    m_checkInWindow = false;
    updateCanCheck();
    finishCheck(kind, fetched);
    // The single-shot timer is used up by a scheduled check. It is set again only now, because
    // finishCheck may have stored the date the wait is counted from.
    if (scheduled)
        scheduleNextCheck();
}

// Ends each check in one of three ways: an error, no newer version, or an update passed on to
// offer. The delegate hears of all three; the window only for an interactive check.
void UpdateEngine::finishCheck(CheckKind kind, const Fetched &fetched)
{
    std::optional<UpdateError> error = fetched.error;
    Appcast::Parsed parsed;
    if (!error) {
        parsed = Appcast::parse(fetched.body);
        if (!parsed.error.isEmpty())
            error = UpdateError::make(UpdateError::feedUnreadable, parsed.error);
    }
    if (error) {
        qCWarning(lcUpdate) << "update check failed:" << error->code << error->message;
        if (kind == CheckKind::interactive)
            m_driver->showFailed(error->message);
        m_delegate->aborted(*error);
        return;
    }

    // Only a feed that was fetched and parsed counts as a check. After a failure the older date
    // stands, so the next wait is not pushed back by a full interval.
    setLastCheckDate(m_clock->now());
    const auto item = Appcast::newestNewerThan(parsed.items, m_configuration.currentVersion);
    if (!item) {
        qCInfo(lcUpdate) << "no update newer than" << m_configuration.currentVersion;
        if (kind == CheckKind::interactive)
            m_driver->showUpToDate();
        m_delegate->foundNoUpdate();
        // Finding nothing is reported twice, the second time as an error, so an owner that handles
        // aborted must tell this code from real failures.
        m_delegate->aborted(UpdateError::make(
            UpdateError::noNewerVersion,
            QStringLiteral("You’re up to date: no newer version of Vesko is available.")));
        return;
    }
    qCInfo(lcUpdate) << "update found:" << item->version;
    m_delegate->foundUpdate(*item);
    offer(kind, *item);
}

void UpdateEngine::offer(CheckKind kind, const AppcastItem &item)
{
    // Only the same version counts as staged; a newer one in the feed is offered as a fresh
    // update, and the staged one stays until its successor is ready.
    const bool staged = m_staged && m_staged->item.version == item.version;
    switch (kind) {
    case CheckKind::information:
        return;
    case CheckKind::interactive:
        showInWindow(staged ? m_staged->item : item);
        return;
    case CheckKind::scheduled:
        break;
    }
    // The update is on disk already, so a scheduled check only reminds of it and does not download
    // it again.
    if (staged) {
        m_delegate->willShowUpdate(false, m_staged->item,
                                   m_staged->installable ? UpdateStage::downloaded
                                                         : UpdateStage::notDownloaded);
        return;
    }
    if (automaticallyDownloads()) {
        startDownload(item, false);
        return;
    }
    // An application without gentle reminders gets the window without being asked further; one
    // with them decides for each update.
    const bool inWindow = !m_delegate->supportsGentleReminders()
        || m_delegate->shouldShowScheduledUpdateInWindow(item);
    if (inWindow) {
        showInWindow(item);
        return;
    }
    m_delegate->willShowUpdate(false, item, UpdateStage::notDownloaded);
}

void UpdateEngine::showInWindow(const AppcastItem &item)
{
    const bool staged = m_staged && m_staged->item.version == item.version;
    // Set before the delegate is told, so the engine already counts as busy during that call.
    m_sessionItem = item;
    m_delegate->willShowUpdate(true, item,
                               staged ? UpdateStage::downloaded : UpdateStage::notDownloaded);
    if (staged)
        m_driver->showReady(item.displayVersion, item.notes, m_staged->installable);
    else
        m_driver->showFound(item.displayVersion, item.notes);
    m_delegate->userAttendedToUpdate(item);
}

// Frees the window and lets scheduled checks run again. It leaves the staged update and any
// running download alone.
void UpdateEngine::endSession()
{
    m_sessionItem.reset();
    m_driver->hide();
}

void UpdateEngine::startDownload(const AppcastItem &item, bool interactive)
{
    // Set before the task starts, since runDownload runs at once and its early failures look at
    // m_downloadInWindow.
    m_downloadItem = item;
    m_downloadInWindow = interactive;
    if (interactive) {
        m_sessionItem = item;
        m_driver->showDownloading(item.displayVersion, 0, item.length);
    }
    m_downloadTask.start(
        [this, item](CancellationToken token) { return runDownload(item, std::move(token)); });
    updateCanCheck();
}

// The item is taken by value, because the coroutine outlives the caller's reference. The steps are
// transfer, size check, verifying and unpacking on a worker, and then handing the staged build to
// the installer.
QCoro::Task<> UpdateEngine::runDownload(AppcastItem item, CancellationToken token)
{
    // Ends the task before reporting, so the delegate finds the engine free. Whether the window
    // shows the error is decided at that moment, so a background download brought forward
    // meanwhile fails in view.
    const auto fail = [this](const UpdateError &error) {
        qCWarning(lcUpdate) << "update download failed:" << error.code << error.message;
        m_downloadTask.cancel();
        updateCanCheck();
        if (m_downloadInWindow)
            m_driver->showFailed(error.message);
        m_delegate->aborted(error);
    };

    // The length in the feed is both the limit of the transfer and the size expected at its end,
    // so this test bounds what the download may write.
    if (item.length > m_configuration.maximumArchiveBytes) {
        fail(UpdateError::make(UpdateError::tooLarge, QStringLiteral("The update is too large.")));
        co_return;
    }
    const QString folder = m_configuration.temporaryFolder;
    QDir().mkpath(folder);
    // A new id for every download keeps its files apart from those of an update staged earlier,
    // which stays usable meanwhile.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString archivePath = folder + QStringLiteral("/vesko-update-%1.download").arg(id);
    auto file = std::make_unique<QFile>(archivePath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(UpdateError::make(UpdateError::downloadFailed,
                               QStringLiteral("Vesko couldn’t save the update.")));
        co_return;
    }
    QPointer<UpdateUserDriver> driver = m_driver.get();
    const QString version = item.displayVersion;
    const qint64 total = item.length;
    // Progress touches the window only while it shows a download, so a background one never takes
    // over another view.
    auto progress = [driver, version, total](qint64 received) {
        if (driver && driver->isShown() && driver->phase() == UpdateUserDriver::Phase::Downloading)
            driver->showDownloading(version, received, total);
    };
    auto fetching = fetch(item.archiveUrl, file.get(), item.length, progress, token);
    Fetched fetched = co_await std::move(fetching);
    // Closing writes out what is still buffered; the size test and the worker, which opens the
    // file by its path, need all of it.
    file->close();
    if (token.isCancelled() || fetched.cancelled) {
        QFile::remove(archivePath);
        co_return;
    }
    // The limit stops a transfer that is too long; this catches one that is too short, such as 900
    // bytes of 1000.
    if (!fetched.error && file->size() != item.length) {
        fetched.error = UpdateError::make(
            UpdateError::downloadFailed,
            QStringLiteral("The update download was incomplete. Please try again."));
    }
    if (fetched.error) {
        QFile::remove(archivePath);
        fail(*fetched.error);
        co_return;
    }

    const QString staging = folder + QStringLiteral("/vesko-update-%1.staged").arg(id);
    const QString prefix = UpdateInstaller::prefixOf(m_configuration.executablePath);
    // The worker gets copies of its arguments and no pointer to the engine, so it does not depend
    // on the engine's life.
    QFuture<Prepared> preparing = QtConcurrent::run(&prepareUpdate, archivePath, item,
                                                    m_configuration.publicKey, staging, prefix);
    Prepared prepared = co_await preparing;
    // The worker is not interrupted by a cancel: it finishes first, and then both the archive and
    // the unpacked folder are removed.
    if (token.isCancelled()) {
        QFile::remove(archivePath);
        QDir(staging).removeRecursively();
        co_return;
    }
    if (prepared.error) {
        QFile::remove(archivePath);
        fail(*prepared.error);
        co_return;
    }

    // The earlier update is given up only now that its successor is verified and unpacked. This
    // also clears the pending install, so it must come before setPending below.
    discardStaged();
    // Both must hold: the running build can be replaced, and the installer finds no error in this
    // plan.
    const bool installable = canInstall() && !UpdateInstaller::check(prepared.plan);
    m_staged = Staged { item, archivePath, prepared.plan, installable };
    m_downloadTask.cancel();
    updateCanCheck();
    qCInfo(lcUpdate) << "update" << item.version << "staged; installable:" << installable;

    // Read only here, because checkForUpdates may have brought the download into the window since
    // it began.
    const bool interactive = m_downloadInWindow;
    if (!installable) {
        // Where this build cannot replace itself, the verified archive is the user's to take.
        if (interactive)
            m_driver->showReady(item.displayVersion, item.notes, false);
        else
            m_delegate->willShowUpdate(false, item, UpdateStage::notDownloaded);
        co_return;
    }
    // From here on an ordinary quit installs the update; installNow later replaces this entry with
    // one that also names the executable.
    UpdateInstaller::setPending(
        UpdateInstaller::PendingInstall { prepared.plan, item.version, QString() });
    if (interactive)
        m_driver->showReady(item.displayVersion, item.notes, true);
    // The delegate may keep the function longer than the engine lives; it then does nothing.
    QPointer<UpdateEngine> engine = this;
    m_delegate->willInstallOnQuit(item, [engine] {
        if (engine)
            engine->installNow();
    });
}

void UpdateEngine::discardStaged()
{
    if (!m_staged)
        return;
    QFile::remove(m_staged->archivePath);
    QDir(m_staged->plan.stagingFolder).removeRecursively();
    m_staged.reset();
    // The pending install names the folder just removed, so it is withdrawn with it.
    UpdateInstaller::setPending(std::nullopt);
}

// Only prepares the install and asks for the quit; the files are replaced afterwards. A refusal
// leaves the staged update in place.
void UpdateEngine::installNow()
{
    std::optional<UpdateError> error;
    // The function given to the delegate can be called at any later time, when the staged update
    // may be gone.
    if (!m_staged || !m_staged->installable) {
        error = UpdateError::make(UpdateError::notInstallable,
                                  QStringLiteral("There is no update ready to install."));
    } else {
        // Checked again now: the build's folder may have changed since the update was staged,
        // and once the application has quit nobody would see why the install failed.
        error = UpdateInstaller::check(m_staged->plan);
    }
    if (error) {
        qCWarning(lcUpdate) << "immediate install refused:" << error->message;
        m_driver->showFailed(error->message);
        m_delegate->installFailed(*error);
        return;
    }
    m_driver->setInstalling(true);
    UpdateInstaller::setPending(UpdateInstaller::PendingInstall {
        m_staged->plan, m_staged->item.version, m_configuration.executablePath });
    qCInfo(lcUpdate) << "installing" << m_staged->item.version << "now: quitting first";
    m_configuration.requestQuit();
}

void UpdateEngine::saveArchive()
{
    if (!m_staged)
        return;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    const QString name = safeFileNameFor(m_staged->item);
    // "vesko-2.0.tar.gz", then "vesko-2.0 (2).tar.gz" …: an earlier file is never replaced.
    QString suffix = QStringLiteral(".") + QFileInfo(name).suffix();
    for (const char *known : { ".tar.gz", ".tar.xz", ".tar.zst", ".tar.bz2" }) {
        if (name.endsWith(QLatin1String(known)))
            suffix = QLatin1String(known);
    }
    // A name without a dot has no extension, and the number then goes at its very end.
    if (suffix == QLatin1String("."))
        suffix.clear();
    const QString base = name.left(name.size() - suffix.size());
    QString target = QDir(folder).filePath(name);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    // A copy, so the staged archive stays and can be saved again.
    if (!QFile::copy(m_staged->archivePath, target)) {
        m_driver->showFailed(QStringLiteral("Vesko couldn’t save the update to %1.")
                                 .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    m_driver->setSavedArchivePath(target);
}

// Gets one address over https, into the sink or, without one, into the result's body. The sink
// must outlive the call; runDownload keeps its file open until the wait is over. A cancel is
// reported by its own flag, not as an error.
QCoro::Task<UpdateEngine::Fetched> UpdateEngine::fetch(QUrl url, QIODevice *sink, qint64 limit,
                                                       std::function<void(qint64)> progress,
                                                       CancellationToken token)
{
    Fetched result;
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        result.error = UpdateError::make(
            UpdateError::insecureFeed,
            QStringLiteral("Vesko only takes updates over a secure connection."));
        co_return result;
    }
    QNetworkRequest request(url);
    // With this policy each redirect waits for redirectAllowed, which gives the handler below the
    // chance to refuse it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Measures time without any data, not the whole transfer, so a large archive on a slow line is
    // not cut off.
    request.setTransferTimeout(int(m_configuration.transferTimeout.count()));
    // A cached feed could hide a new version.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Vesko/%1").arg(m_configuration.currentVersion));
    request.setSslConfiguration(m_ssl);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network.get(request));
    QNetworkReply *raw = reply.get();
    // Held by the handlers as well, because the reply is deleted later than this coroutine's
    // frame.
    auto state = std::make_shared<TransferState>();
    connect(raw, &QNetworkReply::redirected, raw, [raw, state](const QUrl &to) {
        // Every hop stays on https: a feed or an archive is never taken over plain http.
        if (to.scheme() != QLatin1String("https")) {
            // Noted before the abort, which can finish the reply at once.
            state->insecureRedirect = true;
            raw->abort();
            return;
        }
        Q_EMIT raw->redirectAllowed();
    });
    // Refuses by the announced length before the body is taken in. A server that announces none is
    // still held to the limit by the count in drain.
    connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, state, limit] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit) {
            state->tooLarge = true;
            raw->abort();
        }
    });
    connect(raw, &QNetworkReply::readyRead, raw, [raw, state, sink, limit, progress] {
        drain(raw, *state, sink, limit);
        if (progress && !state->tooLarge)
            progress(state->received);
    });
    co_await awaitReply(raw, token);
    if (token.isCancelled()) {
        result.cancelled = true;
        co_return result;
    }
    // Takes what is still in the reply's buffer when it finishes; without this the end of the data
    // could be lost.
    drain(raw, *state, sink, limit);
    // No handler may write to the sink after fetch has returned, since the caller then closes it.
    raw->disconnect();

    // Without an answer the attribute is empty and this is 0, which tells an unreachable server
    // from one that refused.
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The flags come before the reply's own error, because each of them led to an abort that would
    // otherwise look like an unreachable server or a bad status.
    if (state->insecureRedirect) {
        qCWarning(lcUpdate) << "update server redirected to an insecure address";
        result.error = UpdateError::make(
            UpdateError::insecureRedirect,
            QStringLiteral("The update server sent Vesko to an insecure address."));
    } else if (state->tooLarge) {
        result.error = UpdateError::make(UpdateError::tooLarge,
                                         QStringLiteral("The update server sent too much data."));
    } else if (state->writeFailed) {
        result.error = UpdateError::make(UpdateError::downloadFailed,
                                         QStringLiteral("Vesko couldn’t save the update."));
    } else if (raw->error() == QNetworkReply::SslHandshakeFailedError) {
        qCWarning(lcUpdate) << "update server not trusted:" << raw->errorString();
        result.error = UpdateError::make(
            UpdateError::feedUnreachable,
            QStringLiteral("The update server’s identity couldn’t be verified."));
    } else if (raw->error() != QNetworkReply::NoError && status == 0) {
        qCWarning(lcUpdate) << "update server unreachable:" << raw->error();
        result.error = unreachable();
    } else if (status < 200 || status >= 300) {
        qCWarning(lcUpdate) << "update server answered" << status;
        result.error = UpdateError::make(
            UpdateError::feedUnreachable,
            QStringLiteral("The update server answered with an error (%1).").arg(status));
    } else {
        result.body = std::move(state->body);
    }
    co_return result;
}

} // namespace vesko
