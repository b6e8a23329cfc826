// The Act thread screen scrolled through a thread of 1,000 messages, one in ten carrying a photo
// (a small JPEG served by the loopback fake service, fetched and decoded as its row appears):
// - time to first frame: from loading the view to the first frame shown, and to the first frame
//   that shows the thread's rows;
// - frame times while scrolling from the newest message to the oldest and back, one step of the
//   list per frame: from moving the list to the frame that shows it (median, 95th percentile;
//   the window shows at most one frame in each refresh interval, so these are whole multiples of
//   it), and the work of each of those frames alone (from the frame's start, after animations,
//   through making the rows that come into view, layout and drawing, to the frame shown).
// Run by hand in a Release build; offscreen with Qt Quick's software renderer unless a display
// is given:
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/bench/act/thread_scroll_bench
//   thread_scroll_bench [step in pixels, default 80]
#include "act/act_thread_model.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_Ask_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

using namespace vesko;
using test::FakeReply;
using test::RecordedRequest;

namespace {

constexpr int kMessages = 1000;
constexpr int kPhotoEvery = 10;

QByteArray photo(int n)
{
    // A different picture for each message, so that no decoded image is shared by accident.
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 640, 480);
    gradient.setColorAt(0, QColor::fromHsv((n * 37) % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((n * 37 + 120) % 360, 160, 120));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return jpeg;
}

QJsonArray thread()
{
    static const char *const texts[] = {
        "Can you draft the follow-up for the design review?",
        "Sure. I pulled the decisions and the three open questions from Tuesday's meeting; here "
        "is a short summary you can send to the team before Friday.",
        "Thanks!",
        "Booked the room for Thursday at 10:00 and sent the invitation to Ada, Grace and Linus.",
        "What did we agree about the launch date?\nAnd who owns the checklist?",
    };
    QJsonArray rows;
    for (int i = 0; i < kMessages; ++i) {
        const bool user = i % 2 == 0;
        QJsonObject row { { "id", QStringLiteral("m-%1").arg(i) },
                          { "conversationId", "act-u-1" },
                          { "seq", i + 1 },
                          { "role", user ? "user" : "vesko" },
                          { "text", QString::fromUtf8(texts[i % 5]) },
                          { "createdAt",
                            QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC)
                                .addSecs(i * 90)
                                .toString(Qt::ISODate) } };
        if (i % kPhotoEvery == 0)
            row.insert("attachments",
                       QJsonArray { QJsonObject { { "id", QStringLiteral("photo-%1").arg(i) },
                                                  { "kind", "image" },
                                                  { "name", QStringLiteral("IMG_%1.jpg").arg(i) },
                                                  { "mime", "image/jpeg" },
                                                  { "size", 40000 },
                                                  { "width", 640 },
                                                  { "height", 480 } } });
        if (i % 7 == 3)
            row.insert("reaction", QStringLiteral("👍"));
        rows.append(row);
    }
    return rows;
}

bool spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

double percentile(QList<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(std::min<qsizetype>(samples.size() - 1, qsizetype(samples.size() * p)));
}

