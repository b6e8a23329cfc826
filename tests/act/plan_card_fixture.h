#pragma once

// The plan card tests' fixture: a card over a connections model loaded through the loopback
// service, its clock and calendar, and a directory load the test answers.

#include "act/plan_card_model.h"
#include "connections/integrations_model.h"
#include "plan_directory_gate.h"
#include "service/service_test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <memory>

namespace vesko::test::plan {

using namespace Qt::StringLiterals;

inline QJsonObject configured(std::initializer_list<const char *> names)
{
    QJsonObject object;
    for (const char *name : names)
        object.insert(QLatin1String(name), QJsonObject { { "configured", true } });
    return object;
}

const QJsonObject kGoogleAccount { { "id", "acc-g" },
                                   { "provider", "google" },
                                   { "email", "ann@example.com" },
                                   { "capabilities", QJsonObject { { "calendar", true } } } };
const QJsonObject kMicrosoftAccount { { "id", "acc-m" },
                                      { "provider", "microsoft" },
                                      { "email", "bo@example.com" },
                                      { "capabilities", QJsonObject { { "calendar", true } } } };

inline QJsonObject tool(const char *id, const char *provider, QJsonObject more = {})
{
    more.insert("id", QLatin1String(id));
    more.insert("provider", QLatin1String(provider));
    return more;
}

inline AgentOutput output(const QJsonObject &object)
{
    return AgentOutput::read(object);
}

inline AgentPlan planOf(AgentOutput out, QList<AgentStep> steps = {},
                        QList<AgentSource> sources = {})
{
    AgentPlan plan;
    plan.title = u"Follow up"_s;
    plan.sources = std::move(sources);
    plan.steps = std::move(steps);
    plan.output = std::move(out);
    return plan;
}

const QJsonObject kEmail { { "kind", "email" },
                           { "to", QJsonArray { "ann@example.com" } },
                           { "subject", "Notes" },
                           { "body", "Hi" } };
const QJsonObject kNote { { "kind", "note" }, { "title", "Decisions" }, { "body", "- Ship" } };
const QJsonObject kInvite { { "kind", "calendar_event" },
                            { "title", "Sync" },
                            { "start", "2026-03-04T15:00" },
                            { "durationMinutes", 30 },
                            { "timeZone", "Europe/Berlin" },
                            { "attendees", QJsonArray { "bo@example.com" } },
                            { "videoCall", true } };
const QJsonObject kSlack { { "kind", "slack_message" },
                           { "channelName", "" },
                           { "text", "Hi team" } };

inline QJsonObject tasksJson(int count, const char *provider = nullptr)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject { { "title", u"Task %1"_s.arg(i + 1) } });
    QJsonObject object { { "kind", "tasks" }, { "items", items } };
    if (provider)
        object.insert("provider", QLatin1String(provider));
    return object;
}

inline QStringList labels(const QList<ActPlanOption> &options)
{
    QStringList list;
    for (const ActPlanOption &option : options)
        list.append(option.isHeader ? u"["_s + option.label + u']' : option.label);
    return list;
}

class PlanCardTest : public ServiceTest
{
public:
    // Loads the connections model with the given lists through the loopback service.
    void loadIntegrations(QJsonArray accounts, QJsonArray tools, QJsonObject providers,
                          QJsonObject toolProviders)
    {
        loadInto(integrations, accounts, tools, providers, toolProviders);
    }
    void loadInto(IntegrationsModel &model, QJsonArray accounts, QJsonArray tools,
                  QJsonObject providers, QJsonObject toolProviders)
    {
        service.on("GET", "/api/integrations",
                   FakeReply::json(200,
                                   QJsonObject { { "accounts", accounts },
                                                 { "tools", tools },
                                                 { "providers", providers },
                                                 { "toolProviders", toolProviders } }));
        ASSERT_TRUE(await(model.load()).has_value());
    }
    void failInto(IntegrationsModel &model)
    {
        service.on("GET", "/api/integrations", FakeReply::json(500, QJsonObject {}));
        ASSERT_FALSE(await(model.load()).has_value());
        ASSERT_TRUE(model.loaded());
    }
    std::unique_ptr<ActPlanCardModel> card(AgentPlan plan)
    {
        auto made = std::make_unique<ActPlanCardModel>(u"m1"_s, std::move(plan), &integrations);
        made->setClock(&clock);
        made->setCalendar({ QCalendar(QCalendar::System::Gregorian),
                            QTimeZone(QByteArrayLiteral("Europe/Berlin")) });
        made->setDirectorySource(gate.source());
        return made;
    }
    std::unique_ptr<ActPlanCardModel> card(const QJsonObject &out)
    {
        return card(planOf(output(out)));
    }

    IntegrationsModel integrations { &api, {}, &clock };
    DirectoryGate gate;
};

} // namespace vesko::test::plan
