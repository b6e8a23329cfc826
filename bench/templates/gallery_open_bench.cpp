// How long the template gallery takes from its opening to its first frame, with the catalogue of
// 2,000 templates and the active template's detail cached in the store (every opening after the
// first of an account): the view and its model are made, laid out and drawn in a 1320 x 840
// window. The first opening of the process (the views' types loaded) is shown apart from the
// median of the ones after it. Run under scripts/test-env (the offscreen platform, or the test's
// X display with QT_QPA_PLATFORM=xcb):
//     gallery_open_bench [openings]
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"
#include "templates/template_gallery_model.h"

#include <QCoro/QCoroTask>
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

// The modules are linked statically, so each plugin has to be named here for the linker to keep
// it; otherwise the QML imports below would not find their types. The macros stay at global scope,
// outside the namespace, because they refer to global symbols.
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TemplatesPlugin)

using namespace vesko;

namespace {

// Spreads 2,000 templates over 20 industries by remainder: template 45 goes to i-5, and each
// industry gets 2000 / 20 = 100, the number written in its count. Change these figures together.
QJsonObject catalogueJson()
{
    QJsonArray industries;
    for (int i = 0; i < 20; ++i)
        industries.append(QJsonObject { { "id", QStringLiteral("i-%1").arg(i) },
                                        { "label", QStringLiteral("Industry %1").arg(i) },
                                        { "blurb", "" },
                                        { "count", 100 } });
    QJsonArray templates;
    for (int i = 0; i < 2000; ++i)
        templates.append(QJsonObject {
            { "id", QStringLiteral("t-%1").arg(i) },
            { "name", QStringLiteral("Template %1 review").arg(i) },
            { "industry", QStringLiteral("i-%1").arg(i % 20) },
            { "description",
              QStringLiteral("Overview, decisions, risks and the actions of meeting %1, "
                             "with owners and dates.")
                  .arg(i) } });
    return { { "defaultTemplateId", "t-0" },
             { "featuredTemplateIds", QJsonArray() },
             { "industries", industries },
             { "templates", templates } };
}

// The id, name and industry repeat what catalogueJson() makes for i = 5, and the id must also
// match the path served in main(). The outline mixes entries that carry a dash and a gist with a
// bare one.
QJsonObject detailJson()
{
    return {
        { "template",
          QJsonObject {
              { "id", "t-5" },
              { "name", "Template 5 review" },
              { "persona", "an analyst" },
              { "description", "What it writes." },
              { "industry", "i-5" },
              { "industryLabel", "Industry 5" },
              { "outline", QJsonArray { "Overview — The gist", "Decisions", "Risks — Open" } } } }
    };
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // At least two openings, because the first is taken out of the list and the median needs one
    // left. An argument of 1, or text that atoi reads as 0, becomes 2; the default of 30 leaves
    // 29.
    const int openings = argc > 1 ? std::max(2, atoi(argv[1])) : 30;

    QTemporaryDir dir;
    // The roots are moved before the store is made. Locals are destroyed in reverse order, so the
    // directory outlives the defaults, the service and the store.
    AppPaths::setRootsForTesting(dir.filePath("support"), dir.filePath("tmp"));
    UserDefaults defaults(dir.filePath("defaults.ini"));
    test::FakeService service;
    service.on("GET", "/api/templates", test::FakeReply::json(200, catalogueJson()));
    service.on("GET", "/api/templates/t-5", test::FakeReply::json(200, detailJson()));
    WorkspaceStore::Environment environment;
    environment.defaults = &defaults;
    VeskoUser user;
    user.id = "u-1";
    user.email = "ada@example.com";
    WorkspaceStore store(user, QStringLiteral("token"), APIConfiguration { service.baseUrl() },
                         environment);
    // Both loads run to their end before any timer starts, so fetching stays out of the measured
    // times.
    QCoro::waitFor(store.loadTemplateIndex());
    QCoro::waitFor(store.loadTemplateDetail(QStringLiteral("t-5")));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(1320, 840);
    window.show();
    QQmlComponent component(&engine);
    // The wrapper component is made once, and each opening only instantiates it.
    component.setData("import QtQuick\nimport Vesko.Templates\nTemplateGalleryModal {}\n", QUrl());
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    QList<double> times;
    for (int i = 0; i < openings; ++i) {
        QElapsedTimer timer;
        QEventLoop frame;
        // Connected before the view exists, so its frame cannot be missed. If a render thread
        // emits the signal, the automatic connection queues quit() to the thread of the loop.
        const auto swapped
            = QObject::connect(&window, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit);
        // Ends the wait if no frame comes; that opening is then recorded as about 5,000 ms. With
        // the loop as context, a timer still pending dies with it and cannot end a later opening's
        // wait.
        QTimer::singleShot(5000, &frame, &QEventLoop::quit);
        timer.start();
        auto *gallery = new TemplateGalleryModel;
        gallery->setStore(&store);
        TemplateGalleryConfiguration configuration
            = TemplateGalleryConfiguration::forNewRecordings("t-5");
        gallery->setConfiguration(configuration);
        // Initial properties are set before creation completes, so the bindings first run with the
        // model and the final size in place.
        QObject *made = component.createWithInitialProperties(
            { { "model", QVariant::fromValue(gallery) }, { "width", 1320 }, { "height", 840 } });
        auto *item = qobject_cast<QQuickItem *>(made);
        // An item is drawn only once it has a visual parent in the window's scene.
        item->setParentItem(window.contentItem());
        window.update();
        frame.exec();
        times.append(double(timer.nsecsElapsed()) / 1e6);
        QObject::disconnect(swapped);
        // The view goes first because it was given a pointer to the model.
        delete made;
        delete gallery;
        // Events left by the teardown are handled here, outside the timed stretch of the next
        // opening.
        QCoreApplication::processEvents();
    }
    // Taken out before the sort, while the list is still in order of opening.
    const double first = times.takeFirst();
    std::sort(times.begin(), times.end());
    // With 29 sorted times the median is index 14, the exact middle; with an even number it is the
    // upper of the middle two.
    std::printf("gallery opening to first frame (2,000 templates cached, %s): first %.1f ms; "
                "then median %.1f ms, min %.1f ms, max %.1f ms over %lld openings\n",
                qPrintable(QGuiApplication::platformName()), first, times.at(times.size() / 2),
                times.first(), times.last(), static_cast<long long>(times.size()));
    return 0;
}
