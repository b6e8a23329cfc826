// A tasks plan card of 30 tasks in editing mode, its connection's directory holding 1,000 people
// and 200 targets, rendered by Qt Quick in a window:
// - a keystroke in a task's title: from the key press to the next frame on screen (each edit
//   rewrites the whole output);
// - opening a task's owner menu: from the click to the next frame, the menu shown.
// The budget of a keystroke is one frame, 16 ms. Run by hand in a Release build, under Xvfb:
//   scripts/test-env build/bench/act/plan_card_bench
#include "act/plan_card_model.h"
#include "connections/integrations_model.h"
#include "service/workspace_api.h"
#include "support/fake_service.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimeZone>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TranscriptPlugin)

using namespace vesko;

namespace {

QJsonObject directory()
{
    QJsonArray targets;
    for (int i = 0; i < 200; ++i)
        targets.append(QJsonObject { { "id", QStringLiteral("T%1").arg(i) },
                                     { "name", QStringLiteral("Team %1").arg(i) } });
    QJsonArray people;
    for (int i = 0; i < 1000; ++i)
        people.append(QJsonObject { { "id", QStringLiteral("U%1").arg(i) },
                                    { "name", QStringLiteral("Person number %1").arg(i) } });
    return { { "targets", targets }, { "people", people } };
}

QJsonObject plan()
{
    QJsonArray items;
    for (int i = 0; i < 30; ++i)
        items.append(
            QJsonObject { { "title", QStringLiteral("Task number %1").arg(i + 1) },
                          { "description", QStringLiteral("What to do for task %1").arg(i) },
                          { "assigneeName", QStringLiteral("Person number %1").arg(i) },
                          { "dueDate", "2026-03-10" },
                          { "priority", "high" } });
    return { { "title", "Create the launch tasks" },
             { "steps", QJsonArray() },
             { "sources", QJsonArray() },
             { "output",
               QJsonObject { { "kind", "tasks" },
                             { "provider", "linear" },
                             { "connectionId", "t-l" },
                             { "items", items } } } };
}

bool spinUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

QQuickItem *find(QQuickItem *root, const QString &name, int nth = 0)
{
    QList<QQuickItem *> stack { root };
    int seen = 0;
    while (!stack.isEmpty()) {
        QQuickItem *item = stack.takeFirst();
        if (item->objectName() == name && item->isVisible() && seen++ == nth)
            return item;
        stack.append(item->childItems());
    }
    return nullptr;
}

// Milliseconds from `act` to the next frame the window shows.
double toNextFrame(QQuickView &view, const std::function<void()> &act)
{
    bool swapped = false;
    const auto connection
        = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    QElapsedTimer timer;
    timer.start();
    act();
    view.update();
    spinUntil([&] { return swapped; });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    return ms;
}

void report(const char *what, QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    std::printf("%-34s median %6.2f ms  p90 %6.2f ms  max %6.2f ms  (%lld runs)\n", what,
                samples.at(samples.size() / 2), samples.at(samples.size() * 9 / 10), samples.last(),
                qlonglong(samples.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    test::FakeService service;
    service.on("GET", "/api/integrations",
               test::FakeReply::json(
                   200,
                   QJsonObject {
                       { "accounts", QJsonArray() },
                       { "tools",
                         QJsonArray { QJsonObject { { "id", "t-l" }, { "provider", "linear" } } } },
                       { "toolProviders",
                         QJsonObject { { "linear", QJsonObject { { "configured", true } } } } } }));
    service.on("GET", "/api/integrations/tools/t-l/directory",
               test::FakeReply::json(200, directory()));
    WorkspaceAPI api(APIConfiguration { service.baseUrl() }, QStringLiteral("t0k"));
    IntegrationsModel integrations(&api);
    [](IntegrationsModel *model) -> QCoro::Task<> { co_await model->load(); }(&integrations);
    if (!spinUntil([&] { return integrations.loaded(); }))
        return 1;

    ActPlanCardModel card(QStringLiteral("m-1"), AgentPlan::read(plan()), &integrations);
    card.setEditing(true);
    if (!spinUntil([&] { return card.tasks()->ownerPickable(); }))
        return 2;

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setInitialProperties({ { "card", QVariant::fromValue(&card) } });
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl(QStringLiteral("qrc:/Vesko/Act/ActPlanCard.qml")));
    if (!view.rootObject())
        return 3;
    view.rootObject()->setWidth(540);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 4;
    spinUntil([] { return false; }, 500);

    QQuickItem *field = find(view.contentItem(), QStringLiteral("taskTitleField"), 14);
    if (!field)
        return 5;
    field->forceActiveFocus();
    QList<double> keys;
    for (int i = 0; i < 60; ++i) {
        keys.append(toNextFrame(view, [&] { QTest::keyClick(&view, char('a' + i % 26)); }));
    }
    report("keystroke in a task title", keys);

    QList<double> menus;
    for (int i = 0; i < 20; ++i) {
        QQuickItem *picker = find(view.contentItem(), QStringLiteral("ownerPicker"), i % 30);
        if (!picker)
            return 6;
        const QPointF centre
            = picker->mapToScene(QPointF(picker->width() / 2, picker->height() / 2));
        menus.append(toNextFrame(
            view, [&] { QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint()); }));
        QTest::keyClick(&view, Qt::Key_Escape);
        spinUntil([] { return false; }, 50);
    }
    report("opening an owner menu", menus);
    return 0;
}
