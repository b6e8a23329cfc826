/*
 * Watches audio use for meetings, offers to record them, and carries a recording from start
 * through stop, mix and upload. A timer feeds snapshots to the detection policy, whose events set
 * or clear the prompt and start or cancel the automatic stop; refreshCard() then derives the card
 * from that state and the recorder's phase. A stopped recording is mixed on a worker and handed to
 * the workspace's upload, with its id in m_inFlight and its folder lock in m_heldLocks until the
 * outcome is known. Recordings left on disk go the same way through recoverPendingRecordings().
 * Coroutines check after a wait that the coordinator still exists before they touch it.
 */
#include "recording/meeting_coordinator.h"

#include "model/note_content.h"
#include "platform/logging.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QThreadPool>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

VESKO_LOGGING_CATEGORY(lcCoordinator, "MeetingCoordinator")

using namespace std::chrono_literals;

namespace vesko {

namespace {

const QString kEnabledKey = QStringLiteral("meetingDetection.enabled");
const QString kAskOtherKey = QStringLiteral("meetingDetection.askAboutOtherApps");
const QString kIgnoredKey = QStringLiteral("meetingDetection.ignoredApps");
const QString kTemplateIdKey = QStringLiteral("createNote.templateId");
const QString kTemplateNameKey = QStringLiteral("createNote.templateName");

constexpr auto kPollInterval = 1000ms;
// A prompt left unanswered this long counts as "not now".
constexpr auto kPromptTimeout = 60s;
// The time a linked meeting has to come back before its recording is stopped.
constexpr auto kAutoStopDelay = 30s;

// Only known meeting apps, for outputs and when other apps are not asked about.
std::optional<MeetingApp> knownAppOnly(const QString &bundleId)
{
    if (bundleId == QLatin1String("ai.tarnwick.app")
        || bundleId.startsWith(QLatin1String("ai.tarnwick.")))
        return std::nullopt;
    for (const char *prefix : ignoredBundlePrefixes()) {
        if (bundleId.startsWith(QLatin1String(prefix)))
            return std::nullopt;
    }
    return knownMeetingApp(bundleId);
}

// Callers have to test `empty` first: a mix with a duration of 0 or less sets both `mixed` and
// `empty`.
struct MixOutcome
{
    std::optional<RecordingStore::Mixed> mixed;
    bool empty = false; // nothing to mix: the folder can go
    QString error; // any other failure: the folder stays for a later attempt
};

// Runs on a worker and turns standard exceptions into an outcome, so the waiting coroutine has one
// result to examine and needs no handler of its own.
MixOutcome mixInBackground(std::shared_ptr<RecordingStore> store, QString id)
{
    MixOutcome outcome;
    try {
        outcome.mixed = store->mixRecording(id);
        if (outcome.mixed->durationSeconds <= 0)
            outcome.empty = true;
    } catch (const RecordingStore::MixError &error) {
        outcome.empty = error.kind() == RecordingStore::MixError::Kind::Empty;
        if (!outcome.empty)
            outcome.error = QString::fromUtf8(error.what());
    } catch (const std::exception &error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    return outcome;
}

// The store is shared by value, so it outlives the coordinator if that is destroyed while the
// worker is still mixing.
QCoro::Task<MixOutcome> mix(std::shared_ptr<RecordingStore> store, QString id)
{
    co_return co_await QtConcurrent::run(&mixInBackground, std::move(store), std::move(id));
}

// File work of the coordinator runs on a worker thread: a slow or hung disk never stops the
// window.
QCoro::Task<std::vector<RecordingManifest>> listPending(std::shared_ptr<RecordingStore> store,
                                                        QString userId)
{
    co_return co_await QtConcurrent::run(
        [](std::shared_ptr<RecordingStore> store, QString userId) {
            return store->pendingRecordings(userId);
        },
        std::move(store), std::move(userId));
}

// Discards a folder on a worker; the lock, when given, is let go only once the folder is gone.
void discardInBackground(std::shared_ptr<RecordingStore> store, QString id,
                         std::shared_ptr<RecordingStore::FolderLock> held)
{
    QThreadPool::globalInstance()->start(
        [store = std::move(store), id = std::move(id), held = std::move(held)]() mutable {
            store->discard(id);
            held.reset();
        });
}

} // namespace

MeetingCoordinator::MeetingCoordinator(MeetingRecorder *recorder, QObject *parent)
    : MeetingCoordinator(recorder, Environment(), parent)
{
}

// A recorder made here is a child of the coordinator; one passed in keeps the parent it has. The
// body reads m_environment and not the parameter, which has been moved from by then.
MeetingCoordinator::MeetingCoordinator(MeetingRecorder *recorder, Environment environment,
                                       QObject *parent)
    : QObject(parent)
    , m_recorder(recorder)
    , m_policy(MeetingDetectionPolicy::Options { 0, 0, 30, 20 })
    , m_environment(std::move(environment))
{
    if (!m_recorder)
        m_recorder
            = new MeetingRecorder(std::make_shared<RecordingStore>(), m_environment.clock, this);
    if (!m_environment.snapshot)
        m_environment.snapshot = &snapshotAudioProcesses;
}

MeetingCoordinator::~MeetingCoordinator() = default;

UserDefaults &MeetingCoordinator::defaults() const
{
    return m_environment.defaults ? *m_environment.defaults : *UserDefaults::standard();
}

// Gives an invalid QVariant while the card names no app.
QVariant MeetingCoordinator::promptAppValue() const
{
    return m_card.app ? QVariant::fromValue(*m_card.app) : QVariant();
}

void MeetingCoordinator::setSignedInUserId(const std::optional<QString> &userId)
{
    if (m_signedInUserId == userId)
        return;
    m_signedInUserId = userId;
    Q_EMIT signedInUserIdChanged();
}

// An empty string stands for nobody being signed in.
void MeetingCoordinator::setSignedInUserIdValue(const QString &userId)
{
    setSignedInUserId(userId.isEmpty() ? std::nullopt : std::optional<QString>(userId));
}

MeetingCardWindowController &MeetingCoordinator::window()
{
    if (!m_window)
        m_window = std::make_unique<MeetingCardWindowController>(this);
    return *m_window;
}

// A null store also clears the signed-in user. Detection begins with the first call and is not set
// up again by later ones.
void MeetingCoordinator::attachWorkspace(WorkspaceStore *store)
{
    m_workspace = store;
    setSignedInUserId(store ? std::optional<QString>(store->user().id) : std::nullopt);
    activate();
    refreshCard();
}

void MeetingCoordinator::detachWorkspace(WorkspaceStore *store)
{
    // A store that was already replaced by another must not detach its successor.
    if (m_workspace != store)
        return;
    // m_signedInUserId is kept, so a recording can still be started for the account while no
    // workspace is attached.
    m_workspace = nullptr;
    if (m_promptFor) {
        clearPrompt();
        refreshCard();
    }
}

bool MeetingCoordinator::isDetectionEnabled() const
{
    return defaults().boolValue(kEnabledKey, true);
}

bool MeetingCoordinator::asksAboutOtherApps() const
{
    return defaults().boolValue(kAskOtherKey, true);
}

// Makes the connections once, however often a workspace is attached; a second set would run each
// handler twice.
void MeetingCoordinator::activate()
{
    if (m_isActivated)
        return;
    m_isActivated = true;
    QPointer<MeetingCoordinator> guard(this);
    connect(m_recorder, &MeetingRecorder::phaseChanged, this, [this] {
        // Queued, so the card is refreshed after the recorder's call that emitted the signal has
        // returned, and not in the middle of it.
        QMetaObject::invokeMethod(this, &MeetingCoordinator::refreshCard, Qt::QueuedConnection);
    });
    connect(m_recorder, &MeetingRecorder::systemAudioLooksBlockedChanged, this, [this] {
        // Published every second; only a change counts.
        const bool blocked = m_recorder->systemAudioLooksBlocked();
        if (blocked == m_lastBlocked)
            return;
        m_lastBlocked = blocked;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refreshCard();
                window().layout(false);
            },
            Qt::QueuedConnection);
    });
    // A change of any setting lands here, not just those of detection. That is harmless because
    // updateDetection() can be repeated: startPolling() returns at once when the timer exists.
    connect(&defaults(), &UserDefaults::valueChanged, this, [this] {
        QMetaObject::invokeMethod(this, &MeetingCoordinator::updateDetection, Qt::QueuedConnection);
    });
    // An unfinished recording stays on disk in state "recording" for the next start.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_recorder->cancel(); });
    updateDetection();
}

