#include "platform/clock.h"
#include "platform/serial_queue.h"
#include "service/request_pipeline.h"
#include "service/workspace_api.h"

#include <QDateTime>
#include <QUrlQuery>

namespace vesko {

namespace {

using namespace std::chrono_literals;

Note readNoteOrFail(const QJsonValue &value)
{
    return readRecord<Note>(value);
}

QList<Note> readNotesOrFail(const QJsonArray &array)
{
    QList<Note> notes;
    notes.reserve(array.size());
    for (const QJsonValue &element : array)
        notes.append(readNoteOrFail(element));
    return notes;
}

// "note": optional, but a present note must read.
std::optional<Note> optionalNote(const QJsonObject &object)
{
    if (const std::optional<QJsonObject> note = optionalObject(object, QStringLiteral("note")))
        return readNoteOrFail(*note);
    return std::nullopt;
}

// The note's own address below "/api/notes/", with the id kept as one path segment.
QString notePath(const QString &id)
{
    return QStringLiteral("/api/notes/") + percentEncodedPathSegment(id);
}

ChangesPage readChangesPage(const HttpReply &reply)
{
    const QJsonObject object = checkStandard(reply);
    ChangesPage page;
    page.notes = readNotesOrFail(requiredArray(object, QStringLiteral("notes")));
    page.deletedIds = requiredStringList(object, QStringLiteral("deletedIds"));
    page.cursor = requiredString(object, QStringLiteral("cursor"));
    page.hasMore = requiredBool(object, QStringLiteral("hasMore"));
    return page;
}

QList<Note> readNoteList(const HttpReply &reply)
{
    const QJsonObject object = checkStandard(reply);
    return readNotesOrFail(optionalArray(object, QStringLiteral("notes")).value_or(QJsonArray()));
}

// A page of notes is up to a megabyte of JSON; parsing and reading it takes tens of milliseconds,
// so it happens on a worker thread and the window keeps drawing meanwhile. The readers touch
// nothing but the reply they are given.
SerialQueue &decodingQueue()
{
    static SerialQueue queue(QStringLiteral("Note decoding"));
    return queue;
}

// Reads `reply` with `read` on the worker; resumes on the caller's thread with the result or the
// error the reading threw. A call cancelled while its reply was being read ends as cancelled.
template<typename Result>
QCoro::Task<Result> readOffThread(HttpReply reply, Result (*read)(const HttpReply &),
                                  CancellationToken token)
{
    auto work = [reply = std::move(reply), read] { return read(reply); };
    auto reading = decodingQueue().run(std::move(work));
    Result result = co_await std::move(reading);
    if (token.isCancelled())
        throw CancellationError();
    co_return result;
}

ShareState readShareState(const QJsonObject &object)
{
    return readRecord<ShareState>(object);
}

} // namespace

QCoro::Task<QList<Note>> WorkspaceAPI::fetchNotes(CancellationToken token)
{
    const HttpReply reply = co_await exchange(makeRequest(QStringLiteral("/api/notes"), "GET", 30s),
                                              token, nullptr, kNoteListReplyLimit);
    auto reading = readOffThread(reply, &readNoteList, token);
    co_return co_await std::move(reading);
}

QCoro::Task<ChangesPage> WorkspaceAPI::fetchChanges(std::optional<QString> cursor, int limit,
                                                    CancellationToken token)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    if (cursor) {
        // QUrlQuery leaves "+", "&" and "=" of a value alone; a cursor is opaque, so encode it all.
        query.addQueryItem(QStringLiteral("cursor"),
                           QString::fromLatin1(QUrl::toPercentEncoding(*cursor)));
    }
    const QString path = QStringLiteral("/api/notes/changes?") + query.query(QUrl::FullyEncoded);
    try {
        const HttpReply reply
            = co_await exchange(makeRequest(path, "GET", 30s), token, nullptr, kNoteListReplyLimit);
        auto reading = readOffThread(reply, &readChangesPage, token);
        co_return co_await std::move(reading);
    } catch (const VeskoAPIError &error) {
        if (error.kind() == VeskoAPIError::Kind::http
            && (error.statusCode() == 404 || error.statusCode() == 405))
            throw VeskoAPIError::endpointUnavailable();
        throw;
    }
}

