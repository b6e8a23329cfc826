#pragma once

#include "model/conversation_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// The Act thread as the application holds it, and the pure rules that build, compare and adjust
// its messages.
namespace vesko {

// Who wrote an Act message; ActMessage::Role. It stands apart so that a quote can name it.
enum class ActMessageRole { user, vesko };

// The delivery state of a user message. `delivered` and `read` both mean the service has it.
enum class ActReceipt { sending, delivered, read, failed };

// The state the Act mascot shows; its clips are named after the raw value.
enum class MascotState { idle, thinking, working };
inline constexpr MascotState allMascotStates[]
    = { MascotState::idle, MascotState::thinking, MascotState::working };
QString rawValue(MascotState state);
std::optional<MascotState> mascotStateFromRawValue(QStringView raw);

// The message that a message replies to.
struct ActQuote
{
    QString id; // the quoted message's server id (its own id when it has none)
    ActMessageRole role = ActMessageRole::user;
    QString text;

    friend bool operator==(const ActQuote &, const ActQuote &) = default;
};

// One message of the Act thread.
//
// A message is on the service when it has a server id, or when it is a user message with a
// sequence number or a `delivered` or `read` receipt; every other message is local only (still
// being sent, failed, or an assistant message the application made itself).
struct ActMessage
{
    using Role = ActMessageRole;

    QString id; // the service's id, or the thread model's own for a message it created
    std::optional<QString> serverId;
    std::optional<qint64> seq;
    Role role = Role::user;
    QString text;
    QDateTime at;
    std::optional<AgentTurn> turn; // assistant messages only
    std::optional<PlanState> planState; // only with a plan
    std::optional<PlanDoneInfo> doneInfo;
    std::optional<ActReceipt> receipt; // user messages only
    bool streaming = false; // set by the thread model only
    bool planPending = false; // likewise
    std::optional<ActQuote> replyTo;
    std::optional<QString> reaction; // the single reaction of part 0, as the service sends it
    // One emoji per part, keyed by the part number in decimal; supersedes `reaction`.
    std::optional<QMap<QString, QString>> reactions;
    QList<ConversationAttachment> attachments;

    // A message read from the service. A user message gets no server id: it counts as on the
    // service through its sequence number. An unreadable date is 1970-01-01T00:00:00Z.
    static ActMessage fromMessage(const ConversationMessage &message);
    // The same, keeping what the application already holds of it; `known` is keyed by the id of
    // the page message each held message is.
    static ActMessage merged(const ConversationMessage &message,
                             const QHash<QString, ActMessage> &known);

    bool isOnService() const;
    bool isLocalOnly() const { return !isOnService(); }
    bool canReact() const;
    bool canDelete() const;
    // A pending plan drafted more than a day before the thread opened is stale: its card notes
    // when it was drafted. None for any other message.
    std::optional<QDateTime> staleDraftedAt(const QDateTime &openedAt) const;
    // The emoji on one part: from the map once there is one, otherwise the single reaction, which
    // counts for part 0 only.
    std::optional<QString> reactionOfPart(qint64 part) const;
    // Sets (or, with none, removes) the emoji of one part.
    void setReaction(const std::optional<QString> &emoji, qint64 part);

    // Every user message that has a receipt, whose id is in `ids` (none: any id; empty: none)
    // and whose receipt is in `from` (none: any), gets `to` (none clears it).
    static QList<ActMessage> updatingReceipts(const QList<ActMessage> &messages,
                                              std::optional<ActReceipt> to,
                                              const std::optional<QSet<QString>> &ids = {},
                                              const std::optional<QList<ActReceipt>> &from = {});
    // The id of the first message whose server id, or id, is `id`.
    static std::optional<QString> localId(const QString &id, const QList<ActMessage> &messages);
    // A time stamp shows above the first message and after a gap of more than 600 s.
    static bool showsTime(qsizetype index, const QList<ActMessage> &messages);
    static bool startsGroup(qsizetype index, const QList<ActMessage> &messages);

    // ---- Paging of the thread ----

    // An older page (oldest first) before the held list, without the messages held already.
    static QList<ActMessage> prependingOlder(const QList<ConversationMessage> &page,
                                             const QList<ActMessage> &messages);
    // The first page of a thread opened while messages were being sent: the page (each message
    // keeping what the application knew of it), then the held messages the page does not hold.
    static QList<ActMessage> withFirstPage(const QList<ConversationMessage> &page,
                                           const QList<ActMessage> &messages);
    // The newest page merged into the held list: held messages older than the page stay before
    // it, local-only and newer ones after it, and the page's own messages keep what the
    // application knew of them. Held messages inside the page's range that it lacks are dropped.
    // A held message is found on the page by its ids (a user message also by the client id the
    // page names) before its date is compared with the page's.
    static QList<ActMessage> mergingPage(const QList<ConversationMessage> &page,
                                         const QList<ActMessage> &messages, bool hasMore);
    // The same for a page as read: a held message that the page may have left out as
    // unreadable stays where it was, in order of its sequence number, instead of being taken for
    // deleted.
    static QList<ActMessage> mergingPage(const ConversationPage &page,
                                         const QList<ActMessage> &messages);
    // The turn, plan state and result of the page's copy, when that copy has a plan.
    ActMessage refreshingPlan(const QHash<QString, ConversationMessage> &page) const;
    static QList<ActMessage> refreshingPlans(const QList<ActMessage> &messages,
                                             const QList<ConversationMessage> &page);
    // The paging cursor: the first sequence number of the list.
    static std::optional<qint64> firstServerSeq(const QList<ActMessage> &messages);
    // Assistant messages after the last seen one (all of them when it is not in the list).
    static qsizetype unseenCount(const QList<ActMessage> &messages,
                                 const std::optional<QString> &after);

    friend bool operator==(const ActMessage &, const ActMessage &) = default;

private:
    static QList<ActMessage> mergingPage(const QList<ConversationMessage> &page,
                                         const QList<ActMessage> &messages, bool hasMore,
                                         const ConversationPage *read);
};

} // namespace vesko
