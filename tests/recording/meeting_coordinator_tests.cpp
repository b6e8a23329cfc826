/*
 * Drives a MeetingCoordinator from the detection of a meeting to the upload of its recording.
 * Tests set `inputs` and `outputs`, or start real audio streams, then advance the manual clock so
 * that detection passes, prompts and countdowns come due. Results are read from the card, the
 * panel, the recorder, the recording folders and the requests the fake service took. Audio, mixing
 * and uploads take real time instead, so they are awaited with `waitUntil` or `run`.
 * `makeCoordinator` has to come before `attach`, which goes through the coordinator.
 */
#include "recording/meeting_coordinator.h"
#include "recording/recording_track.h"

#include "../store/store_fixture.h"
#include "permission_gate.h"
#include "platform/host_time.h"
#include "platform/pulse_audio.h"
#include "pulse_server.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace std::chrono_literals;
using namespace vesko;
using namespace vesko::test;
using vesko::testing::PermissionGate;
using vesko::testing::PulseServer;
using CardKind = MeetingCoordinator::CardKind;
using Action = MeetingCoordinator::MeetingCardAction;
using Phase = MeetingRecorder::Phase;

namespace {

const MeetingApp zoom { "zoom", "Zoom", MeetingApp::Kind::App };

// Reads a text field from a multipart body, up to the next carriage return. The pattern wants the
// header line to end right after the name, so a part that also has a file name does not match. A
// missing field gives an empty string. `name` goes into the pattern unescaped, so it must hold no
// special characters.
QString fieldOf(const RecordedRequest &request, const QString &name)
{
    const QRegularExpression field("Content-Disposition: form-data; name=\"" + name
                                   + "\"\r\n\r\n([^\r]*)\r\n");
    return field.match(QString::fromUtf8(request.body)).captured(1);
}

// The coordinator over a real recorder and audio server, the store over the loopback fake
// service, and every wait on the manual clock.
class MeetingCoordinatorTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                                "The audio server");
        service.on("GET", "/api/notes/changes", changesPage({}, {}, "c-1", false));
        recorder = std::make_unique<MeetingRecorder>(
            std::make_shared<RecordingStore>(path("Recordings")), &clock);
    }

    void TearDown() override
    {
        // The coordinator holds a plain pointer to the recorder, and both were given the base
        // fixture's clock, so they go in this order and before the base is torn down.
        coordinator.reset();
        recorder.reset();
        StoreTest::TearDown();
    }

    // A coordinator whose detection passes see `inputs` (bundle ids using the microphone);
    // `real` makes it read the audio server instead.
    MeetingCoordinator &makeCoordinator(bool real = false)
    {
        MeetingCoordinator::Environment environment;
        environment.clock = &clock;
        environment.defaults = defaults.get();
        if (!real) {
            // The members are read when a pass asks, not when the coordinator is built, so a test
            // changes what is heard by assigning `inputs` or `outputs` and advancing the clock.
            environment.snapshot = [this] {
                AudioProcessSnapshot snapshot;
                for (const QString &id : inputs)
                    snapshot.inputs.emplace_back(id, std::nullopt);
                snapshot.outputs = outputs;
                return snapshot;
            };
        }
        // On a second call the new coordinator is built before the old one is destroyed, and both
        // use the same recorder and defaults.
        coordinator = std::make_unique<MeetingCoordinator>(recorder.get(), environment);
        coordinator->openMainWindow = [this] { ++mainWindowOpened; };
        return *coordinator;
    }

    void attach()
    {
        makeStore();
        coordinator->attachWorkspace(store.get());
    }

    bool panelVisible()
    {
        // Without a panel there is nothing to see, so a null one counts as not visible.
        auto *panel = coordinator->window().panel();
        return panel && panel->isVisible();
    }

    // Needs a prompt on the card. The action returns before the recorder is running, hence the
    // wait, and the events processed afterwards let queued updates reach the card and panel.
    void startFromPrompt()
    {
        coordinator->perform(Action::start);
        ASSERT_TRUE(waitUntil([&] { return recorder->phase() == Phase::Recording; }));
        QCoreApplication::processEvents();
    }

    // A stopped recording an earlier run left on disk: its manifest and `seconds` of microphone
    // track, ready for a recovery pass.
    void leaveRecording(const RecordingManifest &manifest, int seconds)
    {
        recorder->store().create(manifest);
        recorder->store().endLive(manifest.id);
        QFile mic(recorder->store().folderPath(manifest.id) + "/mic.pcm");
        ASSERT_TRUE(mic.open(QIODevice::WriteOnly));
        // 24000 samples a second of 2 bytes each, so 3 seconds are 144000 bytes. Each sample is
        // 0x1010, the same in either byte order and not silence.
        mic.write(QByteArray(24000 * 2 * seconds, '\x10'));
        mic.close();
    }

    QStringList folders() const
    {
        return QDir(path("Recordings")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Seconds of the microphone the running recording holds on disk.
    double micSeconds() const
    {
        // With no recording running there is no folder to look in. Further down, a negative file
        // size counts as 0, so a track not yet on disk reads as 0 seconds rather than less.
        if (!recorder->manifest())
            return 0;
        const QString mic = recorder->store().folderPath(recorder->manifest()->id) + "/mic.pcm";
        return double(std::max<qint64>(RecordingStore::fileSize(mic), 0)) / 2
            / RecordingTrack::kSampleRate;
    }

    // Runs until the running recording holds `seconds` of the microphone: the audio server
    // delivers it once it has started the stream, on a loaded machine a while after the start.
    bool recorded(double seconds)
    {
        return waitUntil([&] { return micSeconds() >= seconds; });
    }

    PulseServer server;
    // What the next detection pass finds: bundle ids using the microphone here, and those playing
    // audio in `outputs`. Neither is used after `makeCoordinator(true)`.
    QStringList inputs;
    QSet<QString> outputs;
    std::unique_ptr<MeetingRecorder> recorder;
    std::unique_ptr<MeetingCoordinator> coordinator;
    int mainWindowOpened = 0;
};

} // namespace

