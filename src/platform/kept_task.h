#pragma once

#include "platform/cancellation.h"
#include "platform/clock.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

class QNetworkReply;

namespace vesko {

// A background task kept in a property of a model ("the poll task", "the toast task"). Starting
// a new one cancels the one it replaces; destroying the holder cancels it too. The body gets a
// CancellationToken and must check it, and the model's weak guard, after every await. The holder
// keeps the body alive until its coroutine ends, so a capturing lambda is safe here (it is not
// when a lambda coroutine is called as a temporary and left running):
//
//     m_pollTask.start([this, guard = QPointer(this)](CancellationToken token) -> QCoro::Task<> {
//         while (co_await sleep(*m_clock, 30s, token) && guard) { ... }
//     });
class KeptTask
{
public:
    KeptTask() = default;
    ~KeptTask() { cancel(); }
    KeptTask(const KeptTask &) = delete;
    KeptTask &operator=(const KeptTask &) = delete;

    template<typename Body> void start(Body &&body)
    {
        cancel();
        m_source = CancellationSource();
        auto state = m_state;
        const quint64 generation = ++state->generation;
        state->running = true;
        run(state, generation, std::decay_t<Body>(std::forward<Body>(body)), m_source.token());
    }

    void cancel()
    {
        m_state->running = false;
        ++m_state->generation;
        m_source.cancel();
    }

    bool isRunning() const { return m_state->running; }
    CancellationToken token() const { return m_source.token(); }

private:
    struct State
    {
        quint64 generation = 0;
        bool running = false;
    };

    // The body is moved into this frame: a lambda coroutine reads its captures from the lambda
    // object, which must therefore outlive every resumption of the coroutine.
    template<typename Body>
    static QCoro::Task<> run(std::shared_ptr<State> state, quint64 generation, Body body,
                             CancellationToken token)
    {
        co_await body(std::move(token));
        if (state->generation == generation)
            state->running = false;
    }

    CancellationSource m_source;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Waits on the given clock. Returns true when the full time passed, false when the token was
// cancelled first (at once when it already was).
class SleepAwaiter
{
public:
    SleepAwaiter(Clock &clock, std::chrono::milliseconds duration, CancellationToken token)
        : m_clock(clock)
        , m_duration(duration)
        , m_token(std::move(token))
    {
    }

    bool await_ready() const noexcept { return m_token.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume();

private:
    Clock &m_clock;
    std::chrono::milliseconds m_duration;
    CancellationToken m_token;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<CancelRegistration> m_registration;
    bool m_cancelled = false;
};

inline SleepAwaiter sleep(Clock &clock, std::chrono::milliseconds duration,
                          CancellationToken token = {})
{
    return SleepAwaiter(clock, duration, std::move(token));
}

// Awaits the end of a network reply. Cancelling the token aborts the reply, which then finishes
// with QNetworkReply::OperationCanceledError; callers tell that apart from their own time-outs.
QCoro::Task<> awaitReply(QNetworkReply *reply, CancellationToken token = {});

// True while the model behind `guard` lives and `token` is not cancelled: the check after every
// await of a kept task.
template<typename T> bool alive(const QPointer<T> &guard, const CancellationToken &token)
{
    return !guard.isNull() && !token.isCancelled();
}

} // namespace vesko
