#pragma once

#include "act/act_messages_model.h"
#include "model/act_message.h"
#include "platform/cancellation.h"
#include "platform/clock.h"
#include "platform/kept_task.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>

namespace vesko {

class ActComposerModel;
class ActPlanRunner;
class ActThreadScroll;
class ActTurnRunner;
class WorkspaceStore;

// The Act thread: the one running conversation between the user and the agent that drafts
// actions and carries them out through connected apps. The thread screen owns one while it is
// shown (through ActThreadSession) and hands it the account's store each time it is shown.
//
// It holds the thread's messages and their lifecycle: the newest page and older pages, a refresh
// when the application comes back, what the user does to a message (quote, react, delete, open
// an attachment), the toast and what the mascot shows. Its parts do the rest: the composer
// (`composer`), the outbox and the agent's turns (`turns`), the plans carried out (`plans`) and
// the requests to the list's scrolling (`scroll`). Every wait runs on the injected clock; every
// task ends without effect once the thread is going away (its lifetime is the one cancellation
// the parts share), and the store is only ever held weakly.
class ActThreadModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Act thread screen gets its model from an ActThreadSession")
    Q_MOC_INCLUDE("act/act_composer_model.h")
    Q_MOC_INCLUDE("act/act_plan_runner.h")
    Q_MOC_INCLUDE("act/act_thread_scroll.h")
    Q_MOC_INCLUDE("act/act_turn_runner.h")
    Q_MOC_INCLUDE("store/workspace_store.h")