TEST_F(MeetingCoordinatorTest, FakeMeetingAppIsOfferedRecordedStoppedAndUploaded)
{
    // The template chosen for new notes, which has to come back as `templateId` in the upload at
    // the end.
    defaults->setValue("createNote.templateId", "tmpl-standup");
    defaults->setValue("createNote.templateName", "Standup");
    // The reply carries the note under the id that the request sent, as the real note has to take
    // the place the upload was made for.
    service.on("POST", "/api/notes/process", [](const RecordedRequest &request) {
        return FakeReply::json(200,
                               QJsonObject { { "note",
                                               noteJson(fieldOf(request, "noteId"),
                                                        "2026-03-04T15:00:00Z", "Standup") } });
    });
    makeCoordinator(true);
    attach();

    QProcess *app = server.startRecorder({ "application.id=us.zoom.xos" });
    // The server needs real time to report the new stream while the passes wait on the manual
    // clock, so each try moves the clock by another second.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(1s);
        return coordinator->card().kind == CardKind::Prompt;
    }));
    EXPECT_EQ(coordinator->card().app, zoom);
    EXPECT_TRUE(panelVisible());

    startFromPrompt();
    EXPECT_EQ(coordinator->card().kind, CardKind::Recording);
    EXPECT_EQ(coordinator->linkedMeeting(), zoom);
    // A start from the prompt hides the controls: the card is in its recording state, but the
    // panel stays out of sight.
    EXPECT_TRUE(coordinator->isWidgetHidden());
    EXPECT_FALSE(panelVisible());
    EXPECT_EQ(folders().size(), 1);
    // Two seconds of real audio, with the other side of the call talking.
    QProcess *talk = server.playTone(2, 0.3);
    ASSERT_TRUE(waitUntil([&] { return talk->state() == QProcess::NotRunning; }))
        << "the other side never finished talking";
    ASSERT_TRUE(recorded(2)) << "the recording never held two seconds of the microphone";

    // The meeting app goes; 20 s later the meeting ends and the countdown shows.
    server.stop(app);
    // While the server still lists the stream a pass would see Zoom in use, so `gone` is read
    // after the stream has left.
    ASSERT_TRUE(waitUntil([] {
        for (const auto &[id, name] : snapshotAudioProcesses().inputs)
            if (id == "us.zoom.xos")
                return false;
        return true;
    }));
    const QDateTime gone = clock.now();
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(1s);
        return coordinator->autoStopAt().has_value();
    }));
    // The 20 seconds count from the last pass that saw the app, which may lie a little before
    // `gone`, so the bound allows one second less.
    EXPECT_GE(gone.secsTo(clock.now()), 19);
    // The loop above stops at the first second that has a deadline, so the full 30 seconds are
    // still ahead.
    EXPECT_EQ(*coordinator->autoStopAt(), clock.now().addSecs(30));
    EXPECT_TRUE(panelVisible()); // urgent: shown although hidden by the user

    // Reaching the deadline clears the countdown at once, but the stop, the mix and the upload go
    // on in real time and need the waits below.
    clock.advance(30s);
    EXPECT_FALSE(coordinator->autoStopAt());
    ASSERT_TRUE(waitUntil([&] { return recorder->phase() == Phase::Idle; }))
        << int(recorder->phase());
    ASSERT_TRUE(waitUntil([&] {
        return !requestsTo(service, "POST", "/api/notes/process").isEmpty();
    })) << (store->toast() ? store->toast()->text.toStdString() : std::string("no toast"));
    const auto upload = requestsTo(service, "POST", "/api/notes/process").first();
    EXPECT_EQ(fieldOf(upload, "templateId"), "tmpl-standup");
    EXPECT_TRUE(upload.body.contains("ftyp")); // the MPEG-4 file itself
    EXPECT_EQ(recorder->phase(), Phase::Idle);
    ASSERT_TRUE(waitUntil([&] { return folders().isEmpty(); }));
    EXPECT_EQ(store->notes().first().title, "Standup");
}

