/*
 * Drives the development service over HTTP the way a client does, and checks its fixture loader
 * and its MP4 length reader by direct calls. Each fixture test starts a service of its own in
 * SetUp(), so what one test saves or deletes never reaches another. Most then call signIn(), which
 * fetches the one-time code through m_service and returns a bearer token; call() sends a request
 * with that token and finish() turns the answer into a Reply. Derived fixtures differ in the
 * switches they start the service with, and DevIntegrationsTest adds the steps of a browser on the
 * consent page.
 */
#include "dev_user_profile.h"
#include "seed_fixture.h"
#include "service_process.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

using namespace vesko::devservice;

namespace {

// How long the service is told to hold an upload before its note is ready. The upload test looks
// at the feed after a third of it, about 133 ms, so a much smaller value would leave no time to
// see the note while it is still processing.
constexpr int processingDelayMs = 400;

// A copy of everything the tests read from an answer, so it stays usable after the QNetworkReply
// is gone. A status of 0 means no HTTP response came.
struct Reply
{
    int status = 0;
    QByteArray body;
    QJsonObject json;
    QHash<QByteArray, QByteArray> headers;
    // Counted from the entry of finish(), not from the moment the request was sent.
    qint64 elapsedMs = 0;
};

// Waits at most 20 seconds for the reply, copies it and schedules its deletion, so a caller must
// not touch the reply afterwards. Running a local event loop also lets other requests under way on
// the same manager move forward.
Reply finish(QNetworkReply *reply)
{
    QElapsedTimer timer;
    timer.start();
    // A reply may have finished while an earlier finish() ran its loop, as a pending upload can.
    // Its finished signal would not come a second time, and the loop would then sit out the full
    // 20 seconds.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // A body that is not a JSON object, such as audio, a page or an empty answer, gives an empty
    // object here; the raw bytes stay in body.
    result.json = QJsonDocument::fromJson(result.body).object();
    // HTTP header names are case-insensitive, so they are stored in lower case and must be looked
    // up that way, as in "content-range". When a name comes twice, the later value replaces the
    // earlier one.
    for (const auto &pair : reply->rawHeaderPairs())
        result.headers.insert(pair.first.toLower(), pair.second);
    result.elapsedMs = timer.elapsed();
    reply->deleteLater();
    return result;
}

class DevServiceTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs against a
    // service that did not start.
    void SetUp() override { ASSERT_TRUE(m_service.start(processingDelayMs)); }

    QNetworkRequest request(const QString &path, const QString &token = {}) const
    {
        QNetworkRequest request(m_service.url(path));
        request.setRawHeader("Accept", "application/json");
        // Without a token no Authorization header is sent at all, which is how the tests ask as
        // somebody who is not signed in.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        return request;
    }

    // hasBody tells "no body" from "an empty object": the settings test sends {} on purpose and
    // expects a refusal, while a GET or DELETE through the shorter call() carries neither a body
    // nor a content type.
    QNetworkReply *send(const QByteArray &method, const QString &path, const QString &token,
                        const QJsonObject &body = {}, bool hasBody = false)
    {
        QNetworkRequest req = request(path, token);
        if (!hasBody)
            return m_network.sendCustomRequest(req, method);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return m_network.sendCustomRequest(req, method, QJsonDocument(body).toJson());
    }

    Reply call(const QByteArray &method, const QString &path, const QString &token = {})
    {
        return finish(send(method, path, token));
    }

    Reply call(const QByteArray &method, const QString &path, const QString &token,
               const QJsonObject &body)
    {
        return finish(send(method, path, token, body, true));
    }

    // Runs both steps of sign-in: ask for a code, read it from m_service, trade it for a token.
    // The checks are EXPECT and not ASSERT because ASSERT cannot be used in a function that
    // returns a value; after a failure the returned token may be empty and the calls that follow
    // fail with it.
    QString signIn(const QString &email = QStringLiteral("dev@vesko.local"))
    {
        const Reply sent = call("POST", QStringLiteral("/api/auth/email/send-otp"), {},
                                { { "email", email }, { "staySignedIn", true } });
        EXPECT_EQ(sent.status, 200);
        const QString code = m_service.codeFor(email);
        const Reply verified = call("POST", QStringLiteral("/api/auth/email/verify-otp"), {},
                                    { { "email", email }, { "code", code } });
        EXPECT_EQ(verified.status, 200) << verified.body.constData();
        return verified.json.value("token").toString();
    }

    QHttpMultiPart *recordingUpload(const QString &noteId, const QByteArray &audio,
                                    bool autoSummarise)
    {
        // Kept until the test ends: the reply reads it while it uploads.
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType, &m_network);
        // The client picks the note's id and creation time, and the upload test expects both back
        // unchanged. The duration of 125 seconds returns as durationSeconds and also limits the
        // transcript, whose last segment may not end after 125.0.
        const QList<QPair<QString, QString>> fields {
            { "templateId", "default-summary" },
            { "duration", "125" },
            { "noteId", noteId },
            { "createdAt", "2026-12-01T10:00:00.000Z" },
            { "summarizationModel", "google/gemini-2.5-flash" },
            { "summarizationLanguage", "auto" },
            { "autoSummarise", autoSummarise ? "true" : "false" },
        };
        for (const auto &[name, value] : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            multipart->append(part);
        }
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"audio\"; filename=\"recording.m4a\"");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "audio/mp4");
        file.setBody(audio);
        multipart->append(file);
        return multipart;
    }

    // Gives an empty array when the request is refused, so a test that relies on the contents
    // should check the size first.
    QJsonArray notes(const QString &token)
    {
        return call("GET", QStringLiteral("/api/notes"), token).json.value("notes").toArray();
    }

    // Declared before m_network and so destroyed after it: the manager and its connections go
    // first, then the service they talk to.
    ServiceProcess m_service;
    QNetworkAccessManager m_network;
};

// A set drops repeats, which makes its size meaningful: pages holding 19 notes in total and 19
// different ids cannot have listed a note twice.
QSet<QString> idsOf(const QJsonArray &notes)
{
    QSet<QString> ids;
    for (const QJsonValue &note : notes)
        ids.insert(note.toObject().value("id").toString());
    return ids;
}

} // namespace

TEST_F(DevServiceTest, SignsInWithTheCodeItPrints)
{
    // The address goes in with outer spaces and capitals, and the code is then looked up under the
    // plain lower-case form. Sign-in therefore has to trim and fold the address before it files
    // the code.
    const Reply sent = call("POST", "/api/auth/email/send-otp", {},
                            { { "email", " Dev@Vesko.local " }, { "staySignedIn", true } });
    EXPECT_EQ(sent.status, 200);
    EXPECT_EQ(sent.json.value("success"), true);
    const QString code = m_service.codeFor("dev@vesko.local");
    ASSERT_TRUE(QRegularExpression("^\\d{6}$").match(code).hasMatch()) << code.toStdString();

    // The wrong guess must differ from a code that could be any six digits, so "111111" stands in
    // if the real one happens to be "000000". One wrong guess must not use the code up: the right
    // one is accepted straight after.
    const QString wrong = code == "000000" ? "111111" : "000000";
    const Reply refused = call("POST", "/api/auth/email/verify-otp", {},
                               { { "email", "dev@vesko.local" }, { "code", wrong } });
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json.value("success"), false);
    EXPECT_FALSE(refused.json.value("error").toString().isEmpty());

    const Reply verified = call("POST", "/api/auth/email/verify-otp", {},
                                { { "email", "dev@vesko.local" }, { "code", code } });
    ASSERT_EQ(verified.status, 200);
    EXPECT_EQ(verified.json.value("success"), true);
    const QJsonObject user = verified.json.value("user").toObject();
    EXPECT_EQ(user.value("email"), "dev@vesko.local");
    EXPECT_EQ(user.value("id"), "user-dev-0001");
    const QString token = verified.json.value("token").toString();
    ASSERT_FALSE(token.isEmpty());
    // The cookie holds the same token as the JSON answer. The semicolon in the expected text makes
    // sure the value ends there and is not merely a longer one with the same beginning.
    EXPECT_TRUE(verified.headers.value("set-cookie")
                    .startsWith(QByteArray("vesko_session=" + token.toUtf8() + ";")));

    const Reply me = call("GET", "/api/auth/me", token);
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.json.value("success"), true);
    EXPECT_EQ(me.json.value("user").toObject(), user);

    // The code is used up.
    const Reply again = call("POST", "/api/auth/email/verify-otp", {},
                             { { "email", "dev@vesko.local" }, { "code", code } });
    EXPECT_EQ(again.status, 400);
}

