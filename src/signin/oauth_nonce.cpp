#include "signin/oauth_nonce.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <vector>

namespace vesko {

std::optional<QString> OAuthNonceError::errorDescription() const
{
    return QStringLiteral("A secure sign-in request could not be created. Please try again.");
}

QString base64UrlUnpadded(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString makeOAuthNonce(int byteCount)
{
    if (byteCount < 0)
        throw OAuthNonceError::generationFailed(-1);
    // The system generator reads the kernel's CSPRNG and has no failure to report.
    std::vector<quint32> words((static_cast<size_t>(byteCount) + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), byteCount);
    return base64UrlUnpadded(bytes);
}

} // namespace vesko
