#include "service/account_endpoints.h"

#include "platform/app_paths.h"
#include "service/request_pipeline.h"
#include "service/workspace_api.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUuid>

namespace vesko {

namespace {

using namespace std::chrono_literals;

// True when an address with a scheme of its own spells the base URL's scheme and host exactly
// as the base URL has them; an address without one is resolved against the base URL.
bool spelledLikeBase(const QString &path, const QUrl &base)
{
    const std::optional<WrittenOrigin> origin = writtenOrigin(path);
    return !origin || (origin->scheme == base.scheme() && origin->host == base.host());
}

} // namespace

bool AccountDeletion::confirmationMatches(const QString &typed, const QString &email)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return false;
    return trimmed.toLower() == email.toLower();
}

bool AccountDeletion::isServiceErrorBody(const QByteArray &body)
{
    const std::optional<Failure> failure = Failure::read(body);
    if (!failure)
        return false;
    return (failure->success == false && (failure->error || failure->code))
        || failure->code == QLatin1String("not_found");
}

AccountDeletion::Outcome AccountDeletion::failureMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VeskoServerError &server) {
        if (server.status == 404 || server.code == QLatin1String("not_found"))
            return { Outcome::Kind::deleted, {} };
        return { Outcome::Kind::message, server.message };
    } catch (const VeskoAPIError &api) {
        switch (api.kind()) {
        case VeskoAPIError::Kind::unreachable:
        case VeskoAPIError::Kind::offline:
        case VeskoAPIError::Kind::timedOut:
        case VeskoAPIError::Kind::network:
            return { Outcome::Kind::message, kUnreachableMessage };
        case VeskoAPIError::Kind::unauthorized:
            return { Outcome::Kind::signInAgain, {} };
        default:
            return { Outcome::Kind::message, kFailedMessage };
        }
    } catch (...) {
        return { Outcome::Kind::message, kFailedMessage };
    }
}

QCoro::Task<std::optional<VeskoUser>> WorkspaceAPI::fetchCurrentUser(CancellationToken token)
{
    const HttpReply reply
        = co_await exchange(makeRequest(QStringLiteral("/api/auth/me"), "GET", 30s), token);
    const QJsonObject object = checkStandard(reply);
    const bool success = requiredBool(object, QStringLiteral("success"));
    std::optional<VeskoUser> user;
    if (const std::optional<QJsonObject> member = optionalObject(object, QStringLiteral("user")))
        user = readRecord<VeskoUser>(*member);
    co_return success ? user : std::nullopt;
}

QCoro::Task<UserSettings> WorkspaceAPI::fetchSettings(CancellationToken token)
{
    const HttpReply reply
        = co_await exchange(makeRequest(QStringLiteral("/api/user/settings"), "GET", 30s), token);
    co_return readRecord<UserSettings>(
        requiredObject(checkStandard(reply), QStringLiteral("settings")));
}

QCoro::Task<UserSettings> WorkspaceAPI::updateSettings(SettingKey key, JSONValue value,
                                                       CancellationToken token)
{
    APIRequest request = makeRequest(QStringLiteral("/api/user/settings"), "PATCH", 30s);
    request.setJsonBody(jsonBytes({ { rawValue(key), value.toJson() } }));
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return readRecord<UserSettings>(
        requiredObject(checkStandard(reply), QStringLiteral("settings")));
}

QCoro::Task<VoiceProfile> WorkspaceAPI::fetchVoiceProfile(CancellationToken token)
{
    const HttpReply reply = co_await exchange(
        makeRequest(QStringLiteral("/api/user/voice-profile"), "GET", 30s), token);
    co_return readRecord<VoiceProfile>(
        requiredObject(checkStandard(reply), QStringLiteral("profile")));
}

QCoro::Task<VoiceProfile> WorkspaceAPI::uploadVoiceProfile(QString filePath,
                                                           CancellationToken token)
{
    MultipartBody body;
    body.addField(QStringLiteral("consent"), QStringLiteral("true"));
    const QByteArray bytes = readWholeFile(filePath);
    body.addFile(QStringLiteral("audio"), QStringLiteral("voice-sample.m4a"),
                 QStringLiteral("audio/mp4"), bytes);
    APIRequest request = makeRequest(QStringLiteral("/api/user/voice-profile"), "PUT", 120s);
    request.setHeader("Content-Type", body.contentType());
    request.body = body.finish();
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return readRecord<VoiceProfile>(
        requiredObject(checkStandard(reply), QStringLiteral("profile")));
}

