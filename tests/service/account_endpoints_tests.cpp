/*
 * Runs the client's user, settings, voice-profile, deletion, template and audio calls against a
 * scripted fake service, checking both the request that went out and the value or error that came
 * back. A test registers a reply with service.on, makes the call, then reads service.last().
 * Registering the same method and path again replaces the earlier reply, so each on must come just
 * before the call it is meant for. Await yields a call's result, while errorOf, kindOf and
 * apiError turn its failure into something comparable. The two plain TEST suites check deletion
 * messages and file-name reduction without a service.
 */
#include "service_test_support.h"

#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Kind = VeskoAPIError::Kind;
using Outcome = AccountDeletion::Outcome;

namespace {

// Used both in a complete envelope and in one without the success flag, so those two cases differ
// in the flag alone.
const QJsonObject kUser { { "id", "u1" },
                          { "email", "ada@example.com" },
                          { "displayName", "Ada" } };
// Serves as the reply to both the read and the upload. The delete case builds its own profile with
// enrolled false, so its result cannot be confused with this one.
const QJsonObject kProfile { { "enrolled", true }, { "recordedAt", "2026-01-01T00:00:00Z" } };

} // namespace

// Adds a scratch directory to the service fixture and points the application's storage roots into
// it, so that downloads never land in the real folders of the machine running the tests.
class AccountEndpointsTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        // This has to happen before the test body, because downloadAudio writes below
        // AppPaths::temporary(). QTemporaryDir::filePath only joins names; it creates neither
        // subfolder.
        AppPaths::setRootsForTesting(folder.filePath("support"), folder.filePath("tmp"));
    }
    // GoogleTest builds a new fixture for each test, so each one gets its own directory, which is
    // removed with its contents when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(AccountEndpointsTest, CurrentUser)
{
    service.on("GET", "/api/auth/me",
               FakeReply::json(200, QJsonObject { { "success", true }, { "user", kUser } }));
    EXPECT_EQ(await(api.fetchCurrentUser())->displayName, "Ada");
    // The second argument is false for a request without a body and true where a JSON body goes
    // out, as in the PATCH and account deletion tests below.
    expectStandardHeaders(service.last(), false);
    // A successful envelope without a user is a valid answer: the result is an empty optional, not
    // an error.
    service.on("GET", "/api/auth/me", FakeReply::json(200, QJsonObject { { "success", true } }));
    EXPECT_FALSE(await(api.fetchCurrentUser()));
    // The status is 200, yet success false makes the call fail, with the reply's own error text as
    // the message.
    service.on("GET", "/api/auth/me",
               FakeReply::json(200, QJsonObject { { "success", false }, { "error", "Who?" } }));
    EXPECT_EQ(apiError(errorOf(api.fetchCurrentUser())), VeskoAPIError::server("Who?"));
    // The user is there but the success flag is not. This endpoint insists on the flag, so the
    // reply counts as unreadable, whereas the settings replies below are accepted without one.
    service.on("GET", "/api/auth/me", FakeReply::json(200, QJsonObject { { "user", kUser } }));
    EXPECT_EQ(kindOf(api.fetchCurrentUser()), Kind::invalidResponse);
}

TEST_F(AccountEndpointsTest, SettingsChangeOneMemberAtATime)
{
    const QJsonObject settings { { "themePreference", "dark" }, { "autoSummarise", false } };
    service.on("GET", "/api/user/settings",
               FakeReply::json(200, QJsonObject { { "settings", settings } }));
    EXPECT_EQ(await(api.fetchSettings()).themePreference, "dark");
    // The reply carries the whole settings object although the request changes one member. That is
    // why autoSummarise can be read from an update of themePreference.
    service.on("PATCH", "/api/user/settings",
               FakeReply::json(200, QJsonObject { { "settings", settings } }));
    EXPECT_FALSE(await(api.updateSettings(SettingKey::themePreference, JSONValue::string("dark")))
                     .autoSummarise);
    // Comparing the raw bytes proves that no other setting travels along, which could overwrite a
    // value changed elsewhere.
    EXPECT_EQ(service.last().body, R"({"themePreference":"dark"})");
    expectStandardHeaders(service.last(), true);
    // Here success true does not help: without the settings object there is nothing to return, so
    // the reply is invalid.
    service.on("PATCH", "/api/user/settings",
               FakeReply::json(200, QJsonObject { { "success", true } }));
    EXPECT_EQ(kindOf(api.updateSettings(SettingKey::autoSummarise, JSONValue::boolean(true))),
              Kind::invalidResponse);
}

