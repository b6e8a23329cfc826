#include "act/act_messages_model.h"

#include "act/act_message_rows.h"
#include "model/conversation_formatting.h"
#include "model/note_content.h"

#include <QSet>

#include <algorithm>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

QString receiptText(const std::optional<ActReceipt> &receipt)
{
    if (!receipt)
        return {};
    switch (*receipt) {
    case ActReceipt::sending:
        return u"sending"_s;
    case ActReceipt::delivered:
        return u"delivered"_s;
    case ActReceipt::read:
        return u"read"_s;
    case ActReceipt::failed:
        return u"failed"_s;
    }
    return {};
}

QVariantList attachmentList(const QList<ConversationAttachment> &attachments)
{
    QVariantList list;
    for (const ConversationAttachment &attachment : attachments) {
        list.append(QVariantMap {
            { u"id"_s, attachment.id },
            { u"kind"_s,
              attachment.kind == ConversationAttachment::Kind::image ? u"image"_s : u"file"_s },
            { u"name"_s, attachment.name },
            { u"mime"_s, attachment.mime },
            { u"size"_s, attachment.size },
            { u"width"_s, attachment.width ? QVariant(*attachment.width) : QVariant() },
            { u"height"_s, attachment.height ? QVariant(*attachment.height) : QVariant() } });
    }
    return list;
}

QVariantMap reactionMap(const ActMessage &message)
{
    QVariantMap map;
    if (message.reactions) {
        for (auto it = message.reactions->cbegin(); it != message.reactions->cend(); ++it)
            map.insert(it.key(), it.value());
    } else if (message.reaction) {
        map.insert(u"0"_s, *message.reaction);
    }
    return map;
}

// Positions (in the old list) of a longest run of kept rows that are in the same order in both
// lists; every other kept row has moved.
QList<qsizetype> longestOrderedRun(const QList<qsizetype> &newPositions)
{
    // Patience sorting over the new positions of the kept rows, in their old order.
    QList<qsizetype> tails; // index into newPositions of the smallest tail of each length
    QList<qsizetype> previous(newPositions.size(), -1);
    for (qsizetype i = 0; i < newPositions.size(); ++i) {
        const auto at = std::lower_bound(
            tails.begin(), tails.end(), newPositions[i],
            [&](qsizetype tail, qsizetype value) { return newPositions[tail] < value; });
        const qsizetype length = at - tails.begin();
        if (length > 0)
            previous[i] = tails[length - 1];
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<qsizetype> run;
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        run.prepend(i);
    return run;
}

} // namespace

ActMessagesModel::ActMessagesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ActMessagesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

int ActMessagesModel::indexOf(const QString &id) const
{
    for (qsizetype row = 0; row < m_messages.size(); ++row) {
        if (m_messages.at(row).id == id)
            return int(row);
    }
    return -1;
}

QString ActMessagesModel::textOf(const QString &id) const
{
    const int row = indexOf(id);
    return row < 0 ? QString() : m_messages[row].text;
}

bool ActMessagesModel::canReactTo(const QString &id) const
{
    const int row = indexOf(id);
    return row >= 0 && m_messages[row].canReact();
}

QString ActMessagesModel::reactionOf(const QString &id, int part) const
{
    const int row = indexOf(id);
    if (row < 0)
        return {};
    return m_messages[row].reactionOfPart(part).value_or(QString());
}

QHash<int, QByteArray> ActMessagesModel::roleNames() const
{
    return { { IdRole, "messageId" },
             { ServerIdRole, "serverId" },
             { SeqRole, "seq" },
             { RoleRole, "role" },
             { TextRole, "text" },
             { AtRole, "at" },
             { ReceiptRole, "receipt" },
             { StreamingRole, "streaming" },
             { PlanPendingRole, "planPending" },
             { HasPlanRole, "hasPlan" },
             { PlanStateRole, "planState" },
             { PlanTitleRole, "planTitle" },
             { PlanOutputRole, "planOutput" },
             { ReplyToIdRole, "replyToId" },
             { ReplyToRoleRole, "replyToRole" },
             { ReplyToTextRole, "replyToText" },
             { ReactionsRole, "reactions" },
             { AttachmentsRole, "attachments" },
             { CanReactRole, "canReact" },
             { CanDeleteRole, "canDelete" },
             { ShowsTimeHeaderRole, "showsTimeHeader" },
             { TimeHeaderRole, "timeHeader" },
             { TopSpacingRole, "topSpacing" },
             { BubblePartsRole, "bubbleParts" },
             { AttachmentReactionRole, "attachmentReaction" },
             { FirstPartInsetRole, "firstPartInset" },
             { ReceiptLineRole, "receiptLine" },
             { DoneTextRole, "doneText" },
             { DoneLinksRole, "doneLinks" },
             { DoneNoteIdRole, "doneNoteId" },
             { DraftedAtRole, "draftedAt" } };
}

