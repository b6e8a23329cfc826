// A stand-in for a launch of the application, as far as recordings go: claims the single instance
// the way main() does; the one that runs first signs in, recovers what earlier runs left, starts a
// recording and waits for "stop" and "quit" on its input. With --no-guard it skips the single
// instance, as a second process would if the guard ever failed, and only recovers and deletes the
// user's recordings. Driven by instance_recording_tests.
//
//     instance_recording_probe [--no-guard] <service url>
#include "platform/single_instance.h"
#include "recording/meeting_coordinator.h"
#include "store/workspace_store.h"

#include <QCoroTimer>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

using namespace vesko;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QCoro::Task<> begin(WorkspaceStore *store, MeetingCoordinator *coordinator, bool guarded)
{
    auto starting = store->start();
    co_await std::move(starting);
    const auto pending = coordinator->recorder()->store().pendingRecordings(store->user().id);
    say(QStringLiteral("pending:%1").arg(pending.size()));
    auto recovering = coordinator->recoverPendingRecordings();
    co_await std::move(recovering);
    say(QStringLiteral("uploads:%1").arg(store->uploadIds().size()));
    if (!guarded) {
        coordinator->recorder()->store().deleteAll(store->user().id);
        say(QStringLiteral("done"));
        QCoreApplication::exit(0);
        co_return;
    }
    auto recording = coordinator->startRecording(std::nullopt);
    if (!co_await std::move(recording)) {
        say(QStringLiteral("failed"));
        QCoreApplication::exit(2);
        co_return;
    }
    say(QStringLiteral("recording:") + coordinator->recorder()->manifest()->id);
}

QCoro::Task<> stop(WorkspaceStore *store, MeetingCoordinator *coordinator)
{
    auto stopping = coordinator->stopRecording();
    const bool saved = co_await std::move(stopping);
    say(QStringLiteral("stopped:%1").arg(saved));
    // The upload goes on in the store; its outcome removes the folder.
    while (!store->uploadIds().isEmpty() || !coordinator->inFlight().isEmpty()) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(50));
        co_await std::move(pause);
    }
    say(QStringLiteral("uploaded"));
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const bool guarded = !arguments.contains(QStringLiteral("--no-guard"));
    if (guarded) {
        switch (SingleInstance::start(arguments)) {
        case SingleInstance::Role::Forwarded:
            say(QStringLiteral("role:forwarded"));
            return 0;
        case SingleInstance::Role::Unresponsive:
            say(QStringLiteral("role:unresponsive"));
            return 1;
        case SingleInstance::Role::Primary:
            break;
        }
    }

    QGuiApplication application(argc, argv);
    SingleInstance instance;
    if (guarded) {
        QObject::connect(&instance, &SingleInstance::argumentsReceived,
                         [](const QStringList &received) {
                             say(QStringLiteral("received:") + received.join(' '));
                         });
        say(instance.listen() ? QStringLiteral("role:primary") : QStringLiteral("not-listening"));
    }

    VeskoUser user;
    user.id = QStringLiteral("u-1");
    user.email = QStringLiteral("ada@example.com");
    WorkspaceStore store(user, QStringLiteral("session-token"),
                         APIConfiguration { QUrl(arguments.constLast()) });
    MeetingCoordinator::Environment environment;
    environment.snapshot = [] { return AudioProcessSnapshot {}; };
    MeetingRecorder recorder(std::make_shared<RecordingStore>());
    MeetingCoordinator coordinator(&recorder, environment);
    coordinator.attachWorkspace(&store);
    QTimer::singleShot(0, &application, [&] { begin(&store, &coordinator, guarded); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            input.setEnabled(false);
            QCoreApplication::exit(0);
        } else if (line == "stop") {
            stop(&store, &coordinator);
        }
    });
    return QCoreApplication::exec();
}
