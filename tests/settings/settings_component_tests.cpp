// The settings against real components: the voice card records the audio server's sine
// microphone, and account deletion removes this user's data with a real Secret Service, a real
// recording under way and real folders, and nothing of anybody else's.
#include "settings/voice_profile_card_model.h"
#include "store/store_fixture.h"
#include "support/test_environment.h"

#include "app/workspace_commands.h"
#include "app/workspace_root.h"
#include "audio_file_probe.h"
#include "model/note_cache.h"
#include "platform/login_item.h"
#include "platform/pulse_audio.h"
#include "pulse_server.h"
#include "recording/meeting_coordinator.h"
#include "recording/meeting_recorder.h"
#include "recording/recording_store.h"
#include "service/shared_session.h"
#include "service/sign_in_service.h"
#include "service/token_store.h"
#include "signin/authentication_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace vesko;
using namespace vesko::test;
using vesko::testing::probeAudioFile;
using vesko::testing::PulseServer;

namespace {

// Runs the event loop for a while, whatever happens.
void spinFor(std::chrono::milliseconds time)
{
    waitUntil([] { return false; }, time);
}

// The bytes of a multipart request's file part.
QByteArray filePart(const RecordedRequest &request, const QByteArray &name)
{
    const QByteArray head = "name=\"" + name + "\"; filename=";
    const qsizetype at = request.body.indexOf(head);
    if (at < 0)
        return {};
    const qsizetype start = request.body.indexOf("\r\n\r\n", at) + 4;
    const QByteArray boundary = request.header("Content-Type").split('=').last();
    const qsizetype end = request.body.indexOf(QByteArray("\r\n--" + boundary), start);
    return request.body.mid(start, end - start);
}

class VoiceCardMicrophoneTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                                "The test audio server");
        service.on("PUT", "/api/user/voice-profile",
                   FakeReply::json(
                       200, QJsonObject { { "profile", QJsonObject { { "enrolled", true } } } }));
    }

    QStringList samples() const
    {
        return QDir(AppPaths::temporary()).entryList({ "vesko-recording-*" }, QDir::Files);
    }

    PulseServer server;
};

TEST_F(VoiceCardMicrophoneTest, TheSampleIsTheMicrophoneInMonoAacOfTheRecordedLength)
{
    makeStore();
    VoiceProfileCardModel card;
    card.setStore(store.get());
    card.goTo(VoiceProfileCardModel::Phase::Ready);
    QElapsedTimer open;
    open.start();
    card.startSampleRecording();
    ASSERT_TRUE(waitUntil([&] { return card.phase() == VoiceProfileCardModel::Phase::Recording; }));
    // Two and a half seconds of the microphone, counted as the recorder receives them: a new
    // stream on a loaded audio server may take a while to deliver.
    ASSERT_TRUE(waitUntil([&] { return card.elapsed() >= 2.5; }))
        << "the card never recorded two and a half seconds";
    const double recorded = card.elapsed();
    EXPECT_GT(*std::max_element(card.levels().cbegin(), card.levels().cend()), 0.5)
        << "the sine microphone is loud";
    EXPECT_EQ(samples().size(), 1);

    // "Done" is not offered yet; the recording is finished as the automatic end would.
    card.finishSampleRecording();
    const double openSeconds = double(open.elapsed()) / 1000;
    ASSERT_TRUE(waitUntil([&] { return card.phase() == VoiceProfileCardModel::Phase::Idle; }));

    const QList<RecordedRequest> uploads = requestsTo(service, "PUT", "/api/user/voice-profile");
    ASSERT_EQ(uploads.size(), 1);
    const QString copy = path("uploaded.m4a");
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(filePart(uploads.first(), "audio"));
    file.close();
    const auto info = probeAudioFile(copy);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.codecName, "aac");
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 1);
    // All that the card counted is there; the card's count comes from a meter that a busy
    // machine lets fall behind, and the audio server hands over what it buffered (up to two
    // seconds) as the stream opens and closes, so the file may hold more than was shown, but not
    // more than the microphone was open for beside that buffer.
    EXPECT_GE(info.durationSeconds, recorded - 0.25);
    EXPECT_LE(info.durationSeconds, openSeconds + 2.25);
    EXPECT_GT(vesko::testing::rms(info.samples.data(), info.samples.size()), 0.05);
    EXPECT_TRUE(samples().isEmpty()) << "the sample is gone once uploaded";
}

