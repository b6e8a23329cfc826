#include "act/act_thread_model.h"
#include "act/plan_card_model.h"
#include "connections/integrations_model.h"
#include "model/agent_records.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_Ask_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TranscriptPlugin)

using namespace vesko;

// The plan cards' test bench: a loopback service that answers the connections list and the
// tool directories as a test scripts them, a connections model over it, and cards made from a
// plan's JSON. What a card hands on (approve, copy, cancel, connect, open) is recorded here.
class PlanFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool integrationsLoaded READ integrationsLoaded NOTIFY recorded)
    Q_PROPERTY(QVariantList events READ events NOTIFY recorded)
    Q_PROPERTY(int directoryRequests READ directoryRequests NOTIFY recorded)

public:
    PlanFixture()
        : m_api(APIConfiguration { m_service.baseUrl() }, QStringLiteral("t0k"), &m_clock)
    {
        reset();
    }

    bool integrationsLoaded() const { return m_integrations->loaded(); }
    QVariantList events() const { return m_events; }
    int directoryRequests() const
    {
        return int(std::count_if(m_service.requests().cbegin(), m_service.requests().cend(),
                                 [](const test::RecordedRequest &request) {
                                     return request.path.endsWith("/directory");
                                 }));
    }

    // A fresh connections model that has not loaded; recorded events are forgotten.
    Q_INVOKABLE void reset()
    {
        qDeleteAll(m_cards);
        m_cards.clear();
        m_integrations
            = std::make_unique<IntegrationsModel>(&m_api, IntegrationsModel::WebAuth {}, &m_clock);
        connect(m_integrations.get(), &IntegrationsModel::loadedChanged, this,
                &PlanFixture::recorded);
        m_events.clear();
        Q_EMIT recorded();
    }
    // Loads the connections list from the given body (a 500 when `fails`).
    Q_INVOKABLE void loadIntegrations(const QJsonObject &body, bool fails = false)
    {
        m_service.on("GET", "/api/integrations",
                     fails ? test::FakeReply::json(500, QJsonObject {})
                           : test::FakeReply::json(200, body));
        [](IntegrationsModel *model) -> QCoro::Task<> {
            co_await model->load();
        }(m_integrations.get());
    }
    Q_INVOKABLE void serveDirectory(const QString &toolId, const QJsonObject &body)
    {
        m_service.on("GET", ("/api/integrations/tools/" + toolId + "/directory").toUtf8(),
                     test::FakeReply::json(200, body));
    }
    Q_INVOKABLE vesko::ActPlanCardModel *card(const QJsonObject &plan)
    {
        auto *made = new ActPlanCardModel(QStringLiteral("m-%1").arg(m_cards.size() + 1),
                                          AgentPlan::read(plan), m_integrations.get(), this);
        QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
        made->setClock(&m_clock);
        const auto record = [this](const QString &kind, const QVariant &value) {
            m_events.append(QVariantMap { { QStringLiteral("kind"), kind },
                                          { QStringLiteral("value"), value } });
            Q_EMIT recorded();
        };
        connect(made, &ActPlanCardModel::approveRequested, this,
                [record](const AgentOutput &output) { record("approve", output.toJson()); });
        connect(made, &ActPlanCardModel::copyRequested, this,
                [record](const AgentOutput &output) { record("copy", output.toJson()); });
        connect(made, &ActPlanCardModel::cancelRequested, this, [record] { record("cancel", {}); });
        connect(made, &ActPlanCardModel::connectCalendarRequested, this,
                [record](IntegrationProvider provider) { record("connect", rawValue(provider)); });
        connect(made, &ActPlanCardModel::connectToolRequested, this,
                [record](ToolProvider provider, bool again) {
                    record(again ? "reconnect" : "connectTool", rawValue(provider));
                });
        connect(made, &ActPlanCardModel::openNoteRequested, this,
                [record](const QString &id) { record("openNote", id); });
        connect(made, &ActPlanCardModel::openUrlRequested, this,
                [record](const QUrl &url) { record("openUrl", url.toString()); });
        m_cards.append(made);
        return made;
    }
    // The thread's side of a card: its plan state, and the outcome of a done plan.
    Q_INVOKABLE void setState(vesko::ActPlanCardModel *card, const QString &state)
    {
        if (const std::optional<PlanState> known = planStateFromRawValue(state))
            card->setState(*known);
    }
    Q_INVOKABLE void finish(vesko::ActPlanCardModel *card, const QJsonObject &info)
    {
        card->setState(PlanState::done);
        card->setDoneInfo(PlanDoneInfo::read(info));
    }
    Q_INVOKABLE void setWorking(vesko::ActPlanCardModel *card, bool working)
    {
        card->setWorking(working);
    }
    // Where a render of the named card state goes, in the build tree.
    Q_INVOKABLE QString shotPath(const QString &name) const
    {
        QDir().mkpath(QStringLiteral(VESKO_PLAN_SHOTS));
        return QStringLiteral(VESKO_PLAN_SHOTS "/") + name + QStringLiteral(".png");
    }
    // The card's working copy, as the output's JSON.
    Q_INVOKABLE QJsonObject outputOf(vesko::ActPlanCardModel *card) const
    {
        return card ? card->output().toJson() : QJsonObject {};
    }