void MeetingCoordinator::updateDetection()
{
    if (!m_isActivated)
        return;
    if (isDetectionEnabled()) {
        startPolling();
        return;
    }
    // Switching detection off forgets the tracked meetings, the snoozes and the link. A recording
    // that is running goes on, but no longer stops by itself when its meeting ends.
    m_pollTimer.reset();
    m_policy.tracked.clear();
    m_snoozed.clear();
    m_linkedMeeting.reset();
    cancelAutoStop();
    if (m_promptFor)
        clearPrompt();
    refreshCard();
}

void MeetingCoordinator::startPolling()
{
    if (m_pollTimer)
        return;
    m_pollTimer = m_environment.clock->createTimer(this);
    connect(m_pollTimer.get(), &Timer::timeout, this, &MeetingCoordinator::detectionTick);
    m_pollTimer->start(kPollInterval);
    // The first look is taken now and not one interval later.
    detectionTick();
}

// One round of detection: inputs become candidate meetings, outputs become the ids of the apps
// that can be heard, and the policy compares both with what it tracks. Its events are handled in
// the order in which it returns them.
void MeetingCoordinator::detectionTick()
{
    const AudioProcessSnapshot snapshot = m_environment.snapshot();
    const bool askOther = asksAboutOtherApps();
    const QStringList ignoredList = defaults().stringList(kIgnoredKey);
    const QSet<QString> ignored(ignoredList.begin(), ignoredList.end());

    std::vector<MeetingApp> candidates;
    for (const auto &[bundleId, name] : snapshot.inputs) {
        // The setting holds raw identifiers, so it is compared before the app is resolved and its
        // id gets a "bundle:" prefix.
        if (ignored.contains(bundleId))
            continue;
        const auto app = askOther ? resolveMeetingApp(bundleId, name) : knownAppOnly(bundleId);
        if (app)
            candidates.push_back(*app);
    }
    QSet<QString> audible;
    for (const QString &bundleId : snapshot.outputs) {
        // Unknown apps that play sound are left out here even when the user is asked about other
        // apps.
        if (const auto app = knownAppOnly(bundleId))
            audible.insert(app->id);
    }
    const auto events = m_policy.update(candidates, audible, m_environment.clock->now());
    for (const auto &event : events) {
        if (event.type == MeetingDetectionPolicy::Event::Type::Started)
            meetingStarted(event.app);
        else
            meetingEnded(event.app);
    }
}

