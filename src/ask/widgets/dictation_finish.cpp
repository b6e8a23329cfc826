#include "ask/widgets/dictation_finish.h"

#include "dictation/dictation_controller.h"

#include <QCoreApplication>

#include <coroutine>
#include <memory>

namespace vesko {

namespace {

bool busy(const DictationController *dictation)
{
    return dictation->isDictating() || dictation->isTranscribing();
}

// Suspends until the controller's dictating or transcribing flag changes, the controller goes,
// or the token is cancelled; the waiter is resumed from the event loop, never inside the
// controller's own signal.
class ChangeAwaiter
{
public:
    ChangeAwaiter(DictationController *dictation, CancellationToken token)
        : m_dictation(dictation)
        , m_token(std::move(token))
    {
    }

    bool await_ready() const { return !m_dictation || m_token.isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = m_state;
        state->handle = handle;
        const auto wake = [state] {
            if (state->woken)
                return;
            state->woken = true;
            for (const QMetaObject::Connection &connection : std::as_const(state->connections))
                QObject::disconnect(connection);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state] { state->handle.resume(); },
                Qt::QueuedConnection);
        };
        state->connections = {
            QObject::connect(m_dictation, &DictationController::isDictatingChanged, wake),
            QObject::connect(m_dictation, &DictationController::isTranscribingChanged, wake),
            QObject::connect(m_dictation, &QObject::destroyed, wake),
        };
        state->cancelId = m_token.onCancel(wake);
    }

    void await_resume() { m_token.removeCallback(m_state->cancelId); }

private:
    struct State
    {
        std::coroutine_handle<> handle;
        QList<QMetaObject::Connection> connections;
        quint64 cancelId = 0;
        bool woken = false;
    };

    DictationController *m_dictation;
    CancellationToken m_token;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

QCoro::Task<bool> finishDictation(QPointer<DictationController> dictation, CancellationToken token)
{
    if (!dictation)
        co_return false;
    if (!busy(dictation))
        co_return true;
    // The controller keeps the finish going on its own; this only watches it end.
    dictation->finishAndWait();
    while (dictation && busy(dictation) && !token.isCancelled()) {
        ChangeAwaiter change(dictation.data(), token);
        co_await change;
    }
    co_return dictation && !token.isCancelled();
}

DictationFinisher::DictationFinisher(QObject *parent)
    : QObject(parent)
{
}

void DictationFinisher::finish(DictationController *dictation)
{
    run(dictation, false);
}

void DictationFinisher::finishAndSend(DictationController *dictation)
{
    run(dictation, true);
}

void DictationFinisher::run(DictationController *dictation, bool send)
{
    QPointer<DictationController> target(dictation);
    m_task.start(
        [this, guard = QPointer(this), target, send](CancellationToken token) -> QCoro::Task<> {
            QCoro::Task<bool> finishing = finishDictation(target, token);
            const bool settled = co_await finishing;
            if (settled && send && alive(guard, token))
                Q_EMIT sendReady();
        });
}

} // namespace vesko
