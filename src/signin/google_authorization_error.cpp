#include "signin/google_authorization_error.h"

namespace vesko {

std::optional<QString> GoogleAuthorizationError::errorDescription() const
{
    switch (m_kind) {
    case Kind::cancelled:
        return std::nullopt;
    case Kind::failed:
        return QStringLiteral("Google sign-in could not be completed. Please try again.");
    case Kind::missingIdentityToken:
        return QStringLiteral(
            "Google did not return a valid sign-in credential. Please try again.");
    case Kind::notConfigured:
        return QStringLiteral("Google sign-in is not configured for this build.");
    }
    return std::nullopt;
}

const char *GoogleAuthorizationError::what() const noexcept
{
    switch (m_kind) {
    case Kind::cancelled:
        return "Google sign-in cancelled";
    case Kind::failed:
        return "Google sign-in failed";
    case Kind::missingIdentityToken:
        return "Google returned no ID token";
    case Kind::notConfigured:
        return "Google sign-in is not configured";
    }
    return "Google sign-in error";
}

} // namespace vesko
