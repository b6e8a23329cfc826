#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace vesko {

class GoogleAuthorizationError : public std::exception
{
public:
    enum class Kind {
        cancelled,
        failed,
        missingIdentityToken,
        notConfigured,
    };

    static GoogleAuthorizationError cancelled()
    {
        return GoogleAuthorizationError(Kind::cancelled);
    }
    static GoogleAuthorizationError failed() { return GoogleAuthorizationError(Kind::failed); }
    static GoogleAuthorizationError missingIdentityToken()
    {
        return GoogleAuthorizationError(Kind::missingIdentityToken);
    }
    static GoogleAuthorizationError notConfigured()
    {
        return GoogleAuthorizationError(Kind::notConfigured);
    }

    Kind kind() const { return m_kind; }
    // The sentence the sign-in screens show; none for a cancellation, which shows nothing.
    std::optional<QString> errorDescription() const;
    const char *what() const noexcept override;

    bool operator==(const GoogleAuthorizationError &other) const { return m_kind == other.m_kind; }

private:
    explicit GoogleAuthorizationError(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind;
};

} // namespace vesko