void MeetingCoordinator::meetingStarted(const MeetingApp &app)
{
    // This has to come before the phase check: during a recording the phase is not Idle, and the
    // function would return without calling off the countdown. A linked meeting that returns 10 s
    // after it ended thus keeps its recording going.
    if (m_linkedMeeting && m_linkedMeeting->id == app.id && m_autoStopAt) {
        cancelAutoStop();
        refreshCard();
        return;
    }
    if (!isDetectionEnabled())
        return;
    if (m_recorder->phase() != MeetingRecorder::Phase::Idle)
        return;
    // A declined app stays quiet until its meeting has ended.
    if (m_snoozed.contains(app.id))
        return;
    // One prompt at a time: a second meeting does not replace the one being asked about.
    if (m_promptFor)
        return;
    m_promptFor = app;
    startPromptTimeout(app);
    refreshCard();
}

void MeetingCoordinator::startPromptTimeout(const MeetingApp &app)
{
    m_promptTimeout.start(
        [this, guard = QPointer(this), app](CancellationToken token) -> QCoro::Task<> {
            const bool slept = co_await sleep(*m_environment.clock, kPromptTimeout, token);
            // The sleep can end by cancellation, and the coordinator may be gone by the time it
            // does; both are ruled out before a member is read.
            if (!slept || !alive(guard, token))
                co_return;
            // The prompt is compared by id, so a timeout cannot clear a prompt that belongs to
            // another app.
            if (m_promptFor && m_promptFor->id == app.id) {
                m_snoozed.insert(app.id);
                clearPrompt();
                refreshCard();
            }
        });
}