TEST_F(DevServiceTest, SessionCookieCountsOnlyForTheCurrentUser)
{
    const QString token = signIn();
    // The cookie that sign-in set is sent by hand below, never from the jar.
    m_network.setCookieJar(new QNetworkCookieJar);
    QNetworkRequest me = request("/api/auth/me");
    // A second cookie stands in front, so the service has to search the header and not just
    // compare its start.
    me.setRawHeader("Cookie", "other=1; vesko_session=" + token.toUtf8());
    EXPECT_EQ(finish(m_network.get(me)).status, 200);

    QNetworkRequest notes = request("/api/notes");
    notes.setRawHeader("Cookie", "vesko_session=" + token.toUtf8());
    // The same cookie that /api/auth/me accepts is not enough here: reading notes takes the
    // Authorization header.
    EXPECT_EQ(finish(m_network.get(notes)).status, 401);

    struct Case
    {
        const char *path;
        QString token;
    };
    // A missing token and an invented one must be refused alike, with 401 and the usual envelope.
    // The made-up token on the change feed comes with a valid limit, so the query cannot be what
    // is refused.
    for (const Case &c :
         { Case { "/api/auth/me", {} }, Case { "/api/auth/me", "made-up" },
           Case { "/api/notes", {} }, Case { "/api/notes/changes?limit=5", "made-up" },
           Case { "/api/user/settings", {} }, Case { "/api/templates", {} } }) {
        const Reply reply = call("GET", c.path, c.token);
        EXPECT_EQ(reply.status, 401) << c.path;
        EXPECT_EQ(reply.json.value("success"), false) << c.path;
    }
}

TEST_F(DevServiceTest, ACodeSurvivesOnlyAFewWrongGuesses)
{
    call("POST", "/api/auth/email/send-otp", {},
         { { "email", "dev@vesko.local" }, { "staySignedIn", false } });
    const QString code = m_service.codeFor("dev@vesko.local");
    const QString wrong = code == "000000" ? "111111" : "000000";
    // Five wrong guesses are enough to spoil the code, so the correct one on the sixth try gets
    // 400. Together with the sign-in test, where one wrong guess does no harm, this fixes the
    // lower and upper ends the service has to keep between.
    for (int i = 0; i < 5; ++i)
        call("POST", "/api/auth/email/verify-otp", {},
             { { "email", "dev@vesko.local" }, { "code", wrong } });

    const Reply late = call("POST", "/api/auth/email/verify-otp", {},
                            { { "email", "dev@vesko.local" }, { "code", code } });
    EXPECT_EQ(late.status, 400);
}

TEST_F(DevServiceTest, RefusesAddressesThatAreNotAddresses)
{
    // In turn: nothing, no at sign, nothing before it, a domain without a dot, and a space inside
    // the address. Spaces around an address are a different matter; the sign-in test shows that
    // they are trimmed.
    for (const char *email :
         { "", "no-at-sign", "@vesko.local", "dev@localhost", "dev @vesko.local" }) {
        const Reply reply = call("POST", "/api/auth/email/send-otp", {},
                                 { { "email", email }, { "staySignedIn", true } });
        EXPECT_EQ(reply.status, 400) << email;
    }
}

TEST_F(DevServiceTest, ANewAddressStartsAnEmptyAccount)
{
    // signIn() expects 200 at both steps, so an address the seed does not know must be let in. Its
    // account gets none of the seed's notes.
    const QString token = signIn("someone@example.com");
    EXPECT_TRUE(notes(token).isEmpty());
    const Reply me = call("GET", "/api/auth/me", token);
    EXPECT_EQ(me.json.value("user").toObject().value("email"), "someone@example.com");
}

TEST_F(DevServiceTest, SeedHoldsADozenMeetingsAndANoteInEveryStateNewestFirst)
{
    const QJsonArray list = notes(signIn());
    // Twelve meetings and the seven notes named below make 19. The same number returns in the
    // feed, save, delete and fixture tests, so adding a note to the seed means changing them all.
    ASSERT_EQ(list.size(), 19);
    // Beside the dozen meetings: failed, processing, shared, Markdown and markup-title notes.
    const QSet<QString> states { "note-seed-failed-with-text",
                                 "note-seed-failed-without-text",
                                 "note-seed-processing-transcribing",
                                 "note-seed-processing-summarising",
                                 "note-seed-shared-by-sam",
                                 "note-seed-markdown-content",
                                 "note-seed-markup-title" };
    // Starts a day ahead so that the first note has something to be compared with. From then on
    // each note may be as old as the one before it or older, never newer.
    QDateTime previous = QDateTime::currentDateTimeUtc().addDays(1);
    for (const QJsonValue &value : list) {
        const QJsonObject note = value.toObject();
        const QDateTime created
            = QDateTime::fromString(note.value("createdAt").toString(), Qt::ISODateWithMs);
        ASSERT_TRUE(created.isValid());
        EXPECT_LE(created, previous);
        EXPECT_GT(created, QDateTime::currentDateTimeUtc().addDays(-40));
        previous = created;
        // The date checks above cover every note. The counts below apply to the ordinary meetings,
        // since the special notes may lack a transcript, speakers or an owner with the account's
        // address.
        if (states.contains(note.value("id").toString()))
            continue;
        const qsizetype segments = note.value("transcript").toArray().size();
        EXPECT_GE(segments, 20);
        EXPECT_LE(segments, 60);
        const qsizetype speakers = note.value("speakers").toArray().size();
        EXPECT_GE(speakers, 2);
        EXPECT_LE(speakers, 4);
        EXPECT_EQ(note.value("userEmail"), "dev@vesko.local");
        EXPECT_TRUE(note.value("version").isDouble());
    }
}

TEST_F(DevServiceTest, ChangeFeedPagesThroughEverythingThenReportsOnlyChanges)
{
    const QString token = signIn();
    QSet<QString> seen;
    QString cursor;
    QList<int> pageSizes;
    bool hasMore = true;
    // hasMore comes from the service, so the page count is bounded as well: a feed that always
    // promised more would stop after ten requests instead of looping for ever. Four are expected.
    while (hasMore && pageSizes.size() < 10) {
        // The first request has no cursor parameter. A present but empty one is something else,
        // which the service refuses. Later cursors are passed back percent-encoded because the
        // client treats them as opaque text.
        const QString path = cursor.isNull() ? QStringLiteral("/api/notes/changes?limit=5")
                                             : QStringLiteral("/api/notes/changes?limit=5&cursor=")
                + QString::fromUtf8(QUrl::toPercentEncoding(cursor));
        const Reply page = call("GET", path, token);
        ASSERT_EQ(page.status, 200) << page.body.constData();
        const QJsonArray notes = page.json.value("notes").toArray();
        pageSizes.append(int(notes.size()));
        seen.unite(idsOf(notes));
        EXPECT_TRUE(page.json.value("deletedIds").toArray().isEmpty());
        cursor = page.json.value("cursor").toString();
        hasMore = page.json.value("hasMore").toBool();
    }
    // 19 notes at five a page give three full pages and one of four. The last page must already
    // say that nothing more follows, or an extra empty page would show up here.
    EXPECT_EQ(pageSizes, (QList<int> { 5, 5, 5, 4 }));
    EXPECT_EQ(seen.size(), 19);

    // One note changes, one goes; the feed from the last cursor says exactly that.
    QJsonObject changed = notes(token).at(0).toObject();
    changed.insert("title", "Renamed");
    // The base version is what makes this an update. Without it the save would be refused as a
    // conflict, because the id already exists.
    changed.insert("baseVersion", changed.value("version"));
    ASSERT_EQ(call("POST", "/api/notes", token, changed).status, 200);
    // The index differs from the renamed note's on purpose. Deleting the renamed one would leave
    // the feed with nothing but a deleted id, and the test could not see both kinds of change
    // together.
    const QString goneId = notes(token).at(3).toObject().value("id").toString();
    ASSERT_EQ(call("DELETE", "/api/notes/" + goneId, token).status, 200);

    const Reply delta = call("GET", "/api/notes/changes?limit=200&cursor=" + cursor, token);
    ASSERT_EQ(delta.status, 200);
    const QJsonArray deltaNotes = delta.json.value("notes").toArray();
    // The deleted note must appear among deletedIds and not among the notes as well, so one change
    // and one deletion give one entry in each list.
    ASSERT_EQ(deltaNotes.size(), 1);
    EXPECT_EQ(deltaNotes.at(0).toObject().value("title"), "Renamed");
    EXPECT_EQ(delta.json.value("deletedIds").toArray(), QJsonArray { goneId });
    EXPECT_FALSE(delta.json.value("hasMore").toBool());

    // Asking again from the newest cursor must return nothing; a feed that repeated its last
    // change would make a client fetch it on every poll.
    const Reply quiet = call(
        "GET", "/api/notes/changes?limit=200&cursor=" + delta.json.value("cursor").toString(),
        token);
    EXPECT_TRUE(quiet.json.value("notes").toArray().isEmpty());
    EXPECT_TRUE(quiet.json.value("deletedIds").toArray().isEmpty());
}

