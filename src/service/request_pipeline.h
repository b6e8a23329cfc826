#pragma once

#include "service/http_transfer.h"
#include "service/service_errors.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace vesko {

// Percent-encodes an id so that it stays one path segment: "/", "?", "#", "%" and everything
// outside the unreserved and sub-delimiter characters are encoded.
QString percentEncodedPathSegment(const QString &id);

// A multipart/form-data body built byte for byte (QHttpMultiPart writes its own layout).
class MultipartBody
{
public:
    // A fresh boundary: "VeskoBoundary-" and an upper-case UUID.
    MultipartBody();
    explicit MultipartBody(QByteArray boundary);

    const QByteArray &boundary() const { return m_boundary; }
    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QString &mimeType,
                 const QByteArray &bytes);
    // The same part with its content read from disk while the body is sent, so that an hour of
    // audio is neither read on the main thread nor held in memory. Throws FileError when the
    // file cannot be opened now.
    void addFileFromDisk(const QString &name, const QString &fileName, const QString &mimeType,
                         const QString &path);
    // Appends the closing boundary and returns the finished body (parts from disk read in).
    QByteArray finish();
    // Appends the closing boundary and returns a maker of devices that read the body, the file
    // parts straight from disk; the bytes are those finish() would give.
    std::function<std::unique_ptr<QIODevice>()> finishAsDevice();
    QByteArray contentType() const { return "multipart/form-data; boundary=" + m_boundary; }

private:
    // Bytes, and between them the paths of files read from disk.
    struct Segment
    {
        QByteArray bytes;
        QString path;
    };
    QByteArray m_boundary;
    QByteArray m_body;
    QList<Segment> m_segments;
};

// A file name picked by the user, made safe for a multipart header: double quotes become
// apostrophes, CR and LF become spaces.
QString cleanedUploadFileName(const QString &fileName);

// Reads a whole file for an upload; throws FileError when it cannot.
QByteArray readWholeFile(const QString &path);

// The scheme and host of an absolute address as they are written: QUrl lower-cases both when it
// parses, but some checks compare them exactly. Nothing when the text has no scheme; the host is
// empty when it has no authority, and an IPv6 host comes without its brackets.
struct WrittenOrigin
{
    QString scheme;
    QString host;
};
std::optional<WrittenOrigin> writtenOrigin(const QString &text);

QString audioFileExtension(const std::optional<QString> &contentType);
QString audioMimeType(const QString &extension);

// Serialises a JSON object compactly.
QByteArray jsonBytes(const QJsonObject &object);

// The reply checks of the typed operations. Each throws the error of a failed reply.
// Standard check: non-2xx -> mapHTTPFailure, 2xx with "success" false -> server. Returns the
// body as a JSON object, or throws invalidResponse when it is none.
QJsonObject checkStandard(const HttpReply &reply);
// The same without requiring an object at the end (the caller reads the bytes itself).
void checkStandardEnvelope(const HttpReply &reply);
// Server-error check: failures as VeskoServerError (401 stays unauthorized).
QJsonObject checkServerError(const HttpReply &reply);
// The body as a JSON object, or invalidResponse.
QJsonObject requireObject(const QByteArray &body);

// Strict member readers: a missing or null member is absent; a present member of another type
// throws invalidResponse.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key);
std::optional<bool> optionalBool(const QJsonObject &object, const QString &key);
std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key);
std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key);
QString requiredString(const QJsonObject &object, const QString &key);
bool requiredBool(const QJsonObject &object, const QString &key);
QJsonObject requiredObject(const QJsonObject &object, const QString &key);
QJsonArray requiredArray(const QJsonObject &object, const QString &key);
QStringList requiredStringList(const QJsonObject &object, const QString &key);

// A record read from a reply that must hold one: what Record::fromJson reads, or
// invalidResponse when it reads nothing (a missing or null member included).
template<typename Record, typename Json> Record readRecord(const Json &json)
{
    std::optional<Record> record = Record::fromJson(json);
    if (!record)
        throw VeskoAPIError::invalidResponse();
    return std::move(*record);
}

} // namespace vesko