void MeetingCoordinator::meetingEnded(const MeetingApp &app)
{
    // The snooze lasts for one meeting: the next one of the same app prompts again.
    m_snoozed.remove(app.id);
    if (m_promptFor && m_promptFor->id == app.id) {
        clearPrompt();
        refreshCard();
    }
    // The countdown is started just for the meeting the recording is linked to, and not a second
    // time while one is running, which would push the deadline back.
    if (m_linkedMeeting && m_linkedMeeting->id == app.id
        && m_recorder->phase() == MeetingRecorder::Phase::Recording && !m_autoStopAt)
        scheduleAutoStop(app);
}

void MeetingCoordinator::scheduleAutoStop(const MeetingApp &)
{
    // The deadline is for display and the sleep below does the stopping; both use kAutoStopDelay.
    // A meeting that ends at 10:00:00 shows 10:00:30 and is stopped then.
    setAutoStopAt(m_environment.clock->now().addMSecs(
        std::chrono::duration_cast<std::chrono::milliseconds>(kAutoStopDelay).count()));
    refreshCard();
    m_autoStopTask.start([this, guard = QPointer(this)](CancellationToken token) -> QCoro::Task<> {
        const bool slept = co_await sleep(*m_environment.clock, kAutoStopDelay, token);
        if (!slept || !alive(guard, token))
            co_return;
        setAutoStopAt(std::nullopt);
        co_await stopRecording();
    });
}

void MeetingCoordinator::cancelAutoStop()
{
    m_autoStopTask.cancel();
    setAutoStopAt(std::nullopt);
}

// Leaves the card as it is; callers refresh it once their other changes are made.
void MeetingCoordinator::clearPrompt()
{
    m_promptTimeout.cancel();
    m_promptFor.reset();
}

void MeetingCoordinator::refreshCard()
{
    CardState state;
    const auto phase = m_recorder->phase();
    // Saving comes first, then recording, then the prompt. m_isSaving covers the mix, which goes
    // on after the recorder itself has finished stopping.
    if (m_isSaving || phase == MeetingRecorder::Phase::Stopping)
        state = CardState::saving();
    else if (phase == MeetingRecorder::Phase::Starting
             || phase == MeetingRecorder::Phase::Recording)
        state = CardState::recording();
    else if (m_promptFor)
        state = CardState::prompt(*m_promptFor);
    setCard(state);

    // With the controls hidden, a recording still brings up the card when it is about to stop by
    // itself or system audio looks blocked. A prompt is shown in any case, since it needs an
    // answer.
    const bool urgent = m_autoStopAt.has_value() || m_recorder->systemAudioLooksBlocked();
    const bool hide = state.kind == CardKind::Hidden
        || (m_isWidgetHidden
            && (state.kind == CardKind::Saving || (state.kind == CardKind::Recording && !urgent)));
    MeetingCardWindowController &controller = window();
    if (hide) {
        if (auto *panel = controller.panel())
            panel->orderOut();
        return;
    }
    MeetingCardPanel *panel = controller.panel() ? controller.panel() : controller.makePanel();
    const bool wasVisible = panel->isVisible();
    // The panel goes back to its home corner when it appears; while visible it is just fitted to
    // its new content. Layout precedes orderFront() so that it does not appear in its old place.
    controller.layout(!wasVisible);
    if (!wasVisible)
        panel->orderFront();
}

