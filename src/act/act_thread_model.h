#pragma once

#include "act/act_attachment_files.h"
#include "act/act_drafts_model.h"
#include "act/act_messages_model.h"
#include "act/act_plan_runs.h"
#include "model/act_message.h"
#include "model/act_outbox.h"
#include "model/agent_output.h"
#include "model/integration_records.h"
#include "platform/cancellation.h"
#include "platform/clock.h"
#include "platform/kept_task.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

namespace vesko {

class DictationController;
class IntegrationsModel;
class WorkspaceAPI;
class WorkspaceStore;
struct AgentStreamEvent;

// The Act thread: the one running conversation between the user and the agent that drafts
// actions and carries them out through connected apps. The thread screen owns one while it is
// shown (through ActThreadSession) and hands it the account's store each time it is shown.
//
// It loads the newest page and pages older ones, shows what the user writes at once and sends it
// through an outbox as one agent turn at a time, applies the turn's streamed events, carries out
// plans, reacts, deletes, quotes, opens and uploads attachments, and derives what the mascot
// shows. Every wait runs on the injected clock. Its tasks hold it through a guard and end without
// effect once it is gone; the store is only ever held weakly.
class ActThreadModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Act thread screen gets its model from an ActThreadSession")
    Q_MOC_INCLUDE("dictation/dictation_controller.h")
    Q_MOC_INCLUDE("store/workspace_store.h")

