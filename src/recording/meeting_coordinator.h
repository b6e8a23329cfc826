#pragma once

#include "platform/clock.h"
#include "platform/kept_task.h"
#include "recording/meeting_app.h"
#include "recording/meeting_card_window_controller.h"
#include "recording/meeting_detection_policy.h"
#include "recording/meeting_recorder.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace vesko {

class UserDefaults;

// Ties meeting recording to the application: notices meetings once a second, offers to record
// them on the floating card, runs the one recorder, stops a recording 30 s after its meeting
// ended, hands finished recordings to the workspace store and uploads what earlier runs left on
// disk. Lives as long as the application, on the main thread.
class MeetingCoordinator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CardKind cardKind READ cardKind NOTIFY cardChanged)
    Q_PROPERTY(QVariant promptApp READ promptAppValue NOTIFY cardChanged)
    Q_PROPERTY(bool isWidgetHidden READ isWidgetHidden NOTIFY isWidgetHiddenChanged)
    Q_PROPERTY(int widgetShownCount READ widgetShownCount NOTIFY widgetShownCountChanged)
    Q_PROPERTY(QString signedInUserId READ signedInUserIdValue WRITE setSignedInUserIdValue NOTIFY
                   signedInUserIdChanged)
    Q_PROPERTY(QDateTime autoStopAt READ autoStopAtValue NOTIFY autoStopAtChanged)
    Q_PROPERTY(vesko::MeetingRecorder *recorder READ recorder CONSTANT)
public:
    enum class CardKind { Prompt, Hidden, Recording, Saving };
    Q_ENUM(CardKind)

    struct CardState
    {
        CardKind kind = CardKind::Hidden;
        std::optional<MeetingApp> app; // the prompted app

        static CardState prompt(MeetingApp app) { return { CardKind::Prompt, std::move(app) }; }
        static CardState hidden() { return {}; }
        static CardState recording() { return { CardKind::Recording, std::nullopt }; }
        static CardState saving() { return { CardKind::Saving, std::nullopt }; }
        friend bool operator==(const CardState &, const CardState &) = default;
    };

    enum class MeetingCardAction : quint8 {
        start = 0,
        notNow = 1,
        neverAsk = 2,
        stop = 3,
        keepRecording = 4,
        openApp = 5,
        hideControls = 6,
        showControls = 7,
        // The names the recorder controls send the last two by.
        hide = hideControls,
        show = showControls,
    };
    Q_ENUM(MeetingCardAction)
    using CardAction = MeetingCardAction;

    struct Environment
    {
        Clock *clock = Clock::system();
        UserDefaults *defaults = nullptr; // the standard defaults when none is given
        std::function<AudioProcessSnapshot()> snapshot; // the audio server's when none is given
    };

    // Without a recorder: a new one over a store at the default root.
    explicit MeetingCoordinator(MeetingRecorder *recorder = nullptr, QObject *parent = nullptr);
    MeetingCoordinator(MeetingRecorder *recorder, Environment environment,
                       QObject *parent = nullptr);
    ~MeetingCoordinator() override;

    const CardState &card() const { return m_card; }
    CardKind cardKind() const { return m_card.kind; }
    QVariant promptAppValue() const;
    bool isWidgetHidden() const { return m_isWidgetHidden; }
    int widgetShownCount() const { return m_widgetShownCount; }
    const std::optional<QString> &signedInUserId() const { return m_signedInUserId; }
    void setSignedInUserId(const std::optional<QString> &userId);
    QString signedInUserIdValue() const { return m_signedInUserId.value_or(QString()); }
    void setSignedInUserIdValue(const QString &userId);
    const std::optional<QDateTime> &autoStopAt() const { return m_autoStopAt; }
    QDateTime autoStopAtValue() const { return m_autoStopAt.value_or(QDateTime()); }
    MeetingRecorder *recorder() const { return m_recorder; }
    const std::optional<MeetingApp> &promptFor() const { return m_promptFor; }
    const std::optional<MeetingApp> &linkedMeeting() const { return m_linkedMeeting; }
    const QSet<QString> &snoozed() const { return m_snoozed; }
    const MeetingDetectionPolicy &policy() const { return m_policy; }
    bool isPolling() const { return m_pollTimer != nullptr; }
    MeetingCardWindowController &window();

    std::function<void()> openMainWindow;

    // The workspace of the signed-in account; held weakly.
    WorkspaceStore *workspace() const { return m_workspace; }
    void attachWorkspace(WorkspaceStore *store);
    // Only when `store` is the attached one.
    void detachWorkspace(WorkspaceStore *store);

    void activate();
    void updateDetection();
    void startPolling();
    void detectionTick();
    void meetingStarted(const MeetingApp &app);
    void meetingEnded(const MeetingApp &app);
    void clearPrompt();
    Q_INVOKABLE void refreshCard();
    void perform(MeetingCardAction action);
    Q_INVOKABLE void performAction(int action) { perform(MeetingCardAction(action)); }
    bool isDetectionEnabled() const;
    bool asksAboutOtherApps() const;

    QCoro::Task<bool> startRecording(std::optional<MeetingApp> meeting);
    Q_INVOKABLE void startRecordingForCurrentMeeting();
    QCoro::Task<bool> stopRecording(std::optional<QString> templateId = std::nullopt,
                                    std::optional<QString> templateName = std::nullopt);
    void cancelAutoStop();
    QCoro::Task<> recoverPendingRecordings();
    // The account was deleted: its recording under way (or starting) ends at once and is no
    // longer live, so that deleting the account's recordings takes it too. Another account's
    // recording goes on.
    void discardRecordingOf(const QString &userId);
    std::pair<QString, QString> storedRecordingTemplate() const;
    static void finishUpload(QPointer<MeetingCoordinator> coordinator, UploadOutcome outcome,
                             const QString &id, const std::shared_ptr<RecordingStore> &store);

    // Recordings this coordinator mixes or uploads now.
    const QSet<QString> &inFlight() const { return m_inFlight; }