TEST_F(DevServiceTest, ChangeFeedRefusesCursorsAndLimitsItDidNotMake)
{
    const QString token = signIn();
    // An empty cursor, two that the service never issued, then limits of zero, not a number, and
    // too large. Each must give 400 and not fall back to the first page or a default limit, while
    // the limit of 200 used elsewhere is accepted.
    for (const char *query : { "limit=5&cursor=", "limit=5&cursor=abc", "limit=5&cursor=zzzzzzzz.3",
                               "limit=0", "limit=many", "limit=100000" }) {
        const Reply reply = call("GET", QStringLiteral("/api/notes/changes?") + query, token);
        EXPECT_EQ(reply.status, 400) << query;
        EXPECT_EQ(reply.json.value("success"), false) << query;
    }
}

TEST_F(DevServiceTest, SaveWithAStaleVersionGetsTheServersNote)
{
    const QString token = signIn();
    QJsonObject note = notes(token).at(1).toObject();
    // JSON numbers arrive as doubles, so the version is converted before it is compared. If the
    // base were 4, the first save would store version 5, and a second save still based on 4 would
    // be the stale one.
    const qint64 base = qint64(note.value("version").toDouble());

    QJsonObject first = note;
    first.insert("title", "Edited here");
    first.insert("baseVersion", base);
    // A key the service has no use for must come back unchanged, nested values included, so that a
    // client's own data survives a save. baseVersion is the opposite: it belongs to the request
    // and must not end up in the stored note.
    first.insert("clientOnlyKey", QJsonObject { { "nested", QJsonArray { 1, "two", true } } });
    const Reply saved = call("POST", "/api/notes", token, first);
    ASSERT_EQ(saved.status, 200);
    const QJsonObject stored = saved.json.value("note").toObject();
    EXPECT_EQ(qint64(stored.value("version").toDouble()), base + 1);
    EXPECT_EQ(stored.value("title"), "Edited here");
    EXPECT_EQ(stored.value("clientOnlyKey"), first.value("clientOnlyKey"));
    EXPECT_FALSE(stored.contains("baseVersion"));

    // Built from the copy fetched before the first save, so its base is now one behind. The 409
    // has to carry the note as stored, which gives the client the current text and version to
    // continue from without another request.
    QJsonObject stale = note;
    stale.insert("title", "Edited elsewhere");
    stale.insert("baseVersion", base);
    const Reply conflict = call("POST", "/api/notes", token, stale);
    EXPECT_EQ(conflict.status, 409);
    EXPECT_EQ(conflict.json.value("success"), false);
    EXPECT_EQ(conflict.json.value("code"), "version_conflict");
    EXPECT_EQ(conflict.json.value("note").toObject(), stored);

    // A save without a base version only creates: posted over a kept note it is refused with
    // that note, which stays as it was.
    QJsonObject unversioned = note;
    unversioned.insert("title", "Posted again");
    unversioned.insert("keyPoints", QJsonArray());
    const Reply refused = call("POST", "/api/notes", token, unversioned);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json.value("code"), "version_conflict");
    EXPECT_EQ(refused.json.value("note").toObject(), stored);
    EXPECT_EQ(call("GET", "/api/notes/" + note.value("id").toString(), token)
                  .json.value("note")
                  .toObject(),
              stored);

    // A new id creates a note.
    QJsonObject created {
        { "id", "note-created-here" },   { "title", "Fresh" },
        { "status", "ready" },           { "createdAt", "2026-12-10T08:00:00.000Z" },
        { "summary", "Hello" },          { "keyPoints", QJsonArray() },
        { "actionItems", QJsonArray() }, { "tags", QJsonArray() }
    };
    const Reply fresh = call("POST", "/api/notes", token, created);
    ASSERT_EQ(fresh.status, 200);
    EXPECT_EQ(fresh.json.value("note").toObject().value("version"), 1);
    // 19 seeded notes and the new one. The two refused saves added nothing.
    EXPECT_EQ(notes(token).size(), 20);
}

TEST_F(DevServiceTest, RefusesMalformedSaves)
{
    const QString token = signIn();
    const QJsonObject note = notes(token).at(0).toObject();
    // A base version must be a number. The text "3" is refused with 400 even on an otherwise
    // complete note, so it is neither converted nor treated as missing.
    QJsonObject badBase = note;
    badBase.insert("baseVersion", "3");
    struct Case
    {
        const char *name;
        QJsonObject body;
    };
    for (const Case &c :
         { Case { "no id", { { "title", "x" } } }, Case { "empty id", { { "id", "" } } },
           Case { "numeric id", { { "id", 7 } } }, Case { "string base version", badBase } }) {
        EXPECT_EQ(call("POST", "/api/notes", token, c.body).status, 400) << c.name;
    }
    // Sent by hand because send() builds its body with QJsonDocument and can only produce valid
    // JSON.
    QNetworkRequest raw = request("/api/notes", token);
    raw.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    EXPECT_EQ(finish(m_network.post(raw, QByteArray("{not json"))).status, 400);
}

TEST_F(DevServiceTest, NotesOfOneAccountStayInvisibleToAnother)
{
    const QString owner = signIn();
    const QString stranger = signIn("stranger@example.com");
    QJsonObject note = notes(owner).at(0).toObject();
    const QString id = note.value("id").toString();

    // A stranger gets 404 and not 403, the same answer as for an id that does not exist, so the
    // reply does not tell that somebody else owns it.
    EXPECT_EQ(call("GET", "/api/notes/" + id, stranger).status, 404);
    EXPECT_EQ(call("DELETE", "/api/notes/" + id, stranger).status, 404);
    note.insert("title", "Taken over");
    // The id is taken, but by another account. The service must neither create a second note under
    // it nor answer with a conflict, because a conflict reply would hand over the owner's note.
    EXPECT_EQ(call("POST", "/api/notes", stranger, note).status, 404);
    EXPECT_EQ(call("GET", "/api/notes/" + id, owner).json.value("note").toObject().value("title"),
              notes(owner).at(0).toObject().value("title"));
}

TEST_F(DevServiceTest, DeletedNotesAreGone)
{
    const QString token = signIn();
    const QString id = notes(token).at(0).toObject().value("id").toString();
    const Reply deleted = call("DELETE", "/api/notes/" + id, token);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.json.value("success"), true);
    EXPECT_EQ(call("GET", "/api/notes/" + id, token).status, 404);
    // A second delete is an error and not a silent success. The code lets a client recognise that
    // the note is already gone.
    const Reply again = call("DELETE", "/api/notes/" + id, token);
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.json.value("code"), "not_found");
    EXPECT_EQ(notes(token).size(), 18);
}

// The same helpers against a service told to fail each upload. SetUp() replaces the base version
// and does not call it, so the service is started once, with the switch.
class DevServiceFailingTest : public DevServiceTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start(processingDelayMs, { QStringLiteral("--fail-uploads") }));
    }
};

TEST_F(DevServiceFailingTest, AnUploadFailsAndItsNoteTurnsFailed)
{
    const QString token = signIn();
    QNetworkReply *pending
        = m_network.post(request("/api/notes/process", token),
                         recordingUpload("note-1765000000000-Fail1", QByteArray(4000, 'a'), true));
    // Detaches the reply from m_network, which leaves the deleteLater() in finish() to free it and
    // not the manager's destructor.
    pending->setParent(nullptr);
    const Reply failed = finish(pending);
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.json.value("code"), "processing_failed");
    // The id came from the client, so the note can be looked up although the upload was answered
    // with an error. The service must have stored it before failing and kept it with the status
    // "failed".
    const Reply stored = call("GET", "/api/notes/note-1765000000000-Fail1", token);
    EXPECT_EQ(stored.json.value("note").toObject().value("status"), "failed");
}