    Q_PROPERTY(vesko::ActMessagesModel *messages READ messagesModel CONSTANT)
    Q_PROPERTY(vesko::ActComposerModel *composer READ composer CONSTANT)
    Q_PROPERTY(vesko::ActTurnRunner *turns READ turns CONSTANT)
    Q_PROPERTY(vesko::ActPlanRunner *plans READ plans CONSTANT)
    Q_PROPERTY(vesko::ActThreadScroll *scroll READ scroll CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // The first page failed and no page arrived since; showing the thread again or the
    // application becoming active tries again.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY loadingOlderChanged)
    Q_PROPERTY(bool olderFailed READ olderFailed NOTIFY olderFailedChanged)
    // "idle", "thinking" or "working".
    Q_PROPERTY(QString mascotState READ mascotStateText NOTIFY mascotStateChanged)
    // Empty while no toast shows.
    Q_PROPERTY(QString toast READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool toastIsError READ toastIsError NOTIFY toastChanged)
    Q_PROPERTY(QDateTime openedAt READ openedAt CONSTANT)

public:
    // Waits and constants of the thread.
    static constexpr int kPageSize = 40;
    static constexpr std::chrono::milliseconds kOlderRetryGate { 5000 };
    static constexpr std::chrono::milliseconds kToastLifetime { 2600 };
    static constexpr std::chrono::milliseconds kMascotHold { 1200 };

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
    ActComposerModel *composer() const { return m_composer; }
    ActTurnRunner *turns() const { return m_turns; }
    ActPlanRunner *plans() const { return m_plans; }
    ActThreadScroll *scroll() const { return m_scroll; }
    bool loaded() const { return m_loaded; }
    bool loadFailed() const { return m_loadFailed; }
    bool hasMore() const { return m_hasMore; }
    bool loadingOlder() const { return m_loadingOlder; }
    bool olderFailed() const { return m_olderFailed; }
    MascotState mascotState() const { return m_mascotState; }
    const std::optional<QString> &toast() const { return m_toast; }
    bool toastIsError() const { return m_toastIsError; }
    QDateTime openedAt() const { return m_openedAt; }
    WorkspaceStore *store() const;
    bool isStarted() const { return m_started; }
    bool isRefreshing() const { return m_refreshing; }
    MascotState targetMascotState() const;

    // --- Lifecycle, paging, toast, mascot ----------------------------------------------------
    Q_INVOKABLE void start(vesko::WorkspaceStore *store);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void loadOlder();
    Q_INVOKABLE void refresh();
    // Replaces the thread; the scroll requests follow (the end, or the count of unseen rows).
    void setMessages(QList<ActMessage> messages);
    // Writes the list without the scroll bookkeeping of setMessages().
    void assignMessages(QList<ActMessage> messages);
    Q_INVOKABLE void showToast(const QString &text, bool isError = false);
    void refreshMascot();

    // --- Messages -----------------------------------------------------------------------------
    // Quotes the message in the composer.
    Q_INVOKABLE void reply(const QString &messageId);
    Q_INVOKABLE void react(const QString &messageId, int part, const QString &emoji);
    Q_INVOKABLE void deleteMessage(const QString &messageId);
    Q_INVOKABLE void jumpToQuote(const QString &quotedId);
    void openAttachment(const ConversationAttachment &attachment);
    // The attachment of that id among the loaded messages.
    Q_INVOKABLE void openAttachment(const QString &attachmentId);

    // --- For the thread's parts ---------------------------------------------------------------
    Clock &clock() const { return *m_clock; }
    // Cancelled when the thread goes: wakes every task still waiting, which then ends.
    CancellationToken lifetime() const { return m_lifetime.token(); }
    // True once the thread is going away: a task that wakes up then ends without touching it.
    bool isEnding() const { return m_destroying; }
    QString newMessageId() const;
    // Deletes a released thread once no turn runs any more.
    void deleteIfReleased();
    // Reloads the connected apps; a plan card reads them.
    static QCoro::Task<> loadIntegrations(QPointer<WorkspaceStore> store);

Q_SIGNALS:
    void loadedChanged();
    void loadFailedChanged();
    void hasMoreChanged();
    void loadingOlderChanged();
    void olderFailedChanged();
    void mascotStateChanged();
    void toastChanged();

private:
    QString mascotStateText() const { return rawValue(m_mascotState); }
    QString toastText() const { return m_toast.value_or(QString()); }

    void setLoaded(bool value);
    void setLoadFailed(bool value);
    void startFirstPage();
    void setHasMore(bool value);
    void setLoadingOlder(bool value);
    void setOlderFailed(bool value);
    void setMascotState(MascotState state);
    void setToast(std::optional<QString> text, bool isError);

    static bool ended(const QPointer<ActThreadModel> &model);

    // Thread.
    static QCoro::Task<> loadFirstPage(QPointer<ActThreadModel> model,
                                       QPointer<WorkspaceStore> store, CancellationToken life);
    static QCoro::Task<> fetchOlder(QPointer<ActThreadModel> model, QPointer<WorkspaceStore> store,
                                    qint64 before, std::optional<QString> anchor,
                                    CancellationToken life);
    static QCoro::Task<> warmUp(QPointer<WorkspaceStore> store, CancellationToken life);
    static QCoro::Task<> runRefresh(QPointer<ActThreadModel> model, QPointer<WorkspaceStore> store,
                                    CancellationToken life);
    void mergeRefreshedPage(const ConversationPage &page);

    // Messages.
    std::optional<QString> serviceId(const ActMessage &message) const;
    static QCoro::Task<> sendReaction(QPointer<ActThreadModel> model,
                                      QPointer<WorkspaceStore> store,
                                      std::shared_ptr<WorkspaceStore::WriteTurn> after,
                                      std::shared_ptr<WorkspaceStore::WriteTurn> turn,
                                      QString serviceId, std::optional<QString> reaction, int part,
                                      QString localId, std::optional<QString> previous);
    static QCoro::Task<> sendDeletion(QPointer<ActThreadModel> model,
                                      QPointer<WorkspaceStore> store, QString serviceId,
                                      ActMessage removed, std::optional<QString> predecessor);
    static QCoro::Task<> runOpenAttachment(QPointer<ActThreadModel> model,
                                           QPointer<WorkspaceStore> store,
                                           ConversationAttachment attachment,
                                           CancellationToken life);

    Clock *m_clock;
    ActMessagesModel *m_messages;
    ActComposerModel *m_composer;
    ActTurnRunner *m_turns;
    ActPlanRunner *m_plans;
    ActThreadScroll *m_scroll;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_loadingFirst = false;
    bool m_hasMore = false;
    bool m_loadingOlder = false;
    bool m_olderFailed = false;
    std::chrono::milliseconds m_olderRetryAfter { std::numeric_limits<qint64>::min() };
    MascotState m_mascotState = MascotState::idle;
    std::optional<QString> m_toast;
    bool m_toastIsError = false;
    QDateTime m_openedAt;
    QPointer<WorkspaceStore> m_store;
    bool m_started = false;
    std::chrono::milliseconds m_mascotSince { std::numeric_limits<qint64>::min() / 2 };
    KeptTask m_mascotTask;
    KeptTask m_toastTask;
    bool m_refreshing = false;
    // By service id: the last reaction change sent for a message, which the next one waits for.
    QHash<QString, std::weak_ptr<WorkspaceStore::WriteTurn>> m_reactionTurns;

    // Cancelled when the model goes: wakes every task still waiting, which then ends.
    CancellationSource m_lifetime;
    bool m_destroying = false;
    bool m_released = false;
};

// True once a part of the thread, or the thread itself, is going away: a part's task that wakes
// up then ends without touching it.
template<typename Part> bool threadPartEnded(const QPointer<Part> &part)
{
    return !part || part->thread().isEnding();
}

} // namespace vesko