TEST_F(MeetingCoordinatorTest, PromptTimesOutAndSnoozesUntilTheMeetingEnds)
{
    makeCoordinator();
    coordinator->activate();
    inputs = { "us.zoom.xos" };
    clock.advance(1s);
    EXPECT_EQ(coordinator->card().kind, CardKind::Prompt);

    // A minute without an answer hides the prompt and snoozes the app under its id `zoom`, not its
    // bundle id.
    clock.advance(60s);
    EXPECT_EQ(coordinator->card().kind, CardKind::Hidden);
    EXPECT_TRUE(coordinator->snoozed().contains("zoom"));
    EXPECT_FALSE(panelVisible());

    // The meeting ends 20 s after the app is gone; the next one is offered again.
    inputs.clear();
    clock.advance(21s);
    EXPECT_FALSE(coordinator->snoozed().contains("zoom"));
    inputs = { "us.zoom.xos" };
    clock.advance(1s);
    EXPECT_EQ(coordinator->card().kind, CardKind::Prompt);
}

TEST_F(MeetingCoordinatorTest, NeverAskIgnoresOtherAppsForGood)
{
    defaults->setValue("meetingDetection.ignoredApps", QStringList { "org.b" });
    makeCoordinator();
    coordinator->activate();
    inputs = { "com.example.Recorder" };
    // Zoom is offered after 1 second in the other tests; an app outside the table gets 31 here
    // before the prompt is expected.
    clock.advance(31s);
    ASSERT_EQ(coordinator->card().kind, CardKind::Prompt);

    coordinator->perform(Action::neverAsk);
    // The comparison includes the order: the new id stands before `org.b`, though it was added
    // later. It is stored as the plain bundle id, without the `bundle:` prefix of the app's id.
    EXPECT_EQ(defaults->stringList("meetingDetection.ignoredApps"),
              (QStringList { "com.example.Recorder", "org.b" }));
    EXPECT_EQ(coordinator->card().kind, CardKind::Hidden);
    inputs = { "com.example.Recorder" };
    // Longer than the 31 seconds that brought the prompt before, so a hidden card means that the
    // app is ignored and not merely still waiting.
    clock.advance(40s);
    EXPECT_EQ(coordinator->card().kind, CardKind::Hidden);
}

