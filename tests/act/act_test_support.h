#pragma once

#include "act/act_composer_model.h"
#include "act/act_plan_runner.h"
#include "act/act_thread_model.h"
#include "act/act_thread_scroll.h"
#include "act/act_turn_runner.h"
#include "connections/integrations_model.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "service/service_test_support.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace vesko::test {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// One "data:" event of the Act stream.
inline QByteArray sse(const QJsonObject &event)
{
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}
inline QByteArray ackEvent(const QStringList &ids)
{
    return sse({ { "type", "ack" }, { "ids", QJsonArray::fromStringList(ids) } });
}
inline QByteArray replyEvent(const QString &text)
{
    return sse({ { "type", "reply" }, { "text", text } });
}
inline QByteArray planStartedEvent()
{
    return sse({ { "type", "plan_started" } });
}
inline QByteArray replyResetEvent()
{
    return sse({ { "type", "reply_reset" } });
}
inline QByteArray errorEvent(const QString &message)
{
    return sse({ { "type", "error" }, { "message", message } });
}
inline QJsonObject notePlan(const QString &title = u"Decisions"_s)
{
    return { { "title", "Save a note" },
             { "output",
               QJsonObject { { "kind", "note" }, { "title", title }, { "body", "- Ship it" } } } };
}
inline QByteArray turnEvent(const QString &reply, const QString &messageId,
                            const std::optional<QJsonObject> &plan = std::nullopt)
{
    QJsonObject turn { { "reply", reply } };
    if (plan)
        turn.insert("plan", *plan);
    return sse({ { "type", "turn" },
                 { "turn", turn },
                 { "messageId", messageId },
                 { "createdAt", "2026-03-04T15:00:00Z" } });
}

// A message as a page of the thread holds it; minutes count from 15:00 on the test's day.
inline QJsonObject pageRow(const QString &id, const QString &role, qint64 seq, int minute,
                           const QJsonObject &more = {})
{
    QJsonObject row { { "id", id },
                      { "conversationId", "act-u-1" },
                      { "seq", seq },
                      { "role", role },
                      { "text", QString(role + u" "_s + id) },
                      { "createdAt",
                        QDateTime(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc())
                            .addSecs(minute * 60)
                            .toString(Qt::ISODate) } };
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}
inline FakeReply page(const QJsonArray &rows, bool hasMore = false)
{
    return FakeReply::json(200, QJsonObject { { "messages", rows }, { "hasMore", hasMore } });
}

inline QStringList idsOf(const QList<ActMessage> &messages)
{
    QStringList ids;
    for (const ActMessage &message : messages)
        ids.append(message.id);
    return ids;
}

