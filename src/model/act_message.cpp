#include "model/act_message.h"

#include "model/note_content.h"

#include <algorithm>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

ActQuote quoteOf(const ConversationReplyRef &reply)
{
    return { reply.id,
             reply.role == ConversationRole::user ? ActMessageRole::user : ActMessageRole::vesko,
             reply.text };
}

QDateTime messageDate(const QString &createdAt)
{
    return NoteContent::parseNoteDate(createdAt).value_or(
        QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
}

bool hasPlan(const std::optional<AgentTurn> &turn)
{
    return turn && turn->plan;
}

} // namespace

QString rawValue(MascotState state)
{
    switch (state) {
    case MascotState::idle:
        return u"idle"_s;
    case MascotState::thinking:
        return u"thinking"_s;
    case MascotState::working:
        return u"working"_s;
    }
    return u"idle"_s;
}

std::optional<MascotState> mascotStateFromRawValue(QStringView raw)
{
    for (MascotState state : allMascotStates) {
        if (raw == rawValue(state))
            return state;
    }
    return std::nullopt;
}

ActMessage ActMessage::fromMessage(const ConversationMessage &message)
{
    ActMessage converted;
    const bool isUser = message.role == ConversationRole::user;
    converted.id = message.id;
    if (!isUser)
        converted.serverId = message.id;
    converted.seq = message.seq;
    converted.role = isUser ? Role::user : Role::vesko;
    converted.text = message.text;
    converted.at = messageDate(message.createdAt);
    if (!isUser) {
        converted.turn = message.turn;
        if (hasPlan(message.turn))
            converted.planState = message.planState.value_or(PlanState::pending);
        converted.doneInfo = message.doneInfo;
    }
    if (message.replyTo)
        converted.replyTo = quoteOf(*message.replyTo);
    converted.reaction = message.reaction;
    converted.reactions = message.reactions;
    converted.attachments = message.attachments;
    return converted;
}

ActMessage ActMessage::merged(const ConversationMessage &message,
                              const QHash<QString, ActMessage> &known)
{
    const auto held = known.constFind(message.id);
    if (held == known.constEnd())
        return fromMessage(message);
    ActMessage merged = *held;
    // The user's message the service stores under an id of its own: that id is the one to quote,
    // react to and delete by.
    if (!merged.serverId && merged.id != message.id)
        merged.serverId = message.id;
    merged.seq = message.seq;
    merged.reaction = message.reaction;
    merged.reactions = message.reactions;
    if (message.replyTo)
        merged.replyTo = quoteOf(*message.replyTo);
    if (!message.attachments.isEmpty())
        merged.attachments = message.attachments;
    if (merged.role == Role::vesko && hasPlan(message.turn)) {
        merged.turn = message.turn;
        merged.planState = message.planState.value_or(PlanState::pending);
        merged.doneInfo = message.doneInfo;
    }
    return merged;
}

bool ActMessage::isOnService() const
{
    if (serverId)
        return true;
    return role == Role::user
        && (seq || receipt == ActReceipt::delivered || receipt == ActReceipt::read);
}

bool ActMessage::canReact() const
{
    return isOnService() && !streaming;
}

bool ActMessage::canDelete() const
{
    return role == Role::user && isOnService();
}

std::optional<QDateTime> ActMessage::staleDraftedAt(const QDateTime &openedAt) const
{
    constexpr qint64 kStaleAfterMs = 86'400'000;
    if (planState != PlanState::pending || !at.isValid())
        return std::nullopt;
    if (at.msecsTo(openedAt) > kStaleAfterMs)
        return at;
    return std::nullopt;
}

std::optional<QString> ActMessage::reactionOfPart(qint64 part) const
{
    if (reactions) {
        const auto found = reactions->constFind(QString::number(part));
        if (found == reactions->cend())
            return std::nullopt;
        return *found;
    }
    if (part == 0)
        return reaction;
    return std::nullopt;
}

void ActMessage::setReaction(const std::optional<QString> &emoji, qint64 part)
{
    QMap<QString, QString> map;
    if (reactions)
        map = *reactions;
    else if (reaction)
        map.insert(u"0"_s, *reaction);
    const QString key = QString::number(part);
    if (emoji)
        map.insert(key, *emoji);
    else
        map.remove(key);
    reactions = map;
    if (part == 0)
        reaction = emoji;
}