TEST_F(AccountEndpointsTest, VoiceProfile)
{
    service.on("GET", "/api/user/voice-profile",
               FakeReply::json(200, QJsonObject { { "profile", kProfile } }));
    EXPECT_TRUE(await(api.fetchVoiceProfile()).enrolled);

    // The name and the .caf ending are deliberately unlike what is sent. The expected body below
    // shows the fixed name voice-sample.m4a and the type audio/mp4, so nothing of the local file
    // name reaches the service.
    QFile sample(folder.filePath("whatever-name.caf"));
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
    sample.write("VOICE");
    // Closing flushes the five buffered bytes to disk before the client opens the file by its
    // name.
    sample.close();
    service.on("PUT", "/api/user/voice-profile",
               FakeReply::json(200, QJsonObject { { "profile", kProfile } }));
    await(api.uploadVoiceProfile(sample.fileName()));
    const RecordedRequest &request = service.last();
    // The client picks the boundary, so the test takes it from the header, as whatever follows the
    // last equals sign.
    const QByteArray boundary = request.header("Content-Type").split('=').last();
    // The framing is compared byte for byte. Each part opens with two dashes and the boundary, a
    // blank line separates part headers from content, and the last boundary gets two more dashes.
    // The consent part comes ahead of the audio.
    EXPECT_EQ(request.body,
              "--" + boundary
                  + "\r\nContent-Disposition: form-data; name=\"consent\"\r\n\r\ntrue\r\n--"
                  + boundary
                  + "\r\nContent-Disposition: form-data; name=\"audio\"; "
                    "filename=\"voice-sample.m4a\"\r\n"
                    "Content-Type: audio/mp4\r\n\r\nVOICE\r\n--"
                  + boundary + "--\r\n");
    EXPECT_EQ(request.header("Authorization"), "Bearer t0k");

    service.on(
        "DELETE", "/api/user/voice-profile",
        FakeReply::json(200, QJsonObject { { "profile", QJsonObject { { "enrolled", false } } } }));
    EXPECT_FALSE(await(api.deleteVoiceProfile()).enrolled);
    // Deleting a voice profile must answer with the resulting profile, so an empty object is an
    // error here, unlike the account deletion below, which accepts a bare 204.
    service.on("DELETE", "/api/user/voice-profile", FakeReply::json(200, QJsonObject()));
    EXPECT_EQ(kindOf(api.deleteVoiceProfile()), Kind::invalidResponse);
    // A sample that cannot be read surfaces as FileError, not as one of the API errors.
    EXPECT_THROW(await(api.uploadVoiceProfile(folder.filePath("missing"))), FileError);
}

