// Main-thread time per event of an Act turn, with the thread holding 2,000 and 10,000 messages:
// everything the main thread does for an event (reading the socket, parsing, the model's update
// and the list model's row report) is counted, on the main thread's own CPU clock. The service
// runs on a thread of its own and writes the whole stream at once, so the events are handled back
// to back. Run by hand in a Release build:
//
//     build/bench/act/act_stream_bench [replies per turn, default 200]
//
// Each turn is an acknowledgement, that many reply events (each a new bubble at the end of the
// thread) and the final turn. Prints the mean per event and the turn's total for each size.
#include "act/act_thread_model.h"
#include "act/act_turn_runner.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <cstdio>
#include <ctime>

using namespace vesko;
using namespace vesko::test;
using namespace Qt::StringLiterals;

namespace {

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QByteArray event(const QJsonObject &object)
{
    return "data: " + QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n\n";
}

QList<ActMessage> thread(int count)
{
    QList<ActMessage> messages;
    messages.reserve(count);
    const QDateTime start(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        ActMessage message;
        message.id = u"m-%1"_s.arg(i);
        message.seq = i + 1;
        message.role = i % 2 ? ActMessage::Role::vesko : ActMessage::Role::user;
        if (message.role == ActMessage::Role::vesko)
            message.serverId = message.id;
        message.text = u"Message number %1 of a long thread, with a few words in it."_s.arg(i);
        message.at = start.addSecs(i * 30);
        messages.append(message);
    }
    return messages;
}

bool spin(const std::function<bool()> &done, int milliseconds = 60000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const int replies = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    AppPaths::setRootsForTesting(dir.filePath(u"support"_s), dir.filePath(u"tmp"_s));
    UserDefaults defaults(dir.filePath(u"defaults.ini"_s));

    // The service on a thread of its own: its writing is not the main thread's work.
    QThread serviceThread;
    serviceThread.start();
    FakeService *service = nullptr;
    QObject anchor;
    anchor.moveToThread(&serviceThread);
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            service = new FakeService;
            service->on(
                "GET", "/api/agent/thread",
                FakeReply::json(
                    200, QJsonObject { { "messages", QJsonArray() }, { "hasMore", false } }));
            service->otherwise(
                [](const RecordedRequest &) { return FakeReply::json(200, QJsonObject()); });
        },
        Qt::BlockingQueuedConnection);

    std::printf("%8s %8s %14s %12s\n", "messages", "events", "ms per event", "turn ms");
    for (const int size : { 2000, 10000 }) {
        WorkspaceStore::Environment environment;
        environment.defaults = &defaults;
        VeskoUser user;
        user.id = u"bench"_s;
        user.email = u"bench@example.com"_s;
        WorkspaceStore store(user, u"token"_s, APIConfiguration { service->baseUrl() },
                             environment);
        ActThreadModel model;
        model.start(&store);
        spin([&] { return model.loaded(); });
        model.setMessages(thread(size));

        // The stream answers the one message the turn sends: its id is known once it is sent.
        QMetaObject::invokeMethod(
            &anchor,
            [&] {
                service->on("POST", "/api/agent", [replies](const RecordedRequest &request) {
                    const QString id = request.json()
                                           .value("messages")
                                           .toArray()
                                           .first()
                                           .toObject()
                                           .value("id")
                                           .toString();
                    QList<QByteArray> events { event(
                        { { "type", "ack" }, { "ids", QJsonArray { id } } }) };
                    for (int i = 0; i < replies; ++i)
                        events.append(event({ { "type", "reply" },
                                              { "text", u"Part %1 of the answer."_s.arg(i) } }));
                    events.append(event({ { "type", "turn" },
                                          { "turn", QJsonObject { { "reply", "All done." } } },
                                          { "messageId", "m-final" } }));
                    // One write: the main thread gets the events as fast as it can take them.
                    return FakeReply::events({ events.join() });
                });
            },
            Qt::BlockingQueuedConnection);

        const double before = threadCpuMs();
        model.turns()->sendText(u"Summarise the thread"_s);
        spin([&] {
            return model.turns()->phase() == ActTurnRunner::Phase::idle
                && !model.turns()->outbox().inFlight;
        });
        const double total = threadCpuMs() - before;
        const int events = replies + 2;
        std::printf("%8d %8d %14.3f %12.1f\n", size, events, total / events, total);
        std::fflush(stdout);
        model.stop();
    }

    QMetaObject::invokeMethod(
        &anchor, [&] { delete service; }, Qt::BlockingQueuedConnection);
    serviceThread.quit();
    serviceThread.wait();
    return 0;
}