QList<ActMessage> ActMessage::updatingReceipts(const QList<ActMessage> &messages,
                                               std::optional<ActReceipt> to,
                                               const std::optional<QSet<QString>> &ids,
                                               const std::optional<QList<ActReceipt>> &from)
{
    QList<ActMessage> updated = messages;
    for (ActMessage &message : updated) {
        if (message.role != Role::user || !message.receipt)
            continue;
        if (ids && !ids->contains(message.id))
            continue;
        if (from && !from->contains(*message.receipt))
            continue;
        message.receipt = to;
    }
    return updated;
}

std::optional<QString> ActMessage::localId(const QString &id, const QList<ActMessage> &messages)
{
    for (const ActMessage &message : messages) {
        if (message.serverId == id || message.id == id)
            return message.id;
    }
    return std::nullopt;
}

bool ActMessage::showsTime(qsizetype index, const QList<ActMessage> &messages)
{
    if (index < 0 || index >= messages.size())
        return false;
    if (index == 0)
        return true;
    return messages.at(index).at > messages.at(index - 1).at.addSecs(600);
}

bool ActMessage::startsGroup(qsizetype index, const QList<ActMessage> &messages)
{
    if (index <= 0 || index >= messages.size())
        return true;
    if (messages.at(index).role != messages.at(index - 1).role)
        return true;
    return showsTime(index, messages);
}

QList<ActMessage> ActMessage::prependingOlder(const QList<ConversationMessage> &page,
                                              const QList<ActMessage> &messages)
{
    QSet<QString> held;
    held.reserve(messages.size());
    for (const ActMessage &message : messages)
        held.insert(message.id);
    QList<ActMessage> result;
    result.reserve(page.size() + messages.size());
    for (const ConversationMessage &message : page) {
        if (!held.contains(message.id))
            result.append(fromMessage(message));
    }
    result.append(messages);
    return result;
}

namespace {

// The ids of a page, and the page id of each client id it names.
struct PageKeys
{
    QSet<QString> ids;
    QHash<QString, QString> byClientId;

    explicit PageKeys(const QList<ConversationMessage> &page)
    {
        ids.reserve(page.size());
        for (const ConversationMessage &message : page) {
            ids.insert(message.id);
            if (message.clientId && !byClientId.contains(*message.clientId))
                byClientId.insert(*message.clientId, message.id);
        }
    }

    // The page message that a held message is, if the page holds it: by its server id; else by
    // its own id, which the service either kept for the user's message or names as its client
    // id. A user message is matched so even before its acknowledgement came in: the page proves
    // the service has it.
    std::optional<QString> match(const ActMessage &message) const
    {
        if (message.serverId)
            return ids.contains(*message.serverId) ? message.serverId : std::nullopt;
        if (message.role == ActMessage::Role::vesko && message.isLocalOnly())
            return std::nullopt;
        if (ids.contains(message.id))
            return message.id;
        if (message.role == ActMessage::Role::user) {
            const auto byClient = byClientId.constFind(message.id);
            if (byClient != byClientId.constEnd())
                return *byClient;
        }
        return std::nullopt;
    }
};

} // namespace

QList<ActMessage> ActMessage::withFirstPage(const QList<ConversationMessage> &page,
                                            const QList<ActMessage> &messages)
{
    const PageKeys keys(page);
    QHash<QString, ActMessage> known;
    QList<ActMessage> tail;
    for (const ActMessage &message : messages) {
        if (const std::optional<QString> key = keys.match(message)) {
            if (!known.contains(*key))
                known.insert(*key, message);
            continue;
        }
        tail.append(message);
    }
    QList<ActMessage> result;
    result.reserve(page.size() + tail.size());
    for (const ConversationMessage &message : page)
        result.append(merged(message, known));
    result.append(tail);
    return result;
}

QList<ActMessage> ActMessage::mergingPage(const QList<ConversationMessage> &page,
                                          const QList<ActMessage> &messages, bool hasMore)
{
    return mergingPage(page, messages, hasMore, nullptr);
}

QList<ActMessage> ActMessage::mergingPage(const ConversationPage &page,
                                          const QList<ActMessage> &messages)
{
    return mergingPage(page.messages, messages, page.hasMore, &page);
}

