// The process that connects, in the end-to-end test of connecting accounts and tools. Until the
// application has a button that connects, this small program stands where it will be: it owns
// the connections model over the account's client, listens as the running application for later
// launches, and shows the waiting sheet. It then connects Slack and Google through the browser,
// reads Slack's directory, waits through a connect that the user cancels, and disconnects Slack,
// printing one line per step for the test to follow.
//
//   VESKO_E2E_SERVICE=http://127.0.0.1:<port> VESKO_E2E_TOKEN=<session> connect_e2e_app
#include "connections/integrations_model.h"
#include "connections/web_auth_sheet.h"
#include "platform/single_instance.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vesko_ConnectionsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)

using namespace vesko;

namespace {

bool lastLaunchTaken = false;

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

const char *const kWindow = R"(
import QtQuick
import QtQuick.Window
import Vesko.Connections
import Vesko.Design

Window {
    title: "Vesko connect test"
    width: 720
    height: 480
    visible: true
    color: Theme.paper

    Loader {
        anchors.fill: parent
        active: WebAuthSheet.waiting
        sourceComponent: WebAuthWaitingSheet {
            sheet: WebAuthSheet
        }
    }
}
)";

QString idOf(const QList<ToolConnection> &tools, ToolProvider provider)
{
    for (const ToolConnection &tool : tools)
        if (tool.provider == provider)
            return tool.id;
    return {};
}

QCoro::Task<int> connectEverything(IntegrationsModel *model, SingleInstance *instance)
{
    try {
        auto loading = model->load();
        co_await std::move(loading);
        say(QStringLiteral("loaded accounts=%1 tools=%2")
                .arg(model->accounts().size())
                .arg(model->tools().size()));

        auto slack = model->connectTool(ToolProvider::slack);
        const bool slackConnected = co_await std::move(slack);
        say(QStringLiteral("connectTool slack: %1 tools=%2")
                .arg(slackConnected ? "true" : "false")
                .arg(model->tools().size()));

        const QString slackId = idOf(model->tools(), ToolProvider::slack);
        auto fetching = model->directory(slackId);
        const ToolDirectory directory = co_await std::move(fetching);
        say(QStringLiteral("directory slack: targets=%1 first=%2")
                .arg(directory.targets.size())
                .arg(directory.targets.isEmpty()
                         ? QString()
                         : directory.targets.first().displayLabel(ToolProvider::slack)));

        auto google = model->connect(IntegrationProvider::google);
        const bool googleConnected = co_await std::move(google);
        const auto chosen = ConnectedAccount::defaultCalendarAccount(model->accounts());
        say(QStringLiteral("connect google: %1 accounts=%2 default=%3")
                .arg(googleConnected ? "true" : "false")
                .arg(model->accounts().size())
                .arg(chosen ? rawValue(chosen->provider) : QString()));

        // The test presses Cancel on this one's sheet.
        auto microsoft = model->connect(IntegrationProvider::microsoft);
        const bool microsoftConnected = co_await std::move(microsoft);
        say(QStringLiteral("connect microsoft: %1 accounts=%2")
                .arg(microsoftConnected ? "true" : "false")
                .arg(model->accounts().size()));
        // The browser still calls back for the cancelled sign-in; nothing waits for it now.
        auto late = qCoro(instance, &SingleInstance::argumentsReceived);
        co_await std::move(late);
        say(lastLaunchTaken ? QStringLiteral("late callback taken")
                            : QStringLiteral("late callback dropped"));

        auto disconnecting = model->disconnectTool(slackId);
        co_await std::move(disconnecting);
        say(QStringLiteral("disconnectTool slack: tools=%1").arg(model->tools().size()));
        co_return 0;
    } catch (const VeskoServerError &error) {
        say(QStringLiteral("failed: %1 (%2)").arg(error.message).arg(error.status));
    } catch (const std::exception &error) {
        say(QStringLiteral("failed: %1").arg(QString::fromUtf8(error.what())));
    }
    co_return 1;
}

QCoro::Task<> run(IntegrationsModel *model, SingleInstance *instance)
{
    auto script = connectEverything(model, instance);
    const int status = co_await std::move(script);
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    // As the application: the first process listens, later launches hand over their arguments.
    if (SingleInstance::start(arguments) != SingleInstance::Role::Primary) {
        std::fputs("connect_e2e_app: another instance is running\n", stderr);
        return 2;
    }

    QGuiApplication application(argc, argv);
    const QUrl service(qEnvironmentVariable("VESKO_E2E_SERVICE"));
    const QString token = qEnvironmentVariable("VESKO_E2E_TOKEN");
    if (!service.isValid() || token.isEmpty()) {
        std::fputs("connect_e2e_app: set VESKO_E2E_SERVICE and VESKO_E2E_TOKEN\n", stderr);
        return 2;
    }

    SingleInstance instance;
    QObject::connect(&instance, &SingleInstance::argumentsReceived,
                     [](const QStringList &received) {
                         // The time lets the test measure the hand-over.
                         const bool taken = WebAuthSheet::offerLaunchArguments(received);
                         lastLaunchTaken = taken;
                         say(QStringLiteral("launch arguments %1 at %2 ms")
                                 .arg(taken ? "taken" : "dropped")
                                 .arg(QDateTime::currentMSecsSinceEpoch()));
                     });
    if (!instance.listen()) {
        std::fputs("connect_e2e_app: cannot listen for later launches\n", stderr);
        return 2;
    }

    WorkspaceAPI api(APIConfiguration { service }, token);
    IntegrationsModel model(&api);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(kWindow);
    if (engine.rootObjects().isEmpty())
        return 2;

    say(QStringLiteral("ready"));
    run(&model, &instance);
    return QGuiApplication::exec();
}
