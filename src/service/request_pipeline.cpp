/*
 * Builds what a request sends and takes apart what a reply brings back. MultipartBody collects
 * parts as runs of bytes with file paths between them; after the last part, one call to finish()
 * or finishAsDevice() closes the body, and the latter hands the runs to MultipartDevice, which
 * presents them as one seekable stream. On the reply side, the checks turn status and body into a
 * JSON object or a thrown error, and the member readers then take typed values out of that object.
 * The free functions keep no state between calls.
 */
#include "service/request_pipeline.h"

#include "service/service_errors.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <cstring>
#include <utility>

namespace vesko {

// Encodes the UTF-8 bytes, so one character can become several escapes: "a/b%c" gives "a%2Fb%25c"
// and "é" gives "%C3%A9". The result is plain ASCII, which is why fromLatin1 loses nothing.
QString percentEncodedPathSegment(const QString &id)
{
    // Path characters (RFC 3986 pchar) minus "/": unreserved, sub-delims, ":" and "@". "?" and
    // "#" are outside pchar already, and "%" is always encoded so that an id is never decoded.
    return QString::fromLatin1(id.toUtf8().toPercentEncoding("!$&'()*+,;=:@"));
}

// The content is not searched for the boundary, so the body relies on the random UUID never
// turning up inside a part.
MultipartBody::MultipartBody()
    : MultipartBody("VeskoBoundary-"
                    + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper())
{
}

// Takes the boundary as given, without the leading dashes, which are added where it is written. It
// must not occur in the content of a part.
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

void MultipartBody::addFileFromDisk(const QString &name, const QString &fileName,
                                    const QString &mimeType, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    // With no bytes, addFile writes just the part's headers, the blank line and the closing line
    // break.
    addFile(name, fileName, mimeType, QByteArray());
    // addFile ended the part with its closing line break: the file goes before it.
    m_body.chop(2);
    // Everything gathered so far becomes a finished run, and m_body starts empty again. The file's
    // path follows as its own segment, so the order of m_segments is the order of the bytes sent.
    m_segments.append({ std::exchange(m_body, QByteArray()), QString() });
    m_segments.append({ QByteArray(), path });
    // The line break taken off above now opens the next run, so that the delimiter after the file
    // starts on a line of its own.
    m_body = "\r\n";
}

// Call once, after the last part: the closing boundary goes into m_body itself, so another call,
// or finishAsDevice() afterwards, would write a second one. m_body holds what comes after the last
// segment and so is joined last. Throws FileError when a file part cannot be read by now.
QByteArray MultipartBody::finish()
{
    m_body += "--" + m_boundary + "--\r\n";
    QByteArray whole;
    for (const Segment &segment : std::as_const(m_segments))
        whole += segment.path.isEmpty() ? segment.bytes : readWholeFile(segment.path);
    return whole + m_body;
}

namespace {

// A body of byte runs and files, read in order as the network asks for it. Random access, with
// its size known up front, so that Qt streams it rather than buffering it whole.
class MultipartDevice final : public QIODevice
{
public:
    explicit MultipartDevice(QList<std::pair<QByteArray, QString>> segments)
        : m_segments(std::move(segments))
    {
    }