Q_SIGNALS:
    void cardChanged();
    void isWidgetHiddenChanged();
    void widgetShownCountChanged();
    void signedInUserIdChanged();
    void autoStopAtChanged();
    // A stop finished closing and mixing its recording; recovery mixes wait for that.
    void stopMixFinished();

private:
    UserDefaults &defaults() const;
    void setCard(const CardState &card);
    void setWidgetHidden(bool hidden);
    void setAutoStopAt(const std::optional<QDateTime> &at);
    void startPromptTimeout(const MeetingApp &app);
    void scheduleAutoStop(const MeetingApp &app);
    void openApp();
    void showToast(const QString &text);

    CardState m_card;
    bool m_isWidgetHidden = false;
    int m_widgetShownCount = 0;
    std::optional<QString> m_signedInUserId;
    std::optional<QDateTime> m_autoStopAt;
    MeetingRecorder *m_recorder;
    QPointer<WorkspaceStore> m_workspace;
    MeetingDetectionPolicy m_policy;
    std::unique_ptr<Timer> m_pollTimer;
    std::optional<MeetingApp> m_promptFor;
    KeptTask m_promptTimeout;
    QSet<QString> m_snoozed;
    std::optional<MeetingApp> m_linkedMeeting;
    KeptTask m_autoStopTask;
    bool m_isSaving = false;
    bool m_isActivated = false;
    QSet<QString> m_inFlight;
    // The folder lock of each recording in flight, held until its upload's outcome is handled, so
    // that no other process recovers or deletes it meanwhile.
    QHash<QString, std::shared_ptr<RecordingStore::FolderLock>> m_heldLocks;
    int m_stopMixes = 0;
    void release(const QString &id);
    bool m_lastBlocked = false;
    std::unique_ptr<MeetingCardWindowController> m_window;
    Environment m_environment;
    // Tasks started without an owner (an action's start or stop) are kept here until they end.
    std::vector<std::unique_ptr<KeptTask>> m_actionTasks;
};

} // namespace vesko