QVariant ActMessagesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ActMessage &message = m_messages.at(index.row());
    switch (role) {
    case IdRole:
        return message.id;
    case ServerIdRole:
        return message.serverId.value_or(QString());
    case SeqRole:
        return message.seq ? QVariant(*message.seq) : QVariant();
    case RoleRole:
        return message.role == ActMessage::Role::user ? u"user"_s : u"vesko"_s;
    case Qt::DisplayRole:
    case TextRole:
        return message.text;
    case AtRole:
        return message.at;
    case ReceiptRole:
        return receiptText(message.receipt);
    case StreamingRole:
        return message.streaming;
    case PlanPendingRole:
        return message.planPending;
    case HasPlanRole:
        return message.turn && message.turn->plan.has_value();
    case PlanStateRole:
        return message.planState ? rawValue(*message.planState) : QString();
    case PlanTitleRole:
        return message.turn && message.turn->plan ? message.turn->plan->title : QString();
    case PlanOutputRole:
        if (!message.turn || !message.turn->plan)
            return QVariantMap();
        return message.turn->plan->output.toJson().toVariantMap();
    case ReplyToIdRole:
        return message.replyTo ? message.replyTo->id : QString();
    case ReplyToRoleRole:
        if (!message.replyTo)
            return QString();
        return message.replyTo->role == ActMessage::Role::user ? u"user"_s : u"vesko"_s;
    case ReplyToTextRole:
        return message.replyTo ? message.replyTo->text : QString();
    case ReactionsRole:
        return reactionMap(message);
    case AttachmentsRole:
        return attachmentList(message.attachments);
    case CanReactRole:
        return message.canReact();
    case CanDeleteRole:
        return message.canDelete();
    case ShowsTimeHeaderRole:
        return neighbourlyOf(message).showsTimeHeader;
    case TimeHeaderRole:
        return ConversationFormatting::relativeTimeLabel(
            message.at, QDateTime::currentDateTimeUtc(), NoteContent::NoteCalendar::current());
    case TopSpacingRole:
        return neighbourlyOf(message).topSpacing;
    case BubblePartsRole: {
        QVariantList parts;
        const QStringList texts = ActMessageRows::messageBubbleParts(message);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const int part = ActMessageRows::reactionPart(message, int(i));
            parts.append(QVariantMap {
                { u"text"_s, texts[i] },
                { u"part"_s, part },
                { u"reaction"_s, message.reactionOfPart(part).value_or(QString()) } });
        }
        return parts;
    }
    case AttachmentReactionRole:
        if (message.attachments.isEmpty())
            return QString();
        return message.reactionOfPart(0).value_or(QString());
    case FirstPartInsetRole:
        return ActMessageRows::firstPartInset(message, neighbourlyOf(message).topSpacing);
    case ReceiptLineRole:
        return neighbourlyOf(message).receiptLine;
    case DoneTextRole:
        if (message.planState != PlanState::done)
            return QString();
        return ActMessageRows::doneText(message).value_or(QString());
    case DoneLinksRole: {
        QVariantList links;
        if (message.doneInfo && message.turn && message.turn->plan) {
            for (const ConversationFormatting::DoneLink &link :
                 ConversationFormatting::doneLinks(*message.doneInfo, message.turn->plan->output))
                links.append(QVariantMap { { u"title"_s, link.title }, { u"url"_s, link.url } });
        }
        return links;
    }
    case DoneNoteIdRole:
        return message.doneInfo ? message.doneInfo->noteId.value_or(QString()) : QString();
    case DraftedAtRole:
        if (const std::optional<QDateTime> at = message.staleDraftedAt(m_openedAt))
            return *at;
        return {};
    default:
        return {};
    }
}

QHash<QString, ActMessagesModel::Neighbourly> ActMessagesModel::neighbourly() const
{
    QHash<QString, Neighbourly> values;
    values.reserve(m_messages.size());
    for (qsizetype i = 0; i < m_messages.size(); ++i)
        values.insert(m_messages[i].id,
                      { ActMessage::showsTime(i, m_messages),
                        ActMessageRows::topSpacing(i, m_messages),
                        ActMessageRows::receiptLine(i, m_messages) });
    return values;
}

