#pragma once

#include "http_server.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vesko::devservice {

// Ask on the development service: "POST /api/notes/{id or all}/chat" answers a question over the
// notes in scope as an event stream (a conversation event when the exchange is kept, then the
// answer in small pieces, each a moment apart, then "[DONE]"), written from the notes themselves
// in the chat's Markdown: a heading, a list and bold text. "/api/conversations" lists the kept
// conversations, pages their messages, renames and deletes them. Everything lives in memory.
class DevAsk : public QObject
{
    Q_OBJECT
public:
    // The notes a user may ask about, newest first.
    using NotesOf = std::function<QList<QJsonObject>(const QString &userId)>;

    struct Options
    {
        // Characters per streamed piece, and the pause before each piece.
        int pieceSize = 18;
        std::chrono::milliseconds pieceGap { 35 };
        // Give each user the saved chats of fixtures/ask_conversations.json.
        bool seedChats = false;
    };

    DevAsk(NotesOf notes, Options options, QObject *parent = nullptr);

    void chat(const HttpRequest &request, const QString &userId, const QString &noteId,
              const HttpResponder &respond);
    // Requests under "/api/conversations".
    void conversations(const HttpRequest &request, const QString &userId,
                       const HttpResponder &respond);

    // The answer to a question over some notes (for tests).
    static QString answer(const QString &question, const QList<QJsonObject> &notes);

private:
    struct Conversation
    {
        QString id;
        QString userId;
        QString title;
        QJsonObject scope;
        QString createdAt;
        QString lastMessageAt;
        QList<QJsonObject> messages;
    };

    // The saved chats of tools/devservice/fixtures/ask_conversations.json, given once to each
    // user so that the history shows every age group.
    void seedConversations(const QString &userId);
    QJsonObject summary(const Conversation &conversation) const;
    QJsonObject addMessage(Conversation &conversation, const QString &role, const QString &text);
    Conversation *owned(const QString &userId, const QString &id);

    NotesOf m_notes;
    Options m_options;
    QHash<QString, Conversation> m_conversations;
    QSet<QString> m_seeded;
    int m_nextConversation = 1;
    int m_nextMessage = 1;
};

} // namespace vesko::devservice
