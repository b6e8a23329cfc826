#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace vesko {

// The secure random generator could not deliver the bytes of a sign-in nonce.
class OAuthNonceError : public std::exception
{
public:
    static OAuthNonceError generationFailed(qint32 status) { return OAuthNonceError(status); }

    qint32 status() const { return m_status; }
    std::optional<QString> errorDescription() const;
    const char *what() const noexcept override { return "nonce generation failed"; }

private:
    explicit OAuthNonceError(qint32 status)
        : m_status(status)
    {
    }
    qint32 m_status;
};

// `byteCount` bytes of the system's secure random generator in unpadded base64url: 43
// characters for 32 bytes. The same text goes to the provider and to the service.
QString makeOAuthNonce(int byteCount);

// Unpadded base64url, the alphabet of nonces and of the code-exchange proof.
QString base64UrlUnpadded(const QByteArray &bytes);

} // namespace vesko
