#pragma once

#include "dev_plan_results.h"
#include "http_server.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace vesko::devservice {

// The Act agent on loopback: each user's one thread, stored messages with sequence numbers, a
// canned agent that answers a batch of messages as an event stream (an acknowledgement, reply
// text, the start of a plan and the final turn, a moment apart), plan states, reactions,
// deletion, execution of plans and attachments.
//
// The agent's plan follows the words of the last message: "email" or "mail" drafts an e-mail,
// "note" a saved note, "meeting", "invite" or "calendar" an invitation, "task" or "todo" tasks,
// "slack" a Slack message; anything else gets a reply without a plan. A message holding
// "#fail-before-ack" makes the stream fail before its acknowledgement, "#fail" after it.
class DevAgent : public QObject
{
    Q_OBJECT

public:
    // `delayMs` spaces the stream's events and delays an execution, so that a client's
    // "thinking" and "working" can be seen.
    explicit DevAgent(int delayMs, QObject *parent = nullptr);

    // Requests under "/api/agent" of a signed-in user.
    void api(const HttpRequest &request, const QString &userId, const HttpResponder &respond);

    // Fills a user's thread before the first request of that user reaches it.
    using Seeder = std::function<void(DevAgent &agent, const QString &userId)>;
    void setSeeder(Seeder seeder) { m_seeder = std::move(seeder); }
    // For seeders: keeps a file of the user and returns its record under a new id, and appends a
    // message made at `createdAt` and returns it with its new id and sequence number.
    QJsonObject addAttachment(const QString &userId, QJsonObject record, const QByteArray &data);
    QJsonObject addMessage(const QString &userId, QJsonObject message, const QDateTime &createdAt);

private:
    struct Attachment
    {
        QJsonObject record;
        QByteArray data;
        QString userId;
    };

    void thread(const HttpRequest &request, const QString &userId, const HttpResponder &respond);
    void stream(const HttpRequest &request, const QString &userId, const HttpResponder &respond);
    void patchMessage(const HttpRequest &request, const QString &userId, const QString &id,
                      const HttpResponder &respond);
    void deleteMessage(const QString &userId, const QString &id, const HttpResponder &respond);
    void execute(const HttpRequest &request, const QString &userId, const QString &id,
                 const HttpResponder &respond);
    void upload(const HttpRequest &request, const QString &userId, const HttpResponder &respond);
    void download(const QString &userId, const QString &id, const HttpResponder &respond);

    // The message with this id in the user's thread, or null.
    QJsonObject *message(const QString &userId, const QString &id);
    QJsonObject store(const QString &userId, QJsonObject message);

    int m_delayMs;
    QHash<QString, QList<QJsonObject>> m_threads; // by user, oldest first
    QHash<QString, Attachment> m_attachments;
    DevPlanResults m_results;
    qint64 m_sequence = 0;
    int m_nextId = 1;
    Seeder m_seeder;
    QSet<QString> m_seeded;
};

} // namespace vesko::devservice