TEST_F(AccountEndpointsTest, DeleteAccount)
{
    service.on("DELETE", "/api/user", FakeReply::json(200, QJsonObject { { "success", true } }));
    await(api.deleteAccount(" Ada@Example.com "));
    // The address is sent exactly as typed, with its spaces and capitals. Trimming and case
    // folding belong to confirmationMatches and do not alter the request.
    EXPECT_EQ(
        service.last().json(),
        (QJsonObject { { "confirmEmail", " Ada@Example.com " }, { "applePlatform", "native" } }));
    expectStandardHeaders(service.last(), true);
    service.on("DELETE", "/api/user", FakeReply::empty(204));
    await(api.deleteAccount("a"));

    // Each row pairs a reply with a check of what failureMessage makes of the exception it causes.
    // The question behind the 404 rows is whether the service itself said the account is gone, in
    // which case the deletion counts as done.
    const std::pair<FakeReply, std::function<void(std::exception_ptr)>> failures[] = {
        { FakeReply::json(404,
                          QJsonObject { { "success", false }, { "error", "No such account" } }),
          [](auto e) {
              // A failure envelope with success false is enough to show that the service wrote the
              // 404, even without a code.
              EXPECT_EQ(AccountDeletion::failureMessage(e).kind, Outcome::Kind::deleted);
          } },
        { FakeReply::json(404, QJsonObject { { "code", "not_found" } }),
          [](auto e) {
              EXPECT_EQ(AccountDeletion::failureMessage(e).kind, Outcome::Kind::deleted);
          } },
        // A 404 that the service did not write (a proxy's page, a service that does not know
        // the request) deletes nothing here.
        { FakeReply::text(404, "<html>Not Found</html>", "text/html"),
          [](auto e) {
              EXPECT_EQ(AccountDeletion::failureMessage(e),
                        (Outcome { Outcome::Kind::message, AccountDeletion::kFailedMessage }));
          } },
        { FakeReply::json(404, QJsonObject { { "error", "Not Found" }, { "statusCode", 404 } }),
          [](auto e) {
              // An error text alone does not prove the account is gone: this body has neither a
              // success flag nor a code.
              EXPECT_EQ(AccountDeletion::failureMessage(e).kind, Outcome::Kind::message);
          } },
        { FakeReply::empty(404),
          [](auto e) {
              EXPECT_EQ(AccountDeletion::failureMessage(e).kind, Outcome::Kind::message);
          } },
        { FakeReply::json(400, QJsonObject { { "code", "not_found" } }),
          [](auto e) {
              // The not_found code decides here, not the status, so a 400 carrying it also means
              // deleted.
              EXPECT_EQ(AccountDeletion::failureMessage(e).kind, Outcome::Kind::deleted);
          } },
        { FakeReply::empty(500),
          [](auto e) {
              EXPECT_EQ(AccountDeletion::failureMessage(e),
                        (Outcome { Outcome::Kind::message, kTemporarilyUnavailable }));
          } },
        { FakeReply::json(401, QJsonObject()),
          [](auto e) {
              EXPECT_EQ(AccountDeletion::failureMessage(e).kind, Outcome::Kind::signInAgain);
          } },
        { FakeReply::text(200, "[]", "application/json"),
          [](auto e) {
              // The body is valid JSON but an array instead of an object, so the call fails
              // despite the 200.
              EXPECT_EQ(AccountDeletion::failureMessage(e).message,
                        AccountDeletion::kFailedMessage);
          } },
    };
    for (const auto &[reply, check] : failures) {
        service.on("DELETE", "/api/user", reply);
        const std::exception_ptr error = errorOf(api.deleteAccount("a"));
        // A reply that raised nothing ends the test here, because the checks need a real
        // exception: rethrowing a null exception_ptr is undefined behaviour.
        ASSERT_NE(error, nullptr);
        check(error);
    }
    // Account deletion may take 90 seconds before it is given up, three times what
    // fetchCurrentUser is allowed.
    service.on("DELETE", "/api/user", FakeReply::stall());
    expectTimeout(api.deleteAccount("a"), 90s);
}

