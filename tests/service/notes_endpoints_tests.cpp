/*
 * Drives the calls for notes, recordings and sharing against a scripted fake service and checks
 * both directions: the request as it arrived and the value or error made from the reply. A test
 * registers a reply with service.on, awaits the call on the fixture's api, then looks at
 * service.last(), so those checks must come before the next call. Registering the same method and
 * path again replaces the earlier reply, which is how one test steps through good and bad answers.
 * Failures are compared by kind, or as whole errors where the message matters.
 */
#include "service_test_support.h"

#include "service/request_pipeline.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Kind = VeskoAPIError::Kind;

namespace {

// Used as a note in replies and, through note(), as the note that is sent. The expectations spell
// out "n1" and "Standup", so a change here has to be repeated there.
const QJsonObject kNoteJson { { "id", "n1" }, { "title", "Standup" }, { "version", 3 } };

// Goes through fromJson, so a note that a test sends has been parsed like one that came in a
// reply.
Note note(const QString &id = "n1")
{
    QJsonObject json = kNoteJson;
    json["id"] = id;
    return *Note::fromJson(json);
}

} // namespace

class NotesEndpointsTest : public ServiceTest
{
};

TEST_F(NotesEndpointsTest, FetchNotesReadsTheWholeList)
{
    service.on("GET", "/api/notes",
               FakeReply::json(200, QJsonObject { { "notes", QJsonArray { kNoteJson } } }));
    const QList<Note> notes = await(api.fetchNotes());
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].id, "n1");
    EXPECT_EQ(service.last().method, "GET");
    EXPECT_EQ(service.last().target, "/api/notes");
    // The flag tells whether the request carried a JSON body: false for this GET, true for the
    // POST in the save test.
    expectStandardHeaders(service.last(), false);

    // A reply without the "notes" key reads as an empty list, while fetchChanges treats the same
    // gap as an invalid response.
    service.on("GET", "/api/notes", FakeReply::json(200, QJsonObject()));
    EXPECT_TRUE(await(api.fetchNotes()).isEmpty());

    // One entry with nothing but a title fails the whole call; the good note beside it is not
    // returned alone.
    service.on("GET", "/api/notes",
               FakeReply::json(
                   200,
                   QJsonObject {
                       { "notes", QJsonArray { kNoteJson, QJsonObject { { "title", "x" } } } } }));
    EXPECT_EQ(kindOf(api.fetchNotes()), Kind::invalidResponse);
}

TEST_F(NotesEndpointsTest, EveryReplyCheckApplies)
{
    struct Case
    {
        FakeReply reply;
        VeskoAPIError error;
    };
    // "success": false fails a call even under status 200, with the reply's own "error" text if
    // there is one and a fixed text otherwise. HTML and an empty body are both invalid here
    // because a list has to be decoded. Status 401 has a kind of its own, while other failing
    // statuses keep their number.
    const Case cases[] = {
        { FakeReply::json(200, QJsonObject { { "success", false } }),
          VeskoAPIError::server(kSomethingWentWrong) },
        { FakeReply::json(200, QJsonObject { { "success", false }, { "error", "Nope" } }),
          VeskoAPIError::server("Nope") },
        { FakeReply::text(200, "<html>"), VeskoAPIError::invalidResponse() },
        { FakeReply::empty(200), VeskoAPIError::invalidResponse() },
        { FakeReply::json(401, QJsonObject()), VeskoAPIError::unauthorized() },
        { FakeReply::json(403, QJsonObject { { "error", "Forbidden" } }),
          VeskoAPIError::http(403, "Forbidden") },
        { FakeReply::empty(503), VeskoAPIError::http(503, kTemporarilyUnavailable) },
    };
    for (const Case &c : cases) {
        service.on("GET", "/api/notes", c.reply);
        EXPECT_EQ(apiError(errorOf(api.fetchNotes())), c.error);
    }
    service.on("GET", "/api/notes", FakeReply::stall());
    expectTimeout(api.fetchNotes(), 30s);
}