void ActMessagesModel::setMessages(QList<ActMessage> messages)
{
    applyMessages(std::move(messages));
    // A new message moves the receipt off the one before it; a removed one can start a group.
    // Rows read these values by id while they moved (a new row read the defaults): every row
    // whose value differs from what it read is reported.
    const QHash<QString, Neighbourly> before = std::exchange(m_neighbourly, neighbourly());
    for (qsizetype row = 0; row < m_messages.size(); ++row) {
        const QString &id = m_messages[row].id;
        if (!(before.value(id) == m_neighbourly.value(id))) {
            const QModelIndex changed = index(int(row));
            Q_EMIT dataChanged(
                changed, changed,
                { ShowsTimeHeaderRole, TopSpacingRole, ReceiptLineRole, FirstPartInsetRole });
        }
    }
}

void ActMessagesModel::replaceAll(QList<ActMessage> messages)
{
    const bool countChanges = messages.size() != m_messages.size();
    beginResetModel();
    m_messages = std::move(messages);
    m_neighbourly = neighbourly();
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void ActMessagesModel::applyMessages(QList<ActMessage> messages)
{
    const qsizetype oldCount = m_messages.size();

    // The common case of a streamed event: the rows shown are the start of the new list (a
    // receipt or a reply changed, a bubble was added at the end).
    qsizetype common = 0;
    const qsizetype shorter = std::min(oldCount, messages.size());
    while (common < shorter && m_messages.at(common).id == messages.at(common).id)
        ++common;
    if (common == oldCount) {
        for (qsizetype row = 0; row < common; ++row) {
            if (!(m_messages.at(row) == messages.at(row))) {
                m_messages[row] = messages.at(row);
                const QModelIndex changed = index(int(row));
                Q_EMIT dataChanged(changed, changed);
            }
        }
        if (messages.size() > oldCount) {
            beginInsertRows({}, int(oldCount), int(messages.size() - 1));
            m_messages.append(messages.mid(oldCount));
            endInsertRows();
            Q_EMIT countChanged();
        }
        return;
    }

    // Rows are matched by id; a list that repeats an id cannot be matched row by row.
    QHash<QString, qsizetype> newPosition;
    newPosition.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (newPosition.contains(messages.at(i).id)) {
            replaceAll(std::move(messages));
            return;
        }
        newPosition.insert(messages.at(i).id, i);
    }
    QSet<QString> oldIds;
    oldIds.reserve(m_messages.size());
    for (const ActMessage &message : std::as_const(m_messages)) {
        if (oldIds.contains(message.id)) {
            replaceAll(std::move(messages));
            return;
        }
        oldIds.insert(message.id);
    }

    // 1. Rows that leave: those whose id is gone, and kept rows out of order (they leave here
    //    and come back in step 2 at their new place).
    QList<qsizetype> keptOld;
    QList<qsizetype> keptNewPositions;
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        const auto found = newPosition.constFind(m_messages.at(i).id);
        if (found != newPosition.constEnd()) {
            keptOld.append(i);
            keptNewPositions.append(*found);
        }
    }
    QList<bool> stays(m_messages.size(), false);
    for (qsizetype runIndex : longestOrderedRun(keptNewPositions))
        stays[keptOld[runIndex]] = true;
    for (qsizetype end = m_messages.size(); end > 0;) {
        if (stays[end - 1]) {
            --end;
            continue;
        }
        qsizetype start = end - 1;
        while (start > 0 && !stays[start - 1])
            --start;
        beginRemoveRows({}, int(start), int(end - 1));
        m_messages.remove(start, end - start);
        endRemoveRows();
        end = start;
    }

    // 2. Rows that arrive, in runs, each at its place in the new list. What stays is in the new
    //    list's order, so walking the new list places every run between its neighbours.
    qsizetype row = 0;
    for (qsizetype i = 0; i < messages.size();) {
        if (row < m_messages.size() && m_messages.at(row).id == messages.at(i).id) {
            if (!(m_messages.at(row) == messages.at(i))) {
                m_messages[row] = messages.at(i);
                const QModelIndex changed = index(int(row));
                Q_EMIT dataChanged(changed, changed);
            }
            ++row;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < messages.size()
               && !(row < m_messages.size() && m_messages.at(row).id == messages.at(end).id))
            ++end;
        beginInsertRows({}, int(row), int(row + (end - i) - 1));
        m_messages.insert(row, end - i, ActMessage());
        for (qsizetype k = i; k < end; ++k)
            m_messages[row + (k - i)] = messages.at(k);
        endInsertRows();
        row += end - i;
        i = end;
    }
    Q_ASSERT(m_messages.size() == messages.size());
    if (m_messages.size() != oldCount)
        Q_EMIT countChanged();
}

} // namespace vesko
