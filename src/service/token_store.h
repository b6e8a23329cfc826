#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

namespace vesko {

// A keychain failure, with the sentence the sign-in screen shows.
class KeychainError : public std::exception
{
public:
    enum class Kind { operation, invalidData };
    static KeychainError operation(int status, QString systemMessage = {})
    {
        return KeychainError(Kind::operation, status, std::move(systemMessage));
    }
    static KeychainError invalidData() { return KeychainError(Kind::invalidData, 0, {}); }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QString errorDescription() const;
    const char *what() const noexcept override { return "keychain error"; }

private:
    KeychainError(Kind kind, int status, QString systemMessage)
        : m_kind(kind)
        , m_status(status)
        , m_systemMessage(std::move(systemMessage))
    {
    }
    Kind m_kind;
    int m_status;
    QString m_systemMessage;
};

// Keeps the account's bearer token across launches.
class SessionTokenStoring
{
public:
    virtual ~SessionTokenStoring() = default;
    virtual QCoro::Task<std::optional<QString>> readToken() = 0;
    virtual QCoro::Task<> saveToken(QString token) = 0;
    virtual QCoro::Task<> deleteToken() = 0;
};

// The token as one item of the Secret Service (service and account attributes, the token's
// UTF-8 bytes as the secret). Where no Secret Service answers, the token is kept in memory for
// this run only; it is never written anywhere in the clear. An item in a keyring that stays
// locked (its unlock prompt dismissed or unable to show) cannot be read, which is a failure, not
// a missing item. Operations run one at a time.
class KeychainTokenStore : public SessionTokenStoring
{
public:
    KeychainTokenStore(QString service, QString account);

    QCoro::Task<std::optional<QString>> readToken() override;
    QCoro::Task<> saveToken(QString token) override;
    QCoro::Task<> deleteToken() override;

    const QString &service() const { return m_state->service; }
    const QString &account() const { return m_state->account; }
    // False when the session lives in memory for this run only.
    static bool secretServiceAvailable();

    static inline const QString kDefaultService = QStringLiteral("ai.tarnwick.app");
    static inline const QString kDefaultAccount = QStringLiteral("vesko-session");

private:
    class Lock
    {
    public:
        struct Awaiter
        {
            Lock &lock;
            bool await_ready();
            void await_suspend(std::coroutine_handle<> handle) { lock.m_waiters.push_back(handle); }
            void await_resume() { }
        };
        Awaiter acquire() { return Awaiter { *this }; }
        void release();

    private:
        bool m_locked = false;
        std::deque<std::coroutine_handle<>> m_waiters;
    };
    struct Held
    {
        Lock &lock;
        ~Held() { lock.release(); }
    };

    // Shared with every running operation, so that one still under way when the store goes
    // away finishes on state that is still there.
    struct State
    {
        QString service;
        QString account;
        Lock lock;
    };
    std::shared_ptr<State> m_state;
};

} // namespace vesko
