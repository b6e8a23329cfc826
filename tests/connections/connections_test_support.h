#pragma once

#include "connections/integrations_model.h"
#include "service/service_test_support.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vesko::test {

// The browser sign-in as a test scripts it: each call waits until the test answers it (or
// answers at once with `autoAnswer`), and ends with nothing when the model's token is cancelled.
class ScriptedWebAuth
{
public:
    struct Call
    {
        QUrl url;
        QString callbackScheme;
        bool done = false;
        bool fails = false;
        std::optional<QUrl> result;
        std::coroutine_handle<> waiter;
    };

    std::optional<std::optional<QUrl>> autoAnswer;
    QList<std::shared_ptr<Call>> calls;

    IntegrationsModel::WebAuth function()
    {
        return [this](QUrl url, QString scheme, CancellationToken token) {
            return run(this, std::move(url), std::move(scheme), std::move(token));
        };
    }

    void answer(int index, std::optional<QUrl> result, bool fails = false)
    {
        const std::shared_ptr<Call> call = calls.at(index);
        if (call->done)
            return;
        call->done = true;
        call->result = std::move(result);
        call->fails = fails;
        if (call->waiter)
            std::exchange(call->waiter, nullptr).resume();
    }

private:
    struct Awaiter
    {
        std::shared_ptr<Call> call;
        bool await_ready() const noexcept { return call->done; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
        void await_resume() const { }
    };

    static QCoro::Task<std::optional<QUrl>> run(ScriptedWebAuth *self, QUrl url, QString scheme,
                                                CancellationToken token)
    {
        auto call = std::make_shared<Call>();
        call->url = url;
        call->callbackScheme = scheme;
        self->calls.append(call);
        if (self->autoAnswer) {
            call->done = true;
            call->result = *self->autoAnswer;
        }
        const int index = int(self->calls.size()) - 1;
        const CancelRegistration registration(token,
                                              [self, index] { self->answer(index, std::nullopt); });
        Awaiter awaiter { call };
        co_await awaiter;
        if (call->fails)
            throw std::runtime_error("the sheet failed");
        co_return call->result;
    }
};

// A running task whose end the test can wait for.
template<typename T> struct Running
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;

    static std::shared_ptr<Running> start(QCoro::Task<T> task)
    {
        auto running = std::make_shared<Running>();
        const auto runner
            = [](QCoro::Task<T> task, std::shared_ptr<Running> running) -> QCoro::Task<> {
            try {
                running->value = co_await std::move(task);
            } catch (...) {
                running->error = std::current_exception();
            }
            running->done = true;
        };
        runner(std::move(task), running);
        return running;
    }
    bool finish()
    {
        return spinUntil([this] { return done; });
    }
};

} // namespace vesko::test