TEST_F(MeetingCoordinatorTest, ResumedMeetingCancelsTheCountdownAndKeepRecordingUnlinks)
{
    makeCoordinator();
    attach();
    inputs = { "us.zoom.xos" };
    clock.advance(1s);
    startFromPrompt();

    inputs.clear();
    // Exactly the 20 seconds after which a silent meeting counts as ended, so the countdown has
    // begun but its 30 seconds have not run.
    clock.advance(20s);
    ASSERT_TRUE(coordinator->autoStopAt());
    inputs = { "us.zoom.xos" };
    clock.advance(1s);
    // Ended and started again: the countdown is gone, the recording goes on, still linked.
    EXPECT_FALSE(coordinator->autoStopAt());
    EXPECT_EQ(coordinator->linkedMeeting(), zoom);

    inputs.clear();
    clock.advance(20s);
    ASSERT_TRUE(coordinator->autoStopAt());
    coordinator->perform(Action::keepRecording);
    EXPECT_FALSE(coordinator->autoStopAt());
    EXPECT_FALSE(coordinator->linkedMeeting());
    // Twice the length of the countdown: had it survived in any form, the recording would have
    // been stopped by now.
    clock.advance(60s);
    EXPECT_EQ(recorder->phase(), Phase::Recording);
    recorder->cancel();
}

TEST_F(MeetingCoordinatorTest, SwitchingDetectionOffStopsThePasses)
{
    makeCoordinator();
    coordinator->activate();
    EXPECT_TRUE(coordinator->isPolling());
    inputs = { "us.zoom.xos" };
    clock.advance(1s);
    ASSERT_EQ(coordinator->card().kind, CardKind::Prompt);

    defaults->setValue("meetingDetection.enabled", false);
    // The coordinator takes up the changed setting through the event loop, so the checks have to
    // come after this.
    QCoreApplication::processEvents();
    EXPECT_FALSE(coordinator->isPolling());
    EXPECT_EQ(coordinator->card().kind, CardKind::Hidden);
    // The tracked meetings are dropped as well, not just the card that showed one.
    EXPECT_TRUE(coordinator->policy().tracked.empty());
}

TEST_F(MeetingCoordinatorTest, StopWithoutWorkspaceKeepsTheRecordingOnDisk)
{
    makeCoordinator();
    // Gives the recording an owner although no workspace is attached.
    coordinator->setSignedInUserId(QStringLiteral("u-1"));
    EXPECT_TRUE(run(coordinator->startRecording(std::nullopt)));
    ASSERT_TRUE(recorded(1)) << "the recording never held a second of the microphone";

    // The stop succeeds without an upload: the folder stays and the main window is opened once. A
    // second stop returns false, as nothing is running any more.
    EXPECT_TRUE(run(coordinator->stopRecording()));
    EXPECT_EQ(folders().size(), 1);
    EXPECT_EQ(mainWindowOpened, 1);
    EXPECT_EQ(coordinator->card().kind, CardKind::Hidden);
    EXPECT_FALSE(run(coordinator->stopRecording()));
}

