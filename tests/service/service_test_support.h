#pragma once

#include "platform/clock.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vesko::test {

// Runs the event loop until `done` holds or the time is up.
inline bool spinUntil(const std::function<bool()> &done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}

// How long a task may take before it counts as stuck: generous, since a large merge in the
// sanitizer build on a loaded machine took over 30 s where it takes 11 s alone.
inline constexpr std::chrono::seconds kTaskDeadline { 120 };

inline std::string unfinishedTaskMessage()
{
    return "the task did not finish in " + std::to_string(kTaskDeadline.count()) + " s";
}

// Runs a task to its end on the event loop and returns its result or throws its error.
// (QCoro::waitFor loses a task's exception and then waits for ever.) What the task gives is kept
// with the runner, not in this frame: a task that is still waiting when the time is up may end
// later (a stream that goes wakes its consumer), and it must not write into a frame long gone.
template<typename T> T await(QCoro::Task<T> &&task)
{
    struct Outcome
    {
        std::optional<T> result;
        std::exception_ptr error;
        bool done = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const auto runner = [](QCoro::Task<T> task, std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
        try {
            outcome->result.emplace(co_await std::move(task));
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
    };
    runner(std::move(task), outcome);
    if (!spinUntil([&] { return outcome->done; }, kTaskDeadline))
        throw std::runtime_error(unfinishedTaskMessage());
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->result);
}

inline void await(QCoro::Task<> &&task)
{
    struct Outcome
    {
        std::exception_ptr error;
        bool done = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const auto runner = [](QCoro::Task<> task, std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
    };
    runner(std::move(task), outcome);
    if (!spinUntil([&] { return outcome->done; }, kTaskDeadline))
        throw std::runtime_error(unfinishedTaskMessage());
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

// Qt's network thread reports how much of a request's body it sent through the event loop, so the
// report may come after the service has read the whole request; the client restarts its idle time
// at each report, and a report that comes after the test moved the clock moves the time-out past
// it. Made right after a call started, before the event loop runs again (no report is missed),
// this watches the replies `manager` has under way until each has reported its whole body sent.
class UploadReports
{
public:
    explicit UploadReports(QNetworkAccessManager &manager)
    {
        for (QNetworkReply *reply :
             manager.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
            if (reply->isFinished())
                continue;
            auto sent = std::make_shared<bool>(false);
            m_sent.append(sent);
            QObject::connect(reply, &QNetworkReply::uploadProgress, &m_context,
                             [sent](qint64 bytes, qint64 total) {
                                 if (total > 0 && bytes == total)
                                     *sent = true;
                             });
        }
    }

    // False when the time is up first, or when no reply was under way.
    bool waitUntilSent(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return !m_sent.isEmpty()
            && spinUntil(
                [this] {
                    return std::all_of(m_sent.cbegin(), m_sent.cend(),
                                       [](const std::shared_ptr<bool> &sent) { return *sent; });
                },
                timeout);
    }

private:
    QObject m_context;
    QList<std::shared_ptr<bool>> m_sent;
};

// The error a finished task threw, as its pointer (null when it succeeded).
template<typename T> std::exception_ptr errorOf(QCoro::Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The VeskoAPIError in `error`; fails the test when it is something else.
inline std::optional<VeskoAPIError> apiError(std::exception_ptr error)
{
    if (!error) {
        ADD_FAILURE() << "expected a VeskoAPIError, the call succeeded";
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const VeskoAPIError &e) {
        return e;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "expected a VeskoAPIError, got " << typeid(e).name();
    } catch (...) {
        ADD_FAILURE() << "expected a VeskoAPIError, got something else";
    }
    return std::nullopt;
}

inline std::optional<VeskoServerError> serverErrorOf(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
        ADD_FAILURE() << "expected a VeskoServerError, the call succeeded";
    } catch (const VeskoServerError &e) {
        return e;
    } catch (const VeskoAPIError &e) {
        ADD_FAILURE() << "expected a VeskoServerError, got VeskoAPIError "
                      << e.errorDescription().toStdString();
    } catch (...) {
        ADD_FAILURE() << "expected a VeskoServerError, got something else";
    }
    return std::nullopt;
}

template<typename T> VeskoAPIError::Kind kindOf(QCoro::Task<T> &&task)
{
    const auto error = apiError(errorOf(std::move(task)));
    return error ? error->kind() : VeskoAPIError::Kind::network;
}

// A client of the fake service with the token "t0k", and a manual clock for its time-outs.
class ServiceTest : public ::testing::Test
{
protected:
    ServiceTest()
        : api(APIConfiguration { service.baseUrl() }, QStringLiteral("t0k"), &clock)
    {
    }

    // Checks the headers every request of the client carries.
    static void expectStandardHeaders(const RecordedRequest &request, bool withBody,
                                      const QByteArray &accept = "application/json")
    {
        EXPECT_EQ(request.header("Accept"), accept);
        EXPECT_EQ(request.header("Authorization"), "Bearer t0k");
        if (withBody)
            EXPECT_EQ(request.header("Content-Type"), "application/json");
        else
            EXPECT_FALSE(request.hasHeader("Content-Type"));
        EXPECT_FALSE(request.hasHeader("Cookie"));
    }

    // Starts a call against a stalled route, checks that it is still waiting one second before
    // `timeout` and that it failed with timedOut once the time is up.
    template<typename T> void expectTimeout(QCoro::Task<T> task, std::chrono::seconds timeout)
    {
        using namespace std::chrono_literals;
        ASSERT_TRUE(service.waitForRequests(int(service.requests().size()) + 1));
        // The client restarts its idle time at each upload progress, which Qt's network thread
        // reports through the event loop, possibly after the service already read the request:
        // let those reports in first, or a late one restarts the wait past the clock's advance.
        spinUntil([] { return false; }, 200ms);
        clock.advance(timeout - 1s);
        QCoreApplication::processEvents();
        EXPECT_FALSE(task.isReady()) << "the call ended before its time-out";
        clock.advance(1s);
        EXPECT_EQ(kindOf(std::move(task)), VeskoAPIError::Kind::timedOut);
    }

    FakeService service;
    ManualClock clock;
    WorkspaceAPI api;
};

} // namespace vesko::test