TEST_F(DevServiceTest, UploadBecomesAProcessedNoteAfterTheDelay)
{
    const QString token = signIn();
    const Reply before = call("GET", "/api/notes/changes?limit=200", token);
    // Taken before the upload, so whatever the feed returns from here on is the upload's doing and
    // the 19 seeded notes stay out of it.
    const QString cursor = before.json.value("cursor").toString();

    QByteArray audio;
    // The values run 0, 138, 25 and so on. As 251 is prime, they pass through every value from 0
    // to 250 before repeating, which puts zero bytes and line ends in the recording. An upload
    // parser that treated the audio as text would damage it, and the comparison at the end would
    // show that.
    for (int i = 0; i < 40000; ++i)
        audio.append(char(i * 7919 % 251));
    QNetworkRequest upload = request("/api/notes/process", token);
    QNetworkReply *pending
        = m_network.post(upload, recordingUpload("note-1765000000000-AbC12", audio, true));
    pending->setParent(nullptr);

    // While the upload waits, the feed already lists the note as processing.
    QEventLoop settle;
    // post() merely queues the request; this loop is what sends it. 400 / 3 gives 133 ms, enough
    // to deliver the upload and well before the service finishes with it.
    QTimer::singleShot(processingDelayMs / 3, &settle, &QEventLoop::quit);
    settle.exec();
    const Reply during = call("GET", "/api/notes/changes?limit=200&cursor=" + cursor, token);
    ASSERT_EQ(during.json.value("notes").toArray().size(), 1);
    EXPECT_EQ(during.json.value("notes").toArray().at(0).toObject().value("status"), "processing");

    const Reply processed = finish(pending);
    ASSERT_EQ(processed.status, 200) << processed.body.constData();
    const QJsonObject note = processed.json.value("note").toObject();
    EXPECT_EQ(note.value("id"), "note-1765000000000-AbC12");
    EXPECT_EQ(note.value("status"), "ready");
    EXPECT_EQ(note.value("durationSeconds"), 125);
    EXPECT_EQ(note.value("createdAt"), "2026-12-01T10:00:00.000Z");
    EXPECT_FALSE(note.value("summary").toString().isEmpty());
    EXPECT_FALSE(note.value("title").toString().isEmpty());
    EXPECT_GE(note.value("transcript").toArray().size(), 20);
    EXPECT_FALSE(note.value("actionItems").toArray().isEmpty());
    EXPECT_EQ(note.value("waveform").toArray().size(), 48);
    const QJsonArray transcript = note.value("transcript").toArray();
    EXPECT_LE(transcript.last().toObject().value("end").toDouble(), 125.0);

    // The address comes from the note itself, so this also checks that audioUrl leads back to the
    // stored file. Bytes and content type must be those of the uploaded part.
    const Reply recording = call("GET", note.value("audioUrl").toString(), token);
    EXPECT_EQ(recording.status, 200);
    EXPECT_EQ(recording.body, audio);
    EXPECT_EQ(recording.headers.value("content-type"), "audio/mp4");
}

TEST_F(DevServiceTest, UploadWithoutSummariesIsOnlyTranscribed)
{
    const QString token = signIn();
    // The audio here is plain text, yet the upload is accepted and gets a transcript: the service
    // does not need a playable recording. With autoSummarise false the note still ends as "ready",
    // just without a summary.
    QNetworkReply *pending = m_network.post(request("/api/notes/process", token),
                                            recordingUpload("note-2-xyz", "audio-bytes", false));
    const Reply processed = finish(pending);
    ASSERT_EQ(processed.status, 200);
    const QJsonObject note = processed.json.value("note").toObject();
    EXPECT_EQ(note.value("status"), "ready");
    EXPECT_TRUE(note.value("summary").toString().isEmpty());
    EXPECT_FALSE(note.value("transcript").toArray().isEmpty());
}

TEST_F(DevServiceTest, UploadWithoutAudioIsRefused)
{
    const QString token = signIn();
    QNetworkRequest upload = request("/api/notes/process", token);
    upload.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // First a body that is no form at all, then a proper form that lacks the audio part. Only for
    // the second is a particular code expected.
    EXPECT_EQ(finish(m_network.post(upload, QByteArray("{}"))).status, 400);

    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType, &m_network);
    QHttpPart field;
    field.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"noteId\"");
    field.setBody("note-x");
    multipart->append(field);
    const Reply reply = finish(m_network.post(request("/api/notes/process", token), multipart));
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json.value("code"), "missing_audio");
}

TEST_F(DevServiceTest, RegenerationWritesFromTheTemplate)
{
    const QString token = signIn();
    // A meeting with a transcript (the newest seeds are still processing).
    QJsonObject note;
    // Picked by id and not by position, because list positions shift whenever the seed gains a
    // newer note.
    for (const QJsonValue &value : notes(token)) {
        if (value.toObject().value("id") == "note-seed-weekly-product-sync")
            note = value.toObject();
    }
    ASSERT_FALSE(note.isEmpty());
    const QString id = note.value("id").toString();

    const Reply appended = call("POST", "/api/notes/" + id + "/regenerate", token,
                                { { "templateId", "sprint-planning" }, { "mode", "append" } });
    ASSERT_EQ(appended.status, 200) << appended.body.constData();
    const QString summaryId = appended.json.value("summaryId").toString();
    ASSERT_FALSE(summaryId.isEmpty());
    const QJsonArray tabs = appended.json.value("note").toObject().value("summaries").toArray();
    // Appending must leave the existing tabs alone and put the new one last, under the id returned
    // beside the note. The expected heading comes from the sprint template, so a text written from
    // the wrong template fails.
    ASSERT_EQ(tabs.size(), note.value("summaries").toArray().size() + 1);
    EXPECT_EQ(tabs.last().toObject().value("id"), summaryId);
    EXPECT_EQ(tabs.last().toObject().value("templateName"), "Sprint Planning");
    EXPECT_TRUE(tabs.last().toObject().value("content").toString().startsWith("## Sprint goal"));

    const Reply replaced = call("POST", "/api/notes/" + id + "/regenerate", token,
                                { { "templateId", "default-summary" }, { "mode", "replace" } });
    ASSERT_EQ(replaced.status, 200);
    // Replacing without naming a tab rewrites the note's own summary and moves its templateId. No
    // tab was made, so there is no summaryId to return.
    EXPECT_FALSE(replaced.json.contains("summaryId"));
    EXPECT_EQ(replaced.json.value("note").toObject().value("templateId"), "default-summary");

    struct Case
    {
        const char *name;
        QJsonObject body;
        int status;
    };
    // Things that do not exist, a template or a tab, give 404, while a mode the service does not
    // understand gives 400. The last case has a valid template and mode, so the unknown tab is
    // what it is refused for.
    for (const Case &c :
         { Case { "unknown template", { { "templateId", "nope" }, { "mode", "append" } }, 404 },
           Case { "unknown mode", { { "templateId", "default-summary" }, { "mode", "x" } }, 400 },
           Case { "unknown tab",
                  { { "templateId", "default-summary" },
                    { "mode", "replace" },
                    { "summaryId", "nope" } },
                  404 } }) {
        EXPECT_EQ(call("POST", "/api/notes/" + id + "/regenerate", token, c.body).status, c.status)
            << c.name;
    }
}

TEST_F(DevServiceTest, SeededNotesPlayASyntheticRecordingInRanges)
{
    const QString token = signIn();
    const QJsonObject note = notes(token).at(0).toObject();
    const QString audioUrl = note.value("audioUrl").toString();
    ASSERT_FALSE(audioUrl.isEmpty());
    // A 44-byte WAV header, then 8,000 samples a second of two bytes each. A note of 60 seconds
    // would be 44 + 60 * 16,000 = 960,044 bytes.
    const qint64 size = 44 + qint64(note.value("durationSeconds").toDouble()) * 8000 * 2;

    QNetworkRequest head = request(audioUrl, token);
    // Both ends of a byte range are included, so 0-43 is 44 bytes: exactly the header, with "RIFF"
    // at offset 0 and "WAVE" at offset 8. Content-Range must still give the size of the whole
    // recording, which a player needs for seeking.
    head.setRawHeader("Range", "bytes=0-43");
    const Reply header = finish(m_network.get(head));
    EXPECT_EQ(header.status, 206);
    ASSERT_EQ(header.body.size(), 44);
    EXPECT_EQ(header.body.left(4), "RIFF");
    EXPECT_EQ(header.body.mid(8, 4), "WAVE");
    EXPECT_EQ(header.headers.value("content-range"), "bytes 0-43/" + QByteArray::number(size));
    EXPECT_EQ(header.headers.value("content-type"), "audio/wav");

    QNetworkRequest tail = request(audioUrl + "?download=1", token);
    // A range without a start asks for the last 1,000 bytes, not for bytes 0 to 1000. The download
    // parameter adds the attachment header and must not get in the way of the range.
    tail.setRawHeader("Range", "bytes=-1000");
    const Reply end = finish(m_network.get(tail));
    EXPECT_EQ(end.status, 206);
    EXPECT_EQ(end.body.size(), 1000);
    EXPECT_TRUE(end.headers.value("content-disposition").startsWith("attachment; filename=\""));

    QNetworkRequest beyond = request(audioUrl, token);
    // The last valid offset is size - 1, so a range starting at size is the first one that cannot
    // be satisfied and must give 416.
    beyond.setRawHeader("Range", "bytes=" + QByteArray::number(size) + "-");
    EXPECT_EQ(finish(m_network.get(beyond)).status, 416);
}