TEST_F(MeetingCoordinatorTest, RecoveryUploadsLeftRecordingsAndCountsFailures)
{
    // A recording an earlier run left behind while recording.
    RecordingManifest manifest;
    manifest.id = "0b8f1c2e-4d5a-4b6c-8d7e-9f0a1b2c3d4e";
    manifest.userId = "u-1";
    manifest.createdAt = "2026-03-01T10:00:00.000Z";
    manifest.templateId = "tmpl-1";
    manifest.templateName = "Interview";
    // A failed assertion inside the helper returns from the helper alone; the wrapper makes it end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(leaveRecording(manifest, 3));
    service.on("POST", "/api/notes/process",
               FakeReply::json(500, QJsonObject { { "error", "Transcription is down" } }));

    makeCoordinator();
    attach();
    run(coordinator->recoverPendingRecordings());
    // The failed upload is counted in the manifest on disk, possibly after the recovery call has
    // returned, so the file is read until the count shows.
    ASSERT_TRUE(waitUntil([&] {
        auto stored = recorder->store().readManifest(manifest.id);
        return stored && stored->attempts == 1;
    }));
    const auto upload = requestsTo(service, "POST", "/api/notes/process").first();
    EXPECT_EQ(fieldOf(upload, "templateId"), "tmpl-1");
    // From the length of the track: 144000 bytes are 72000 samples, which at 24000 a second make 3
    // seconds.
    EXPECT_EQ(fieldOf(upload, "duration"), "3");
    EXPECT_EQ(fieldOf(upload, "createdAt"), "2026-03-01T10:00:00.000Z");
    // The state tells of the recording, not the upload: it is finished even though the service
    // refused it, and the folder is still there for another attempt.
    EXPECT_EQ(recorder->store().readManifest(manifest.id)->state,
              RecordingManifest::State::Finished);
}

TEST_F(MeetingCoordinatorTest, FailedStartShowsTheReasonAndLeavesThePromptCleared)
{
    recorder->setMicrophoneAccessRequest([]() -> QCoro::Task<bool> { co_return false; });
    makeCoordinator();
    attach();
    inputs = { "us.zoom.xos" };
    clock.advance(1s);
    ASSERT_EQ(coordinator->card().kind, CardKind::Prompt);

    // Called directly rather than through the prompt's action, so that the result of the start can
    // be awaited and checked.
    EXPECT_FALSE(run(coordinator->startRecording(zoom)));
    ASSERT_TRUE(store->toast());
    EXPECT_EQ(store->toast()->text,
              QStringLiteral("Microphone access is blocked. Unmute or allow the microphone in "
                             "your system’s sound settings, then try again."));
    EXPECT_FALSE(coordinator->promptFor());
    EXPECT_FALSE(coordinator->linkedMeeting());
    EXPECT_TRUE(coordinator->isWidgetHidden());
    EXPECT_EQ(coordinator->card().kind, CardKind::Hidden);
    EXPECT_TRUE(folders().isEmpty());
}

TEST_F(MeetingCoordinatorTest, StartCalledOffWhileAskingIsNoStart)
{
    PermissionGate gate;
    // The question stays open until `gate.answer`, which holds the start in its first phase for as
    // long as the test needs.
    recorder->setMicrophoneAccessRequest([&] { return PermissionGate::wait(&gate); });
    makeCoordinator();
    coordinator->setSignedInUserId(QStringLiteral("u-1"));

    // The coroutine runs up to the open question within this call, so the phase has changed before
    // any event is processed.
    auto starting = coordinator->startRecording(zoom);
    ASSERT_EQ(recorder->phase(), Phase::Starting);
    recorder->cancel(); // the application quits while the question is open
    // The yes arrives after the cancel and must not revive the start: no recording, no link and no
    // folder may come of it.
    gate.answer(true);
    EXPECT_FALSE(run(std::move(starting)));
    EXPECT_FALSE(coordinator->linkedMeeting());
    EXPECT_EQ(recorder->phase(), Phase::Idle);
    EXPECT_EQ(coordinator->card().kind, CardKind::Hidden);
    EXPECT_TRUE(folders().isEmpty());
}

