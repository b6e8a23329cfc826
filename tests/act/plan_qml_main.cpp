#include "act/plan_card_model.h"
#include "connections/integrations_model.h"
#include "model/agent_records.h"
#include "platform/clock.h"
#include "service/workspace_api.h"
#include "support/fake_service.h"

#include <QDir>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QTimeZone>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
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
    Q_INVOKABLE QJsonObject draftOf(vesko::ActPlanCardModel *card) const
    {
        return card ? card->draft().toJson() : QJsonObject {};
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

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterSingletonInstance("PlanTest", 1, 0, "PlanFixture", new PlanFixture);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(act_plans, Setup)

#include "plan_qml_main.moc"