TEST(AccountDeletionRules, ConfirmationAndOutcomes)
{
    EXPECT_TRUE(AccountDeletion::confirmationMatches("  ADA@example.com\n", "ada@Example.com"));
    // Trimmed, the blanks would equal the empty address. An empty confirmation must still never
    // match, or an account without an address could be deleted with no confirmation.
    EXPECT_FALSE(AccountDeletion::confirmationMatches("   ", ""));
    EXPECT_FALSE(AccountDeletion::confirmationMatches("", ""));
    // Trimming covers the typed side alone; a leading space in the account's address stays and
    // prevents the match.
    EXPECT_FALSE(AccountDeletion::confirmationMatches("ada@example.com", " ada@example.com"));

    // Wraps a concrete error in an exception_ptr, the form errorOf delivers, so the mapping can be
    // tested without a request.
    const auto outcome = [](auto error) {
        return AccountDeletion::failureMessage(std::make_exception_ptr(error));
    };
    // The code "x" is not not_found, yet the outcome is deleted: with a 404, having a code at all
    // marks the answer as the service's own.
    EXPECT_EQ(outcome(VeskoServerError(404, QString("x"), "m")).kind, Outcome::Kind::deleted);
    EXPECT_EQ(outcome(VeskoServerError(500, std::nullopt, "Oops")),
              (Outcome { Outcome::Kind::message, "Oops" }));
    // A time-out and an unreachable host share one message, while an unreadable reply and a
    // cancellation fall back to the general failure text.
    EXPECT_EQ(outcome(VeskoAPIError::timedOut()).message, AccountDeletion::kUnreachableMessage);
    EXPECT_EQ(outcome(VeskoAPIError::unreachable("http://localhost")).message,
              AccountDeletion::kUnreachableMessage);
    EXPECT_EQ(outcome(VeskoAPIError::unauthorized()).kind, Outcome::Kind::signInAgain);
    EXPECT_EQ(outcome(VeskoAPIError::invalidResponse()).message, AccountDeletion::kFailedMessage);
    EXPECT_EQ(outcome(CancellationError()).message, AccountDeletion::kFailedMessage);
}

TEST_F(AccountEndpointsTest, Templates)
{
    const QJsonObject summary {
        { "id", "t/1" }, { "name", "Standup" }, { "industry", "eng" }, { "description", "d" }
    };
    service.on("GET", "/api/templates",
               FakeReply::json(200,
                               QJsonObject { { "defaultTemplateId", "t/1" },
                                             { "featuredTemplateIds", QJsonArray() },
                                             { "industries", QJsonArray() },
                                             { "templates", QJsonArray { summary } } }));
    const TemplateIndex index = await(api.fetchTemplates());
    EXPECT_EQ(index.defaultTemplateId, "t/1");
    expectStandardHeaders(service.last(), false);
    // An empty object is not taken for an index without templates; it is rejected.
    service.on("GET", "/api/templates", FakeReply::json(200, QJsonObject()));
    EXPECT_EQ(kindOf(api.fetchTemplates()), Kind::invalidResponse);

    const QJsonObject detail { { "id", "t/1" },
                               { "name", "Standup" },
                               { "persona", "p" },
                               { "description", "d" },
                               { "industry", "eng" },
                               { "industryLabel", "Engineering" },
                               { "outline", QJsonArray { "A" } } };
    // The id "t/1?" has to stay one path segment, so its slash becomes %2F and its question mark
    // %3F. Unescaped, the slash would add a path step and the question mark would begin a query.
    service.on("GET", "/api/templates/t%2F1%3F",
               FakeReply::json(200, QJsonObject { { "template", detail } }));
    EXPECT_EQ(await(api.fetchTemplate("t/1?")).outline, QStringList { "A" });
    EXPECT_EQ(service.last().target, "/api/templates/t%2F1%3F");
    service.on("GET", "/api/templates/t%2F1%3F", FakeReply::json(200, QJsonObject()));
    EXPECT_EQ(kindOf(api.fetchTemplate("t/1?")), Kind::invalidResponse);
}

