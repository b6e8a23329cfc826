// The Connectors page of the settings with the software renderer: from being asked for to its
// first frame with the connections already loaded, and one search keystroke with 200 connections
// (the listing, the cards shown and hidden, the relayout and the frame). Run by hand:
//
//     scripts/test-env build/bench/connections/connectors_page_bench
//
// Prints the median and the slowest of VESKO_BENCH_ROUNDS (default 15) runs of each.
#include "connections/connectors_page_model.h"
#include "connections/integrations_model.h"
#include "platform/app_paths.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Measures the settings' connectors page by driving the real QML page against a fake service that
// serves a generated listing. signIn() builds a store with its model and waits until the listing
// is loaded; makePage() puts a page for that store into the one shared window, and untilFrame()
// times a change up to the next frame swap. main() first opens and deletes pages with a new
// service and account for each size, then keeps one page alive and changes its query. All waiting
// runs this thread's event loop, so nothing here may block it. A page must be deleted before the
// account whose store it was given.
Q_IMPORT_QML_PLUGIN(Vesko_ConnectionsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

using namespace vesko;

namespace {

// Runs the event loop rather than sleeping, so that drawing and other queued work get done between
// measurements. Fractions of a millisecond are cut off.
void spin(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs `change` and waits for the frame that shows it; milliseconds.
template<typename Change> double untilFrame(QQuickWindow &window, Change change)
{
    // The window has to be showing: only a frame swap ends this loop, as there is no timeout.
    QEventLoop loop;
    const auto shown
        = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    // The change runs with the timer already started, so its own cost, such as creating a whole
    // page, is part of the figure.
    change();
    // Asks for a frame even if the change altered nothing visible; without it such a keystroke
    // would leave the loop waiting for a swap that never comes.
    window.update();
    loop.exec();
    QObject::disconnect(shown);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Makes the listing from the index alone, so each run gets the same mix. Of the accounts, every
// third from 0 is microsoft and every eleventh needs a new sign-in: with 40 accounts those are 0,
// 11, 22 and 33. Tools take the six providers in turn, and the first six are the defaults, one for
// each provider. The day of connectedAt wraps after 28 (tool 27 gives 28, tool 28 gives 01), so
// the date stays valid.
QJsonObject listBody(int accounts, int tools)
{
    static const char *providers[] = { "linear", "asana", "jira", "github", "slack", "notion" };
    QJsonArray accountList;
    for (int i = 0; i < accounts; ++i)
        accountList.append(
            QJsonObject { { "id", QStringLiteral("acc-%1").arg(i) },
                          { "provider", i % 3 ? "google" : "microsoft" },
                          { "email", QStringLiteral("person%1@example%2.com").arg(i).arg(i % 7) },
                          { "status", i % 11 ? "active" : "reauth_required" },
                          { "isDefault", i == 0 },
                          { "capabilities", QJsonObject { { "calendar", i % 5 != 4 } } } });
    QJsonArray toolList;
    for (int i = 0; i < tools; ++i) {
        const QString provider = QString::fromLatin1(providers[i % 6]);
        toolList.append(QJsonObject {
            { "id", QStringLiteral("tool-%1").arg(i) },
            { "provider", provider },
            { "category", provider == u"slack" ? "chat" : "tasks" },
            { "workspace", QJsonObject { { "name", QStringLiteral("Workspace %1").arg(i) } } },
            { "email", QStringLiteral("me%1@team.example").arg(i) },
            { "status", "active" },
            { "isDefault", i < 6 },
            { "access", i % 4 ? "read_write" : "read_only" },
            { "connectedAt",
              QStringLiteral("2026-01-%1T09:00:00Z").arg(1 + i % 28, 2, 10, QLatin1Char('0')) } });
    }
    QJsonObject configured;
    for (const char *provider : providers)
        configured.insert(QLatin1String(provider), QJsonObject { { "configured", true } });
    return { { "accounts", accountList },
             { "tools", toolList },
             { "providers", QJsonObject { { "google", QJsonObject { { "configured", true } } } } },
             { "toolProviders", configured } };
}

// The store is owned here; the model is a plain pointer that the bench never deletes itself.
struct Account
{
    std::unique_ptr<WorkspaceStore> store;
    IntegrationsModel *model = nullptr;
};

// The service must already have its reply for the listing, because the load starts here and the
// function returns only once it has finished.
Account signIn(test::FakeService &service)
{
    VeskoUser user;
    user.id = QStringLiteral("bench");
    user.email = QStringLiteral("bench@example.com");
    Account account;
    account.store = std::make_unique<WorkspaceStore>(user, QStringLiteral("token"),
                                                     APIConfiguration { service.baseUrl() });
    account.model
        = new IntegrationsModel(account.store->api(), {}, Clock::system(), account.store.get());
    account.store->setIntegrations(account.model);
    // Loaded before the page opens, as when the settings open a second time.
    bool done = false;
    // The model and the flag are parameters, not captures: the lambda object is gone after this
    // statement, while parameters live on in the coroutine's frame. The flag refers to a local,
    // which stays valid because the function does not return before it is set.
    [](IntegrationsModel *model, bool &done) -> QCoro::Task<> {
        auto loading = model->load();
        co_await std::move(loading);
        done = true;
    }(account.model, done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return account;
}

// The store goes in as an initial property, so it is set before the page's bindings first run. The
// caller owns the page and must delete it: setParentItem() sets only the visual parent. If the
// page can't be created, the program prints the errors and ends.
QQuickItem *makePage(QQmlComponent &component, QQuickWindow &window, WorkspaceStore &store)
{
    auto *page = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        { { QStringLiteral("store"), QVariant::fromValue(&store) } }));
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    page->setParentItem(window.contentItem());
    page->setWidth(896);
    return page;
}

// Sorts its own copy, so the caller's order is kept. At least one time is needed. The median is
// the element at half the size: index 7 of 15, or the upper of the two middle ones for an even
// count.
void report(const char *what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-44s %7.2f ms median, %7.2f ms slowest\n", what, times[times.size() / 2],
                times.back());
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the first QQuickWindow; the renderer can't be changed once the scene
    // graph is set up.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    const int rounds = qEnvironmentVariableIsSet("VESKO_BENCH_ROUNDS")
        ? qEnvironmentVariable("VESKO_BENCH_ROUNDS").toInt()
        : 15;
    QTemporaryDir dir;
    AppPaths::setRootsForTesting(dir.filePath(QStringLiteral("support")),
                                 dir.filePath(QStringLiteral("tmp")));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // Compiled once and used for every page, so later openings measure creation, not compiling.
    // The URL only names the source in error messages; no such file is read.
    component.setData("import QtQuick\nimport Vesko.Connections\nSettingsConnectorsTab { }\n",
                      QUrl::fromLocalFile(QStringLiteral("/bench/ConnectorsBench.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1320, 840);
    window.show();
    // Lets the window appear and draw its first empty frames before anything is timed.
    spin(0.5);
    std::printf("Connectors page, software renderer, %s, %d rounds\n",
                qPrintable(QGuiApplication::platformName()), rounds);

    for (const auto &[accounts, tools, name] :
         { std::tuple { 4, 7, "opening, 11 connections" },
           std::tuple { 40, 160, "opening, 200 connections" } }) {
        // Declared before the account, so it is destroyed after it and the store never outlives
        // the service it talks to.
        test::FakeService service;
        service.on("GET", "/api/integrations",
                   test::FakeReply::json(200, listBody(accounts, tools)));
        Account account = signIn(service);
        std::vector<double> times;
        // Runs once more than asked, as run 0 is printed apart: 15 rounds make 16 openings, 15 of
        // them in the median.
        for (int i = 0; i <= rounds; ++i) {
            QQuickItem *page = nullptr;
            const double ms
                = untilFrame(window, [&] { page = makePage(component, window, *account.store); });
            if (i > 0) // the first opening also loads the module's types and fonts
                times.push_back(ms);
            else
                std::printf("%-44s %7.2f ms\n", "first opening (types and fonts)", ms);
            // Deleting here keeps the removal out of the measured time and leaves the window empty
            // for the next opening.
            delete page;
            spin(0.05);
        }
        report(name, times);
    }

    // One keystroke: the query grows by a letter, or loses one, with 200 connections on the
    // Connected tab. Typing "workspace 1" narrows the 200 to 71, 12, … and back.
    test::FakeService service;
    service.on("GET", "/api/integrations", test::FakeReply::json(200, listBody(40, 160)));
    Account account = signIn(service);
    account.model->setPickedConnectorsTab(ConnectorsTab::connected);
    QQuickItem *page = makePage(component, window, *account.store);
    spin(1);
    // Queries are set on the page's model directly, so the figures hold no key event handling.
    auto *model = page->property("page").value<ConnectorsPageModel *>();
    // The 71 are the tools named Workspace 1, 10 to 19 and 100 to 159: 1 + 10 + 60.
    const QString word = QStringLiteral("workspace 1");
    std::vector<double> typing;
    std::vector<double> listingOnly;
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype length = 1; length <= word.size(); ++length) {
            typing.push_back(untilFrame(window, [&] { model->setQuery(word.left(length)); }));
            spin(0.01);
        }
        // Starts one letter short, since the full word is already showing, and ends at the empty
        // query. Each round so gives 11 + 11 = 22 keystrokes, 330 in 15 rounds.
        for (qsizetype length = word.size() - 1; length >= 0; --length) {
            typing.push_back(untilFrame(window, [&] { model->setQuery(word.left(length)); }));
            spin(0.01);
        }
        QElapsedTimer timer;
        timer.start();
        // Times only what setQuery() does before it returns, with no wait for a frame. The query
        // is empty beforehand, so every round makes the same change; 11 account addresses begin
        // with it, person1 and person10 to person19.
        model->setQuery(QStringLiteral("person1"));
        listingOnly.push_back(double(timer.nsecsElapsed()) / 1e6);
        model->setQuery(QString());
        spin(0.05);
    }
    report("keystroke to frame, 200 connections", typing);
    report("listing and cards alone, 200 connections", listingOnly);
    delete page;
    return 0;
}
