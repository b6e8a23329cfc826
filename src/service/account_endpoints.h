#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <exception>

namespace vesko {

// The account deletion: its body, the check of the typed confirmation, and what the dialog does
// with a failure.
namespace AccountDeletion {

struct Request
{
    QString confirmEmail;
    QString applePlatform = QStringLiteral("native");

    QJsonObject toJson() const
    {
        return { { "confirmEmail", confirmEmail }, { "applePlatform", applePlatform } };
    }
};

// True when the typed text, trimmed, is not empty and equals the address ignoring letter case.
bool confirmationMatches(const QString &typed, const QString &email);

struct Outcome
{
    enum class Kind { deleted, signInAgain, message };
    Kind kind;
    QString message; // `message` only

    bool operator==(const Outcome &) const = default;
};

inline const QString kUnreachableMessage = QStringLiteral(
    "Couldn’t reach Vesko. Check your connection and try again. Nothing was deleted.");
inline const QString kFailedMessage
    = QStringLiteral("Vesko couldn’t delete your account. Nothing was deleted. Try again.");

Outcome failureMessage(std::exception_ptr error);

// The service's own error envelope: a JSON object with "success" false and an error text or
// code, or with the code "not_found". Replies of anything between the client and the service
// (a proxy's page, another program's 404) do not look like it.
bool isServiceErrorBody(const QByteArray &body);

} // namespace AccountDeletion

// The result of a note-audio download.
struct DownloadedAudio
{
    QString filePath;
    std::optional<QString> mimeType;
    std::optional<QString> suggestedFileName;
};

} // namespace vesko