TEST_F(MeetingCoordinatorTest, StopOfAnAlmostEmptyRecordingDiscardsIt)
{
    // A quiet microphone that delivers small blocks in real time (the test source's sine hands
    // over seconds at once on PulseAudio).
    server.loadQuietMicrophone("vesko_quiet");
    server.setDefaultSource("vesko_quiet");
    makeCoordinator();
    attach();
    ASSERT_TRUE(run(coordinator->startRecording(std::nullopt)));
    ASSERT_EQ(folders().size(), 1);
    const QString mic = path("Recordings") + "/" + folders().first() + "/mic.pcm";
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(mic).size() > 0; }))
        << "the microphone delivered nothing";
    // Less than a whole second, what the discard needs: a loaded machine may come round to the
    // check a few blocks after the first.
    ASSERT_LT(QFileInfo(mic).size(), 2 * RecordingTrack::kSampleRate) << "a second or more";

    // Some audio, but a mix of 0 whole seconds.
    EXPECT_FALSE(run(coordinator->stopRecording()));
    EXPECT_TRUE(waitUntil([&] { return folders().isEmpty(); })) << "removed off the main thread";
    ASSERT_TRUE(store->toast());
    EXPECT_EQ(store->toast()->text, QStringLiteral("The recording was empty, so it wasn’t saved."));
    EXPECT_EQ(coordinator->card().kind, CardKind::Hidden);
    EXPECT_TRUE(requestsTo(service, "POST", "/api/notes/process").isEmpty());
}

TEST_F(MeetingCoordinatorTest, OnePromptAtATimeAndAnEndedMeetingIsNotSnoozed)
{
    makeCoordinator();
    coordinator->activate();
    coordinator->perform(Action::start); // no prompt: nothing to start
    EXPECT_EQ(recorder->phase(), Phase::Idle);

    inputs = { "us.zoom.xos" };
    clock.advance(1s);
    ASSERT_EQ(coordinator->card().app, zoom);
    // Zoom stays in the list, so its prompt is still open when Teams joins.
    inputs = { "us.zoom.xos", "com.microsoft.teams2" };
    clock.advance(1s);
    EXPECT_EQ(coordinator->card().app, zoom); // the newer meeting is not offered

    // Zoom's meeting ends before anyone answered: the prompt goes, and Zoom is not snoozed.
    inputs = { "com.microsoft.teams2" };
    // Zoom has now been gone for 20 seconds and its prompt is 21 seconds old, well short of the
    // minute that would have snoozed it. Teams was in use all along, yet it does not take over the
    // card.
    clock.advance(20s);
    EXPECT_EQ(coordinator->card().kind, CardKind::Hidden);
    EXPECT_FALSE(coordinator->snoozed().contains("zoom"));
    inputs = { "us.zoom.xos" };
    clock.advance(1s);
    EXPECT_EQ(coordinator->card().app, zoom);
}