    // Opens each file and fixes each part's length, so size() is meaningful only after this has
    // succeeded. Clearing the parts first lets the device be opened again from m_segments.
    bool open(OpenMode mode) override
    {
        m_parts.clear();
        m_size = 0;
        for (const auto &[bytes, path] : m_segments) {
            Part part { bytes, nullptr, bytes.size() };
            if (!path.isEmpty()) {
                part.file = std::make_unique<QFile>(path);
                if (!part.file->open(QIODevice::ReadOnly))
                    return false;
                part.length = part.file->size();
            }
            m_size += part.length;
            m_parts.push_back(std::move(part));
        }
        m_pos = 0;
        // Unbuffered keeps QIODevice from reading ahead, which would move m_pos beyond what the
        // caller has taken and make atEnd() true too early.
        return QIODevice::open(mode | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override
    {
        // The base class keeps a position of its own and has to move along with m_pos. A seek to
        // exactly m_size is allowed and leaves the device at its end.
        if (pos < 0 || pos > m_size || !QIODevice::seek(pos))
            return false;
        m_pos = pos;
        return true;
    }
    bool atEnd() const override { return m_pos >= m_size; }

protected:
    // Walks the parts with their start offsets and copies from the one that holds m_pos, going on
    // into the next while there is room. With parts of 100, 5000 and 40 bytes, m_pos 90 and
    // maxSize 200, the first gives 10 bytes; m_pos is then 100, where the second starts, and that
    // gives 190. An empty part has start equal to end and is passed over.
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        qint64 start = 0;
        for (Part &part : m_parts) {
            if (done == maxSize)
                break;
            const qint64 end = start + part.length;
            if (m_pos >= start && m_pos < end) {
                const qint64 offset = m_pos - start;
                const qint64 wanted = std::min(maxSize - done, part.length - offset);
                qint64 got = 0;
                if (part.file) {
                    if (!part.file->seek(offset))
                        return -1;
                    got = part.file->read(data + done, wanted);
                    // A file that shrank since the length was sent would corrupt the body.
                    if (got != wanted)
                        return -1;
                } else {
                    std::memcpy(data + done, part.bytes.constData() + offset, size_t(wanted));
                    got = wanted;
                }
                done += got;
                m_pos += got;
            }
            start = end;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // One opened stretch of the body: file is null for a run held in bytes. The unique_ptr makes a
    // Part movable but not copyable.
    struct Part
    {
        QByteArray bytes;
        std::unique_ptr<QFile> file;
        qint64 length = 0;
    };
    QList<std::pair<QByteArray, QString>> m_segments;
    std::vector<Part> m_parts;
    qint64 m_size = 0;
    qint64 m_pos = 0;
};

} // namespace

// The maker holds its own copy of the segments, so it can outlive this MultipartBody, and each
// call gives a separate device that starts at the first byte. It returns null when a file cannot
// be opened at that moment. As with finish(), call this once, after the last part.
std::function<std::unique_ptr<QIODevice>()> MultipartBody::finishAsDevice()
{
    m_body += "--" + m_boundary + "--\r\n";
    QList<std::pair<QByteArray, QString>> segments;
    for (const Segment &segment : std::as_const(m_segments))
        segments.append({ segment.bytes, segment.path });
    segments.append({ m_body, QString() });
    return [segments]() -> std::unique_ptr<QIODevice> {
        auto device = std::make_unique<MultipartDevice>(segments);
        if (!device->open(QIODevice::ReadOnly))
            return nullptr;
        return device;
    };
}

QString cleanedUploadFileName(const QString &fileName)
{
    QString cleaned = fileName;
    // A double quote would end the quoted filename value early, and a line break would end the
    // header line.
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
    // readAll returns whatever it got, so only the file's error state tells a failed read from a
    // short or empty file.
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
    // The authority ends at the first "/", "?" or "#", or with the text.
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
        ++end;
    QStringView authority = rest.left(end);
    // User information stands before the last "@", so "user@Host:8443" leaves "Host:8443".
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    // Brackets are handled before the port, because an IPv6 host has colons of its own:
    // "[::1]:8080" closes at index 4 and gives "::1". Without a closing bracket, all that follows
    // the opening one is the host.
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        origin.host = (close < 0 ? authority.mid(1) : authority.mid(1, close - 1)).toString();
    } else {
        const qsizetype colon = authority.lastIndexOf(u':');
        origin.host = (colon < 0 ? authority : authority.left(colon)).toString();
    }
    return origin;
}

// Looks for a word anywhere in the type, so prefixes and parameters do no harm: "audio/x-wav;
// rate=8000" gives "wav". The first match in table order wins; a missing or unknown type gives
// "m4a".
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

// Expects the extension without its dot, in either case: "MP3" gives "audio/mpeg", while ".mp3"
// falls through to the general binary type.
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

// The status is judged first; a 2xx reply can still report a failure in its body. A body from
// which Failure::read gets nothing passes here.
void checkStandardEnvelope(const HttpReply &reply)
{
    if (!reply.isSuccess())
        throw mapHTTPFailure(reply.status, reply.body);
    const std::optional<Failure> failure = Failure::read(reply.body);
    if (failure && failure->success == false)
        throw VeskoAPIError::server(failure->error.value_or(kSomethingWentWrong));
}

// The envelope goes first, so a failed reply whose body is not JSON throws its own error rather
// than invalidResponse.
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

// Turns null into undefined, which is also what a missing key gives, so each reader needs a single
// test for absence.
QJsonValue present(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

} // namespace

// An empty string counts as present and is returned as such.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw VeskoAPIError::invalidResponse();
    return value.toString();
}

// Nothing is converted: 1 or "true" throws rather than counting as true.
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

// An absent member throws here and one of the wrong type already in optionalString, both as
// invalidResponse. The other required readers work the same way.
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

// One element that is not a string, null included, rejects the whole list; an empty array gives an
// empty list.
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