TEST_F(VoiceCardMicrophoneTest, CancelAndLeavingDeleteTheSample)
{
    makeStore();
    auto card = std::make_unique<VoiceProfileCardModel>();
    card->setStore(store.get());
    for (const bool leave : { false, true }) {
        card->goTo(VoiceProfileCardModel::Phase::Ready);
        card->startSampleRecording();
        ASSERT_TRUE(
            waitUntil([&] { return card->phase() == VoiceProfileCardModel::Phase::Recording; }));
        spinFor(300ms);
        ASSERT_EQ(samples().size(), 1);
        if (leave)
            card.reset();
        else
            card->cancelSampleRecording();
        EXPECT_TRUE(samples().isEmpty()) << (leave ? "left" : "cancelled");
    }
    spinFor(100ms);
    EXPECT_TRUE(requestsTo(service, "PUT", "/api/user/voice-profile").isEmpty());
}

const QJsonObject kAda { { "id", "u-1" },
                         { "email", "ada@example.com" },
                         { "displayName", "Ada" } };

// A real sign-in (token in the Secret Service, the session cookie in the shared session), a
// workspace root over it and a meeting coordinator with a real recorder.
class AccountDeletionTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                                "The test audio server");
        VESKO_REQUIRE_COMPONENT(KeychainTokenStore::secretServiceAvailable(), "The Secret Service");
        SharedSession::cookieJar()->setCookies({});
        service.on("POST", "/api/auth/email/send-otp",
                   FakeReply::json(200, QJsonObject { { "success", true } }));
        service.on(
            "POST", "/api/auth/email/verify-otp",
            FakeReply::json(
                200,
                QJsonObject { { "success", true }, { "user", kAda }, { "token", "session-token" } })
                .withHeader("Set-Cookie", "vesko_session=session-token; Path=/; HttpOnly"));
        service.on("GET", "/api/notes/changes",
                   changesPage({ noteJson("n-1", "2026-03-04T10:00:00Z") }, {}, "c-1", false));
        service.on("DELETE", "/api/user",
                   FakeReply::json(200, QJsonObject { { "success", true } }));
        tokens = std::make_shared<KeychainTokenStore>(
            "ai.tarnwick.app.tests." + QUuid::createUuid().toString(QUuid::WithoutBraces),
            "vesko-session");
        authentication = std::make_unique<AuthenticationStore>(
            std::make_shared<AuthenticationService>(APIConfiguration { service.baseUrl() }),
            tokens);
        authentication->setUserDefaults(defaults.get());
        run(authentication->sendEmailCode("ada@example.com"));
        run(authentication->verifyEmailCode("123456"));
        ASSERT_EQ(authentication->phase().kind, AuthenticationStore::Phase::Kind::signedIn);

        recordings = std::make_shared<RecordingStore>(path("support/Recordings"));
        recorder = std::make_unique<MeetingRecorder>(recordings);
        MeetingCoordinator::Environment environment;
        environment.defaults = defaults.get();
        environment.snapshot = [] { return AudioProcessSnapshot(); };
        coordinator = std::make_unique<MeetingCoordinator>(recorder.get(), environment);
    }

    void TearDown() override
    {
        root.reset();
        coordinator.reset();
        recorder.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (tokens)
            QCoro::waitFor(tokens->deleteToken());
        SharedSession::cookieJar()->setCookies({});
        StoreTest::TearDown();
    }

    // Another account's recording, left for later upload.
    void otherUsersRecording()
    {
        RecordingManifest manifest;
        manifest.id = "rec-theirs";
        manifest.userId = "u-2";
        manifest.createdAt = "2026-03-04T10:00:00.000Z";
        manifest.templateId = "default-summary";
        manifest.templateName = "Default Summary";
        manifest.state = RecordingManifest::State::Finished;
        recordings->create(manifest);
        recordings->endLive(manifest.id);
    }

    QString accountFolder(const QString &userId) const
    {
        return AppPaths::applicationSupport() + "/Vesko/Accounts/" + NoteCache::folderName(userId);
    }

    PulseServer server;
    std::shared_ptr<KeychainTokenStore> tokens;
    std::unique_ptr<AuthenticationStore> authentication;
    std::shared_ptr<RecordingStore> recordings;
    std::unique_ptr<MeetingRecorder> recorder;
    std::unique_ptr<MeetingCoordinator> coordinator;
    WorkspaceCommands commands;
    std::unique_ptr<WorkspaceRoot> root;
};