Q_SIGNALS:
    void recorded();

private:
    test::FakeService m_service;
    ManualClock m_clock { QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone::utc()) };
    WorkspaceAPI m_api;
    std::unique_ptr<IntegrationsModel> m_integrations;
    QList<ActPlanCardModel *> m_cards;
    QVariantList m_events;
};

// The thread screen with its plan cards: a real store and thread model against a loopback service
// that serves the thread's first page, an empty connections list, and records what it is sent.
// An execution is answered as done, with the output it carried.
class PlanThreadFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store NOTIFY storeChanged)

public:
    PlanThreadFixture()
    {
        AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                     m_dir.filePath(QStringLiteral("tmp")));
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("d.ini")));
        m_service.otherwise([](const test::RecordedRequest &request) {
            const QString path = QString::fromLatin1(request.path);
            if (request.method == "GET" && path == QLatin1String("/api/integrations"))
                return test::FakeReply::json(200, connections());
            if (request.method == "POST" && path.startsWith(QLatin1String("/api/agent/messages/"))
                && path.endsWith(QLatin1String("/execute"))) {
                const QString id = path.section(QLatin1Char('/'), 4, 4);
                QJsonObject turn { { "reply", "Done." },
                                   { "plan",
                                     QJsonObject {
                                         { "title", "Post to Slack" },
                                         { "sources", QJsonArray() },
                                         { "steps", QJsonArray() },
                                         { "output", request.json().value("output") } } } };
                QJsonObject done { { "label", "Posted to #general" },
                                   { "url", "https://chat.example.com/archives/C1" } };
                return test::FakeReply::json(
                    200,
                    QJsonObject { { "success", true },
                                  { "message",
                                    QJsonObject { { "id", id },
                                                  { "conversationId", "act-u-1" },
                                                  { "role", "assistant" },
                                                  { "text", "Here is the message." },
                                                  { "turn", turn },
                                                  { "planState", "done" },
                                                  { "doneInfo", done } } } });
            }
            if (request.method == "POST" && path == QLatin1String("/api/agent"))
                return test::FakeReply::stall();
            return test::FakeReply::json(200, QJsonObject { { "ok", true } });
        });
    }

    WorkspaceStore *store() const { return m_store.get(); }

    // A Slack workspace that can post; no calendar account.
    static QJsonObject connections()
    {
        const QJsonObject slack {
            { "id", "tool-slack" },     { "provider", "slack" },
            { "category", "chat" },     { "workspace", QJsonObject { { "name", "HQ" } } },
            { "status", "active" },     { "isDefault", true },
            { "access", "read_write" }, { "connectedAt", "2026-01-07T09:00:00Z" }
        };
        return {
            { "accounts", QJsonArray() },
            { "providers", QJsonObject { { "google", QJsonObject { { "configured", true } } } } },
            { "tools", QJsonArray { slack } },
            { "toolProviders", QJsonObject { { "slack", QJsonObject { { "configured", true } } } } }
        };
    }

    // A fresh store whose thread's first page holds `rows` (the service's JSON).
    Q_INVOKABLE void reset(const QVariantList &rows)
    {
        m_service.on(
            "GET", "/api/agent/thread",
            test::FakeReply::json(200,
                                  QJsonObject { { "messages", QJsonArray::fromVariantList(rows) },
                                                { "hasMore", false } }));
        VeskoUser user;
        user.id = QStringLiteral("u-1");
        user.email = QStringLiteral("ada@example.com");
        user.displayName = QStringLiteral("Ada Lovelace");
        WorkspaceStore::Environment environment;
        environment.defaults = m_defaults.get();
        m_store = std::make_unique<WorkspaceStore>(
            user, QStringLiteral("token"), APIConfiguration { m_service.baseUrl() }, environment);
        m_store->setIntegrations(
            new IntegrationsModel(m_store->api(), {}, &m_store->clock(), m_store.get()));
        m_since = m_service.requests().size();
        Q_EMIT storeChanged();
    }

    Q_INVOKABLE vesko::ActThreadModel *newThread() { return new ActThreadModel(this); }

    // The JSON bodies the service received since the last reset, for a method and a path that
    // starts and ends so.
    Q_INVOKABLE QVariantList received(const QString &method, const QString &prefix,
                                      const QString &suffix = {}) const
    {
        QVariantList bodies;
        const QList<test::RecordedRequest> &requests = m_service.requests();
        for (qsizetype i = m_since; i < requests.size(); ++i) {
            const test::RecordedRequest &request = requests[i];
            const QString path = QString::fromLatin1(request.path);
            if (request.method == method.toLatin1() && path.startsWith(prefix)
                && path.endsWith(suffix))
                bodies.append(request.json().toVariantMap());
        }
        return bodies;
    }

Q_SIGNALS:
    void storeChanged();

private:
    QTemporaryDir m_dir;
    test::FakeService m_service;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<WorkspaceStore> m_store;
    qsizetype m_since = 0;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterSingletonInstance("PlanTest", 1, 0, "PlanFixture", new PlanFixture);
        qmlRegisterSingletonInstance("PlanTest", 1, 0, "PlanThreadFixture", new PlanThreadFixture);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(act_plans, Setup)

#include "plan_qml_main.moc"
