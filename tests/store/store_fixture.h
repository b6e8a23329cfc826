#pragma once

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "service/service_test_support.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"
#include "support/text_printers.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace vesko::test {

using namespace std::chrono_literals;

// A note as the service sends it.
inline QJsonObject noteJson(const QString &id, const QString &createdAt,
                            const QString &title = QStringLiteral("Weekly sync"),
                            const QJsonObject &more = {})
{
    QJsonObject note { { "id", id },
                       { "userId", "u-1" },
                       { "userEmail", "ada@example.com" },
                       { "title", title },
                       { "createdAt", createdAt },
                       { "status", "ready" },
                       { "summary", QString("Summary of " + id) },
                       { "version", 1 } };
    for (auto it = more.begin(); it != more.end(); ++it)
        note.insert(it.key(), it.value());
    return note;
}

inline FakeReply changesPage(const QJsonArray &notes, const QStringList &deleted,
                             const QString &cursor, bool hasMore)
{
    return FakeReply::json(200,
                           QJsonObject { { "notes", notes },
                                         { "deletedIds", QJsonArray::fromStringList(deleted) },
                                         { "cursor", cursor },
                                         { "hasMore", hasMore } });
}

// The cursor a feed request carried, or none.
inline std::optional<QString> cursorOf(const RecordedRequest &request)
{
    const QUrlQuery query(QString::fromUtf8(request.query));
    if (!query.hasQueryItem("cursor"))
        return std::nullopt;
    return query.queryItemValue("cursor", QUrl::FullyDecoded);
}

inline QList<RecordedRequest> requestsTo(const FakeService &service, const QByteArray &method,
                                         const QByteArray &path)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : service.requests()) {
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

inline QStringList noteIds(const QList<Note> &notes)
{
    QStringList ids;
    for (const Note &note : notes)
        ids.append(note.id);
    return ids;
}

// Runs the event loop until `done` holds or the time is up. Real files, the loopback service and
// (for the recording tests) the audio server keep their own pace on a loaded machine: the default
// leaves them plenty of time, and costs nothing when they are quick.
inline bool waitUntil(const std::function<bool()> &done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Runs the task to its end and returns its result or throws its error. (QCoro::waitFor would
// wait for ever on a task that throws.)
template<typename T> T run(QCoro::Task<T> task)
{
    return await(std::move(task));
}
inline void run(QCoro::Task<> task)
{
    await(std::move(task));
}

// Runs the task and hands back what it threw, if anything.
template<typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    return errorOf(std::move(task));
}

template<typename Error> bool throws(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Error &) {
        return true;
    } catch (...) {
    }
    return false;
}

class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setRootsForTesting(m_dir.filePath("support"), m_dir.filePath("tmp"));
        defaults = std::make_unique<UserDefaults>(m_dir.filePath("defaults.ini"));
        // Saves answer with the note as sent, one version further on.
        service.on("POST", "/api/notes", [this](const RecordedRequest &request) {
            QJsonObject note = request.json();
            note.remove("baseVersion");
            note.insert("version", note.value("version").toInt(savedVersion) + 1);
            return FakeReply::json(200, QJsonObject { { "success", true }, { "note", note } });
        });
        service.on("GET", "/api/user/settings",
                   FakeReply::json(200, QJsonObject { { "settings", QJsonObject() } }));
    }

    void TearDown() override
    {
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    VeskoUser user() const
    {
        VeskoUser user;
        user.id = QStringLiteral("u-1");
        user.email = QStringLiteral("Ada@Example.com");
        user.displayName = QStringLiteral("Ada");
        return user;
    }

    WorkspaceStore &makeStore()
    {
        WorkspaceStore::Environment environment;
        environment.clock = &clock;
        environment.defaults = defaults.get();
        environment.calendar.timeZone = QTimeZone::utc();
        store
            = std::make_unique<WorkspaceStore>(user(), QStringLiteral("secret-token"),
                                               APIConfiguration { service.baseUrl() }, environment);
        return *store;
    }

    // Makes the store and fills it through one full feed pass.
    WorkspaceStore &storeWithNotes(const QJsonArray &notes, const QString &cursor = "c-1")
    {
        service.on("GET", "/api/notes/changes", changesPage(notes, {}, cursor, false));
        makeStore();
        run(store->sync());
        return *store;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    ManualClock clock { QDateTime(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc()) };
    std::unique_ptr<UserDefaults> defaults;
    FakeService service;
    std::unique_ptr<WorkspaceStore> store;
    int savedVersion = 1;
};

} // namespace vesko::test