// A thread model over a real store whose client talks to the loopback fake service. Every wait
// of the model runs on the test's clock. Replies of the agent's stream come, one per request,
// from `agentReplies`; without one queued, a request stalls.
class ActTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setRootsForTesting(m_dir.filePath("support"), m_dir.filePath("tmp"));
        defaults = std::make_unique<UserDefaults>(m_dir.filePath("defaults.ini"));
        service.on("GET", "/api/user/settings",
                   FakeReply::json(200, QJsonObject { { "settings", QJsonObject() } }));
        service.on("GET", "/api/agent", FakeReply::json(200, QJsonObject { { "ok", true } }));
        service.on(
            "GET", "/api/integrations",
            FakeReply::json(
                200, QJsonObject { { "accounts", QJsonArray() }, { "tools", QJsonArray() } }));
        service.on("GET", "/api/agent/thread", page({}));
        service.on("POST", "/api/agent", [this](const RecordedRequest &) {
            if (agentReplies.isEmpty())
                return FakeReply::stall();
            return agentReplies.takeFirst();
        });

        makeStore();
        model = new ActThreadModel(&clock);
    }

    void TearDown() override
    {
        delete model.data();
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

public:
    // The account's store, as a start of the application makes it: one made again finds what an
    // earlier one left in the account's folder.
    void makeStore()
    {
        WorkspaceStore::Environment environment;
        environment.clock = &clock;
        environment.defaults = defaults.get();
        environment.calendar.timeZone = QTimeZone::utc();
        VeskoUser user;
        user.id = u"u-1"_s;
        user.email = u"ada@example.com"_s;
        user.displayName = u"Ada"_s;
        store = std::make_unique<WorkspaceStore>(
            user, u"secret-token"_s, APIConfiguration { service.baseUrl() }, environment);
        integrations = new IntegrationsModel(store->api(), {}, &clock, store.get());
        store->setIntegrations(integrations);
    }

    // Starts the model on a first page of these rows and waits for it.
    void startOn(const QJsonArray &rows, bool hasMore = false)
    {
        service.on("GET", "/api/agent/thread", page(rows, hasMore));
        model->start(store.get());
        ASSERT_TRUE(waitUntil([&] { return model->loaded(); }));
    }

    QList<RecordedRequest> requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : service.requests()) {
            if (request.method == method && request.path == path)
                found.append(request);
        }
        return found;
    }
    // The ids of the user messages each agent request carried, in order.
    QList<QStringList> agentBatches() const
    {
        QList<QStringList> batches;
        for (const RecordedRequest &request : requestsTo("POST", "/api/agent")) {
            QStringList ids;
            for (const QJsonValue &item : request.json().value("messages").toArray())
                ids.append(item.toObject().value("id").toString());
            batches.append(ids);
        }
        return batches;
    }

    // Queues the next turn's stream and returns the handle that writes it.
    std::shared_ptr<LiveBody> nextStream()
    {
        auto body = std::make_shared<LiveBody>();
        agentReplies.append(FakeReply::liveEvents(body));
        m_streams.append(body);
        return body;
    }
    // Waits until `count` turns have been requested and the newest one's stream is open.
    bool turnStarted(qsizetype count)
    {
        return waitUntil([&] {
            return agentBatches().size() == count
                && (m_streams.size() < count || m_streams.at(count - 1)->isOpen());
        });
    }
    bool idle()
    {
        return waitUntil([&] {
            return model->turns()->phase() == ActTurnRunner::Phase::idle
                && !model->turns()->outbox().inFlight;
        });
    }

    const ActMessage *message(const QString &id) const
    {
        for (const ActMessage &message : model->messages()) {
            if (message.id == id)
                return &message;
        }
        return nullptr;
    }
    // The id of the last user message sent.
    QString lastUserId() const
    {
        for (qsizetype i = model->messages().size() - 1; i >= 0; --i) {
            if (model->messages().at(i).role == ActMessage::Role::user)
                return model->messages().at(i).id;
        }
        return {};
    }

    static bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = 5s)
    {
        return spinUntil(done, timeout);
    }
    // Lets queued work run without waiting for anything in particular.
    static void settle(std::chrono::milliseconds time = 50ms)
    {
        spinUntil([] { return false; }, time);
    }

    QTemporaryDir m_dir;
    ManualClock clock { QDateTime(QDate(2026, 3, 4), QTime(15, 30), QTimeZone::utc()) };
    std::unique_ptr<UserDefaults> defaults;
    FakeService service;
    QList<FakeReply> agentReplies;
    QList<std::shared_ptr<LiveBody>> m_streams;
    std::unique_ptr<WorkspaceStore> store;
    IntegrationsModel *integrations = nullptr;
    QPointer<ActThreadModel> model;
};

// A folder on PATH whose "xdg-open" records what it was asked to open and exits with the status
// the test sets, standing in for the desktop's opener. Held, it stays running after recording
// (as the opener does without a desktop, running the mail app in its place) until let go, or for
// ten seconds at most.
class StubOpener
{
public:
    StubOpener()
    {
        m_previousPath = qgetenv("PATH");
        const QString script = m_dir.filePath("xdg-open");
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        // The status is read before the address is recorded: once a test sees the address, the
        // status it sets next is for the next call.
        file.write("#!/bin/sh\n"
                   "dir=\"$(dirname \"$0\")\"\n"
                   "status=\"$(cat \"$dir/status\" 2>/dev/null || echo 0)\"\n"
                   "printf '%s\\n' \"$1\" >> \"$dir/opened\"\n"
                   "i=0\n"
                   "while [ -e \"$dir/hold\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                   "exit \"$status\"\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ExeOwner);
        setStatus(0);
        qputenv("PATH", m_dir.path().toUtf8() + ':' + m_previousPath);
    }
    ~StubOpener() { qputenv("PATH", m_previousPath); }

    void setStatus(int status)
    {
        QFile file(m_dir.filePath("status"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QByteArray::number(status));
    }
    void hold(bool held)
    {
        QFile file(m_dir.filePath("hold"));
        if (held)
            file.open(QIODevice::WriteOnly);
        else
            file.remove();
    }
    QStringList opened() const
    {
        QFile file(m_dir.filePath("opened"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previousPath;
};

} // namespace vesko::test