void MeetingCoordinator::perform(MeetingCardAction action)
{
    switch (action) {
    case MeetingCardAction::start:
        if (m_promptFor) {
            auto task = std::make_unique<KeptTask>();
            // The app is copied into the task because startRecording() clears m_promptFor before
            // it starts the recorder.
            task->start([this, meeting = *m_promptFor](CancellationToken) -> QCoro::Task<> {
                co_await startRecording(meeting);
            });
            m_actionTasks.push_back(std::move(task));
        }
        break;
    case MeetingCardAction::neverAsk:
        // Known apps are not written to the ignore list; for them this action has the effect of
        // "not now".
        if (m_promptFor && m_promptFor->kind == MeetingApp::Kind::Other) {
            // Cuts the 7 characters of "bundle:", so "bundle:org.example.Talk" is stored as
            // "org.example.Talk", the form detectionTick() compares with.
            const QString bundleId = m_promptFor->id.startsWith(QLatin1String("bundle:"))
                ? m_promptFor->id.mid(7)
                : m_promptFor->id;
            QStringList ignored = defaults().stringList(kIgnoredKey);
            if (!ignored.contains(bundleId))
                ignored.append(bundleId);
            ignored.sort();
            ignored.removeDuplicates();
            defaults().setValue(kIgnoredKey, ignored);
        }
        // The prompt on screen still has to be closed, and the snooze covers the meeting that is
        // going on.
        [[fallthrough]];
    case MeetingCardAction::notNow:
        if (m_promptFor) {
            m_snoozed.insert(m_promptFor->id);
            clearPrompt();
            refreshCard();
        }
        break;
    case MeetingCardAction::stop: {
        auto task = std::make_unique<KeptTask>();
        task->start([this](CancellationToken) -> QCoro::Task<> { co_await stopRecording(); });
        m_actionTasks.push_back(std::move(task));
        break;
    }
    case MeetingCardAction::keepRecording:
        // Without the link, a later end of the same meeting does not start the countdown again.
        m_linkedMeeting.reset();
        cancelAutoStop();
        refreshCard();
        break;
    case MeetingCardAction::openApp:
        openApp();
        break;
    case MeetingCardAction::hideControls:
    case MeetingCardAction::showControls:
        setWidgetHidden(action == MeetingCardAction::hideControls);
        if (action == MeetingCardAction::showControls) {
            // Counts each request to show the controls, even when they were not hidden and
            // isWidgetHiddenChanged is therefore not emitted.
            ++m_widgetShownCount;
            Q_EMIT widgetShownCountChanged();
        }
        refreshCard();
        break;
    }
    // The tasks are kept here while they run; those that have finished are dropped on the next
    // action.
    std::erase_if(m_actionTasks, [](const auto &task) { return !task->isRunning(); });
}

void MeetingCoordinator::openApp()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            // Tool windows and popups have other window types and are passed over; if no ordinary
            // window is visible, the callback below is asked for one.
            if (window->isVisible() && window->type() == Qt::Window) {
                window->raise();
                window->requestActivate();
                return;
            }
        }
    }
    if (openMainWindow)
        openMainWindow();
}

std::pair<QString, QString> MeetingCoordinator::storedRecordingTemplate() const
{
    const auto id = defaults().optionalString(kTemplateIdKey);
    const auto name = defaults().optionalString(kTemplateNameKey);
    // The id and name are used as a pair: if either is missing, both come from the default, so
    // they cannot name different templates.
    if (id && name)
        return { *id, *name };
    return { QStringLiteral("default-summary"), QStringLiteral("Default Summary") };
}

void MeetingCoordinator::showToast(const QString &text)
{
    if (m_workspace)
        m_workspace->showToast(text, false, false);
}

