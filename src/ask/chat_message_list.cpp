#include "ask/chat_message_list.h"

namespace vesko {

ChatMessageList::ChatMessageList(Decorator decorator, QObject *parent)
    : QAbstractListModel(parent)
    , m_decorator(std::move(decorator))
{
}

void ChatMessageList::setMessages(const QList<ChatMessage> &messages)
{
    const int oldCount = count();
    // The rows both lists open with, by id; their content may have changed.
    int same = 0;
    while (same < oldCount && same < messages.size()
           && m_messages.at(same).id == messages.at(same).id)
        ++same;

    if (same < oldCount && same < messages.size()) {
        // Something in the middle was replaced: not a change the views can follow row by row.
        beginResetModel();
        m_messages = messages;
        endResetModel();
        if (oldCount != count())
            Q_EMIT countChanged();
        return;
    }

    int firstChanged = -1;
    int lastChanged = -1;
    for (int i = 0; i < same; ++i) {
        if (m_messages.at(i) != messages.at(i)) {
            m_messages[i] = messages.at(i);
            if (firstChanged < 0)
                firstChanged = i;
            lastChanged = i;
        }
    }
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(firstChanged), index(lastChanged));

    if (same < oldCount) {
        beginRemoveRows({}, same, oldCount - 1);
        m_messages.resize(same);
        endRemoveRows();
    } else if (same < messages.size()) {
        beginInsertRows({}, same, int(messages.size()) - 1);
        m_messages.append(messages.mid(same));
        endInsertRows();
    }
    if (oldCount != count())
        Q_EMIT countChanged();
}

void ChatMessageList::refreshDecorations()
{
    if (m_messages.isEmpty())
        return;
    Q_EMIT dataChanged(index(0), index(count() - 1),
                       { StatusLabelRole, PhaseRole, CopiedRole, SharedRole, LikedRole,
                         DislikedRole, MenuOpenRole });
}

int ChatMessageList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ChatMessageList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_messages.at(index.row());
    switch (role) {
    case IdRole:
        return message.id.toString(QUuid::WithoutBraces);
    case RoleRole:
        return ChatMessage::rawValue(message.role);
    case TextRole:
    case Qt::DisplayRole:
        return message.text;
    default:
        break;
    }
    const ChatRowDecoration decoration
        = m_decorator ? m_decorator(index.row()) : ChatRowDecoration();
    switch (role) {
    case StatusLabelRole:
        return decoration.statusLabel;
    case PhaseRole:
        return rawValue(decoration.phase);
    case CopiedRole:
        return decoration.copied;
    case SharedRole:
        return decoration.shared;
    case LikedRole:
        return decoration.liked;
    case DislikedRole:
        return decoration.disliked;
    case MenuOpenRole:
        return decoration.menuOpen;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatMessageList::roleNames() const
{
    return { { IdRole, "messageId" },      { RoleRole, "role" },
             { TextRole, "text" },         { StatusLabelRole, "statusLabel" },
             { PhaseRole, "phase" },       { CopiedRole, "copied" },
             { SharedRole, "shared" },     { LikedRole, "liked" },
             { DislikedRole, "disliked" }, { MenuOpenRole, "menuOpen" } };
}

} // namespace vesko
