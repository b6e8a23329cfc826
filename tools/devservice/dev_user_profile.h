#pragma once

#include "http_server.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace vesko::devservice {

// The account's own record beyond its settings: the voice profile (enrolled from a spoken
// sample, whose audio is read for its length and then dropped, as the service keeps only the
// voiceprint) and the deletion of the whole account, confirmed by its e-mail address.
class DevUserProfile
{
public:
    struct Hooks
    {
        // The account's e-mail address; none for an unknown account.
        std::function<std::optional<QString>(const QString &userId)> emailOf;
        // Enrolment changed: the account's "voiceProfileEnrolled" setting follows.
        std::function<void(const QString &userId, bool enrolled)> enrolmentChanged;
        // Removes the account with everything in it: notes, settings, sessions.
        std::function<void(const QString &userId)> removeAccount;
    };

    explicit DevUserProfile(Hooks hooks);

    // "/api/user/voice-profile" (GET, PUT, DELETE) and "/api/user" (DELETE) of a signed-in user;
    // false for any other path.
    bool route(const HttpRequest &request, const QString &userId, const HttpResponder &respond);

    // The length in seconds of an MP4 (.m4a) file, from its movie header; none when the bytes
    // are no such file.
    static std::optional<double> mp4DurationSeconds(const QByteArray &file);

private:
    struct Profile
    {
        QString recordedAt;
        double speechSeconds = 0;
    };

    QJsonObject profileJson(const QString &userId) const;
    void enrol(const HttpRequest &request, const QString &userId, const HttpResponder &respond);
    void deleteAccount(const HttpRequest &request, const QString &userId,
                       const HttpResponder &respond);

    Hooks m_hooks;
    QHash<QString, Profile> m_profiles; // by user id
};

} // namespace vesko::devservice
