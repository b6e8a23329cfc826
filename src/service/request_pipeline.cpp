#include "service/request_pipeline.h"

#include "service/service_errors.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

namespace vesko {

QString percentEncodedPathSegment(const QString &id)
{
    // Path characters (RFC 3986 pchar) minus "/": unreserved, sub-delims, ":" and "@". "?" and
    // "#" are outside pchar already, and "%" is always encoded so that an id is never decoded.
    return QString::fromLatin1(id.toUtf8().toPercentEncoding("!$&'()*+,;=:@"));
}

MultipartBody::MultipartBody()
    : MultipartBody("VeskoBoundary-"
                    + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper())
{
}

MultipartBody::MultipartBody(QByteArray boundary)
    : m_boundary(std::move(boundary))
{
}

void MultipartBody::addField(const QString &name, const QString &value)
{
    m_body += "--" + m_boundary + "\r\n";
    m_body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
    m_body += value.toUtf8() + "\r\n";
}

void MultipartBody::addFile(const QString &name, const QString &fileName, const QString &mimeType,
                            const QByteArray &bytes)
{
    m_body += "--" + m_boundary + "\r\n";
    m_body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"; filename=\""
        + fileName.toUtf8() + "\"\r\n";
    m_body += "Content-Type: " + mimeType.toUtf8() + "\r\n\r\n";
    m_body += bytes;
    m_body += "\r\n";
}

QByteArray MultipartBody::finish()
{
    m_body += "--" + m_boundary + "--\r\n";
    return m_body;
}

QString cleanedUploadFileName(const QString &fileName)
{
    QString cleaned = fileName;
    cleaned.replace(QLatin1Char('"'), QLatin1Char('\''));
    cleaned.replace(QLatin1Char('\r'), QLatin1Char(' '));
    cleaned.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return cleaned;
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());
    return bytes;
}

std::optional<WrittenOrigin> writtenOrigin(const QString &text)
{
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch scheme = schemePattern.match(text);
    if (!scheme.hasMatch())
        return std::nullopt;
    WrittenOrigin origin { scheme.captured(1), QString() };
    QStringView rest = QStringView(text).mid(scheme.capturedLength(0));
    if (!rest.startsWith(u"//"))
        return origin;
    rest = rest.mid(2);
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
        ++end;
    QStringView authority = rest.left(end);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        origin.host = (close < 0 ? authority.mid(1) : authority.mid(1, close - 1)).toString();
    } else {
        const qsizetype colon = authority.lastIndexOf(u':');
        origin.host = (colon < 0 ? authority : authority.left(colon)).toString();
    }
    return origin;
}

QString audioFileExtension(const std::optional<QString> &contentType)
{
    const QString type = contentType.value_or(QString()).toLower();
    static const std::pair<const char *, const char *> table[] = {
        { "mp4", "m4a" },  { "m4a", "m4a" },   { "aac", "m4a" },
        { "mpeg", "mp3" }, { "mp3", "mp3" },   { "wav", "wav" },
        { "ogg", "ogg" },  { "webm", "webm" }, { "flac", "flac" },
    };
    for (const auto &[word, extension] : table)
        if (type.contains(QLatin1String(word)))
            return QString::fromLatin1(extension);
    return QStringLiteral("m4a");
}

QString audioMimeType(const QString &extension)
{
    const QString ext = extension.toLower();
    if (ext == QLatin1String("m4a") || ext == QLatin1String("mp4") || ext == QLatin1String("aac"))
        return QStringLiteral("audio/mp4");
    if (ext == QLatin1String("mp3"))
        return QStringLiteral("audio/mpeg");
    if (ext == QLatin1String("wav"))
        return QStringLiteral("audio/wav");
    if (ext == QLatin1String("ogg") || ext == QLatin1String("oga"))
        return QStringLiteral("audio/ogg");
    if (ext == QLatin1String("webm"))
        return QStringLiteral("audio/webm");
    if (ext == QLatin1String("flac"))
        return QStringLiteral("audio/flac");
    if (ext == QLatin1String("aif") || ext == QLatin1String("aiff"))
        return QStringLiteral("audio/aiff");
    if (ext == QLatin1String("caf"))
        return QStringLiteral("audio/x-caf");
    return QStringLiteral("application/octet-stream");
}

QByteArray jsonBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject requireObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw VeskoAPIError::invalidResponse();
    return document.object();
}

void checkStandardEnvelope(const HttpReply &reply)
{
    if (!reply.isSuccess())
        throw mapHTTPFailure(reply.status, reply.body);
    const std::optional<Failure> failure = Failure::read(reply.body);
    if (failure && failure->success == false)
        throw VeskoAPIError::server(failure->error.value_or(kSomethingWentWrong));
}

QJsonObject checkStandard(const HttpReply &reply)
{
    checkStandardEnvelope(reply);
    return requireObject(reply.body);
}

QJsonObject checkServerError(const HttpReply &reply)
{
    if (std::exception_ptr error = serverError(reply.status, reply.body))
        std::rethrow_exception(error);
    return requireObject(reply.body);
}

namespace {

QJsonValue present(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

} // namespace

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw VeskoAPIError::invalidResponse();
    return value.toString();
}

std::optional<bool> optionalBool(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isBool())
        throw VeskoAPIError::invalidResponse();
    return value.toBool();
}

std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        throw VeskoAPIError::invalidResponse();
    return value.toObject();
}

std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isArray())
        throw VeskoAPIError::invalidResponse();
    return value.toArray();
}

QString requiredString(const QJsonObject &object, const QString &key)
{
    if (auto value = optionalString(object, key))
        return *value;
    throw VeskoAPIError::invalidResponse();
}

bool requiredBool(const QJsonObject &object, const QString &key)
{
    if (auto value = optionalBool(object, key))
        return *value;
    throw VeskoAPIError::invalidResponse();
}

QJsonObject requiredObject(const QJsonObject &object, const QString &key)
{
    if (auto value = optionalObject(object, key))
        return *value;
    throw VeskoAPIError::invalidResponse();
}

QJsonArray requiredArray(const QJsonObject &object, const QString &key)
{
    if (auto value = optionalArray(object, key))
        return *value;
    throw VeskoAPIError::invalidResponse();
}

QStringList requiredStringList(const QJsonObject &object, const QString &key)
{
    QStringList list;
    for (const QJsonValue &element : requiredArray(object, key)) {
        if (!element.isString())
            throw VeskoAPIError::invalidResponse();
        list.append(element.toString());
    }
    return list;
}

} // namespace vesko