TEST_F(DevServiceTest, SettingsChangeOneAtATime)
{
    const QString token = signIn();
    const Reply initial = call("GET", "/api/user/settings", token);
    ASSERT_EQ(initial.status, 200);
    const QJsonObject defaults = initial.json.value("settings").toObject();
    EXPECT_EQ(defaults.size(), 11);
    EXPECT_EQ(defaults.value("summarizationModel"), "google/gemini-2.5-flash");
    EXPECT_EQ(defaults.value("voiceIsolationLevel"), "aggressive");

    const Reply dark
        = call("PATCH", "/api/user/settings", token, { { "themePreference", "dark" } });
    ASSERT_EQ(dark.status, 200);
    EXPECT_EQ(dark.json.value("settings").toObject().value("themePreference"), "dark");

    // In turn: a setting that enrolment changes and this route may not, a wrong type, a value
    // outside the list, an unknown name, an empty body, and a pair in which the second value has
    // the wrong type.
    for (const QJsonObject &body :
         { QJsonObject { { "voiceProfileEnrolled", true } },
           QJsonObject { { "autoSummarise", "yes" } },
           QJsonObject { { "themePreference", "purple" } }, QJsonObject { { "unknownSetting", 1 } },
           QJsonObject {},
           QJsonObject { { "echoCancellation", false }, { "displayLanguage", 3 } } }) {
        EXPECT_EQ(call("PATCH", "/api/user/settings", token, body).status, 400);
    }
    // Compares the whole object, so a refused change that was applied in part would show, for
    // example the first half of the pair above.
    QJsonObject expected = defaults;
    expected.insert("themePreference", "dark");
    EXPECT_EQ(call("GET", "/api/user/settings", token).json.value("settings").toObject(), expected);
}

TEST_F(DevServiceTest, TemplatesIndexAndDetail)
{
    const QString token = signIn();
    const Reply index = call("GET", "/api/templates", token);
    ASSERT_EQ(index.status, 200);
    EXPECT_EQ(index.json.value("defaultTemplateId"), "default-summary");
    bool hasDefault = false;
    for (const QJsonValue &value : index.json.value("templates").toArray()) {
        const QJsonObject summary = value.toObject();
        // Gathers over the loop: one entry with both the right id and the right name is enough,
        // wherever it stands in the index.
        hasDefault |= summary.value("id") == "default-summary"
            && summary.value("name") == "Default Summary";
        const Reply detail = call("GET", "/api/templates/" + summary.value("id").toString(), token);
        // One template's outline is made to fail, with the service's message.
        if (summary.value("id") == "board-meeting") {
            EXPECT_EQ(detail.status, 503);
            EXPECT_FALSE(detail.json.value("error").toString().isEmpty());
            continue;
        }
        EXPECT_EQ(detail.status, 200);
        const QJsonObject full = detail.json.value("template").toObject();
        EXPECT_FALSE(full.value("outline").toArray().isEmpty());
        // The gallery sets the persona inside its own sentence ("Vesko writes as …, opening
        // with …"): a phrase in lower case, never a sentence of its own.
        const QString persona = full.value("persona").toString();
        EXPECT_TRUE(persona.startsWith("a ") || persona.startsWith("an ")) << persona.toStdString();
        EXPECT_FALSE(persona.endsWith('.')) << persona.toStdString();
    }
    EXPECT_TRUE(hasDefault);
    // An industry with no templates must not be listed, since it would give the client an empty
    // group.
    for (const QJsonValue &value : index.json.value("industries").toArray())
        EXPECT_GT(value.toObject().value("count").toInt(), 0);

    // The encoded slash and dots belong to the id. They must make it an unknown template and not
    // be resolved as a path that ends at a real one.
    EXPECT_EQ(call("GET", "/api/templates/default-summary%2F..", token).status, 404);
}

TEST_F(DevServiceTest, SharingAnswersWithTheShareStateAndOnlyForTheOwner)
{
    const QString token = signIn();
    const QString note = QStringLiteral("note-seed-engineering-standup");
    const Reply invited = call("POST", "/api/share/email", token,
                               { { "email", " Kim@Example.COM " }, { "noteId", note } });
    ASSERT_EQ(invited.status, 200) << invited.body.constData();
    // The address is stored trimmed and in lower case. Inviting somebody does not switch the
    // public link on, so isShared stays false until it is set further down.
    EXPECT_EQ(invited.json.value("invitedEmails").toArray(), QJsonArray { "kim@example.com" });
    EXPECT_FALSE(invited.json.value("isShared").toBool());

    // A well-formed address that cannot be delivered to gives 422 with a message to show, while
    // text that is no address gives 400. A client can tell the two apart by status alone.
    const Reply refused = call("POST", "/api/share/email", token,
                               { { "email", "x@bounce.example" }, { "noteId", note } });
    EXPECT_EQ(refused.status, 422);
    EXPECT_FALSE(refused.json.value("error").toString().isEmpty());
    EXPECT_EQ(
        call("POST", "/api/share/email", token, { { "email", "nope" }, { "noteId", note } }).status,
        400);

    const Reply shared
        = call("POST", "/api/notes/" + note + "/share", token, { { "isShared", true } });
    ASSERT_EQ(shared.status, 200);
    const QString shareToken = shared.json.value("shareToken").toString();
    EXPECT_FALSE(shareToken.isEmpty());
    EXPECT_TRUE(shared.json.value("shareUrl").toString().endsWith("/shared/notes/" + shareToken));
    // Removal has to match whatever the letter case, as the stored form is lower case. It takes
    // the person off the list and leaves the link, so isShared remains true.
    const Reply removed = call("POST", "/api/notes/" + note + "/share", token,
                               { { "removeEmail", "KIM@example.com" } });
    EXPECT_TRUE(removed.json.value("invitedEmails").toArray().isEmpty());
    EXPECT_TRUE(removed.json.value("isShared").toBool());
    // The note's next version carries the change.
    const QJsonObject stored
        = call("GET", "/api/notes/" + note, token).json.value("note").toObject();
    EXPECT_TRUE(stored.value("isShared").toBool());
    EXPECT_EQ(stored.value("shareToken").toString(), shareToken);
    EXPECT_GT(stored.value("version").toInt(), 1);

    // A note another user shared with the account is theirs to share.
    const Reply foreign
        = call("POST", "/api/notes/note-seed-shared-by-sam/share", token, { { "isShared", true } });
    // 403 and not 404 here: the account can see this note, it just may not change who else does.
    EXPECT_EQ(foreign.status, 403);
    // One request may switch the link or remove a person, not both; the address has the shape of a
    // valid one, so the combination is what is refused.
    EXPECT_EQ(call("POST", "/api/notes/" + note + "/share", token,
                   { { "isShared", true }, { "removeEmail", "a@b.c" } })
                  .status,
              400);
}

TEST_F(DevServiceTest, UnknownRoutesAndMethodsAnswerWithTheEnvelope)
{
    const QString token = signIn();
    const Reply missing = call("GET", "/api/nothing-here", token);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.json.value("success"), false);
    const Reply wrongMethod = call("PUT", "/api/notes", token);
    EXPECT_EQ(wrongMethod.status, 405);
    // A 405 answer has to name the methods the address does accept, which sets a known route with
    // the wrong method apart from an unknown route.
    EXPECT_EQ(wrongMethod.headers.value("allow"), "GET, POST");
}