QList<ActMessage> ActMessage::mergingPage(const QList<ConversationMessage> &page,
                                          const QList<ActMessage> &messages, bool hasMore,
                                          const ConversationPage *read)
{
    // A held message that the page may have left out as unreadable: never taken for deleted.
    const auto mayBeLeftOut = [read](const ActMessage &message) {
        return read && read->mayHaveDropped(message.serverId.value_or(message.id));
    };
    if (page.isEmpty()) {
        if (hasMore)
            return messages;
        QList<ActMessage> local;
        std::copy_if(messages.begin(), messages.end(), std::back_inserter(local),
                     [&](const ActMessage &message) {
                         return message.isLocalOnly() || mayBeLeftOut(message);
                     });
        return local;
    }

    const PageKeys keys(page);
    qint64 smallestSeq = page.first().seq;
    std::optional<QDateTime> newestDate;
    for (const ConversationMessage &message : page) {
        smallestSeq = std::min(smallestSeq, message.seq);
        if (const auto date = NoteContent::parseNoteDate(message.createdAt);
            date && (!newestDate || *date > *newestDate))
            newestDate = date;
    }
    const std::optional<QDateTime> firstDate = NoteContent::parseNoteDate(page.first().createdAt);

    QList<ActMessage> older;
    QList<ActMessage> tail;
    QList<ActMessage> leftOut; // held messages the page may have dropped as unreadable
    QHash<QString, ActMessage> known;
    for (const ActMessage &message : messages) {
        // Ids first: a message the page holds is its page copy, whatever the two clocks say.
        if (const std::optional<QString> key = keys.match(message)) {
            if (!known.contains(*key))
                known.insert(*key, message);
            continue;
        }
        if (message.isLocalOnly()) {
            tail.append(message);
            continue;
        }
        if (message.seq) {
            if (hasMore && *message.seq < smallestSeq)
                older.append(message);
            else if (mayBeLeftOut(message))
                leftOut.append(message);
            continue;
        }
        // The last resort for a message the service has under an id the page does not show.
        if (hasMore && firstDate && message.at < *firstDate)
            older.append(message);
        else if (!(newestDate && *newestDate > message.at))
            tail.append(message);
        else if (mayBeLeftOut(message))
            leftOut.append(message);
    }

    QList<ActMessage> result = std::move(older);
    result.reserve(result.size() + page.size() + leftOut.size() + tail.size());
    qsizetype nextLeftOut = 0;
    for (const ConversationMessage &message : page) {
        // A kept message goes before the first page message that follows it.
        while (nextLeftOut < leftOut.size() && leftOut.at(nextLeftOut).seq
               && *leftOut.at(nextLeftOut).seq < message.seq)
            result.append(leftOut.at(nextLeftOut++));
        result.append(merged(message, known));
    }
    result.append(leftOut.mid(nextLeftOut));
    result.append(tail);
    return result;
}

ActMessage ActMessage::refreshingPlan(const QHash<QString, ConversationMessage> &page) const
{
    if (!serverId)
        return *this;
    const auto copy = page.constFind(*serverId);
    if (copy == page.constEnd() || !hasPlan(copy->turn))
        return *this;
    ActMessage refreshed = *this;
    refreshed.turn = copy->turn;
    refreshed.planState = copy->planState.value_or(PlanState::pending);
    refreshed.doneInfo = copy->doneInfo;
    return refreshed;
}

QList<ActMessage> ActMessage::refreshingPlans(const QList<ActMessage> &messages,
                                              const QList<ConversationMessage> &page)
{
    QHash<QString, ConversationMessage> byId;
    for (const ConversationMessage &message : page)
        byId.insert(message.id, message); // a later copy of one id wins
    QList<ActMessage> refreshed;
    refreshed.reserve(messages.size());
    for (const ActMessage &message : messages)
        refreshed.append(message.refreshingPlan(byId));
    return refreshed;
}

std::optional<qint64> ActMessage::firstServerSeq(const QList<ActMessage> &messages)
{
    for (const ActMessage &message : messages) {
        if (message.seq)
            return message.seq;
    }
    return std::nullopt;
}

qsizetype ActMessage::unseenCount(const QList<ActMessage> &messages,
                                  const std::optional<QString> &after)
{
    qsizetype start = 0;
    if (after) {
        for (qsizetype i = 0; i < messages.size(); ++i) {
            if (messages.at(i).id == *after) {
                start = i + 1;
                break;
            }
        }
    }
    return std::count_if(messages.begin() + start, messages.end(),
                         [](const ActMessage &message) { return message.role == Role::vesko; });
}

} // namespace vesko