void report(const char *what, const QList<double> &samples)
{
    if (samples.isEmpty()) {
        std::printf("%s: no frames\n", what);
        return;
    }
    const auto slow
        = std::count_if(samples.begin(), samples.end(), [](double ms) { return ms > 1000.0 / 60; });
    std::printf("%-26s median %6.2f ms  p95 %6.2f ms  max %7.2f ms  over 16.7 ms: %lld of %lld\n",
                what, percentile(samples, 0.5), percentile(samples, 0.95), percentile(samples, 1.0),
                qlonglong(slow), qlonglong(samples.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const qreal step = argc > 1 ? QByteArray(argv[1]).toDouble() : 80;

    QTemporaryDir dir;
    AppPaths::setRootsForTesting(dir.filePath(QStringLiteral("support")),
                                 dir.filePath(QStringLiteral("tmp")));
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    test::FakeService service;
    QHash<QString, QByteArray> photos;
    for (int i = 0; i < kMessages; i += kPhotoEvery)
        photos.insert(QStringLiteral("/api/agent/attachments/photo-%1").arg(i), photo(i));
    int photoRequests = 0;
    service.otherwise([&](const RecordedRequest &request) {
        const QString path = QString::fromLatin1(request.path);
        if (request.method == "GET" && photos.contains(path)) {
            ++photoRequests;
            return FakeReply::text(200, photos.value(path), "image/jpeg");
        }
        if (request.method == "GET" && path == QLatin1String("/api/agent/thread"))
            return FakeReply::json(200,
                                   QJsonObject { { "messages", thread() }, { "hasMore", false } });
        if (request.method == "GET" && path == QLatin1String("/api/integrations"))
            return FakeReply::json(
                200, QJsonObject { { "accounts", QJsonArray() }, { "tools", QJsonArray() } });
        if (request.method == "POST" && path == QLatin1String("/api/agent"))
            return FakeReply::stall();
        return FakeReply::json(200, QJsonObject { { "ok", true } });
    });

    VeskoUser user;
    user.id = QStringLiteral("u-1");
    user.email = QStringLiteral("ada@example.com");
    user.displayName = QStringLiteral("Ada Lovelace");
    WorkspaceStore::Environment environment;
    environment.defaults = &defaults;
    WorkspaceStore store(user, QStringLiteral("token"), APIConfiguration { service.baseUrl() },
                         environment);
    ActThreadModel model;

    QElapsedTimer sinceLoad;
    QQuickView view;
    QList<qint64> swaps; // nanoseconds since load
    QList<double> work; // milliseconds from the start of each frame to its being shown
    qint64 frameStart = 0;
    QObject::connect(&view, &QQuickWindow::afterAnimating, &view,
                     [&] { frameStart = sinceLoad.nsecsElapsed(); });
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        swaps.append(sinceLoad.nsecsElapsed());
        work.append(double(swaps.last() - frameStart) / 1e6);
    });
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(900, 800);
    sinceLoad.start();
    view.setInitialProperties(
        { { "thread", QVariant::fromValue(&model) }, { "store", QVariant::fromValue(&store) } });
    view.setSource(QUrl(QStringLiteral("qrc:/Vesko/Act/ActThreadView.qml")));
    if (!view.rootObject()) {
        std::printf("the view did not load\n");
        return 1;
    }
    view.show();
    auto *list = view.rootObject()->property("list").value<QQuickItem *>();
    if (!list)
        return 2;
    if (!spinUntil([&] { return !swaps.isEmpty(); }, 10'000)) {
        std::printf("no frame was shown (is the platform able to render?)\n");
        return 3;
    }
    const double firstFrame = swaps.first() / 1e6;
    // The first frame whose list holds the thread's rows.
    if (!spinUntil([&] { return model.loaded() && list->property("count").toInt() == kMessages; },
                   20'000)) {
        std::printf("the thread did not load\n");
        return 4;
    }
    const qsizetype swapsBeforeRows = swaps.size();
    view.rootObject()->update();
    list->update();
    spinUntil([&] { return swaps.size() > swapsBeforeRows; }, 5'000);
    const double firstRowsFrame = swaps.last() / 1e6;
    std::printf("%d messages, a photo in every %dth; window 900 x 800; step %.0f px a frame\n",
                kMessages, kPhotoEvery, step);
    std::printf("time to first frame: %.1f ms; to the first frame with the thread's rows: %.1f "
                "ms\n",
                firstFrame, firstRowsFrame);
    // Settle at the end, as a reader opening the thread sees it.
    spinUntil([] { return false; }, 1'000);

    struct Pass
    {
        QList<double> frames;
        QList<double> work;
    };
    const auto scroll = [&](qreal direction) {
        Pass pass;
        for (int i = 0; i < 20'000; ++i) {
            const qreal origin = list->property("originY").toReal();
            const qreal y = list->property("contentY").toReal();
            const qreal end = origin + list->property("contentHeight").toReal() - list->height()
                + list->property("bottomMargin").toReal();
            const qreal top = origin - list->property("topMargin").toReal();
            const qreal next = direction < 0 ? std::max(top, y - step) : std::min(end, y + step);
            if (std::abs(next - y) < 0.5)
                break;
            const qsizetype before = swaps.size();
            QElapsedTimer frame;
            frame.start();
            list->setProperty("contentY", next);
            if (!spinUntil([&] { return swaps.size() > before; }, 5'000))
                break;
            pass.frames.append(double(frame.nsecsElapsed()) / 1e6);
            pass.work.append(work.last());
        }
        return pass;
    };
    const Pass up = scroll(-1);
    const Pass down = scroll(+1);
    report("newest to oldest: frames", up.frames);
    report("  work of each frame", up.work);
    report("oldest to newest: frames", down.frames);
    report("  work of each frame", down.work);
    report("both ways: frames", up.frames + down.frames);
    report("  work of each frame", up.work + down.work);
    std::printf("photos fetched: %d of %lld\n", photoRequests, qlonglong(photos.size()));
    return 0;
}