TEST_F(DevServiceTest, SpeaksPlainHttpOverOneConnection)
{
    // A raw socket, because QNetworkAccessManager would neither send chunks nor let the test put
    // two requests into one write.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_service.port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    // Two requests in one write, the first with a chunked body and "Expect: 100-continue".
    const QByteArray body = R"({"email":"dev@vesko.local","staySignedIn":true})";
    // The 47-byte body goes out in two chunks whose lengths are written in hexadecimal: 10 bytes
    // as "a" and 37 as "25". A chunk of length 0 ends the body, and the next request starts right
    // behind it. "Connection: close" on that second request makes the service end the connection.
    socket.write(
        "POST /api/auth/email/send-otp HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n"
        + QByteArray::number(10, 16) + "\r\n" + body.left(10) + "\r\n"
        + QByteArray::number(body.size() - 10, 16) + "\r\n" + body.mid(10)
        + "\r\n0\r\n\r\n"
          "GET /api/auth/me HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QByteArray received;
    // Reads until the service closes the connection or nothing arrives for three seconds. The
    // readAll() after the loop picks up bytes that came in together with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(3000))
        received += socket.readAll();
    received += socket.readAll();

    const qsizetype continued = received.indexOf("HTTP/1.1 100 Continue");
    const qsizetype first = received.indexOf("HTTP/1.1 200 OK");
    const qsizetype second = received.indexOf("HTTP/1.1 401 Unauthorized");
    // Index 0 means the interim answer came before anything else. The 401 belongs to the second
    // request, which has no token; its place after the 200 shows that answers keep the order of
    // the requests.
    EXPECT_EQ(continued, 0);
    EXPECT_GT(first, continued);
    EXPECT_GT(second, first);
    // A code for this address exists only if the two chunks were joined into valid JSON.
    EXPECT_FALSE(m_service.codeFor("dev@vesko.local").isEmpty());
}

namespace {

// The proof key of one connect, as the application makes it.
struct ProofKey
{
    // 48 bytes become 64 base64 characters with no padding. Every ProofKey starts with this same
    // verifier, so a wrong one is made by changing a character.
    QString verifier = QString::fromLatin1(QByteArray(48, 'v').toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QString challenge() const
    {
        // The hash is taken over the verifier's text and not over the 48 bytes behind it. SHA-256
        // gives 32 bytes, which make 43 characters once the trailing equals sign is dropped.
        return QString::fromLatin1(
            QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }
};

} // namespace

class DevIntegrationsTest : public DevServiceTest
{
protected:
    // Starts a connect and returns the sign-in page's address.
    QUrl startConnect(const QString &token, const QString &provider, const ProofKey &key)
    {
        // Only the challenge leaves the client here. The verifier is held back until the complete
        // call, where the service hashes it and compares.
        const Reply started = call("POST", "/api/integrations/connect", token,
                                   { { "provider", provider },
                                     { "platform", "macos" },
                                     { "codeChallenge", key.challenge() },
                                     { "redirectUri", "ai.tarnwick.app:/integrations/callback" } });
        EXPECT_EQ(started.status, 200) << started.body.constData();
        return QUrl(started.json.value("url").toString());
    }

    // What a browser does on the consent page: read it, follow one of its links, and return
    // where the service sends it (without going there).
    QUrl decide(const QUrl &consent, const QString &linkId, int *pageStatus = nullptr)
    {
        // Built without request(), so no token is sent: the browser that opens this page is not
        // signed in as the application, and the address alone must identify the connect.
        QNetworkRequest pageRequest(consent);
        const Reply page = finish(m_network.get(pageRequest));
        if (pageStatus)
            *pageStatus = page.status;
        // Relies on the page writing the id directly in front of the href. If the markup changes
        // that order, no link is found and decide() returns an empty address, the same result as
        // for a page that offers no choice any more.
        const QRegularExpression link(QStringLiteral("id=\"%1\" href=\"([^\"]+)\"").arg(linkId));
        const QRegularExpressionMatch match = link.match(QString::fromUtf8(page.body));
        if (!match.hasMatch())
            return {};
        QNetworkRequest follow(consent.resolved(QUrl(match.captured(1))));
        // The redirect leads to the application's own scheme, which the network manager cannot
        // fetch. Following is switched off so that the Location header can be read instead.
        follow.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);
        const Reply decided = finish(m_network.get(follow));
        EXPECT_EQ(decided.status, 302);
        return QUrl(QString::fromUtf8(decided.headers.value("location")));
    }
};

TEST_F(DevIntegrationsTest, ConnectsThroughTheConsentPageAndChecksTheVerifier)
{
    const QString token = signIn();
    EXPECT_TRUE(call("GET", "/api/integrations", token).json.value("tools").toArray().isEmpty());

    ProofKey key;
    const QUrl consent = startConnect(token, "slack", key);
    EXPECT_EQ(consent.host(), "127.0.0.1");
    const QUrl callback = decide(consent, "allow");
    EXPECT_EQ(callback.scheme(), "ai.tarnwick.app");
    EXPECT_EQ(callback.path(), "/integrations/callback");
    const QString result = QUrlQuery(callback).queryItemValue("result");
    ASSERT_FALSE(result.isEmpty());

    // The page decides once.
    int again = 0;
    EXPECT_TRUE(decide(consent, "allow", &again).isEmpty());
    EXPECT_EQ(again, 410);

    // Another account cannot use the result; the right verifier completes it, once.
    const QString other = signIn("someone@vesko.local");
    // The other account gets "expired", as if the result did not exist. The attempt must not spend
    // it either, because the rightful account completes with the same result just below.
    EXPECT_EQ(call("POST", "/api/integrations/complete", other,
                   { { "result", result }, { "codeVerifier", key.verifier } })
                  .json.value("code"),
              "expired");
    const Reply completed = call("POST", "/api/integrations/complete", token,
                                 { { "result", result }, { "codeVerifier", key.verifier } });
    ASSERT_EQ(completed.status, 200) << completed.body.constData();
    const QJsonObject tool = completed.json.value("tools").toArray().first().toObject();
    EXPECT_EQ(tool.value("provider"), "slack");
    EXPECT_EQ(tool.value("category"), "chat");
    // The same result and verifier a second time are refused although both were right: a result
    // can be completed once.
    EXPECT_EQ(call("POST", "/api/integrations/complete", token,
                   { { "result", result }, { "codeVerifier", key.verifier } })
                  .json.value("code"),
              "expired");

    // A wrong verifier spends the result.
    const QUrl second = decide(startConnect(token, "google", key), "allow");
    const QString secondResult = QUrlQuery(second).queryItemValue("result");
    // Differs from the right verifier in its first character alone, which is enough to change the
    // whole hash. The correct verifier then comes too late, since the failed attempt already used
    // the result up.
    ProofKey wrong;
    wrong.verifier[0] = u'w';
    EXPECT_EQ(call("POST", "/api/integrations/complete", token,
                   { { "result", secondResult }, { "codeVerifier", wrong.verifier } })
                  .json.value("code"),
              "invalid_grant");
    EXPECT_EQ(call("POST", "/api/integrations/complete", token,
                   { { "result", secondResult }, { "codeVerifier", key.verifier } })
                  .json.value("code"),
              "expired");

    const Reply listed = call("GET", "/api/integrations", token);
    // Slack is the one connection that was completed. The Google attempt with the wrong verifier
    // must not have left an account behind.
    EXPECT_EQ(listed.json.value("tools").toArray().size(), 1);
    EXPECT_TRUE(listed.json.value("accounts").toArray().isEmpty());
    EXPECT_EQ(
        listed.json.value("toolProviders").toObject().value("slack").toObject().value("configured"),
        true);
}

TEST_F(DevIntegrationsTest, DenyAndCancelComeBackAsErrors)
{
    const QString token = signIn();
    const ProofKey key;
    // Compares the whole query, so a refusal must carry the error and nothing else, in particular
    // no result that could be completed.
    EXPECT_EQ(QUrlQuery(decide(startConnect(token, "linear", key), "deny")).toString(),
              "error=access_denied");
    EXPECT_EQ(QUrlQuery(decide(startConnect(token, "linear", key), "cancel")).toString(),
              "error=cancelled");

    // A provider the service does not offer, a challenge too short to be a hash, and a return
    // address on the web in place of the application's scheme.
    const QList<QJsonObject> refused {
        { { "provider", "notion" },
          { "codeChallenge", key.challenge() },
          { "redirectUri", "ai.tarnwick.app:/integrations/callback" } },
        { { "provider", "slack" },
          { "codeChallenge", "short" },
          { "redirectUri", "ai.tarnwick.app:/integrations/callback" } },
        { { "provider", "slack" },
          { "codeChallenge", key.challenge() },
          { "redirectUri", "https://evil.example.com/callback" } },
    };
    for (const QJsonObject &body : refused)
        EXPECT_EQ(call("POST", "/api/integrations/connect", token, body).status, 400)
            << QJsonDocument(body).toJson().constData();
    EXPECT_EQ(call("GET", "/api/integrations", QString()).status, 401);
}

TEST_F(DevIntegrationsTest, AccountsAndToolsChangeAndDisconnect)
{
    const QString token = signIn();
    const ProofKey key;
    // The first two become accounts and the last two become tools. Both lists keep the order of
    // connecting, which the indexes below depend on: Google before Microsoft, Linear before
    // GitHub.
    for (const char *provider : { "google", "microsoft", "linear", "github" }) {
        const QUrl callback = decide(startConnect(token, provider, key), "allow");
        ASSERT_EQ(call("POST", "/api/integrations/complete", token,
                       { { "result", QUrlQuery(callback).queryItemValue("result") },
                         { "codeVerifier", key.verifier } })
                      .status,
                  200);
    }
    const Reply listed = call("GET", "/api/integrations", token);
    const QJsonArray accounts = listed.json.value("accounts").toArray();
    const QJsonArray tools = listed.json.value("tools").toArray();
    ASSERT_EQ(accounts.size(), 2);
    ASSERT_EQ(tools.size(), 2);
    // The first account connected becomes the default by itself, and the second does not take that
    // over.
    EXPECT_EQ(accounts.at(0).toObject().value("isDefault"), true);
    EXPECT_EQ(accounts.at(1).toObject().value("isDefault"), false);
    const QString outlook = accounts.at(1).toObject().value("id").toString();
    const QString linear = tools.at(0).toObject().value("id").toString();
    const QString github = tools.at(1).toObject().value("id").toString();

    // Setting a default has to clear the previous one in the same step, so the answer shows the
    // mark moved and not two of them.
    const Reply madeDefault
        = call("PATCH", "/api/integrations/accounts/" + outlook, token, { { "isDefault", true } });
    EXPECT_EQ(madeDefault.json.value("accounts").toArray().at(1).toObject().value("isDefault"),
              true);
    EXPECT_EQ(madeDefault.json.value("accounts").toArray().at(0).toObject().value("isDefault"),
              false);

    const Reply directory = call("GET", "/api/integrations/tools/" + linear + "/directory", token);
    ASSERT_EQ(directory.status, 200);
    const QJsonObject team = directory.json.value("targets").toArray().first().toObject();
    EXPECT_EQ(team.value("detail"), "ENG");
    EXPECT_FALSE(directory.json.value("people").toArray().isEmpty());

    // The target's id and name are taken from the directory answer, because the service accepts
    // just what the directory lists; the invented "elsewhere" right after gets 400.
    const QJsonObject changed
        = call("PATCH", "/api/integrations/tools/" + linear, token,
               { { "defaultTarget",
                   QJsonObject { { "id", team.value("id") }, { "name", team.value("name") } } } })
              .json.value("tools")
              .toArray()
              .first()
              .toObject();
    EXPECT_EQ(changed.value("defaultTarget").toObject().value("name"), "Engineering");
    EXPECT_EQ(call("PATCH", "/api/integrations/tools/" + linear, token,
                   { { "defaultTarget",
                       QJsonObject { { "id", "elsewhere" }, { "name", "Elsewhere" } } } })
                  .status,
              400);
    EXPECT_EQ(
        call("PATCH", "/api/integrations/tools/" + linear, token, { { "access", "read_only" } })
            .json.value("tools")
            .toArray()
            .first()
            .toObject()
            .value("access"),
        "read_only");
    EXPECT_EQ(
        call("PATCH", "/api/integrations/tools/" + linear, token, { { "access", "all" } }).status,
        400);
    // As with accounts, making GitHub the default takes the mark from Linear.
    const QJsonArray defaults
        = call("PATCH", "/api/integrations/tools/" + github, token, { { "isDefault", true } })
              .json.value("tools")
              .toArray();
    EXPECT_EQ(defaults.at(0).toObject().value("isDefault"), false);
    EXPECT_EQ(defaults.at(1).toObject().value("isDefault"), true);

    EXPECT_EQ(call("DELETE", "/api/integrations/tools/" + linear, token)
                  .json.value("tools")
                  .toArray()
                  .size(),
              1);
    // Once removed, the tool's own routes answer 404, and so does deleting the same account twice.
    EXPECT_EQ(call("GET", "/api/integrations/tools/" + linear + "/directory", token).status, 404);
    EXPECT_EQ(call("DELETE", "/api/integrations/accounts/" + outlook, token)
                  .json.value("accounts")
                  .toArray()
                  .size(),
              1);
    EXPECT_EQ(call("DELETE", "/api/integrations/accounts/" + outlook, token).status, 404);
}

TEST(SeedFixtureTest, MovesTheSeedToToday)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("seed.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A small seed with a date at each depth the loader has to reach: on the note itself, inside
    // an action item and inside a summary. One of them is a plain date without a time.
    file.write(R"({
      "datesRelativeTo": "2026-01-10",
      "user": {"id": "u1", "email": "a@b.example"},
      "templateIndex": {"defaultTemplateId": "default-summary", "templates": []},
      "notes": [{"id": "n1", "createdAt": "2026-01-09T09:30:00.000Z",
                 "actionItems": [{"text": "x", "dueDate": "2026-01-12"}],
                 "summaries": [{"id": "s", "createdAt": "2026-01-09T10:00:00.000Z"}]}]
    })");
    file.close();

    QString error;
    // From 10 January to 1 March 2026 is 50 days, so every date moves by 50: 9 January to 28
    // February and 12 January to 3 March. The time of day stays, and a plain date stays plain.
    const auto fixture = SeedFixture::load(path, QDate(2026, 3, 1), &error);
    ASSERT_TRUE(fixture) << error.toStdString();
    const QJsonObject note = fixture->notes.at(0);
    EXPECT_EQ(note.value("createdAt"), "2026-02-28T09:30:00.000Z");
    EXPECT_EQ(note.value("actionItems").toArray().at(0).toObject().value("dueDate"), "2026-03-03");
    EXPECT_EQ(note.value("summaries").toArray().at(0).toObject().value("createdAt"),
              "2026-02-28T10:00:00.000Z");
}

TEST(SeedFixtureTest, RefusesFixturesItCannotUse)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray content;
    };
    // Each case is written to a file named after it. Loading must give no fixture and a message as
    // well, because that message is all a person has to find the mistake. Ids have to be unique
    // since notes are looked up by them.
    for (
        const Case &c :
        { Case { "not json", "{" },
          Case { "no user", R"({"templateIndex": {"defaultTemplateId": "d", "templates": []}})" },
          Case {
              "duplicate ids",
              R"({"user": {"id": "u", "email": "e@x.y"}, "templateIndex": {"defaultTemplateId": "d", "templates": []},
                   "notes": [{"id": "n"}, {"id": "n"}]})" } }) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        QString error;
        EXPECT_FALSE(SeedFixture::load(path, QDate::currentDate(), &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    QString error;
    EXPECT_FALSE(SeedFixture::load(dir.filePath("missing.json"), QDate::currentDate(), &error));
}

TEST(SeedFixtureTest, TheBuiltInSeedLoads)
{
    QString error;
    // Loads the real seed without starting a service, so a mistake in it shows up here with the
    // loader's message and not as a service that fails to start.
    const auto fixture
        = SeedFixture::load(QStringLiteral(VESKO_DEVSERVICE_SEED), QDate::currentDate(), &error);
    ASSERT_TRUE(fixture) << error.toStdString();
    EXPECT_EQ(fixture->notes.size(), 19);
    EXPECT_EQ(fixture->user.value("email"), "dev@vesko.local");
    EXPECT_TRUE(fixture->templateDetails.contains("default-summary"));
}

TEST(SeedFixtureTest, OverlaysAddActionItemsToTheSeedsNotes)
{
    QTemporaryDir dir;
    // The file is closed when the QFile goes out of scope at the end of each call, so its contents
    // are on disk before load() reads them. Writing the same name again replaces the file.
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    const QByteArray seed = R"({"user": {"id": "u", "email": "e@x.y"},
        "templateIndex": {"defaultTemplateId": "d", "templates": []},
        "overlays": ["items.json"],
        "notes": [{"id": "n", "actionItems": [{"id": "a", "text": "First"}]}]})";
    write("seed.json", seed);
    write("items.json", R"({"actionItems": {"n": [{"id": "b", "text": "Second"}]}})");
    QString error;
    const auto fixture = SeedFixture::load(dir.filePath("seed.json"), QDate::currentDate(), &error);
    ASSERT_TRUE(fixture) << error.toStdString();
    const QJsonArray items = fixture->notes.at(0).value("actionItems").toArray();
    // The overlay's item is added after the seed's own and does not replace it.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1).toObject().value("text"), "Second");

    // The same overlay now names a note the seed does not have. Loading must fail and not drop the
    // item silently, and the message has to contain the unknown id.
    write("items.json", R"({"actionItems": {"elsewhere": [{"id": "b", "text": "Second"}]}})");
    EXPECT_FALSE(SeedFixture::load(dir.filePath("seed.json"), QDate::currentDate(), &error));
    EXPECT_TRUE(error.contains("elsewhere")) << error.toStdString();

    // The built-in seed holds every kind of owner the action items hub tells apart.
    const auto builtIn
        = SeedFixture::load(QStringLiteral(VESKO_DEVSERVICE_SEED), QDate::currentDate(), &error);
    ASSERT_TRUE(builtIn) << error.toStdString();
    QSet<QString> kinds;
    for (const QJsonObject &note : builtIn->notes) {
        for (const QJsonValue &value : note.value("actionItems").toArray()) {
            const QJsonObject item = value.toObject();
            const QString owner = item.value("ownerLabel").toString();
            // A missing label and a blank one are kept apart, as a client may treat them
            // differently. An item owned by a named person adds nothing. The check for a snippet
            // or a moment stands on its own, so one item can add two kinds.
            if (!item.contains("ownerLabel"))
                kinds.insert("unassigned");
            else if (owner.trimmed().isEmpty())
                kinds.insert("blank");
            else if (QStringList { "you", "me" }.contains(owner.toLower()))
                kinds.insert("user");
            if (!item.contains("contextSnippet") && !item.contains("sourceTimestamp"))
                kinds.insert("no snippet, no moment");
        }
    }
    // Four names can be inserted above, so equality means that each of them occurs at least once
    // in the seed.
    EXPECT_EQ(kinds, (QSet<QString> { "unassigned", "blank", "user", "no snippet, no moment" }));
}