TEST_F(NotesEndpointsTest, FetchChangesSendsLimitThenCursor)
{
    // The complete page; the loop further down removes one key at a time from a copy of it.
    const QJsonObject page { { "notes", QJsonArray { kNoteJson } },
                             { "deletedIds", QJsonArray { "old" } },
                             { "cursor", "c2" },
                             { "hasMore", true } };
    service.on("GET", "/api/notes/changes", FakeReply::json(200, page));

    const ChangesPage first = await(api.fetchChanges(std::nullopt, 200));
    EXPECT_EQ(service.last().target, "/api/notes/changes?limit=200");
    EXPECT_EQ(first.notes.size(), 1);
    EXPECT_EQ(first.deletedIds, QStringList { "old" });
    EXPECT_EQ(first.cursor, "c2");
    EXPECT_TRUE(first.hasMore);

    // An empty cursor is not the same as none: it is sent as "cursor=", whereas nullopt leaves the
    // parameter out.
    await(api.fetchChanges(QString(""), 200));
    EXPECT_EQ(service.last().target, "/api/notes/changes?limit=200&cursor=");
    // Each character with a meaning in a query must be encoded: "&" would start a new parameter
    // and "+" can be read as a space. So "a b+c" becomes "a%20b%2Bc".
    await(api.fetchChanges(QString("a b+c&d=e/f"), 50));
    EXPECT_EQ(service.last().target, "/api/notes/changes?limit=50&cursor=a%20b%2Bc%26d%3De%2Ff");

    // All four keys are required, even though an empty list or false might seem a fair default; a
    // page missing one must not pass as complete.
    for (const char *missing : { "notes", "deletedIds", "cursor", "hasMore" }) {
        QJsonObject partial = page;
        partial.remove(missing);
        service.on("GET", "/api/notes/changes", FakeReply::json(200, partial));
        EXPECT_EQ(kindOf(api.fetchChanges(std::nullopt, 200)), Kind::invalidResponse) << missing;
    }
    // For this call 404 and 405 mean that the service does not offer the endpoint, so they get
    // their own kind instead of a plain HTTP error.
    for (int status : { 404, 405 }) {
        service.on("GET", "/api/notes/changes", FakeReply::json(status, QJsonObject()));
        EXPECT_EQ(kindOf(api.fetchChanges(std::nullopt, 200)), Kind::endpointUnavailable);
    }
    service.on("GET", "/api/notes/changes", FakeReply::json(401, QJsonObject()));
    EXPECT_EQ(kindOf(api.fetchChanges(std::nullopt, 200)), Kind::unauthorized);
}

TEST_F(NotesEndpointsTest, SaveNoteSendsTheBaseVersion)
{
    // The reply holds no "note", so the call returns the note that was sent.
    service.on("POST", "/api/notes", FakeReply::json(200, QJsonObject { { "success", true } }));
    const Note sent = note();
    EXPECT_EQ(await(api.saveNote(sent, std::nullopt)), sent);
    // Without a base version the key is left out altogether, not sent as null.
    EXPECT_FALSE(service.last().json().contains("baseVersion"));
    expectStandardHeaders(service.last(), true);
    EXPECT_EQ(service.last().json().value("title"), "Standup");

    // Zero is a real base version and must reach the service; a check for truth instead of
    // presence would drop it.
    await(api.saveNote(sent, 0));
    EXPECT_EQ(service.last().json().value("baseVersion"), 0);

    QJsonObject changed = kNoteJson;
    changed["title"] = "Renamed";
    // When the reply does hold a note, that one is returned in place of the sent one: "Renamed"
    // replaces "Standup".
    service.on("POST", "/api/notes", FakeReply::json(200, QJsonObject { { "note", changed } }));
    EXPECT_EQ(await(api.saveNote(sent, 3)).title, "Renamed");

    // A note that is present but cannot be read is an error; the fallback to the sent note covers
    // only a missing one.
    service.on("POST", "/api/notes",
               FakeReply::json(200, QJsonObject { { "note", QJsonObject { { "title", "x" } } } }));
    EXPECT_EQ(kindOf(api.saveNote(sent, 3)), Kind::invalidResponse);

    // A conflict needs both the code and the service's current note, which the error carries along
    // for the caller.
    service.on(
        "POST", "/api/notes",
        FakeReply::json(409, QJsonObject { { "code", "version_conflict" }, { "note", changed } }));
    const auto conflict = apiError(errorOf(api.saveNote(sent, 3)));
    // Must be an ASSERT, since the next line reads the note that only a conflict is expected to
    // hold.
    ASSERT_EQ(conflict->kind(), Kind::conflict);
    EXPECT_EQ(conflict->note()->title, "Renamed");

    // Without the note there is nothing to hand to the caller, so the same status and code end up
    // as a plain HTTP 409.
    service.on("POST", "/api/notes",
               FakeReply::json(409, QJsonObject { { "code", "version_conflict" } }));
    EXPECT_EQ(apiError(errorOf(api.saveNote(sent, 3))),
              VeskoAPIError::http(409, kTemporarilyUnavailable));
}