TEST_F(AccountDeletionTest, RemovesThisUsersLocalDataAndNothingElse)
{
    otherUsersRecording();
    QDir().mkpath(accountFolder("u-2"));
    QFile theirs(accountFolder("u-2") + "/notes.json");
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("{}");
    theirs.close();
    setOpenAtLogin(true);
    defaults->setValue("vesko.themePreference", "dark");

    root = std::make_unique<WorkspaceRoot>();
    root->setAuthentication(authentication.get());
    root->setCommands(&commands);
    root->setMeetings(coordinator.get());
    root->setConfiguration(APIConfiguration { service.baseUrl() });
    root->componentComplete();
    WorkspaceStore *workspace = root->store();
    ASSERT_NE(workspace, nullptr);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(workspace->cache()->filePath()); }))
        << "the account's notes are cached";
    EXPECT_TRUE(run(tokens->readToken()).has_value());
    EXPECT_FALSE(SharedSession::cookieJar()->cookies().isEmpty());

    // The account's meeting is being recorded.
    coordinator->startRecordingForCurrentMeeting();
    ASSERT_TRUE(waitUntil([&] { return recorder->phase() == MeetingRecorder::Phase::Recording; }));
    const QString mic = recorder->store().folderPath(recorder->manifest()->id) + "/mic.pcm";
    ASSERT_TRUE(waitUntil([&] { return RecordingStore::fileSize(mic) > 0; }))
        << "the recording never held any of the microphone";

    const std::optional<QString> message = run(workspace->deleteAccount("ada@example.com"));
    EXPECT_EQ(message, std::nullopt);
    ASSERT_TRUE(waitUntil([&] {
        return authentication->phase().kind == AuthenticationStore::Phase::Kind::signedOut;
    }));

    EXPECT_EQ(recorder->phase(), MeetingRecorder::Phase::Idle) << "the recording ended";
    EXPECT_EQ(QDir(path("support/Recordings")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList { "rec-theirs" })
        << "its recording went, unsent, and the other account's stayed";
    EXPECT_FALSE(QFileInfo::exists(accountFolder("u-1"))) << "the account's cache folder went";
    EXPECT_TRUE(QFileInfo::exists(accountFolder("u-2") + "/notes.json"));
    EXPECT_FALSE(run(tokens->readToken()).has_value()) << "the keychain item went";
    EXPECT_TRUE(SharedSession::cookieJar()->cookies().isEmpty()) << "and the session cookie";
    EXPECT_EQ(defaults->string("vesko.themePreference"), "dark")
        << "this computer's preferences stay";
    EXPECT_TRUE(isOpenAtLogin()) << "so does the autostart entry";
    EXPECT_TRUE(requestsTo(service, "POST", "/api/notes/process").isEmpty())
        << "nothing of it was uploaded";
}

} // namespace
