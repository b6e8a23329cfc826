#pragma once

#include "ask/widgets/assistant_phase.h"
#include "model/records.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vesko {

// What a chat's owner says about the row at a position: how it is drawn and which marks it
// carries. Marks are kept by position by the owner; the list only shows them.
struct ChatRowDecoration
{
    AssistantPhase phase = AssistantPhase::settled;
    QString statusLabel;
    bool copied = false;
    bool shared = false;
    bool liked = false;
    bool disliked = false;
    bool menuOpen = false;
};

// The messages of an Ask chat as the views draw them. Rows keep their identity (the message's
// id) across changes: a streamed piece changes one row's text, a question adds rows, and only
// a new chat resets the list.
class ChatMessageList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each Ask model owns its messages")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        RoleRole, // "user" or "assistant"
        TextRole,
        StatusLabelRole,
        PhaseRole, // "thinking", "streaming", "settled"
        CopiedRole,
        SharedRole,
        LikedRole,
        DislikedRole,
        MenuOpenRole,
    };
    Q_ENUM(Role)

    using Decorator = std::function<ChatRowDecoration(int index)>;

    explicit ChatMessageList(Decorator decorator, QObject *parent = nullptr);

    const QList<ChatMessage> &messages() const { return m_messages; }
    void setMessages(const QList<ChatMessage> &messages);
    int count() const { return int(m_messages.size()); }

    // The owner's marks or phases changed: every row is drawn again.
    void refreshDecorations();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    Decorator m_decorator;
    QList<ChatMessage> m_messages;
};

} // namespace vesko