TEST_F(NotesEndpointsTest, DeleteNoteEncodesTheIdAndAcceptsAnEmptyReply)
{
    // The catch-all answers whatever target arrives, so a wrongly encoded id shows in the
    // comparison below and not as an unmatched route.
    service.otherwise([](const RecordedRequest &) { return FakeReply::empty(204); });
    await(api.deleteNote("a/b?c"));
    EXPECT_EQ(service.last().method, "DELETE");
    // Left as it is, the id "a/b?c" would give the path /api/notes/a/b with the query "c", which
    // names something else.
    EXPECT_EQ(service.last().target, "/api/notes/a%2Fb%3Fc");
    expectStandardHeaders(service.last(), false);

    // An empty 200, like the empty 204 above, counts as deleted, but a body that says "success":
    // false still fails the call.
    service.on("DELETE", "/api/notes/n1", FakeReply::empty(200));
    await(api.deleteNote("n1"));
    service.on("DELETE", "/api/notes/n1",
               FakeReply::json(200, QJsonObject { { "success", true } }));
    await(api.deleteNote("n1"));
    service.on("DELETE", "/api/notes/n1",
               FakeReply::json(200, QJsonObject { { "success", false } }));
    EXPECT_EQ(apiError(errorOf(api.deleteNote("n1"))), VeskoAPIError::server(kSomethingWentWrong));
}

TEST_F(NotesEndpointsTest, ProcessRecordingUploadsTheFileAsMultipart)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("take.m4a"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("AUDIO");
    // Closing writes out what is still buffered, so the upload finds all five bytes on disk.
    file.close();

    service.on("POST", "/api/notes/process",
               FakeReply::json(200, QJsonObject { { "note", kNoteJson } }));
    const Note processed = await(api.processRecording(file.fileName(), "recording.m4a", "audio/mp4",
                                                      { { "title", "Standup" } }));
    EXPECT_EQ(processed.id, "n1");
    const RecordedRequest &request = service.last();
    const QByteArray type = request.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=VeskoBoundary-"));
    // "boundary=" is nine characters long, so adding 9 lands on the first character of its value.
    const QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    // The whole body is compared, which fixes the order (fields before the file), each line break,
    // and the two dashes that precede every boundary and also follow the last one.
    EXPECT_EQ(
        request.body,
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nStandup\r\n"
            + "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"recording.m4a\"\r\n"
              "Content-Type: audio/mp4\r\n\r\nAUDIO\r\n--"
            + boundary + "--\r\n");
    EXPECT_EQ(request.header("Authorization"), "Bearer t0k");

    // A name picked by the user cannot break out of its header.
    await(api.processRecording(file.fileName(), "my \"take\"\r\nX-Evil: 1.m4a", "audio/mp4", {}));
    // A double quote becomes an apostrophe, and CR and LF become one space each, hence the two
    // spaces before "X-Evil". The name stays within one header line.
    EXPECT_TRUE(service.last().body.contains("filename=\"my 'take'  X-Evil: 1.m4a\"\r\n"));

    // A null note is an error because, unlike saveNote, this call has no note of its own to fall
    // back on.
    service.on("POST", "/api/notes/process",
               FakeReply::json(200, QJsonObject { { "note", QJsonValue() } }));
    EXPECT_EQ(kindOf(api.processRecording(file.fileName(), "r.m4a", "audio/mp4", {})),
              Kind::invalidResponse);

    // A file that cannot be read has to fail as a FileError before anything is sent, so the count
    // of requests must stay the same.
    const int before = int(service.requests().size());
    EXPECT_THROW(
        await(api.processRecording(folder.filePath("missing.m4a"), "r.m4a", "audio/mp4", {})),
        FileError);
    EXPECT_EQ(service.requests().size(), before);

    // Processing a recording gets 900 s, against 30 s for fetching the list.
    service.on("POST", "/api/notes/process", FakeReply::stall());
    expectTimeout(api.processRecording(file.fileName(), "r.m4a", "audio/mp4", {}), 900s);
}