TEST_F(MeetingCoordinatorTest, RecoverySkipsWhatAStopIsSavingAndEndsWhenTheWorkspaceGoes)
{
    service.on("POST", "/api/notes/process", [](const RecordedRequest &request) {
        return FakeReply::json(
            200,
            QJsonObject { { "note",
                            noteJson(fieldOf(request, "noteId"), "2026-03-04T15:00:00Z",
                                     "Default Summary") } });
    });
    makeCoordinator();
    attach();
    ASSERT_TRUE(run(coordinator->startRecording(std::nullopt)));
    ASSERT_TRUE(recorded(1)) << "the recording never held a second of the microphone";

    // The stop mixes in the background; a recovery pass meanwhile leaves its recording alone.
    auto stopping = coordinator->stopRecording();
    // The stop has run as far as the mix and is suspended there, so the recovery pass below really
    // meets a recording that is being saved.
    ASSERT_EQ(coordinator->card().kind, CardKind::Saving);
    run(coordinator->recoverPendingRecordings());
    EXPECT_TRUE(run(std::move(stopping)));
    ASSERT_TRUE(waitUntil([&] { return folders().isEmpty(); }));
    // One upload in all: had the pass taken the same recording, there would be two.
    EXPECT_EQ(requestsTo(service, "POST", "/api/notes/process").size(), 1);

    // A recording left on disk; the workspace goes while the pass mixes it.
    RecordingManifest manifest;
    manifest.id = "5d1c0e8a-2b3f-4c6d-9e7f-8a9b0c1d2e3f";
    manifest.userId = store->user().id;
    manifest.createdAt = "2026-03-01T10:00:00.000Z";
    manifest.templateId = "tmpl-1";
    manifest.templateName = "Interview";
    ASSERT_NO_FATAL_FAILURE(leaveRecording(manifest, 2));

    auto recovering = coordinator->recoverPendingRecordings();
    // The pass has started but not finished. It has to end without an upload and leave the folder
    // pending, so that nothing is lost with the workspace.
    coordinator->detachWorkspace(store.get());
    run(std::move(recovering));
    EXPECT_EQ(requestsTo(service, "POST", "/api/notes/process").size(), 1);
    EXPECT_EQ(folders(), QStringList { manifest.id });
    EXPECT_EQ(recorder->store().pendingRecordings(manifest.userId).size(), 1u);

    // The next pass takes it up.
    coordinator->attachWorkspace(store.get());
    run(coordinator->recoverPendingRecordings());
    ASSERT_TRUE(waitUntil([&] { return folders().isEmpty(); }));
    // One upload from the stop and one from this pass; the interrupted pass added none.
    EXPECT_EQ(requestsTo(service, "POST", "/api/notes/process").size(), 2);
}

TEST_F(MeetingCoordinatorTest, HiddenControlsShowWhileSystemAudioLooksBlocked)
{
    makeCoordinator();
    attach();
    ASSERT_TRUE(run(coordinator->startRecording(std::nullopt)));
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder->systemAudio(), MeetingRecorder::SystemAudio::Capturing);
    EXPECT_FALSE(panelVisible());

    // A minute of recording in which the other side was never heard.
    advanceHostTimeForTesting(61'000'000'000ULL);
    // The manual clock moves along with the host time advanced above: the recorder's checks wait
    // on the manual clock, and without this step none would come due.
    clock.advance(61s);
    QCoreApplication::processEvents();
    ASSERT_TRUE(recorder->systemAudioLooksBlocked());
    EXPECT_EQ(coordinator->card().kind, CardKind::Recording);
    EXPECT_TRUE(panelVisible());

    coordinator->perform(Action::showControls);
    coordinator->perform(Action::showControls);
    EXPECT_EQ(coordinator->widgetShownCount(), 2); // counted although the card already showed
    coordinator->perform(Action::hideControls);
    // Hiding the controls has no visible effect while the warning lasts; it shows once the warning
    // has cleared, at the end of the test.
    EXPECT_TRUE(panelVisible());

    // The other side speaks: the warning clears at the next check and the card hides again.
    server.playTone(2, 0.3);
    // The tone plays in real time and the check waits on the manual clock, so each try moves the
    // clock on while the audio arrives.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(1s);
        return !recorder->systemAudioLooksBlocked();
    }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(panelVisible());
    recorder->cancel();
}

TEST_F(MeetingCoordinatorTest, WhoBecomesACandidate)
{
    // `ignored` and `inputs` hold bundle ids, while `tracked` holds the ids of the resolved apps,
    // such as `safari` for `com.apple.WebKit.GPU`.
    struct Case
    {
        bool askAboutOtherApps;
        QStringList ignored;
        QStringList inputs;
        QStringList tracked;
    };
    // An app outside the table needs `askAboutOtherApps`, so `teamsX` is passed over while
    // `teams2` is tracked. The ids under `ai.tarnwick.app` are left out even with the setting on,
    // and an ignored `us.zoom.xos` is left out although the table knows it.
    const Case cases[] = {
        { false, {}, { "com.example.Recorder" }, {} },
        { true, {}, { "com.example.Recorder" }, { "bundle:com.example.Recorder" } },
        { true, {}, { "ai.tarnwick.app", "ai.tarnwick.app.helper" }, {} },
        { false, {}, { "ai.tarnwick.app.helper", "com.apple.speechsynthesisd" }, {} },
        { true, { "us.zoom.xos" }, { "us.zoom.xos", "com.apple.WebKit.GPU" }, { "safari" } },
        { false, {}, { "com.microsoft.teamsX", "com.microsoft.teams2" }, { "teams" } },
    };
    for (const Case &c : cases) {
        defaults->setValue("meetingDetection.askAboutOtherApps", c.askAboutOtherApps);
        defaults->setValue("meetingDetection.ignoredApps", c.ignored);
        inputs = c.inputs;
        // A new coordinator for each row, built after the settings are written, so that its first
        // pass sees them and nothing tracked carries over.
        makeCoordinator();
        coordinator->activate(); // runs a pass at once
        QStringList tracked;
        for (const auto &[id, entry] : coordinator->policy().tracked)
            tracked.append(id);
        EXPECT_EQ(tracked, c.tracked) << c.inputs.join(", ").toStdString();
    }
}