// Returns true once the recorder is really recording. The attached workspace's account comes
// before the signed-in one, and a busy recorder refuses the call.
QCoro::Task<bool> MeetingCoordinator::startRecording(std::optional<MeetingApp> meeting)
{
    std::optional<QString> userId
        = m_workspace ? std::optional<QString>(m_workspace->user().id) : m_signedInUserId;
    if (!userId || m_recorder->phase() != MeetingRecorder::Phase::Idle) {
        if (!m_signedInUserId)
            openApp();
        co_return false;
    }
    clearPrompt();
    // Recording begins with the controls hidden, so the card stays away until something urgent
    // comes up or the user shows it.
    setWidgetHidden(true);
    const auto [templateId, templateName] = storedRecordingTemplate();
    QPointer<MeetingCoordinator> guard(this);
    std::optional<QString> failure;
    try {
        co_await m_recorder->start(*userId, templateId, templateName, meeting);
    } catch (const MeetingRecorder::RecorderError &error) {
        failure = error.description();
    }
    if (!guard)
        co_return false;
    if (failure) {
        showToast(*failure);
        refreshCard();
        co_return false;
    }
    if (m_recorder->phase() != MeetingRecorder::Phase::Recording) {
        // The start was called off while the microphone question was open (the application
        // quit, or another start took over): nothing records, so there is nothing to link.
        refreshCard();
        co_return false;
    }
    // A recording started without a meeting has no link, so no meeting's end stops it.
    m_linkedMeeting = meeting;
    refreshCard();
    co_return true;
}

// Takes the meeting of the open prompt, else the first one the policy lists, else records without
// a link.
void MeetingCoordinator::startRecordingForCurrentMeeting()
{
    std::optional<MeetingApp> meeting = m_promptFor;
    if (!meeting) {
        const auto started = m_policy.startedMeetings();
        if (!started.empty())
            meeting = started.front();
    }
    auto task = std::make_unique<KeptTask>();
    task->start(
        [this, meeting](CancellationToken) -> QCoro::Task<> { co_await startRecording(meeting); });
    m_actionTasks.push_back(std::move(task));
    std::erase_if(m_actionTasks, [](const auto &task) { return !task->isRunning(); });
}

// Stops the recorder, mixes the tracks and hands the result to the upload. Returns true when the
// mix succeeded, even if the upload has to wait because the owner's workspace is not attached; it
// does not report whether the upload worked.
QCoro::Task<bool> MeetingCoordinator::stopRecording(std::optional<QString> templateId,
                                                    std::optional<QString> templateName)
{
    const std::shared_ptr<RecordingStore> store = m_recorder->sharedStore();
    // The recording's folder lock goes on from the recorder to the mix and the upload, so that
    // no other process takes the recording up in between.
    std::shared_ptr<RecordingStore::FolderLock> held;
    const bool recording = m_recorder->manifest().has_value()
        && m_recorder->phase() == MeetingRecorder::Phase::Recording;
    // Taken before stop() is called, while the recorder still has the manifest that names the
    // folder.
    if (recording)
        held = store->liveLock(m_recorder->manifest()->id);
    // From here until its mix is done, recovery mixes wait: the user waits for this one.
    if (recording)
        ++m_stopMixes;
    QPointer<MeetingCoordinator> guard(this);
    auto stopping = m_recorder->stop();
    // The recorder is stopping now: the card shows the recording being saved at once.
    refreshCard();
    const auto finished = co_await std::move(stopping);
    if (!guard)
        co_return false;
    // There is nothing to mix. The count is given back and the signal sent, or recovery would go
    // on waiting for this stop.
    if (!finished) {
        if (recording) {
            --m_stopMixes;
            Q_EMIT stopMixFinished();
        }
        co_return false;
    }
    const RecordingManifest manifest = finished->manifest;
    cancelAutoStop();
    m_linkedMeeting.reset();
    m_isSaving = true;
    refreshCard();
    // Keeps a recovery pass in this process from taking up the same recording during its mix and
    // upload.
    m_inFlight.insert(manifest.id);
    if (held)
        m_heldLocks.insert(manifest.id, held);

    auto mixing = mix(store, manifest.id);
    const MixOutcome outcome = co_await std::move(mixing);
    if (!guard)
        co_return false;
    if (recording) {
        --m_stopMixes;
        Q_EMIT stopMixFinished();
    }

    // Tested before `mixed`, which can be set for an empty recording too.
    if (outcome.empty) {
        m_inFlight.remove(manifest.id);
        discardInBackground(store, manifest.id, m_heldLocks.take(manifest.id));
        showToast(QStringLiteral("The recording was empty, so it wasn’t saved."));
        m_isSaving = false;
        refreshCard();
        co_return false;
    }
    if (!outcome.mixed) {
        // Out of memory or a disk failure: the recording stays for the recovery pass.
        qCWarning(lcCoordinator) << "Could not mix the recording:" << outcome.error;
        release(manifest.id);
        showToast(QStringLiteral("Vesko couldn’t save the recording yet. It will try again "
                                 "later."));
        m_isSaving = false;
        refreshCard();
        co_return false;
    }

    // The account may have changed while the mix ran, and a recording must not end up in another
    // user's workspace.
    if (m_workspace && m_workspace->user().id == manifest.userId) {
        std::pair<QString, QString> chosen = storedRecordingTemplate();
        // A template given by the caller counts only with both its id and name; otherwise the one
        // stored now is used, not the one in the manifest.
        if (templateId && templateName)
            chosen = { *templateId, *templateName };
        const QString id = manifest.id;
        m_workspace->uploadRecording(
            outcome.mixed->filePath, int(outcome.mixed->durationSeconds), chosen.first,
            chosen.second, std::nullopt, std::nullopt, false,
            [guard, id, store](UploadOutcome result) { finishUpload(guard, result, id, store); });
    } else {
        // The folder stays on disk for a recovery pass; opening the main window helps when its
        // owner is still signed in.
        release(manifest.id);
        if (m_signedInUserId == manifest.userId && openMainWindow)
            openMainWindow();
    }
    // Saving ends for the card when the upload has been handed over; the lock and the in-flight
    // mark remain until finishUpload().
    m_isSaving = false;
    refreshCard();
    co_return true;
}