TEST_F(AccountEndpointsTest, AudioURLOffersTheTokenOnlyToTheService)
{
    const QString base = service.baseUrl().toString();
    const auto own = api.audioURL("/api/notes/n1/audio");
    ASSERT_TRUE(own);
    // An address without a host is resolved against the base URL and therefore belongs to the
    // service, so the token goes with it.
    EXPECT_EQ(own->url.toString(), base + "/api/notes/n1/audio");
    EXPECT_EQ(own->headers.value("Authorization"), "Bearer t0k");
    // A foreign web address still yields a location, but with no headers at all.
    EXPECT_TRUE(api.audioURL("https://cdn.example.com/a.m4a")->headers.isEmpty());
    // The host is the same and the port is one higher, which makes it another origin.
    EXPECT_TRUE(
        api.audioURL(QString("http://127.0.0.1:%1/a").arg(service.port() + 1))->headers.isEmpty());
    // Host and port match here and only the scheme differs, which is enough to withhold the token.
    EXPECT_TRUE(api.audioURL("https://127.0.0.1:" + QString::number(service.port()) + "/a")
                    ->headers.isEmpty());
    // For ftp and file addresses there is no location at all, as opposed to one without headers.
    EXPECT_FALSE(api.audioURL("ftp://example.com/a.m4a"));
    EXPECT_FALSE(api.audioURL("file:///etc/passwd"));

    // The service's own origin counts only when the address spells its scheme and host as the
    // base URL does.
    const QString port = QString::number(service.port());
    // The flag says whether the token is expected. User information before the host, a missing
    // path or a query directly after the port leave the origin unchanged; capitals in the scheme
    // do not.
    const std::pair<QString, bool> spellings[] = {
        { "http://127.0.0.1:" + port + "/a", true },
        { "HTTP://127.0.0.1:" + port + "/a", false },
        { "Http://127.0.0.1:" + port + "/a", false },
        { "http://user@127.0.0.1:" + port + "/a", true },
        { "http://127.0.0.1:" + port, true },
        { "http://127.0.0.1:" + port + "?x=1", true },
    };
    for (const auto &[address, bearer] : spellings) {
        const auto location = api.audioURL(address);
        ASSERT_TRUE(location) << address.toStdString();
        EXPECT_EQ(location->headers.contains("Authorization"), bearer) << address.toStdString();
    }
    // A numeric host has no letters, so a client with a named host is needed to see how the case
    // of the host is treated.
    WorkspaceAPI named(APIConfiguration { QUrl("https://api.example.com") }, QString("t"), &clock);
    EXPECT_TRUE(named.audioURL("https://api.example.com/a")->headers.contains("Authorization"));
    EXPECT_TRUE(named.audioURL("HTTPS://api.example.com/a")->headers.isEmpty());
    EXPECT_TRUE(named.audioURL("https://API.example.com/a")->headers.isEmpty());
    // Port 443 is the default for https, so this reaches the same server, but the address is
    // spelled unlike the base URL and goes without the token.
    EXPECT_TRUE(named.audioURL("https://api.example.com:443/a")->headers.isEmpty());
    EXPECT_TRUE(named.audioURL("/a")->headers.contains("Authorization"));
}

TEST_F(AccountEndpointsTest, DownloadAudioWritesAPrivateTemporaryFile)
{
    service.on(
        "GET", "/api/notes/n1/audio",
        FakeReply::text(200, "MP3DATA", "audio/mpeg")
            .withHeader("Content-Disposition", "attachment; filename=\"../../evil/Standup.mp3\""));
    const DownloadedAudio audio = await(api.downloadAudio("/api/notes/n1/audio"));
    // The download flag is on by default and is added to the address as a query.
    EXPECT_EQ(service.last().target, "/api/notes/n1/audio?download=1");
    EXPECT_EQ(service.last().header("Authorization"), "Bearer t0k");
    // The directory comes from the application's temporary root. The path steps in the header's
    // file name have no influence on where the bytes are written.
    EXPECT_EQ(QFileInfo(audio.filePath).dir().absolutePath(),
              QDir(AppPaths::temporary()).absolutePath());
    EXPECT_TRUE(QFileInfo(audio.filePath).fileName().startsWith("vesko-audio-"));
    EXPECT_TRUE(audio.filePath.endsWith(".mp3"));
    QFile file(audio.filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "MP3DATA");
    EXPECT_EQ(audio.mimeType, "audio/mpeg");
    // The name offered to the user loses its directories: "../../evil/Standup.mp3" becomes
    // "Standup.mp3".
    EXPECT_EQ(audio.suggestedFileName, "Standup.mp3");

    // These replies carry no file name, so the ending follows from the media type, and a general
    // or empty type falls back to .m4a.
    const std::pair<QByteArray, QString> types[]
        = { { "audio/wav", ".wav" }, { "application/octet-stream", ".m4a" }, { "", ".m4a" } };
    for (const auto &[type, extension] : types) {
        service.on("GET", "/a", FakeReply::text(200, "x", type));
        const DownloadedAudio typed = await(api.downloadAudio("/a?v=2"));
        // An existing query is kept and the flag joins it with an ampersand; a second question
        // mark would make the flag part of the value of v.
        EXPECT_EQ(service.last().target, "/a?v=2&download=1");
        EXPECT_TRUE(typed.filePath.endsWith(extension)) << typed.filePath.toStdString();
        EXPECT_FALSE(typed.suggestedFileName);
    }

    // Without the download flag the address is fetched as it is.
    service.on("GET", "/api/notes/n1/audio", FakeReply::text(200, "M4A", "audio/mp4"));
    const DownloadedAudio plain = await(api.downloadAudio("/api/notes/n1/audio?v=1", false));
    EXPECT_EQ(service.last().target, "/api/notes/n1/audio?v=1");
    EXPECT_TRUE(plain.filePath.endsWith(".m4a"));
    await(api.downloadAudio("/api/notes/n1/audio", true));
    EXPECT_EQ(service.last().target, "/api/notes/n1/audio?download=1");

    service.on("GET", "/gone", FakeReply::json(404, QJsonObject { { "error", "No audio" } }));
    EXPECT_EQ(apiError(errorOf(api.downloadAudio("/gone"))), VeskoAPIError::http(404, "No audio"));
    // Nothing half-written stays behind.
    EXPECT_EQ(QDir(AppPaths::temporary())
                  .entryList(QStringList { "vesko-audio-download-*" }, QDir::Files)
                  .size(),
              0);
}

