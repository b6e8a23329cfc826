/*
 * Keeps one voice profile per user in memory and confirms account deletion, telling the rest of
 * the service about both through the hooks. route() claims the paths; a PUT goes to enrol(), which
 * reads the form, has mp4DurationSeconds() walk the file's boxes for its length, and stores only
 * the time and the length. The hooks for enrolment and removal run after m_profiles has changed
 * and are skipped when unset.
 */
#include "dev_user_profile.h"

#include "multipart_form.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace vesko::devservice {

namespace {

HttpResponse ok(QJsonObject members = {})
{
    members.insert(QStringLiteral("success"), true);
    return HttpResponse::json(200, members);
}

HttpResponse failure(int status, const QString &message, const QString &code)
{
    return HttpResponse::json(status,
                              { { QStringLiteral("success"), false },
                                { QStringLiteral("error"), message },
                                { QStringLiteral("code"), code } });
}

HttpResponse methodNotAllowed(const QByteArray &allowed)
{
    HttpResponse response = failure(405, QStringLiteral("This method is not allowed here."),
                                    QStringLiteral("method_not_allowed"));
    response.setHeader("Allow", allowed);
    return response;
}

// A sample shorter than this carries too little speech for a voiceprint.
constexpr double kShortestSample = 5.0;

// Both ends are checked, so a truncated file gives none instead of a read past the buffer; callers
// can pass offsets taken from the file's own sizes.
template<typename T> std::optional<T> readBigEndian(const QByteArray &bytes, qsizetype at)
{
    if (at < 0 || at + qsizetype(sizeof(T)) > bytes.size())
        return std::nullopt;
    return qFromBigEndian<T>(bytes.constData() + at);
}

// The boxes of an ISO media file between `from` and `to`; the first of `type`, as the offset of
// its contents and their size.
std::optional<std::pair<qsizetype, qsizetype>> findBox(const QByteArray &file, qsizetype from,
                                                       qsizetype to, const char type[4])
{
    qsizetype at = from;
    while (at + 8 <= to) {
        const std::optional<quint32> size32 = readBigEndian<quint32>(file, at);
        if (!size32)
            return std::nullopt;
        // A box starts with a 32-bit size, which counts the header itself, and a four-letter type:
        // 8 bytes in all.
        qsizetype header = 8;
        quint64 size = *size32;
        // Size 1 means the real size follows the type as 64 bits, making the header 16 bytes; size
        // 0 means the box runs to the end of the range.
        if (size == 1) {
            const std::optional<quint64> size64 = readBigEndian<quint64>(file, at + 8);
            if (!size64)
                return std::nullopt;
            size = *size64;
            header = 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        // A size below the header's could keep the walk from advancing or give negative contents,
        // and one past the range would leave the parent box. Either ends the search.
        if (size < quint64(header) || size > quint64(to - at))
            return std::nullopt;
        if (std::memcmp(file.constData() + at + 4, type, 4) == 0)
            return std::pair { at + header, qsizetype(size) - header };
        at += qsizetype(size);
    }
    return std::nullopt;
}

} // namespace

DevUserProfile::DevUserProfile(Hooks hooks)
    : m_hooks(std::move(hooks))
{
}

std::optional<double> DevUserProfile::mp4DurationSeconds(const QByteArray &file)
{
    const auto movie = findBox(file, 0, file.size(), "moov");
    if (!movie)
        return std::nullopt;
    // The search is limited to the contents of "moov", since findBox() does not descend into
    // nested boxes by itself.
    const auto header = findBox(file, movie->first, movie->first + movie->second, "mvhd");
    // 20 bytes is what version 0 needs: its duration starts at 16 and takes 4.
    if (!header || header->second < 20)
        return std::nullopt;
    const qsizetype at = header->first;
    const quint8 version = quint8(file.at(at));
    std::optional<quint32> timescale;
    std::optional<quint64> duration;
    // Version 1 stores the two times before the timescale as 64 bits instead of 32, which moves
    // the timescale from 12 to 20, and it widens the duration to 64 bits at 24.
    if (version == 1) {
        timescale = readBigEndian<quint32>(file, at + 20);
        duration = readBigEndian<quint64>(file, at + 24);
    } else {
        timescale = readBigEndian<quint32>(file, at + 12);
        const std::optional<quint32> duration32 = readBigEndian<quint32>(file, at + 16);
        if (duration32)
            duration = *duration32;
    }
    // A zero timescale would divide by zero. With 1000 units a second, a duration of 12340 gives
    // 12.34 seconds.
    if (!timescale || !duration || *timescale == 0)
        return std::nullopt;
    return double(*duration) / double(*timescale);
}

bool DevUserProfile::route(const HttpRequest &request, const QString &userId,
                           const HttpResponder &respond)
{
    const QStringList &s = request.segments;
    if (s.size() == 2 && s[1] == QLatin1String("user")) {
        if (request.method == "DELETE")
            deleteAccount(request, userId, respond);
        else
            respond(methodNotAllowed("DELETE"));
        return true;
    }
    if (s.size() != 3 || s[1] != QLatin1String("user") || s[2] != QLatin1String("voice-profile"))
        return false;
    if (request.method == "GET") {
        respond(ok({ { QStringLiteral("profile"), profileJson(userId) } }));
    } else if (request.method == "PUT") {
        enrol(request, userId, respond);
    } else if (request.method == "DELETE") {
        // remove() tells whether an entry went, so the hook runs only if a profile existed;
        // deleting twice gives the same reply.
        if (m_profiles.remove(userId) > 0 && m_hooks.enrolmentChanged)
            m_hooks.enrolmentChanged(userId, false);
        respond(ok({ { QStringLiteral("profile"), profileJson(userId) } }));
    } else {
        respond(methodNotAllowed("GET, PUT, DELETE"));
    }
    return true;
}

QJsonObject DevUserProfile::profileJson(const QString &userId) const
{
    const auto profile = m_profiles.constFind(userId);
    if (profile == m_profiles.cend())
        return { { QStringLiteral("enrolled"), false } };
    return { { QStringLiteral("enrolled"), true },
             { QStringLiteral("recordedAt"), profile->recordedAt },
             { QStringLiteral("speechSeconds"), profile->speechSeconds } };
}

void DevUserProfile::enrol(const HttpRequest &request, const QString &userId,
                           const HttpResponder &respond)
{
    const std::optional<MultipartForm> form
        = MultipartForm::parse(request.header("content-type"), request.body);
    if (!form) {
        respond(failure(400, QStringLiteral("Send the sample as multipart form data."),
                        QStringLiteral("invalid_form")));
        return;
    }
    // Only the exact text "true" counts; anything else is refused before the audio is looked at.
    if (form->field(QStringLiteral("consent")) != QStringLiteral("true")) {
        respond(failure(400, QStringLiteral("A voice profile needs your consent."),
                        QStringLiteral("consent_required")));
        return;
    }
    const MultipartForm::Part *audio = form->part(QStringLiteral("audio"));
    const std::optional<double> seconds
        = audio ? mp4DurationSeconds(audio->data) : std::optional<double>();
    if (!seconds) {
        respond(failure(400, QStringLiteral("The voice sample couldn’t be read. Record it again."),
                        QStringLiteral("invalid_audio")));
        return;
    }
    // Compared before rounding: 4.96 seconds is refused, though it would have been stored as 5.0.
    if (*seconds < kShortestSample) {
        respond(failure(400,
                        QStringLiteral("The voice sample is too short. Read the whole passage."),
                        QStringLiteral("sample_too_short")));
        return;
    }
    // The voiceprint is all that is kept; the sample's bytes go with the request.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // insert() replaces an earlier profile, so enrolling again is allowed. The length is kept to a
    // tenth: 12.34 becomes 12.3.
    m_profiles.insert(userId, { now, std::round(*seconds * 10) / 10 });
    if (m_hooks.enrolmentChanged)
        m_hooks.enrolmentChanged(userId, true);
    respond(ok({ { QStringLiteral("profile"), profileJson(userId) } }));
}

void DevUserProfile::deleteAccount(const HttpRequest &request, const QString &userId,
                                   const HttpResponder &respond)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        respond(failure(400, QStringLiteral("The request body is not a JSON object."),
                        QStringLiteral("invalid_json")));
        return;
    }
    const std::optional<QString> email = m_hooks.emailOf ? m_hooks.emailOf(userId) : std::nullopt;
    if (!email) {
        respond(failure(404, QStringLiteral("This account no longer exists."),
                        QStringLiteral("not_found")));
        return;
    }
    const QString typed
        = document.object().value(QStringLiteral("confirmEmail")).toString().trimmed();
    // Case and surrounding blanks don't matter, but an empty entry is refused on its own, so it
    // can't confirm an account whose address is empty.
    if (typed.isEmpty() || typed.toLower() != email->toLower()) {
        respond(failure(400, QStringLiteral("The e-mail address doesn’t match this account."),
                        QStringLiteral("email_mismatch")));
        return;
    }
    // The profile lives here and not with the account, so it must be dropped separately.
    // enrolmentChanged isn't called, as the setting it would update goes with the account.
    m_profiles.remove(userId);
    if (m_hooks.removeAccount)
        m_hooks.removeAccount(userId);
    respond(ok());
}

} // namespace vesko::devservice
