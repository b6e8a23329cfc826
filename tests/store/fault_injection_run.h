#pragma once

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "store_fixture.h"
#include "versioned_notes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <random>

namespace vesko::test {

// One run of the store against a service that fails part of its requests: the user of this
// computer types into the notes' text while a second device renames the same notes; every
// request of either may fail (500, a dropped connection, a stall past the time-out, a body that
// is no JSON), before or after the service applied it. Then the service recovers and both
// clients settle. Every edit of either must be in the service's notes at the end.
struct FaultRun
{
    int edits = 1000; // typed on this computer
    int notes = 20;
    double faultRate = 0.10;
    int secondDeviceEvery = 4; // one rename on the other device per so many edits here
    unsigned seed = 20260311;
    // This computer's process is killed and started again after every so many edits (0: never).
    int restartEvery = 0;
    // The second device appends lines to the text of the note just typed into, instead of
    // renaming notes: both write into the same text at the same place.
    bool secondDeviceAppends = false;
    // The second device edits a line of the text of the note just typed into (it adds a word
    // to one of the lines it holds), instead of renaming notes.
    bool secondDeviceEditsLines = false;
};

struct FaultRunResult
{
    int editsMade = 0;
    int editsFound = 0;
    int renamesMade = 0; // or lines appended, when the second device appends
    int renamesFound = 0;
    int restarts = 0;
    int doubled = 0; // tokens of either device found more than once in a note's text
    int linesReported = 0; // lines the toasts said were not kept
    int linesToCheck = 0; // lines the toasts said were kept in two versions, undecided
    QStringList missing; // "note:token" of every edit not found, of either device
    QMap<QString, int> toasts; // what the users of both devices were told, by text
    int faults = 0;
    int conflicts = 0;
    int requests = 0;
    bool settled = false;
    QString unsettled; // what still waited when the run gave up
    qint64 wallMilliseconds = 0;
};

inline FaultRunResult runFaultInjection(const FaultRun &run)
{
    FaultRunResult result;
    QElapsedTimer wall;
    wall.start();
    QTemporaryDir dir;
    AppPaths::setRootsForTesting(dir.filePath("support"), dir.filePath("tmp"));
    UserDefaults defaults(dir.filePath("defaults.ini"));
    ManualClock clock { QDateTime(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc()) };
    FakeService service;
    service.on("GET", "/api/user/settings",
               FakeReply::json(200, QJsonObject { { "settings", QJsonObject() } }));
    VersionedNotes notes(service);
    QStringList ids;
    for (int i = 0; i < run.notes; ++i) {
        const QString id = QStringLiteral("n-%1").arg(i);
        ids.append(id);
        notes.put(noteJson(id,
                           QStringLiteral("2026-03-01T10:%1:00Z").arg(i % 60, 2, 10, QChar('0')),
                           QStringLiteral("Note %1").arg(i), { { "content", "Start" } }));
    }

    std::mt19937 random(run.seed);
    std::uniform_real_distribution<double> chance(0, 1);
    const VersionedNotes::Fault kinds[]
        = { VersionedNotes::Fault::serverError,     VersionedNotes::Fault::dropBeforeApply,
            VersionedNotes::Fault::dropAfterApply,  VersionedNotes::Fault::stallBeforeApply,
            VersionedNotes::Fault::stallAfterApply, VersionedNotes::Fault::malformedAfterApply };
    bool failing = false; // both clients load their notes first
    notes.fault = [&](const RecordedRequest &) {
        if (!failing || chance(random) >= run.faultRate)
            return VersionedNotes::Fault::none;
        return kinds[std::uniform_int_distribution<int>(0, std::size(kinds) - 1)(random)];
    };

    const auto makeClient = [&](const QString &userId) {
        VeskoUser user;
        user.id = userId; // its own cache folder: another device has its own disk
        user.email = QStringLiteral("ada@example.com");
        WorkspaceStore::Environment environment;
        environment.clock = &clock;
        environment.defaults = &defaults;
        environment.calendar.timeZone = QTimeZone::utc();
        return std::make_unique<WorkspaceStore>(
            user, QStringLiteral("token"), APIConfiguration { service.baseUrl() }, environment);
    };
    auto here = makeClient(QStringLiteral("u-1"));
    auto there = makeClient(QStringLiteral("u-1-other-device"));
    const auto countToasts = [&](WorkspaceStore *store) {
        QObject::connect(store, &WorkspaceStore::toastChanged, [&result, store] {
            if (store->toast())
                ++result.toasts[store->toast()->text];
        });
    };
    countToasts(here.get());
    countToasts(there.get());
    // The injected clock runs ahead in steps, each followed by a few real milliseconds for the
    // loopback traffic and the worker threads: time-outs and debounces come in clock time, while
    // the requests themselves take the little real time they need.
    const auto settle = [&](std::chrono::milliseconds span) {
        for (auto passed = std::chrono::milliseconds(0); passed < span;
             passed += std::chrono::milliseconds(100)) {
            clock.advance(std::chrono::milliseconds(100));
            QEventLoop pause;
            QTimer::singleShot(3, &pause, &QEventLoop::quit);
            pause.exec();
        }
    };
    here->syncNow();
    there->syncNow();
    waitUntil([&] {
        return here->notes().size() == run.notes && there->notes().size() == run.notes
            && !here->isSyncing() && !there->isSyncing();
    });
    failing = true;

    QHash<QString, QSet<QString>> typed; // tokens typed here, by note
    QHash<QString, QSet<QString>> renamed; // tokens of the other device, by note
    std::uniform_int_distribution<int> pickNote(0, run.notes - 1);
    std::uniform_int_distribution<int> pause(0, 1600);
    for (int edit = 0; edit < run.edits; ++edit) {
        const QString id = ids.at(pickNote(random));
        if (const Note *note = here->noteById(id)) {
            const QString token = QStringLiteral("A-%1").arg(edit);
            here->updateNoteContent(id, note->content.value_or(QString()) + '\n' + token);
            typed[id].insert(token);
            ++result.editsMade;
        }
        if (edit % run.secondDeviceEvery == 0) {
            const bool intoText = run.secondDeviceAppends || run.secondDeviceEditsLines;
            const QString other = intoText ? id : ids.at(pickNote(random));
            if (const Note *note = there->noteById(other)) {
                const QString token = QStringLiteral("B-%1").arg(edit);
                const QString content = note->content.value_or(QString());
                if (run.secondDeviceEditsLines) {
                    QStringList lines = content.split('\n');
                    const int line
                        = std::uniform_int_distribution<int>(0, int(lines.size()) - 1)(random);
                    lines[line] += ' ' + token;
                    there->updateNoteContent(other, lines.join('\n'));
                } else if (run.secondDeviceAppends) {
                    there->updateNoteContent(other, content + '\n' + token);
                } else {
                    there->updateNoteTitle(other, note->title + ' ' + token);
                }
                renamed[other].insert(token);
                ++result.renamesMade;
            }
        }
        settle(std::chrono::milliseconds(pause(random)));
        if (edit % 25 == 0) {
            here->syncNow();
            there->syncNow();
        }
        if (run.restartEvery > 0 && (edit + 1) % run.restartEvery == 0) {
            // Killed: no quit handler, no last write; what reached the disk is all there is.
            // (An edit reaches the disk within a turn of the event loop, which runs here first.)
            QCoreApplication::processEvents();
            here->teardown();
            // The kill comes once the disk has what was asked of it: the worker that writes the
            // files finishes its queue (a load waits behind every write). Without this, the old
            // worker of this one process could still write after the new store read the files,
            // which a killed process cannot do.
            await(here->cache()->load());
            here.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            here = makeClient(QStringLiteral("u-1"));
            countToasts(here.get());
            [](WorkspaceStore *store) -> QCoro::Task<> {
                auto started = store->start();
                co_await std::move(started);
            }(here.get());
            waitUntil([&] { return !here->notes().isEmpty() && !here->isSyncing(); },
                      std::chrono::seconds(30));
            ++result.restarts;
            if (qEnvironmentVariableIsSet("VESKO_FAULT_RUN_TRACE")) {
                for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
                    const Note *note = here->noteById(it.key());
                    const QStringList lines
                        = note ? note->content.value_or(QString()).split('\n') : QStringList();
                    for (const QString &token : *it) {
                        if (!lines.contains(token))
                            std::printf("after restart %d, %s lacks %s (pending %d, service %d)\n",
                                        result.restarts, qPrintable(it.key()), qPrintable(token),
                                        int(here->pendingSaves().contains(it.key())),
                                        int(notes.note(it.key())
                                                .value("content")
                                                .toString()
                                                .split('\n')
                                                .contains(token)));
                    }
                }
            }
        }
    }

