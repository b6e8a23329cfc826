#include "platform/kept_task.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>

namespace vesko {

void SleepAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_timer = m_clock.createTimer();
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &Timer::timeout, [handle] { handle.resume(); });
    m_registration = std::make_unique<CancelRegistration>(m_token, [this, handle] {
        m_cancelled = true;
        m_timer->stop();
        handle.resume();
    });
    // await_ready saw the token uncancelled and nothing runs in between on this thread, so the
    // registration cannot have resumed us already.
    m_timer->start(m_duration);
}

bool SleepAwaiter::await_resume()
{
    m_registration.reset();
    if (m_timer) {
        // We may be inside the timer's own signal: let it go once that has returned.
        m_timer->stop();
        m_timer.release()->deleteLater();
    }
    return !m_cancelled && !m_token.isCancelled();
}

QCoro::Task<> awaitReply(QNetworkReply *reply, CancellationToken token)
{
    if (reply->isFinished())
        co_return;
    QPointer<QNetworkReply> guard(reply);
    CancelRegistration registration(token, [guard] {
        if (guard && guard->isRunning())
            guard->abort();
    });
    co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
}

} // namespace vesko