TEST_F(AccountEndpointsTest, DownloadAudioKeepsTheTokenAtHome)
{
    // A second fake service listens on its own port and so counts as a foreign origin, although it
    // runs on the same machine.
    FakeService cdn;
    cdn.on("GET", "/file.m4a", FakeReply::text(200, "A", "audio/mp4"));
    await(api.downloadAudio(cdn.baseUrl().toString() + "/file.m4a"));
    EXPECT_FALSE(cdn.last().hasHeader("Authorization"));

    // The first request goes to the service and may carry the token. The redirect then leads to
    // the other origin, where headers set for the first hop must not follow.
    service.on("GET", "/api/notes/n1/audio",
               FakeReply::empty(302).withHeader("Location",
                                                (cdn.baseUrl().toString() + "/file.m4a").toUtf8()));
    await(api.downloadAudio("/api/notes/n1/audio"));
    // One request came from the direct download and one from the redirect, so last() below really
    // is the redirected one.
    EXPECT_EQ(cdn.requests().size(), 2);
    EXPECT_FALSE(cdn.last().hasHeader("Authorization"));
    EXPECT_FALSE(cdn.last().hasHeader("Cookie"));
}

TEST(SuggestedFileName, IsReducedToABaseName)
{
    // Builds a reply holding nothing but this header, so the parsing is tested apart from any
    // download.
    const auto name = [](const QByteArray &disposition) {
        HttpReply reply;
        reply.headers.append({ "Content-Disposition", disposition });
        return reply.suggestedFileName();
    };
    EXPECT_EQ(name("attachment; filename=\"a.mp3\""), "a.mp3");
    EXPECT_EQ(name("attachment; filename=/etc/passwd"), "passwd");
    // In the header each separator is a doubled backslash, the quoted-string escape for a single
    // one. Backslashes therefore separate directories just as slashes do.
    EXPECT_EQ(name("attachment; filename=\"..\\\\..\\\\x.m4a\""), "x.m4a");
    // The extended form names a character set and percent-encodes the bytes: %C3%A9 is é in UTF-8
    // and %20 is a space.
    EXPECT_EQ(name("attachment; filename*=UTF-8''Caf%C3%A9%20notes.m4a"), "Café notes.m4a");
    // Two dots name a directory step and no file, so there is no suggestion, the same result as
    // for a header without a file name.
    EXPECT_EQ(name("attachment; filename=\"..\""), std::nullopt);
    EXPECT_EQ(name("inline"), std::nullopt);
}