    // The service recovers; both clients go on syncing and resending until nothing waits.
    failing = false;
    for (int round = 0; round < 400; ++round) {
        here->syncNow();
        there->syncNow();
        settle(std::chrono::seconds(2));
        const bool quiet = here->pendingSaves().isEmpty() && here->inFlightSaves().isEmpty()
            && there->pendingSaves().isEmpty() && there->inFlightSaves().isEmpty()
            && !here->isSyncing() && !there->isSyncing();
        if (quiet) {
            result.settled = true;
            break;
        }
    }
    if (!result.settled) {
        result.unsettled = QStringLiteral("here: %1 pending, %2 in flight, syncing %3; "
                                          "there: %4 pending, %5 in flight, syncing %6")
                               .arg(here->pendingSaves().size())
                               .arg(here->inFlightSaves().size())
                               .arg(here->isSyncing())
                               .arg(there->pendingSaves().size())
                               .arg(there->inFlightSaves().size())
                               .arg(there->isSyncing());
    }

    // Every token is a word of the text (or of the title, for renames): found when it is there,
    // doubled for every time more.
    const auto countWords = [](const QString &text, QChar separator) {
        QHash<QString, int> counts;
        for (const QString &line : text.split(separator)) {
            for (const QString &word : line.split(' '))
                ++counts[word];
        }
        return counts;
    };
    const bool intoText = run.secondDeviceAppends || run.secondDeviceEditsLines;
    for (const QString &id : std::as_const(ids)) {
        const QJsonObject kept = notes.note(id);
        const QHash<QString, int> inText = countWords(kept.value("content").toString(), '\n');
        const QHash<QString, int> inTitle = countWords(kept.value("title").toString(), '\n');
        for (const QString &token : typed.value(id)) {
            const int times = inText.value(token);
            result.editsFound += times > 0 ? 1 : 0;
            result.doubled += std::max(0, times - 1);
            if (times == 0)
                result.missing.append(id + u':' + token);
        }
        for (const QString &token : renamed.value(id)) {
            const int times = (intoText ? inText : inTitle).value(token);
            result.renamesFound += times > 0 ? 1 : 0;
            result.doubled += std::max(0, times - 1);
            if (times == 0)
                result.missing.append(id + u':' + token);
        }
    }
    static const QRegularExpression notKept(QStringLiteral("(\\d+) of their lines not kept"));
    static const QRegularExpression toCheck(QStringLiteral("(\\d+) lines? to check"));
    for (auto it = result.toasts.cbegin(); it != result.toasts.cend(); ++it) {
        for (const QRegularExpressionMatch &match : notKept.globalMatch(it.key()))
            result.linesReported += match.captured(1).toInt() * it.value();
        for (const QRegularExpressionMatch &match : toCheck.globalMatch(it.key()))
            result.linesToCheck += match.captured(1).toInt() * it.value();
    }
    result.faults = notes.faults();
    result.conflicts = notes.conflicts();
    result.requests = int(service.requests().size());
    here->teardown();
    there->teardown();
    here.reset();
    there.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    result.wallMilliseconds = wall.elapsed();
    return result;
}

} // namespace vesko::test