namespace {

// The smallest MP4 a voice sample can be: a file-type box and a movie box with its header.
QByteArray mp4Of(double seconds, int version = 0)
{
    auto be32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b;
    };
    auto be64 = [](quint64 v) {
        QByteArray b(8, 0);
        qToBigEndian(v, b.data());
        return b;
    };
    QByteArray header = QByteArray(1, char(version)) + QByteArray(3, 0);
    // Version 1 uses 64-bit times and duration, version 0 uses 32-bit ones. In version 0 a length
    // of 20.5 s is stored as 20,500 units at 1,000 a second; in version 1, 12 s are 529,200 units
    // at 44,100 a second.
    if (version == 1)
        header += be64(0) + be64(0) + be32(44100) + be64(quint64(seconds * 44100));
    else
        header += be32(0) + be32(0) + be32(1000) + be32(quint32(seconds * 1000));
    header += QByteArray(80, 0);
    // A box starts with its size, which includes the eight bytes of size and type. For version 0
    // the content is 4 + 16 + 80 = 100 bytes, so the header box is 108 and the movie box around it
    // 116.
    const QByteArray mvhd = be32(quint32(header.size() + 8)) + "mvhd" + header;
    const QByteArray moov = be32(quint32(mvhd.size() + 8)) + "moov" + mvhd;
    const QByteArray ftyp = be32(16) + "ftypM4A " + be32(0);
    return ftyp + moov;
}