TEST_F(NotesEndpointsTest, ProcessRecordingStreamsALargeFileByteForByte)
{
    // Several megabytes of a pattern that shows any dropped, doubled or reordered piece, with a
    // length that is no multiple of any buffer size.
    QTemporaryDir folder;
    QFile file(folder.filePath("long.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray audio;
    audio.reserve(6 * 1024 * 1024 + 77);
    // The first term repeats every 256 bytes; the shifted one adds 1 every 8192 bytes, so
    // neighbouring blocks differ. Byte 0 is 0, byte 1 is 239 (7919 & 0xff) and byte 8192 is 1.
    for (qint64 i = 0; i < 6 * 1024 * 1024 + 77; ++i)
        audio.append(char((i * 7919 + (i >> 13)) & 0xff));
    file.write(audio);
    file.close();

    service.on("POST", "/api/notes/process",
               FakeReply::json(200, QJsonObject { { "note", kNoteJson } }));
    await(
        api.processRecording(file.fileName(), "long.wav", "audio/wav", { { "duration", "3600" } }));
    const RecordedRequest &request = service.last();
    const QByteArray type = request.header("Content-Type");
    // The boundary differs from call to call, so the expected body can only be built with the one
    // taken from the request.
    const QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    MultipartBody expected(boundary);
    expected.addField("duration", "3600");
    expected.addFile("audio", "long.wav", "audio/wav", audio);
    const QByteArray bytes = expected.finish();
    // The length is announced exactly, although the file is streamed: head, file and closing line
    // are all counted beforehand.
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(bytes.size()));
    ASSERT_EQ(request.body.size(), bytes.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of audio; the size
    // check above already reports a short or long body.
    EXPECT_TRUE(request.body == bytes);

    // The device the request is read from gives the same bytes after a seek back (a resend).
    MultipartBody streamed(boundary);
    streamed.addField("duration", "3600");
    streamed.addFileFromDisk("audio", "long.wav", "audio/wav", file.fileName());
    // finishAsDevice returns a function that makes the device, and the second pair of parentheses
    // calls it.
    const std::unique_ptr<QIODevice> device = streamed.finishAsDevice()();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->size(), bytes.size());
    // 100000 bytes lead past the part headers and well into the file, so the seek has to go back
    // over the border between the two.
    device->read(100000);
    ASSERT_TRUE(device->seek(0));
    EXPECT_TRUE(device->readAll() == bytes);
}

TEST_F(NotesEndpointsTest, RegenerateSendsTemplateAndMode)
{
    // Routes are registered in their encoded form: the id "n/1" arrives as "n%2F1".
    service.on("POST", "/api/notes/n%2F1/regenerate",
               FakeReply::json(200, QJsonObject { { "note", kNoteJson }, { "summaryId", "s9" } }));
    const RegenerateResult result = await(api.regenerate("n/1", "t1", "append", QString("s1")));
    EXPECT_EQ(result.summaryId, "s9");
    EXPECT_EQ(
        service.last().json(),
        (QJsonObject { { "templateId", "t1" }, { "mode", "append" }, { "summaryId", "s1" } }));

    // A null "summaryId" gives an empty optional, while in the request a missing one is left out
    // instead of being sent as null.
    service.on(
        "POST", "/api/notes/n%2F1/regenerate",
        FakeReply::json(200, QJsonObject { { "note", kNoteJson }, { "summaryId", QJsonValue() } }));
    EXPECT_FALSE(await(api.regenerate("n/1", "t1", "replace", std::nullopt)).summaryId);
    EXPECT_EQ(service.last().json(),
              (QJsonObject { { "templateId", "t1" }, { "mode", "replace" } }));

    // The note is the required part of the reply; a summary id alone is not enough.
    service.on("POST", "/api/notes/n%2F1/regenerate",
               FakeReply::json(200, QJsonObject { { "summaryId", "s" } }));
    EXPECT_EQ(kindOf(api.regenerate("n/1", "t1", "replace", std::nullopt)), Kind::invalidResponse);

    service.on("POST", "/api/notes/n%2F1/regenerate", FakeReply::stall());
    expectTimeout(api.regenerate("n/1", "t1", "replace", std::nullopt), 120s);
}

TEST_F(NotesEndpointsTest, SharingCallsReturnTheShareState)
{
    const QJsonObject state { { "isShared", true },
                              { "shareToken", "tok" },
                              { "invitedEmails", QJsonArray { "a@b.c" } } };
    // An unencoded "#" would start a fragment, which is not sent, and the request would go to
    // another path.
    service.on("POST", "/api/notes/n%23/share", FakeReply::json(200, state));
    const ShareState shared = await(api.updateSharing("n#", { { "isShared", true } }));
    EXPECT_EQ(shared.isShared, true);
    EXPECT_EQ(service.last().json(), (QJsonObject { { "isShared", true } }));

    service.on("POST", "/api/share/email", FakeReply::json(200, state));
    EXPECT_EQ(await(api.shareByEmail("n1", "a@b.c")).shareToken, "tok");
    // Here the note is named in the body, not in the path.
    EXPECT_EQ(service.last().json(), (QJsonObject { { "email", "a@b.c" }, { "noteId", "n1" } }));
}

TEST_F(NotesEndpointsTest, CreateNoteSendsAFinishedNote)
{
    // createdAt comes from this clock, so a fixed time makes the text predictable, down to the
    // milliseconds: 7 s and 250 ms give "07.250Z".
    clock.setNow(QDateTime(QDate(2025, 3, 4), QTime(9, 5, 7, 250), Qt::UTC));
    // The service may assign another id; the one in the reply wins over "note-1", and the rest of
    // that note is not needed.
    service.on("POST", "/api/notes",
               FakeReply::json(200, QJsonObject { { "note", QJsonObject { { "id", "srv" } } } }));
    EXPECT_EQ(await(api.createNote("note-1", "T", "S", { "a" })), "srv");
    EXPECT_EQ(service.last().json(),
              (QJsonObject { { "id", "note-1" },
                             { "title", "T" },
                             { "summary", "S" },
                             { "status", "ready" },
                             { "createdAt", "2025-03-04T09:05:07.250Z" },
                             { "keyPoints", QJsonArray() },
                             { "actionItems", QJsonArray() },
                             { "tags", QJsonArray { "a" } } }));

    // A missing or null value at either level falls back to the id that was sent. An empty string
    // is still a string and is returned as it is, while a number is an error, marked here by
    // nullopt.
    const std::pair<QJsonObject, std::optional<QString>> replies[] = {
        { QJsonObject(), QString("note-1") },
        { QJsonObject { { "note", QJsonValue() } }, QString("note-1") },
        { QJsonObject { { "note", QJsonObject { { "id", QJsonValue() } } } }, QString("note-1") },
        { QJsonObject { { "note", QJsonObject { { "id", "" } } } }, QString("") },
        { QJsonObject { { "note", QJsonObject { { "id", 5 } } } }, std::nullopt },
    };
    for (const auto &[reply, id] : replies) {
        service.on("POST", "/api/notes", FakeReply::json(200, reply));
        if (id)
            EXPECT_EQ(await(api.createNote("note-1", "T", "S", {})), *id);
        else
            EXPECT_EQ(kindOf(api.createNote("note-1", "T", "S", {})), Kind::invalidResponse);
    }
}