QCoro::Task<Note> WorkspaceAPI::saveNote(Note note, std::optional<qint64> baseVersion,
                                         CancellationToken token)
{
    QJsonObject body = note.toJson();
    if (baseVersion)
        body.insert(QLatin1String("baseVersion"), *baseVersion);
    APIRequest request = makeRequest(QStringLiteral("/api/notes"), "POST", 30s);
    request.setJsonBody(jsonBytes(body));
    const HttpReply reply = co_await exchange(std::move(request), token);
    const QJsonObject object = checkStandard(reply);
    if (std::optional<Note> saved = optionalNote(object))
        co_return std::move(*saved);
    co_return note;
}

QCoro::Task<> WorkspaceAPI::deleteNote(QString id, CancellationToken token)
{
    const HttpReply reply = co_await exchange(makeRequest(notePath(id), "DELETE", 30s), token);
    // An empty 2xx body is a success: the note is gone, whatever the reply record says.
    if (reply.isSuccess() && reply.body.trimmed().isEmpty())
        co_return;
    const QJsonObject object = checkStandard(reply);
    optionalBool(object, QStringLiteral("success"));
}

QCoro::Task<Note> WorkspaceAPI::processRecording(QString filePath, QString fileName,
                                                 QString mimeType, QHash<QString, QString> fields,
                                                 CancellationToken token)
{
    MultipartBody body;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        body.addField(it.key(), it.value());
    // The name comes from the user's file: keep quotes and line breaks out of the part header.
    // The recording itself is read from disk as it is sent: an hour of WAV is some 600 MB.
    body.addFileFromDisk(QStringLiteral("audio"), cleanedUploadFileName(fileName), mimeType,
                         filePath);
    APIRequest request = makeRequest(QStringLiteral("/api/notes/process"), "POST", 900s);
    request.setHeader("Content-Type", body.contentType());
    request.bodyDevice = body.finishAsDevice();
    const HttpReply reply = co_await exchange(std::move(request), token);
    const QJsonObject object = checkStandard(reply);
    std::optional<Note> note = optionalNote(object);
    if (!note)
        throw VeskoAPIError::invalidResponse();
    co_return std::move(*note);
}

QCoro::Task<RegenerateResult> WorkspaceAPI::regenerate(QString noteId, QString templateId,
                                                       QString mode,
                                                       std::optional<QString> summaryId,
                                                       CancellationToken token)
{
    QJsonObject body { { "templateId", templateId }, { "mode", mode } };
    if (summaryId)
        body.insert(QLatin1String("summaryId"), *summaryId);
    APIRequest request
        = makeRequest(notePath(noteId) + QStringLiteral("/regenerate"), "POST", 120s);
    request.setJsonBody(jsonBytes(body));
    const HttpReply reply = co_await exchange(std::move(request), token);
    const QJsonObject object = checkStandard(reply);
    RegenerateResult result { readNoteOrFail(requiredObject(object, QStringLiteral("note"))),
                              optionalString(object, QStringLiteral("summaryId")) };
    co_return result;
}

QCoro::Task<ShareState> WorkspaceAPI::updateSharing(QString noteId, QJsonObject payload,
                                                    CancellationToken token)
{
    APIRequest request = makeRequest(notePath(noteId) + QStringLiteral("/share"), "POST", 30s);
    request.setJsonBody(jsonBytes(payload));
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return readShareState(checkStandard(reply));
}

QCoro::Task<ShareState> WorkspaceAPI::shareByEmail(QString noteId, QString email,
                                                   CancellationToken token)
{
    APIRequest request = makeRequest(QStringLiteral("/api/share/email"), "POST", 30s);
    request.setJsonBody(jsonBytes({ { "email", email }, { "noteId", noteId } }));
    const HttpReply reply = co_await exchange(std::move(request), token);
    co_return readShareState(checkStandard(reply));
}

QCoro::Task<QString> WorkspaceAPI::createNote(QString id, QString title, QString summary,
                                              QStringList tags, CancellationToken token)
{
    const QJsonObject body {
        { "id", id },
        { "title", title },
        { "summary", summary },
        { "status", "ready" },
        { "createdAt", m_clock->now().toUTC().toString(Qt::ISODateWithMs) },
        { "keyPoints", QJsonArray() },
        { "actionItems", QJsonArray() },
        { "tags", QJsonArray::fromStringList(tags) },
    };
    APIRequest request = makeRequest(QStringLiteral("/api/notes"), "POST", 30s);
    request.setJsonBody(jsonBytes(body));
    const HttpReply reply = co_await exchange(std::move(request), token);
    const QJsonObject object = checkStandard(reply);
    if (const std::optional<QJsonObject> saved = optionalObject(object, QStringLiteral("note")))
        if (const std::optional<QString> savedId = optionalString(*saved, QStringLiteral("id")))
            co_return *savedId;
    co_return id;
}

} // namespace vesko