    Q_PROPERTY(vesko::ActMessagesModel *messages READ messagesModel CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // The first page failed and no page arrived since; showing the thread again or the
    // application becoming active tries again.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY loadingOlderChanged)
    Q_PROPERTY(bool olderFailed READ olderFailed NOTIFY olderFailedChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    // The thread shows its working line.
    Q_PROPERTY(bool thinking READ thinking NOTIFY phaseChanged)
    // Some e-mail draft is being handed to the mail app.
    Q_PROPERTY(bool handingOff READ handingOff NOTIFY planRunsChanged)
    // "idle", "thinking" or "working".
    Q_PROPERTY(QString mascotState READ mascotStateText NOTIFY mascotStateChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(
        QStringList attachedIds READ attachedIds WRITE setAttachedIds NOTIFY attachedIdsChanged)
    Q_PROPERTY(
        bool isAddMenuOpen READ isAddMenuOpen WRITE setAddMenuOpen NOTIFY isAddMenuOpenChanged)
    Q_PROPERTY(vesko::ActDraftsModel *drafts READ draftsModel CONSTANT)
    Q_PROPERTY(bool sendWaiting READ sendWaiting NOTIFY sendWaitingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    // Empty while no toast shows.
    Q_PROPERTY(QString toast READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool toastIsError READ toastIsError NOTIFY toastChanged)
    Q_PROPERTY(int unseen READ unseen NOTIFY unseenChanged)
    // Each new request carries a new serial; the screen acts on every change.
    Q_PROPERTY(int bottomRequestSerial READ bottomRequestSerial NOTIFY bottomRequestChanged)
    Q_PROPERTY(bool bottomRequestAnimated READ bottomRequestAnimated NOTIFY bottomRequestChanged)
    Q_PROPERTY(QString scrollAnchorId READ scrollAnchorId NOTIFY scrollAnchorChanged)
    Q_PROPERTY(int scrollAnchorSerial READ scrollAnchorSerial NOTIFY scrollAnchorChanged)
    Q_PROPERTY(QString revealRequestId READ revealRequestId NOTIFY revealRequestChanged)
    Q_PROPERTY(int revealRequestSerial READ revealRequestSerial NOTIFY revealRequestChanged)
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY focusRequestChanged)
    Q_PROPERTY(bool isReplying READ isReplying NOTIFY replyingToChanged)
    Q_PROPERTY(QString replyingToText READ replyingToText NOTIFY replyingToChanged)
    Q_PROPERTY(QString replyingToRole READ replyingToRole NOTIFY replyingToChanged)
    Q_PROPERTY(QString highlightedId READ highlightedIdText NOTIFY highlightedIdChanged)
    Q_PROPERTY(QDateTime openedAt READ openedAt CONSTANT)
    Q_PROPERTY(bool isAtBottom READ isAtBottom WRITE setAtBottom)

public:
    enum class Phase { idle, thinking, replying, drafting };
    Q_ENUM(Phase)

    struct BottomRequest
    {
        int serial = 0;
        bool animated = false;
        friend bool operator==(const BottomRequest &, const BottomRequest &) = default;
    };
    struct ScrollAnchor
    {
        QString id; // a message id
        int serial = 0;
        friend bool operator==(const ScrollAnchor &, const ScrollAnchor &) = default;
    };

    // Waits and constants of the thread.
    static constexpr int kPageSize = 40;
    static constexpr std::chrono::milliseconds kOlderRetryGate { 5000 };
    static constexpr std::chrono::milliseconds kToastLifetime { 2600 };
    static constexpr std::chrono::milliseconds kMascotHold { 1200 };
    static constexpr std::chrono::milliseconds kTypingQuiet { 1500 };
    static constexpr std::chrono::milliseconds kTypingPoll { 200 };
    static constexpr std::chrono::milliseconds kHandOff { 600 };
    static constexpr std::chrono::milliseconds kHighlight { 1400 };
    static constexpr int kMaxDrafts = 6;
    static constexpr qsizetype kMailBodyLimit = 1800;

    static inline const QString kFallbackReply = QStringLiteral(
        "Something went wrong on my side and I couldn\u2019t finish that. Mind trying again?");

    explicit ActThreadModel(QObject *parent = nullptr);
    explicit ActThreadModel(Clock *clock, QObject *parent = nullptr);
    ~ActThreadModel() override;

    // The owner lets go of the model. It is deleted at once, unless a turn is under way: then it
    // stays until no turn runs any more, so that what the user sent still leaves (a turn cut
    // short by stop() restarts for the messages not yet acknowledged).
    void release();

    // --- State ------------------------------------------------------------------------------
    const QList<ActMessage> &messages() const { return m_messages->messages(); }
    ActMessagesModel *messagesModel() const { return m_messages; }
    bool loaded() const { return m_loaded; }
    bool loadFailed() const { return m_loadFailed; }
    bool hasMore() const { return m_hasMore; }
    bool loadingOlder() const { return m_loadingOlder; }
    bool olderFailed() const { return m_olderFailed; }
    Phase phase() const { return m_phase; }
    bool thinking() const { return m_phase == Phase::thinking; }
    const ActPlanRuns &planRuns() const { return m_planRuns; }
    // The plan of that message is being carried out: its note saved, its output executed, or
    // its e-mail handed to the mail app.
    Q_INVOKABLE bool isPlanRunning(const QString &messageId) const
    {
        return m_planRuns.isRunning(messageId);
    }
    bool handingOff() const { return m_planRuns.any(ActPlanRuns::Kind::handingOff); }
    MascotState mascotState() const { return m_mascotState; }
    QString draft() const { return m_draft; }
    void setDraft(const QString &draft);
    QStringList attachedIds() const { return m_attachedIds; }
    void setAttachedIds(const QStringList &ids);
    bool isAddMenuOpen() const { return m_isAddMenuOpen; }
    void setAddMenuOpen(bool open);
    const QList<ActDraftAttachment> &drafts() const { return m_drafts->drafts(); }
    ActDraftsModel *draftsModel() const { return m_drafts; }
    bool sendWaiting() const { return m_sendWaiting; }
    const std::optional<QString> &toast() const { return m_toast; }
    bool toastIsError() const { return m_toastIsError; }
    int unseen() const { return m_unseen; }
    const std::optional<ScrollAnchor> &scrollAnchor() const { return m_scrollAnchor; }
    BottomRequest bottomRequest() const { return m_bottomRequest; }
    void setBottomRequest(BottomRequest request);
    int focusRequest() const { return m_focusRequest; }
    const std::optional<ActQuote> &replyingTo() const { return m_replyingTo; }
    void setReplyingTo(std::optional<ActQuote> quote);
    const std::optional<ScrollAnchor> &revealRequest() const { return m_revealRequest; }
    const std::optional<QString> &highlightedId() const { return m_highlightedId; }
    QDateTime openedAt() const { return m_openedAt; }
    // The last key press in the composer, on the clock's monotonic time.
    std::chrono::milliseconds lastKeyAt() const { return m_lastKeyAt; }
    void setLastKeyAt(std::chrono::milliseconds at) { m_lastKeyAt = at; }
    bool isAtBottom() const { return m_isAtBottom; }
    void setAtBottom(bool atBottom) { m_isAtBottom = atBottom; }
    const ActOutbox &outbox() const { return m_outbox; }
    WorkspaceStore *store() const;
    bool isStarted() const { return m_started; }
    // A turn runs (its task is kept and not yet ended).
    bool hasRequestTask() const { return m_requestTask.has_value(); }
    bool isRefreshing() const { return m_refreshing; }
    bool canSend() const;
    MascotState targetMascotState() const;

    // --- Thread (lifecycle, paging, seen state, toast, mascot) --------------------------------
    Q_INVOKABLE void start(vesko::WorkspaceStore *store);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void loadOlder();
    Q_INVOKABLE void markSeen();
    // Replaces the thread and keeps the unseen count and the scroll requests right.
    void setMessages(QList<ActMessage> messages);
    Q_INVOKABLE void showToast(const QString &text, bool isError = false);
    void refreshMascot();
    Q_INVOKABLE void toggleAttached(const QString &noteId);
    // The composer saw a key press now.
    Q_INVOKABLE void noteKeyPress();
    // The new-messages pill: scroll to the bottom, animated, and count the thread as seen.
    Q_INVOKABLE void requestBottom();

    // --- Sending ------------------------------------------------------------------------------
    // Sends the composer's draft (no text) or a given text, after dictation has stopped.
    void submit(std::optional<QString> text, DictationController *dictation);
    Q_INVOKABLE void submit(vesko::DictationController *dictation)
    {
        submit(std::nullopt, dictation);
    }
    // No text: the composer's draft, reply quote and attachments; a text leaves the composer.
    void send(std::optional<QString> text);
    Q_INVOKABLE void sendText(const QString &text) { send(text); }
    void pumpOutbox();
    Q_INVOKABLE void retryFailed();

    // --- Plans --------------------------------------------------------------------------------
    void approve(const QString &messageId, const AgentOutput &output);
    // The output as the plan card edited it, as its JSON.
    Q_INVOKABLE void approve(const QString &messageId, const QVariantMap &output);
    Q_INVOKABLE void cancelPlan(const QString &messageId);
    void copyDraft(const AgentOutput &output);
    void connectCalendar(IntegrationProvider provider);
    void connectTool(ToolProvider provider, bool reconnecting);
    Q_INVOKABLE void connectCalendar(const QString &provider);
    Q_INVOKABLE void connectTool(const QString &provider, bool reconnecting);

    // --- Messages -----------------------------------------------------------------------------
    Q_INVOKABLE void reply(const QString &messageId);
    Q_INVOKABLE void clearReply() { setReplyingTo(std::nullopt); }
    Q_INVOKABLE void react(const QString &messageId, int part, const QString &emoji);
    Q_INVOKABLE void deleteMessage(const QString &messageId);
    Q_INVOKABLE void jumpToQuote(const QString &quotedId);
    Q_INVOKABLE void refresh();
    void openAttachment(const ConversationAttachment &attachment);
    // The attachment of that id among the loaded messages.
    Q_INVOKABLE void openAttachment(const QString &attachmentId);

    // --- Composer attachments -----------------------------------------------------------------
    // Adds files to the composer; with `photos` every file counts as a photo.
    void addFiles(const QStringList &paths, bool photos = false);
    Q_INVOKABLE void addFileUrls(const QList<QUrl> &urls, bool photos);
    Q_INVOKABLE void removeDraft(const QString &draftId);
    Q_INVOKABLE void retryUpload(const QString &draftId);

Q_SIGNALS:
    void loadedChanged();
    void loadFailedChanged();
    void hasMoreChanged();
    void loadingOlderChanged();
    void olderFailedChanged();
    void phaseChanged();
    void planRunsChanged();
    void mascotStateChanged();
    void draftChanged();
    void attachedIdsChanged();
    void isAddMenuOpenChanged();
    void sendWaitingChanged();
    void canSendChanged();
    void toastChanged();
    void unseenChanged();
    void bottomRequestChanged();
    void scrollAnchorChanged();
    void revealRequestChanged();
    void focusRequestChanged();
    void replyingToChanged();
    void highlightedIdChanged();

private:
    // One agent turn's own state.
    struct Turn
    {
        QList<ActOutbox::Item> batch;
        std::optional<QString> replyId;
        bool acked = false;
        bool planBegun = false;
        std::optional<AgentTurn> pendingTurn;
        std::optional<QString> turnMessageId;
    };

    // Property plumbing.
    QString mascotStateText() const { return rawValue(m_mascotState); }
    QString toastText() const { return m_toast.value_or(QString()); }
    int bottomRequestSerial() const { return m_bottomRequest.serial; }
    bool bottomRequestAnimated() const { return m_bottomRequest.animated; }
    QString scrollAnchorId() const { return m_scrollAnchor ? m_scrollAnchor->id : QString(); }
    int scrollAnchorSerial() const { return m_scrollAnchor ? m_scrollAnchor->serial : 0; }
    QString revealRequestId() const { return m_revealRequest ? m_revealRequest->id : QString(); }
    int revealRequestSerial() const { return m_revealRequest ? m_revealRequest->serial : 0; }
    bool isReplying() const { return m_replyingTo.has_value(); }
    QString replyingToText() const { return m_replyingTo ? m_replyingTo->text : QString(); }
    QString replyingToRole() const;
    QString highlightedIdText() const { return m_highlightedId.value_or(QString()); }

    // Setters: compare, assign, emit; the three the mascot follows refresh it on every set.
    void setLoaded(bool value);
    void setLoadFailed(bool value);
    void startFirstPage();
    void setHasMore(bool value);
    void setLoadingOlder(bool value);
    void setOlderFailed(bool value);
    void setPhase(Phase phase);
    // Start and end one plan's run; the mascot follows both.
    std::optional<ActPlanRuns::Ticket> beginRun(const QString &messageId, ActPlanRuns::Kind kind);
    void endRun(const ActPlanRuns::Ticket &ticket);
    void setMascotState(MascotState state);
    void setSendWaiting(bool value);
    void setToast(std::optional<QString> text, bool isError);
    void setUnseen(int count);
    void setScrollAnchor(std::optional<ScrollAnchor> anchor);
    void setRevealRequest(std::optional<ScrollAnchor> anchor);
    void setHighlightedId(std::optional<QString> id);
    void bumpFocusRequest();
    // Writes the list without the unseen and scroll bookkeeping of setMessages().
    void assignMessages(QList<ActMessage> messages);
    void setDrafts(QList<ActDraftAttachment> drafts);
    void updateCanSend();

    // True once the model is going away: a task that wakes up then ends without touching it.
    static bool ended(const QPointer<ActThreadModel> &model);
    CancellationToken lifetime() const { return m_lifetime.token(); }
    QString newMessageId() const;
    void deleteIfReleased();

    // Thread.
    static QCoro::Task<> loadFirstPage(QPointer<ActThreadModel> model,
                                       QPointer<WorkspaceStore> store, CancellationToken life);
    static QCoro::Task<> fetchOlder(QPointer<ActThreadModel> model, QPointer<WorkspaceStore> store,
                                    qint64 before, std::optional<QString> anchor,
                                    CancellationToken life);
    static QCoro::Task<> loadIntegrations(QPointer<ActThreadModel> model,
                                          QPointer<WorkspaceStore> store);
    static QCoro::Task<> warmUp(QPointer<WorkspaceStore> store, CancellationToken life);

    // Reply stream.
    QCoro::Task<> runTurn(QList<ActOutbox::Item> batch, QStringList noteIds,
                          QPointer<WorkspaceStore> store, CancellationToken token);
    QCoro::Task<> applyEvent(AgentStreamEvent event, Turn &turn, CancellationToken token);
    QCoro::Task<> holdWhileTyping(CancellationToken token);
    void discardReply(std::optional<QString> &replyId);
    void mergeFinalMessage(ActMessage final, const std::optional<QString> &replyId);
    void failTurn(std::exception_ptr error, Turn &turn, bool cancelled,
                  const QPointer<WorkspaceStore> &store);
    void finishTurn();

    // Plans.
    void approveEmail(const ActMessage &message, const AgentOutput &output, const QString &time);
    void approveNote(const ActMessage &message, const AgentOutput &output, const QString &time);
    void execute(const ActMessage &message, const AgentOutput &output, WorkspaceStore *store);
    static void applyExecuteReply(ActMessage &message, const ConversationMessage &reply,
                                  const AgentOutput &output);
    void handleExecuteFailure(std::exception_ptr error, const AgentOutput &output,
                              WorkspaceStore *store);
    void updatePlanState(const ActMessage &message, PlanState state,
                         std::optional<PlanDoneInfo> doneInfo);
    static QCoro::Task<> sendPlanState(QPointer<ActThreadModel> model,
                                       QPointer<WorkspaceStore> store, ActMessage message,
                                       PlanState state, std::optional<PlanDoneInfo> doneInfo);
    static QCoro::Task<> runEmailHandOff(QPointer<ActThreadModel> model, ActPlanRuns::Ticket run,
                                         AgentOutput output, QString time, QUrl link,
                                         CancellationToken life);
    static QCoro::Task<> runNoteSave(QPointer<ActThreadModel> model, QPointer<WorkspaceStore> store,
                                     ActPlanRuns::Ticket run, ActMessage message,
                                     AgentOutput output, QString noteId, QString time);
    static QCoro::Task<> runExecute(QPointer<ActThreadModel> model, QPointer<WorkspaceStore> store,
                                    ActPlanRuns::Ticket run, ActMessage message,
                                    AgentOutput output);
    static QCoro::Task<> refreshPlans(QPointer<ActThreadModel> model,
                                      QPointer<WorkspaceStore> store, CancellationToken life);
    static QCoro::Task<> runConnect(QPointer<ActThreadModel> model, QPointer<WorkspaceStore> store,
                                    IntegrationProvider provider);
    static QCoro::Task<> runConnectTool(QPointer<ActThreadModel> model,
                                        QPointer<WorkspaceStore> store, ToolProvider provider,
                                        bool reconnecting);

    // Messages.
    std::optional<QString> serviceId(const ActMessage &message) const;
    std::optional<QString> reactionOfPart(const ActMessage &message, int part) const;
    static QCoro::Task<> sendReaction(QPointer<ActThreadModel> model,
                                      QPointer<WorkspaceStore> store,
                                      std::shared_ptr<WorkspaceStore::WriteTurn> after,
                                      std::shared_ptr<WorkspaceStore::WriteTurn> turn,
                                      QString serviceId, std::optional<QString> reaction, int part,
                                      QString localId, std::optional<QString> previous);
    static QCoro::Task<> sendDeletion(QPointer<ActThreadModel> model,
                                      QPointer<WorkspaceStore> store, QString serviceId,
                                      ActMessage removed, std::optional<QString> predecessor);
    static QCoro::Task<> runRefresh(QPointer<ActThreadModel> model, QPointer<WorkspaceStore> store,
                                    CancellationToken life);
    void mergeRefreshedPage(const ConversationPage &page);
    static QCoro::Task<> runOpenAttachment(QPointer<ActThreadModel> model,
                                           QPointer<WorkspaceStore> store,
                                           ConversationAttachment attachment,
                                           CancellationToken life);

    // Composer attachments.
    static QCoro::Task<> prepareDraft(QPointer<ActThreadModel> model, QString path, bool isImage,
                                      QString draftId);
    void finishPreparing(const QString &draftId, std::optional<ActAttachmentFiles::Prepared> result,
                         std::exception_ptr error);
    void startUpload(const QString &draftId);
    static QCoro::Task<> runUpload(QPointer<ActThreadModel> model, QPointer<WorkspaceStore> store,
                                   ActUpload upload, QString draftId, CancellationToken life);
    void finishUpload(const QString &draftId, std::optional<ConversationAttachment> attachment,
                      std::exception_ptr error);
    void resumeSendIfReady();
    qsizetype draftIndex(const QString &draftId) const;

    Clock *m_clock;
    ActMessagesModel *m_messages;
    ActDraftsModel *m_drafts;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_loadingFirst = false;
    bool m_hasMore = false;
    bool m_loadingOlder = false;
    bool m_olderFailed = false;
    std::chrono::milliseconds m_olderRetryAfter { std::numeric_limits<qint64>::min() };
    Phase m_phase = Phase::idle;
    ActPlanRuns m_planRuns;
    MascotState m_mascotState = MascotState::idle;
    QString m_draft;
    QStringList m_attachedIds;
    bool m_isAddMenuOpen = false;
    bool m_sendWaiting = false;
    bool m_canSend = false;
    std::optional<QString> m_toast;
    bool m_toastIsError = false;
    int m_unseen = 0;
    std::optional<ScrollAnchor> m_scrollAnchor;
    BottomRequest m_bottomRequest;
    int m_focusRequest = 0;
    std::optional<ActQuote> m_replyingTo;
    std::optional<ScrollAnchor> m_revealRequest;
    std::optional<QString> m_highlightedId;
    QDateTime m_openedAt;
    std::chrono::milliseconds m_lastKeyAt { std::numeric_limits<qint64>::min() / 2 };
    bool m_isAtBottom = true;
    QPointer<WorkspaceStore> m_store;
    ActOutbox m_outbox;
    // The running turn's cancellation; none once it has ended. Replacing it never cancels.
    std::optional<CancellationSource> m_requestTask;
    bool m_started = false;
    std::optional<QString> m_seenId;
    std::chrono::milliseconds m_mascotSince { std::numeric_limits<qint64>::min() / 2 };
    KeptTask m_mascotTask;
    KeptTask m_toastTask;
    int m_anchorSerial = 0;
    bool m_refreshing = false;
    KeptTask m_highlightTask;
    // By service id: the last reaction change sent for a message, which the next one waits for.
    QHash<QString, std::weak_ptr<WorkspaceStore::WriteTurn>> m_reactionTurns;

    // Cancelled when the model goes: wakes every task still waiting, which then ends.
    CancellationSource m_lifetime;
    bool m_destroying = false;
    bool m_released = false;
};

} // namespace vesko
