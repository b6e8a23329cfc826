#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace vesko {

// Cooperative cancellation shared between a kept task and everything it awaits. Cancelling runs
// the registered callbacks once, on the thread that cancels (the main thread for models), so a
// pending network reply is aborted and a pending sleep wakes up at once.
class CancellationToken
{
public:
    CancellationToken() = default; // a token that is never cancelled

    bool isCancelled() const { return m_state && m_state->cancelled; }
    explicit operator bool() const { return !isCancelled(); }

    // Runs `callback` when the token is cancelled, or at once when it already is. The returned id
    // removes the callback again (an await that finished normally must not be woken later).
    quint64 onCancel(std::function<void()> callback) const;
    void removeCallback(quint64 id) const;

private:
    friend class CancellationSource;
    struct State
    {
        bool cancelled = false;
        quint64 nextId = 1;
        std::vector<std::pair<quint64, std::function<void()>>> callbacks;
    };
    explicit CancellationToken(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    std::shared_ptr<State> m_state;
};

class CancellationSource
{
public:
    CancellationSource()
        : m_state(std::make_shared<CancellationToken::State>())
    {
    }

    CancellationToken token() const { return CancellationToken(m_state); }
    bool isCancelled() const { return m_state->cancelled; }
    void cancel();

private:
    std::shared_ptr<CancellationToken::State> m_state;
};

// Removes a cancellation callback when the await that registered it ends.
class CancelRegistration
{
public:
    CancelRegistration(const CancellationToken &token, std::function<void()> callback)
        : m_token(token)
        , m_id(token.onCancel(std::move(callback)))
    {
    }
    ~CancelRegistration() { m_token.removeCallback(m_id); }
    CancelRegistration(const CancelRegistration &) = delete;
    CancelRegistration &operator=(const CancelRegistration &) = delete;

private:
    CancellationToken m_token;
    quint64 m_id;
};

} // namespace vesko