void MeetingCoordinator::discardRecordingOf(const QString &userId)
{
    const auto phase = m_recorder->phase();
    if (phase != MeetingRecorder::Phase::Starting && phase != MeetingRecorder::Phase::Recording)
        return;
    // A start still waiting for the microphone has no manifest yet: it records for the account
    // it was started for, the attached or the signed-in one.
    const std::optional<RecordingManifest> &manifest = m_recorder->manifest();
    const std::optional<QString> owner = manifest ? std::optional<QString>(manifest->userId)
        : m_workspace                             ? std::optional<QString>(m_workspace->user().id)
                                                  : m_signedInUserId;
    // A recording that belongs to another account goes on untouched.
    if (owner != userId)
        return;
    cancelAutoStop();
    m_linkedMeeting.reset();
    m_recorder->cancel();
    refreshCard();
}

// Gives a recording up without touching its folder, so a later pass in this or another process can
// take it.
void MeetingCoordinator::release(const QString &id)
{
    m_inFlight.remove(id);
    m_heldLocks.remove(id);
}

// Works without the coordinator, which may be gone when the upload ends: the store and id are
// enough to settle the folder on disk.
void MeetingCoordinator::finishUpload(QPointer<MeetingCoordinator> coordinator,
                                      UploadOutcome outcome, const QString &id,
                                      const std::shared_ptr<RecordingStore> &store)
{
    // The lock is let go only after the folder's fate is on disk, off the main thread.
    std::shared_ptr<RecordingStore::FolderLock> held;
    if (coordinator) {
        coordinator->m_inFlight.remove(id);
        held = coordinator->m_heldLocks.take(id);
    }
    switch (outcome) {
    case UploadOutcome::succeeded:
        discardInBackground(store, id, std::move(held));
        break;
    case UploadOutcome::failed:
        // The manifest becomes Finished with one more attempt, say from 0 to 1, and the folder is
        // kept. A failed write is swallowed because nothing waits for this worker.
        QThreadPool::globalInstance()->start([store, id, held = std::move(held)]() mutable {
            // Read through the store, which checks the id and that the manifest is its folder's.
            if (auto manifest = store->readManifest(id)) {
                manifest->state = RecordingManifest::State::Finished;
                manifest->attempts += 1;
                try {
                    store->writeManifest(*manifest);
                } catch (const std::exception &) {
                }
            }
            held.reset();
        });
        break;
    // The folder and its manifest stay as they are, and the lock goes when the function returns.
    case UploadOutcome::interrupted:
        break;
    }
}

