#pragma once

#include "model/act_message.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The Act thread as the screen's list: one row per message, oldest first. A new list is compared
// with the one shown by message id, and only the rows that were removed, inserted or changed are
// reported, so that a streamed event never rebuilds the whole list.
class ActMessagesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Act thread model owns its messages")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        ServerIdRole,
        SeqRole,
        RoleRole, // "user" or "vesko"
        TextRole,
        AtRole,
        ReceiptRole, // "sending", "delivered", "read", "failed" or empty
        StreamingRole,
        PlanPendingRole,
        HasPlanRole,
        PlanStateRole, // "pending", "done", "cancelled" or empty
        PlanTitleRole,
        PlanOutputRole, // the plan's output as its JSON object, for the plan card to edit
        ReplyToIdRole,
        ReplyToRoleRole,
        ReplyToTextRole,
        ReactionsRole, // part index in decimal -> emoji
        AttachmentsRole, // list of {id, kind, name, mime, size, width, height}
        CanReactRole,
        CanDeleteRole,
        // What the thread screen's row shows.
        ShowsTimeHeaderRole,
        TimeHeaderRole, // "Today 3:07 PM"
        TopSpacingRole, // 14 at the start of a group, else 3
        BubblePartsRole, // list of {text, part, reaction}: part numbers count attachments as 0
        AttachmentReactionRole, // the reaction of part 0 when the message has attachments
        FirstPartInsetRole,
        ReceiptLineRole, // "failed", "Delivered", "Read" or empty
        DoneTextRole, // the done summary of a carried-out plan, or empty
        DoneLinksRole, // list of {title, url}
        DoneNoteIdRole,
        DraftedAtRole, // a stale pending plan's date, else undefined
    };
    Q_ENUM(Role)

    explicit ActMessagesModel(QObject *parent = nullptr);

    const QList<ActMessage> &messages() const { return m_messages; }
    // Shows the new list, reporting row by row what differs from the one shown, and the rows
    // whose look depends on their neighbours when a neighbour changed it.
    void setMessages(QList<ActMessage> messages);
    // The date a stale plan's card names is counted from this moment.
    void setOpenedAt(const QDateTime &openedAt) { m_openedAt = openedAt; }

    int count() const { return int(m_messages.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of a message id; -1 when none.
    Q_INVOKABLE int indexOf(const QString &id) const;
    // What the message menu reads of a message: its whole text, whether it can be reacted to,
    // and the emoji on one of its parts (empty when none or when the message is gone).
    Q_INVOKABLE QString textOf(const QString &id) const;
    Q_INVOKABLE bool canReactTo(const QString &id) const;
    Q_INVOKABLE QString reactionOf(const QString &id, int part) const;

Q_SIGNALS:
    void countChanged();

private:
    struct Neighbourly
    {
        bool showsTimeHeader = false;
        double topSpacing = 0;
        QString receiptLine;
        friend bool operator==(const Neighbourly &, const Neighbourly &) = default;
    };

    void applyMessages(QList<ActMessage> messages);
    void replaceAll(QList<ActMessage> messages);
    // By message id: while rows move, a row reads what it read before at any position.
    QHash<QString, Neighbourly> neighbourly() const;
    Neighbourly neighbourlyOf(const ActMessage &message) const
    {
        return m_neighbourly.value(message.id);
    }

    QList<ActMessage> m_messages;
    QHash<QString, Neighbourly> m_neighbourly;
    QDateTime m_openedAt = QDateTime::currentDateTimeUtc();
};

} // namespace vesko