QCoro::Task<VoiceProfile> WorkspaceAPI::deleteVoiceProfile(CancellationToken token)
{
    const HttpReply reply = co_await exchange(
        makeRequest(QStringLiteral("/api/user/voice-profile"), "DELETE", 30s), token);
    co_return readRecord<VoiceProfile>(
        requiredObject(checkStandard(reply), QStringLiteral("profile")));
}

QCoro::Task<> WorkspaceAPI::deleteAccount(QString confirmEmail, CancellationToken token)
{
    APIRequest request = makeRequest(QStringLiteral("/api/user"), "DELETE", 90s);
    request.setJsonBody(jsonBytes(AccountDeletion::Request { confirmEmail }.toJson()));
    const HttpReply reply = co_await exchange(std::move(request), token);
    // Only the service itself may say that the account is gone: a 404 without its error
    // envelope comes from something in between (a proxy, a service that does not know this
    // request), and taken as "deleted" it would wipe this computer's data while the account
    // lives on.
    if (reply.status == 404 && !AccountDeletion::isServiceErrorBody(reply.body))
        throw VeskoAPIError::http(reply.status, kTemporarilyUnavailable);
    if (std::exception_ptr error = serverError(reply.status, reply.body))
        std::rethrow_exception(error);
    // A deletion answered without a body (204) has succeeded.
    if (reply.body.trimmed().isEmpty())
        co_return;
    optionalBool(requireObject(reply.body), QStringLiteral("success"));
}

QCoro::Task<TemplateIndex> WorkspaceAPI::fetchTemplates(CancellationToken token)
{
    const HttpReply reply
        = co_await exchange(makeRequest(QStringLiteral("/api/templates"), "GET", 30s), token);
    co_return readRecord<TemplateIndex>(checkStandard(reply));
}

QCoro::Task<TemplateDetail> WorkspaceAPI::fetchTemplate(QString id, CancellationToken token)
{
    const HttpReply reply = co_await exchange(
        makeRequest(QStringLiteral("/api/templates/") + percentEncodedPathSegment(id), "GET", 30s),
        token);
    co_return readRecord<TemplateDetail>(
        requiredObject(checkStandard(reply), QStringLiteral("template")));
}

std::optional<WorkspaceAPI::AudioLocation> WorkspaceAPI::audioURL(const QString &path) const
{
    const std::optional<QUrl> target = url(path);
    if (!target)
        return std::nullopt;
    const QString scheme = target->scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    AudioLocation location { *target, {} };
    if (sameOrigin(*target, m_baseURL) && spelledLikeBase(path, m_baseURL))
        location.headers = authHeaders();
    return location;
}

QCoro::Task<DownloadedAudio> WorkspaceAPI::downloadAudio(QString path, bool download,
                                                         CancellationToken token)
{
    if (download)
        path += path.contains(QLatin1Char('?')) ? QStringLiteral("&download=1")
                                                : QStringLiteral("?download=1");
    APIRequest request = makeRequest(path, "GET", 300s);
    request.handleCookies = false;
    // The path comes from the service and may name another host: makeRequest keeps the token
    // to the service's own origin, and the transfer drops it on any redirect that leaves it.

    const QString folder = AppPaths::temporary();
    auto partial = std::make_unique<QTemporaryFile>(
        QDir(folder).filePath(QStringLiteral("vesko-audio-download-XXXXXX")));
    if (!partial->open())
        throw FileError(partial->fileName(), partial->errorString());
    const HttpReply reply = co_await exchange(std::move(request), token, partial.get());
    partial->flush();
    if (!reply.isSuccess()) {
        partial->seek(0);
        throw mapHTTPFailure(reply.status, partial->readAll());
    }
    const std::optional<QByteArray> type = reply.header("Content-Type");
    const std::optional<QString> mimeType
        = type ? std::optional(QString::fromLatin1(*type)) : std::nullopt;
    const QString destination
        = QDir(folder).filePath(QStringLiteral("vesko-audio-")
                                + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                + QLatin1Char('.') + audioFileExtension(mimeType));
    QFile::remove(destination);
    partial->close();
    if (!partial->rename(destination))
        throw FileError(destination, partial->errorString());
    partial->setAutoRemove(false);
    co_return DownloadedAudio { destination, mimeType, reply.suggestedFileName() };
}

} // namespace vesko