// Takes the account's saved recordings one after another, so one mix of this pass runs at a time.
// Uploads are handed over without waiting for their outcome.
QCoro::Task<> MeetingCoordinator::recoverPendingRecordings()
{
    QPointer<WorkspaceStore> workspace = m_workspace;
    if (!workspace)
        co_return;
    QPointer<MeetingCoordinator> guard(this);
    const std::shared_ptr<RecordingStore> store = m_recorder->sharedStore();
    auto listing = listPending(store, workspace->user().id);
    const std::vector<RecordingManifest> pending = co_await std::move(listing);
    if (!guard)
        co_return;
    for (const RecordingManifest &manifest : pending) {
        // A recording that was just stopped is mixed first: the user waits for that one.
        while (m_stopMixes > 0) {
            auto finished = qCoro(this, &MeetingCoordinator::stopMixFinished);
            co_await std::move(finished);
            if (!guard)
                co_return;
        }
        // The list belongs to the account it was read for; with another workspace attached, the
        // rest is left for that account's next pass.
        if (!m_workspace || m_workspace != workspace)
            co_return;
        if (m_inFlight.contains(manifest.id))
            continue;
        // Another process may have taken it up since the listing.
        std::shared_ptr<RecordingStore::FolderLock> held = store->tryLock(manifest.id);
        if (!held)
            continue;
        m_inFlight.insert(manifest.id);
        m_heldLocks.insert(manifest.id, std::move(held));
        auto mixing = mix(store, manifest.id);
        const MixOutcome outcome = co_await std::move(mixing);
        if (!guard)
            co_return;
        if (!m_workspace || m_workspace != workspace) {
            release(manifest.id);
            co_return;
        }
        if (outcome.empty) {
            m_inFlight.remove(manifest.id);
            discardInBackground(store, manifest.id, m_heldLocks.take(manifest.id));
            continue;
        }
        if (!outcome.mixed) {
            qCWarning(lcCoordinator) << "Could not mix a saved recording:" << outcome.error;
            release(manifest.id);
            // One recording that cannot be mixed does not keep the following ones from being
            // tried.
            continue;
        }
        const QString status = manifest.state == RecordingManifest::State::Finished
            ? QStringLiteral("Uploading a saved recording…")
            : QStringLiteral("Recovered a recording Vesko didn’t finish saving. Transcribing…");
        const QString id = manifest.id;
        // Unlike a fresh stop, this uses the template and creation time from the manifest, so the
        // note is dated by its recording and not by its recovery.
        m_workspace->uploadRecording(
            outcome.mixed->filePath, int(outcome.mixed->durationSeconds), manifest.templateId,
            manifest.templateName, NoteContent::parseNoteDate(manifest.createdAt), status, false,
            [guard, id, store](UploadOutcome result) { finishUpload(guard, result, id, store); });
    }
}

// An equal state emits nothing, so refreshCard() can be called freely.
void MeetingCoordinator::setCard(const CardState &card)
{
    if (m_card == card)
        return;
    m_card = card;
    Q_EMIT cardChanged();
}

void MeetingCoordinator::setWidgetHidden(bool hidden)
{
    if (m_isWidgetHidden == hidden)
        return;
    m_isWidgetHidden = hidden;
    Q_EMIT isWidgetHiddenChanged();
}

void MeetingCoordinator::setAutoStopAt(const std::optional<QDateTime> &at)
{
    if (m_autoStopAt == at)
        return;
    m_autoStopAt = at;
    Q_EMIT autoStopAtChanged();
}

} // namespace vesko