// Starts the service so that users have tools connected from the beginning, which spares these
// tests the consent page.
class DevActToolsTest : public DevIntegrationsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start(processingDelayMs, { QStringLiteral("--act-tools") }));
    }
};

TEST_F(DevActToolsTest, UsersStartWithALinearAReadOnlyJiraAndASlackToReconnect)
{
    const QString token = signIn();
    const QJsonArray tools = call("GET", "/api/integrations", token).json.value("tools").toArray();
    ASSERT_EQ(tools.size(), 3);
    EXPECT_EQ(tools.at(0).toObject().value("provider"), "linear");
    EXPECT_EQ(tools.at(0).toObject().value("access"), "read_write");
    EXPECT_EQ(tools.at(1).toObject().value("provider"), "jira");
    EXPECT_EQ(tools.at(1).toObject().value("access"), "read_only");
    EXPECT_EQ(tools.at(2).toObject().value("status"), "reauth_required");

    const Reply linear = call("GET", "/api/integrations/tools/tool-linear/directory", token);
    ASSERT_EQ(linear.status, 200);
    EXPECT_FALSE(linear.json.value("targets").toArray().isEmpty());
    EXPECT_FALSE(linear.json.value("people").toArray().isEmpty());
    // A tool whose sign-in has lapsed stays in the list, but its directory is refused with a code
    // that tells the client to offer reconnecting.
    const Reply slack = call("GET", "/api/integrations/tools/tool-slack/directory", token);
    EXPECT_EQ(slack.status, 400);
    EXPECT_EQ(slack.json.value("code"), "reconnect");
}

} // namespace

TEST(DevUserProfileAudio, LengthFromTheMovieHeader)
{
    EXPECT_DOUBLE_EQ(*DevUserProfile::mp4DurationSeconds(mp4Of(20.5)), 20.5);
    EXPECT_NEAR(*DevUserProfile::mp4DurationSeconds(mp4Of(12, 1)), 12, 1e-6);
    EXPECT_FALSE(DevUserProfile::mp4DurationSeconds("not a movie"));
    // The first 30 bytes hold the whole file-type box of 16 and 14 of the movie box, which breaks
    // off inside the header box's type. The reader must notice that the stated sizes reach past
    // the data and return nothing.
    EXPECT_FALSE(DevUserProfile::mp4DurationSeconds(mp4Of(3).left(30)));
}

TEST_F(DevServiceTest, VoiceProfileEnrolmentAndAccountDeletion)
{
    const QString token = signIn();
    EXPECT_EQ(call("GET", "/api/user/voice-profile", token).json.value("profile").toObject(),
              (QJsonObject { { "enrolled", false } }));

    // Sends consent and audio as one form by PUT, for which the network manager needs
    // sendCustomRequest(). The answer is awaited here, so each upload below is complete before the
    // next begins.
    auto upload = [&](const QByteArray &audio, const QString &consent) {
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType, &m_network);
        QHttpPart consentPart;
        consentPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                              "form-data; name=\"consent\"");
        consentPart.setBody(consent.toUtf8());
        multipart->append(consentPart);
        QHttpPart audioPart;
        audioPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                            "form-data; name=\"audio\"; filename=\"voice-sample.m4a\"");
        audioPart.setHeader(QNetworkRequest::ContentTypeHeader, "audio/mp4");
        audioPart.setBody(audio);
        multipart->append(audioPart);
        return finish(m_network.sendCustomRequest(request("/api/user/voice-profile", token), "PUT",
                                                  multipart));
    };
    // Each refused upload has one thing wrong: consent withheld, bytes that are no MP4, a sample
    // of two seconds.
    EXPECT_EQ(upload(mp4Of(20), "false").status, 400) << "no consent, no voiceprint";
    EXPECT_EQ(upload("junk", "true").status, 400);
    EXPECT_EQ(upload(mp4Of(2), "true").status, 400) << "too short";
    const Reply enrolled = upload(mp4Of(20.44), "true");
    ASSERT_EQ(enrolled.status, 200) << enrolled.body.constData();
    // 20.44 s of audio is reported with one decimal, as 20.4.
    EXPECT_EQ(enrolled.json.value("profile").toObject().value("speechSeconds").toDouble(), 20.4);
    // The setting follows the profile: it turns true with the enrolment and false again with the
    // deletion, although changing it through the settings route is refused.
    EXPECT_TRUE(call("GET", "/api/user/settings", token)
                    .json.value("settings")
                    .toObject()
                    .value("voiceProfileEnrolled")
                    .toBool());
    EXPECT_FALSE(call("DELETE", "/api/user/voice-profile", token)
                     .json.value("profile")
                     .toObject()
                     .value("enrolled")
                     .toBool());
    EXPECT_FALSE(call("GET", "/api/user/settings", token)
                     .json.value("settings")
                     .toObject()
                     .value("voiceProfileEnrolled")
                     .toBool());

    // The account goes only for its own address, in any letter case.
    EXPECT_EQ(call("DELETE", "/api/user", token, { { "confirmEmail", "someone@else.com" } }).status,
              400);
    // The refused deletion must have left account and token working.
    EXPECT_EQ(call("GET", "/api/notes", token).status, 200);
    EXPECT_EQ(
        call("DELETE", "/api/user", token, { { "confirmEmail", " DEV@Vesko.local " } }).status,
        200);
    // The old token ends with the account. The new sign-in then finds no notes even though this
    // address owns the seeded ones at first, so the seed is not handed out again.
    EXPECT_EQ(call("GET", "/api/auth/me", token).status, 401);
    // Signing in again starts an empty account.
    const QString again = signIn();
    EXPECT_TRUE(call("GET", "/api/notes", again).json.value("notes").toArray().isEmpty());
}

// Starts the service with a file of prepared connections, some of which are marked to fail, so
// that error answers can be tested without a real provider.
class DevConnectorsFixtureTest : public DevIntegrationsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start(processingDelayMs,
                                    { QStringLiteral("--connectors-fixture"),
                                      QStringLiteral(VESKO_DEVSERVICE_CONNECTORS) }));
    }
};

TEST_F(DevConnectorsFixtureTest, AccountsStartWithEveryKindOfConnectionAndItsFailures)
{
    const QString token = signIn();
    const Reply list = call("GET", "/api/integrations", token);
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.json.value("accounts").toArray().size(), 4);
    EXPECT_EQ(list.json.value("tools").toArray().size(), 7);
    EXPECT_FALSE(list.json.value("providers")
                     .toObject()
                     .value("microsoft")
                     .toObject()
                     .value("configured")
                     .toBool());
    // The switches that steer the service stay on the service.
    EXPECT_FALSE(list.body.contains("devFail")) << list.body.constData();

    // Jira's changes and directory fail, and connecting Jira is not configured; the others work.
    EXPECT_EQ(
        call("PATCH", "/api/integrations/tools/tool-jira", token, { { "isDefault", true } }).status,
        500);
    EXPECT_EQ(call("GET", "/api/integrations/tools/tool-jira/directory", token).status, 500);
    const Reply jira = call("POST", "/api/integrations/connect", token,
                            { { "provider", "jira" },
                              { "platform", "macos" },
                              { "codeChallenge", ProofKey().challenge() },
                              { "redirectUri", "ai.tarnwick.app:/integrations/callback" } });
    EXPECT_EQ(jira.status, 400);
    EXPECT_EQ(jira.json.value("code").toString(), "not_configured");
    // The same change that fails with 500 for Jira succeeds for GitHub, which shows that the
    // failure belongs to the one tool and not to the route.
    const Reply changed
        = call("PATCH", "/api/integrations/tools/tool-github", token, { { "isDefault", true } });
    ASSERT_EQ(changed.status, 200);
    EXPECT_FALSE(changed.body.contains("devFail"));

    // Each account has its own copy.
    const QString other = signIn("someone@vesko.local");
    EXPECT_EQ(call("GET", "/api/integrations", other).json.value("tools").toArray().size(), 7);
}