TEST_F(MeetingCoordinatorTest, OnlyKnownAppsPlayingAudioKeepAMeetingAlive)
{
    for (const QString &player :
         { QStringLiteral("us.zoom.xos.helper"), QStringLiteral("com.example.Player") }) {
        makeCoordinator();
        coordinator->activate();
        inputs = { "us.zoom.xos" };
        clock.advance(1s);
        ASSERT_EQ(coordinator->card().app, zoom);

        inputs.clear();
        outputs = { player };
        // Past the 20 seconds that end a meeting without a microphone, so Zoom can still be
        // tracked only if the playing app counted for it.
        clock.advance(25s);
        const bool alive = coordinator->policy().tracked.count("zoom") == 1;
        // The helper belongs to Zoom and keeps the meeting alive; the other player is no known
        // app, so the meeting ends in that round.
        EXPECT_EQ(alive, player.startsWith("us.zoom.xos")) << player.toStdString();
        outputs.clear();
    }
}

TEST_F(MeetingCoordinatorTest, AStoppedRecordingIsMixedBeforeTheOnesRecoveryFinds)
{
    service.on("POST", "/api/notes/process", [](const RecordedRequest &request) {
        return FakeReply::json(
            200,
            QJsonObject {
                { "note", noteJson(fieldOf(request, "noteId"), "2026-03-04T15:00:00Z") } });
    });
    makeCoordinator();
    attach();
    for (const char *id :
         { "6d1c0e8a-2b3f-4c6d-9e7f-8a9b0c1d2e3f", "7d1c0e8a-2b3f-4c6d-9e7f-8a9b0c1d2e3f" }) {
        // Two recordings with an owner and a fixed creation date, by which the uploads are told
        // apart at the end.
        RecordingManifest left;
        left.id = QString::fromLatin1(id);
        left.userId = store->user().id;
        left.createdAt = "2026-03-01T10:00:00.000Z";
        left.templateId = "tmpl-1";
        left.templateName = "Interview";
        ASSERT_NO_FATAL_FAILURE(leaveRecording(left, 3));
    }
    ASSERT_TRUE(run(coordinator->startRecording(std::nullopt)));
    ASSERT_TRUE(recorded(1)) << "the recording never held a second of the microphone";

    // The user stops while a recovery pass starts: the user's recording goes first.
    auto stopping = coordinator->stopRecording();
    auto recovering = coordinator->recoverPendingRecordings();
    EXPECT_TRUE(run(std::move(stopping)));
    run(std::move(recovering));
    ASSERT_TRUE(waitUntil([&] { return folders().isEmpty(); }));

    const auto uploads = requestsTo(service, "POST", "/api/notes/process");
    ASSERT_EQ(uploads.size(), 3);
    // The two left recordings carry the date 2026-03-01, so a first upload with another date is
    // the one the user stopped.
    EXPECT_FALSE(fieldOf(uploads.constFirst(), "createdAt").startsWith("2026-03-01"))
        << "the stopped recording was uploaded first";
}
