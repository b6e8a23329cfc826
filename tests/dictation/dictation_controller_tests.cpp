// The dictation controller end to end: the real microphone of the test audio server (a 440 Hz
// sine source), the workspace store over the loopback fake service, the loopback fake
// speech-to-text provider, and every wait of the controller on the manual clock.
#include "dictation/audio_recorder.h"
#include "dictation/dictation_audio_pipe.h"
#include "dictation_fixture.h"
#include "support/fake_speech_provider.h"
#include "support/test_environment.h"

#include "audio_file_probe.h"
#include "platform/pulse_audio.h"
#include "pulse_server.h"
#include "recording/microphone_capture.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cmath>
#include <mutex>

#include <csignal>
#include <sys/resource.h>

using namespace vesko;
using namespace vesko::test;
using vesko::testing::probeAudioFile;
using vesko::testing::PulseServer;
using Protocol = FakeSpeechProvider::Protocol;
using Issue = DictationController::Issue;

namespace {

std::vector<float> pcm(const QByteArray &bytes)
{
    std::vector<float> samples(size_t(bytes.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(bytes.constData() + 2 * i) / 32768.0f;
    return samples;
}

double rmsOf(const std::vector<float> &samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Upward zero crossings (interpolated positions) from `from` on.
std::vector<double> crossings(const std::vector<float> &samples, size_t from)
{
    std::vector<double> result;
    for (size_t i = std::max<size_t>(from, 1); i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0)
            result.push_back(double(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]));
    }
    return result;
}

// Where a 16 kHz tone fell silent from `from` on: stretches of 1 ms or more with every sample
// within two steps of zero, as [begin, end). A tone of 440 Hz at any level the tests use is that
// near zero for a sample at a time; a microphone that delivered silence for a while leaves such a
// stretch.
std::vector<std::pair<size_t, size_t>> silences(const std::vector<float> &samples, size_t from)
{
    constexpr float kQuiet = 2.5f / 32768;
    constexpr size_t kLongest = 16;
    std::vector<std::pair<size_t, size_t>> result;
    size_t begin = from;
    for (size_t i = from; i <= samples.size(); ++i) {
        if (i < samples.size() && std::fabs(samples[i]) <= kQuiet)
            continue;
        if (i - begin >= kLongest)
            result.emplace_back(begin, i);
        begin = i + 1;
    }
    return result;
}

// The log lines of the "Dictation" category while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }
    int count(const QString &part) const
    {
        int n = 0;
        for (const QString &line : s_lines)
            n += line.contains(part) ? 1 : 0;
        return n;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && QByteArray(context.category) == "ai.tarnwick.app.Dictation")
            s_lines.append(message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// A permission answer the test gives when it likes.
class Permission : public QObject
{
    Q_OBJECT
public:
    std::function<QCoro::Task<bool>()> request()
    {
        return [self = QPointer<Permission>(this)]() {
            if (self)
                ++self->asked;
            return wait(self);
        };
    }
    void answer(bool allowed) { Q_EMIT answered(allowed); }
    static QCoro::Task<bool> wait(QPointer<Permission> self)
    {
        const bool allowed = co_await qCoro(self.data(), &Permission::answered);
        co_return allowed;
    }
    int asked = 0;

Q_SIGNALS:
    void answered(bool allowed);
};

class DictationControllerTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                                "The test audio server");
        store = makeStore();
        controller = std::make_unique<DictationController>(&clock);
        composer.setText(QString());
    }

    void TearDown() override
    {
        controller.reset();
        StoreFixture::TearDown();
        spinUntil([] { return DictationSocket::liveConnections() == 0; }, 3s);
    }

    void grant(Protocol protocol, bool withConfig = true)
    {
        QJsonObject reply { { "provider", protocol == Protocol::soniox ? "soniox" : "AssemblyAI" },
                            { "wsUrl", provider.url(protocol, "sample_rate=16000").toString() } };
        if (protocol == Protocol::soniox && withConfig)
            reply.insert(
                "config",
                QJsonObject { { "api_key", "temporary-key" }, { "audio_format", "pcm_s16le" } });
        service.on("POST", "/api/dictate/stream", FakeReply::json(200, reply));
    }

    void start()
    {
        controller->start(binding(), store, [this](Issue issue) { issues.append(issue); });
    }

    DictationTextBinding binding() { return DictationTextBinding { &composer, "text" }; }

    int requestsTo(const QByteArray &path) const
    {
        int count = 0;
        for (const RecordedRequest &request : service.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // Runs finishAndWait() to its end on the event loop.
    bool finish(std::chrono::milliseconds timeout = 30s)
    {
        bool done = false;
        const auto runner = [](DictationController *controller, bool &done) -> QCoro::Task<> {
            QCoro::Task<> finishing = controller->finishAndWait();
            co_await finishing;
            done = true;
        };
        runner(controller.get(), done);
        return spinUntil([&] { return done; }, timeout);
    }

    // The transcription request's audio part, written to a file for decoding.
    QString uploadedAudio()
    {
        for (const RecordedRequest &request : service.requests()) {
            if (request.path != "/api/dictate")
                continue;
            const QByteArray marker
                = "filename=\"dictation.m4a\"\r\nContent-Type: audio/mp4\r\n\r\n";
            const qsizetype start = request.body.indexOf(marker);
            if (start < 0)
                return {};
            const qsizetype from = start + marker.size();
            const qsizetype end = request.body.lastIndexOf("\r\n--");
            QFile file(m_dir.filePath("uploaded.m4a"));
            if (!file.open(QIODevice::WriteOnly))
                return {};
            file.write(request.body.mid(from, end - from));
            return file.fileName();
        }
        return {};
    }

    // What the fallback recorder holds now, what it began with included (after a meter step of
    // its own, so that the clock stays where the test put it).
    double recorderSeconds()
    {
        AudioRecorder *recorder = controller->recorder();
        if (!recorder)
            return 0;
        recorder->tick();
        return recorder->elapsed();
    }

    // Runs until the fallback recorder holds `seconds`. The microphone decides when that is: a
    // new stream on a loaded audio server may take a while to deliver.
    bool recorderHolds(double seconds)
    {
        return spinUntil([&] { return recorderSeconds() >= seconds; });
    }

    QStringList recorderFiles() const
    {
        return QDir(AppPaths::temporary()).entryList({ "vesko-recording-*.m4a" }, QDir::Files);
    }

    PulseServer server;
    FakeSpeechProvider provider;
    WorkspaceStore *store = nullptr;
    std::unique_ptr<DictationController> controller;
    Composer composer;
    QList<Issue> issues;
};

} // namespace

TEST_F(DictationControllerTest, AssemblyAIStreamsTheMicrophoneAndWritesTheTurns)
{
    grant(Protocol::assemblyai);
    composer.setText("Note:");
    start();
    ASSERT_TRUE(controller->isDictating());
    ASSERT_TRUE(provider.waitForConnections(1));
    EXPECT_EQ(provider.last().path, "/assemblyai");
    EXPECT_EQ(provider.last().query, "sample_rate=16000");
    ASSERT_TRUE(spinUntil([&] { return composer.text() == "Note: hello world"; }));
    EXPECT_TRUE(controller->heardSpeech());
    EXPECT_EQ(controller->provider(), DictationProvider::assemblyai);

    ASSERT_TRUE(finish());
    EXPECT_EQ(composer.text(), "Note: Hello world.");
    EXPECT_FALSE(controller->isDictating());
    EXPECT_FALSE(controller->isTranscribing());
    EXPECT_FALSE(controller->writesEnabled());
    EXPECT_FALSE(controller->hasCapture());

    const ProviderConnection &connection = provider.last();
    const QList<QByteArray> frames = connection.binaryFrames();
    ASSERT_GT(frames.size(), 3);
    for (qsizetype i = 0; i + 1 < frames.size(); ++i)
        EXPECT_EQ(frames[i].size(), DictationAudioPipe::kChunkBytes) << i;
    // The last frame: the remainder, padded to 50 ms when shorter.
    EXPECT_GE(frames.last().size(), 1600);
    EXPECT_LE(frames.last().size(), 3200);
    // The end of the stream comes after the last audio.
    EXPECT_EQ(connection.textFrames(), QStringList { R"({"type":"Terminate"})" });
    EXPECT_TRUE(connection.frames.last().isText);
    EXPECT_TRUE(issues.isEmpty());
}

TEST_F(DictationControllerTest, SonioxGetsItsConfigurationFirstAndAnEmptyFrameLast)
{
    grant(Protocol::soniox);
    start();
    ASSERT_TRUE(provider.waitForConnections(1));
    ASSERT_TRUE(spinUntil([&] { return composer.text() == "hello world"; }));
    ASSERT_TRUE(finish());
    EXPECT_EQ(composer.text(), "hello world");

    const QList<ProviderFrame> &frames = provider.last().frames;
    ASSERT_GT(frames.size(), 3);
    EXPECT_TRUE(frames.first().isText);
    EXPECT_EQ(QJsonDocument::fromJson(frames.first().data).object(),
              (QJsonObject { { "api_key", "temporary-key" }, { "audio_format", "pcm_s16le" } }));
    EXPECT_TRUE(frames.last().isText);
    EXPECT_EQ(frames.last().data, QByteArray());
    for (qsizetype i = 1; i + 1 < frames.size(); ++i)
        EXPECT_FALSE(frames[i].isText) << i;
    // Soniox's last audio frame goes unpadded.
    const QByteArray lastAudio = frames[frames.size() - 2].data;
    EXPECT_GT(lastAudio.size(), 0);
    EXPECT_LE(lastAudio.size(), 3200);
}

// The frames carry the tone as the microphone heard it: 440 Hz without a gap or a reordered
// frame, at the level the gain steers it to.
TEST_F(DictationControllerTest, FramesCarryTheToneInOrderAtTheLevelAfterGain)
{
    // The sine source's own level, from a capture of its own; samples of exactly zero are
    // silence the server put in (see below), no part of the tone.
    std::mutex mutex;
    double sum = 0;
    qint64 count = 0;
    {
        MicrophoneCapture reference;
        reference.queue().sync([&] {
            reference.start([&](const AudioBuffer &buffer, quint64) {
                std::lock_guard lock(mutex);
                const auto *samples = static_cast<const float *>(buffer.data);
                for (qint64 i = 0; i < buffer.frameLength; ++i) {
                    const float x = samples[i * buffer.format.channels];
                    if (x == 0)
                        continue;
                    sum += double(x) * x;
                    ++count;
                }
            });
        });
        ASSERT_TRUE(spinUntil([&] {
            std::lock_guard lock(mutex);
            return count > 16000;
        }));
        reference.stop();
    }
    const double inputRms = std::sqrt(sum / double(count));
    ASSERT_GT(inputRms, 0.01);

    provider.script().words.clear();
    grant(Protocol::assemblyai);
    start();
    ASSERT_TRUE(provider.waitForBinaryFrames(40)); // four seconds
    controller->stop();

    const std::vector<float> audio = pcm(provider.last().audio());
    const size_t settled = 16000; // after the first second the gain has settled
    ASSERT_GT(audio.size(), settled + 16000);

    // PulseAudio's sine source never pauses, so the tone has no silence in it. On PipeWire the
    // test's microphone is a player feeding a sink through the graph, and on a loaded machine the
    // graph now and then misses a period: the microphone then delivers a period of silence (in
    // the server, before any of it reaches the application). The tone is checked between such
    // stretches, not across them; a frame the application loses, repeats or reorders shifts the
    // tone without any silence and fails either way.
    const auto quiet = silences(audio, settled);
    if (qEnvironmentVariable("VESKO_TEST_AUDIO_SERVER") != QLatin1String("pipewire")) {
        EXPECT_TRUE(quiet.empty()) << "the tone fell silent " << quiet.size() << " times";
    }
    size_t silent = 0;
    for (const auto &[begin, end] : quiet)
        silent += end - begin;
    ASSERT_GT(audio.size() - settled - silent, 16000u) << "too little of the tone to judge";
    // Segments of sound, each without the tone's first and last period next to a silence (the
    // resampler's filter spreads the edge over a few samples).
    constexpr double kEdge = 40;
    std::vector<std::vector<double>> segments(1);
    size_t next = 0;
    for (const double up : crossings(audio, settled)) {
        while (next < quiet.size() && up >= double(quiet[next].second)) {
            segments.emplace_back();
            ++next;
        }
        const bool nearSilence = (next < quiet.size() && up > double(quiet[next].first) - kEdge)
            || (next > 0 && up < double(quiet[next - 1].second) + kEdge);
        if (!nearSilence)
            segments.back().push_back(up);
    }

    double spanned = 0;
    size_t intervals = 0;
    for (const auto &ups : segments) {
        if (ups.size() < 2)
            continue;
        spanned += ups.back() - ups.front();
        intervals += ups.size() - 1;
    }
    ASSERT_GT(intervals, 400u);
    const double period = spanned / double(intervals);
    EXPECT_NEAR(16000.0 / period, 440.0, 2.0);
    double worst = 0;
    for (const auto &ups : segments) {
        for (size_t i = 1; i < ups.size(); ++i)
            worst = std::max(worst, std::fabs(ups[i] - ups[i - 1] - period));
    }
    EXPECT_LT(worst, 1.0) << "a frame is missing, repeated or out of order";

    // The gain steers the speech level toward 0.1 RMS, within 1x to 12x, and soft-clips above
    // 0.7 of full scale.
    const double gain = std::clamp(0.1 / inputRms, 1.0, 12.0);
    double expected = inputRms * gain;
    const double peak = expected * std::sqrt(2.0);
    if (peak > 0.7)
        expected = -1; // clipped: only bounds can be said
    // The level of the tone where it sounds.
    double squares = 0;
    size_t from = settled;
    for (size_t i = 0; i <= quiet.size(); ++i) {
        const size_t to = i < quiet.size() ? quiet[i].first : audio.size();
        const double rms = rmsOf(audio, from, to);
        squares += rms * rms * double(to - from);
        if (i < quiet.size())
            from = quiet[i].second;
    }
    const double outputRms = std::sqrt(squares / double(audio.size() - settled - silent));
    if (expected > 0)
        EXPECT_NEAR(outputRms, expected, expected * 0.05) << "input RMS " << inputRms;
    else
        EXPECT_LT(outputRms, 1.0 / std::sqrt(2.0));
}

TEST_F(DictationControllerTest, PrefetchedGrantSparesTheRequest)
{
    grant(Protocol::assemblyai);
    controller->prewarm(store);
    // The grant is in before the clock moves on past the request's own time limit.
    ASSERT_TRUE(spinUntil([] {
        const auto held = DictationSessionPrefetch::shared().held();
        return held && held->isFinished();
    })) << "the prefetched grant never came in";
    clock.advance(30s);
    start();
    ASSERT_TRUE(provider.waitForConnections(1));
    EXPECT_EQ(requestsTo("/api/dictate/stream"), 1);
    controller->stop();

    // Taken once: the next dictation asks for its own.
    start();
    ASSERT_TRUE(provider.waitForConnections(2));
    EXPECT_EQ(requestsTo("/api/dictate/stream"), 2);
    controller->stop();

    // Prewarming while dictating does nothing.
    start();
    controller->prewarm(store);
    ASSERT_TRUE(provider.waitForConnections(3));
    spinFor(50ms);
    EXPECT_EQ(requestsTo("/api/dictate/stream"), 3);
    controller->stop();
}

TEST_F(DictationControllerTest, AFailedGrantRecordsInsteadAndTheServiceTranscribes)
{
    service.on("POST", "/api/dictate/stream", FakeReply::json(503, QJsonObject()));
    service.on(
        "POST", "/api/dictate",
        FakeReply::json(200, QJsonObject { { "success", true }, { "text", "typed by voice" } }));
    LogCapture log;
    composer.setText("Hi");
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
    EXPECT_TRUE(controller->isDictating());
    EXPECT_EQ(provider.connections().size(), 0);
    EXPECT_EQ(log.count("Live session failed, recording instead"), 1);
    EXPECT_EQ(recorderFiles().size(), 1);
    EXPECT_FALSE(store->toast());

    // The meter follows the recorder's level; 1.5 s are recorded.
    ASSERT_TRUE(recorderHolds(1.5)) << "the recorder never held 1.5 s of the microphone";
    EXPECT_GT(controller->meter()->latest(), 0.0f);

    ASSERT_TRUE(finish());
    EXPECT_EQ(composer.text(), "Hi typed by voice");
    EXPECT_FALSE(controller->isTranscribing());
    EXPECT_FALSE(controller->isDictating());
    EXPECT_TRUE(recorderFiles().isEmpty());

    const RecordedRequest &request = service.last();
    EXPECT_EQ(request.path, "/api/dictate");
    EXPECT_TRUE(request.body.contains("name=\"language\"\r\n\r\nen-US\r\n"));
    const auto info = probeAudioFile(uploadedAudio());
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.codecName, "aac");
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 1);
    // What the recorder counted: at least the 1.5 s (less what the encoder trims at the ends),
    // beginning with what the failed live attempt had captured, and with up to two seconds that
    // PulseAudio's sine source hands over ahead when it starts.
    EXPECT_GE(info.durationSeconds, 1.4);
    EXPECT_LE(info.durationSeconds, 6.0);
}

TEST_F(DictationControllerTest, UnusableSessionsRecordInstead)
{
    struct Case
    {
        const char *name;
        QJsonObject reply;
    };
    const Case cases[] = {
        { "unknown provider", { { "provider", "deepgram" }, { "wsUrl", "ws://127.0.0.1:9/x" } } },
        { "not a websocket address",
          { { "provider", "assemblyai" }, { "wsUrl", "http://127.0.0.1:9/x" } } },
        { "no host", { { "provider", "assemblyai" }, { "wsUrl", "wss:///v3/ws" } } },
        { "Soniox without configuration",
          { { "provider", "soniox" }, { "wsUrl", provider.url(Protocol::soniox).toString() } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.on("POST", "/api/dictate/stream", FakeReply::json(200, c.reply));
        start();
        ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
        EXPECT_FALSE(controller->hasSocket());
        controller->cancel();
        EXPECT_TRUE(recorderFiles().isEmpty());
    }
    // The Soniox socket that had been opened is let go again.
    EXPECT_TRUE(spinUntil([] { return DictationSocket::liveConnections() == 0; }));
    EXPECT_TRUE(issues.isEmpty());
}

TEST_F(DictationControllerTest, ProviderErrorBeforeSpeechRecordsAfterSpeechRecordsOnAfterTheText)
{
    for (const Protocol protocol : { Protocol::assemblyai, Protocol::soniox }) {
        provider.script().errorAfterFrames = 1;
        grant(protocol);
        start();
        ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
        EXPECT_FALSE(controller->hasSocket());
        controller->cancel();
    }

    // After words, the error is said and the recording carries on after them.
    provider.script().errorAfterFrames = 8;
    grant(Protocol::assemblyai);
    service.on(
        "POST", "/api/dictate",
        FakeReply::json(200, QJsonObject { { "success", true }, { "text", "and the rest" } }));
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }))
        << "the recording never took over";
    EXPECT_EQ(composer.text(), "hello world");
    EXPECT_TRUE(controller->isDictating());
    EXPECT_EQ(issues, QList<Issue> { Issue::streamInterrupted });
    // The user speaks on into the recording.
    ASSERT_TRUE(recorderHolds(recorderSeconds() + 0.3)) << "the recorder heard nothing";
    ASSERT_TRUE(finish());
    EXPECT_EQ(composer.text(), "hello world and the rest");
    EXPECT_FALSE(controller->writesEnabled());
    issues.clear();

    // A dropped connection before any word: the recording takes over too, without a word to
    // the user; after words it is said.
    composer.setText(QString());
    provider.script().errorAfterFrames.reset();
    provider.script().dropAfterFrames = 1;
    LogCapture log;
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
    EXPECT_EQ(log.count("Stream closed:"), 1);
    EXPECT_TRUE(issues.isEmpty());
    controller->cancel();

    // Past the first burst of audio the microphone hands over, so that the words went out
    // before the connection drops.
    provider.script().dropAfterFrames = 60;
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }))
        << "the recording never took over";
    EXPECT_EQ(composer.text(), "hello world");
    EXPECT_EQ(issues, QList<Issue> { Issue::streamInterrupted });
    controller->cancel();
}

// A provider that takes the connection but never finishes the handshake: after the deadline
// the attempt ends and the recording takes over, beginning with the audio captured meanwhile.
TEST_F(DictationControllerTest, AHandshakeThatNeverEndsRecordsWhatWasSaid)
{
    std::shared_ptr<DictationAudioPipe> pipe;
    controller->setPipeFactory([&pipe] { return pipe = DictationAudioPipe::create(); });
    for (const Protocol protocol : { Protocol::assemblyai, Protocol::soniox }) {
        SCOPED_TRACE(protocol == Protocol::soniox ? "soniox" : "assemblyai");
        provider.setStalled(true);
        grant(protocol);
        service.on(
            "POST", "/api/dictate",
            FakeReply::json(200, QJsonObject { { "success", true }, { "text", "all of it" } }));
        composer.setText(QString());
        const qsizetype uploadsBefore = requestsTo("/api/dictate");
        start();
        ASSERT_TRUE(spinUntil([&] { return controller->hasSocket(); }))
            << "the dictation never connected to the provider";
        // The user speaks while the provider keeps the handshake waiting: 3.5 s (0.5 s) of the
        // microphone held back in the pipe. The deadline is reached by moving the clock on, past
        // the no-audio checks too; only a microphone that has delivered by then keeps them quiet,
        // however long the audio server took to start it.
        const int said = protocol == Protocol::assemblyai ? 35 : 5;
        ASSERT_TRUE(spinUntil([&] { return pipe && pipe->queuedCount() >= said; }))
            << "the microphone's audio never reached the dictation";
        EXPECT_TRUE(controller->isDictating());
        EXPECT_FALSE(controller->hasRecorder());
        clock.advance(DictationController::kHandshakeDeadline);
        ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }))
            << "the recording never took over";
        EXPECT_FALSE(controller->hasSocket());
        // ... and on into the recording.
        ASSERT_TRUE(recorderHolds(recorderSeconds() + 0.3)) << "the recorder heard nothing";
        ASSERT_TRUE(finish());
        EXPECT_EQ(composer.text(), "all of it");
        ASSERT_EQ(requestsTo("/api/dictate"), uploadsBefore + 1);
        if (protocol == Protocol::assemblyai) {
            // 3.5 s said before the deadline, and more after it. Without them the clip holds the
            // 0.3 s after, and at most the 2 s a new PulseAudio stream of the sine source gets
            // ahead.
            const auto info = probeAudioFile(uploadedAudio());
            ASSERT_TRUE(info.ok);
            EXPECT_GE(info.durationSeconds, 3.4);
        }
        provider.setStalled(false);
    }
    EXPECT_TRUE(issues.isEmpty());
}

// An audio server that delivers late, on a busy machine: the first check finds no audio and
// restarts the microphone, which is heard from then on. The handshake deadline still hands over
// to the recording, and nothing the user said is lost.
TEST_F(DictationControllerTest, AMicrophoneRestartedWhileTheHandshakeWaitsStillHandsOver)
{
    // A microphone that stays silent until the test plays into it.
    server.loadMicrophone("vesko_late_mic", 48000, 1, 0);
    server.setDefaultSource("vesko_late_mic");
    std::shared_ptr<DictationAudioPipe> pipe;
    controller->setPipeFactory([&pipe] { return pipe = DictationAudioPipe::create(); });
    provider.setStalled(true);
    grant(Protocol::soniox);
    service.on("POST", "/api/dictate",
               FakeReply::json(200, QJsonObject { { "success", true }, { "text", "all of it" } }));
    LogCapture log;
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasSocket(); }))
        << "the dictation never connected to the provider";

    clock.advance(DictationController::kWatchdogDelay);
    EXPECT_EQ(log.count("No microphone audio after 1.5 s (attempt 1)"), 1);
    // The user speaks into the restarted microphone.
    server.playTone(30, 0.3, {}, "vesko_late_mic_feed");
    ASSERT_TRUE(spinUntil([&] { return pipe && pipe->anyAudio(); }))
        << "the restarted microphone delivered no audio";

    clock.advance(DictationController::kHandshakeDeadline - DictationController::kWatchdogDelay);
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }))
        << "the recording never took over";
    EXPECT_EQ(log.count("No microphone audio"), 1);
    ASSERT_TRUE(recorderHolds(recorderSeconds() + 0.3)) << "the recorder heard nothing";
    ASSERT_TRUE(finish());
    EXPECT_EQ(composer.text(), "all of it");
    EXPECT_TRUE(issues.isEmpty());
}

TEST_F(DictationControllerTest, StopWhileTheGrantIsOnItsWayOpensNothing)
{
    service.on("POST", "/api/dictate/stream", [this](const RecordedRequest &) {
        FakeReply reply = FakeReply::json(
            200,
            QJsonObject { { "provider", "assemblyai" },
                          { "wsUrl", provider.url(Protocol::assemblyai).toString() } });
        reply.chunks.first().delay = 300ms;
        return reply;
    });
    start();
    ASSERT_TRUE(service.waitForRequests(1));
    controller->stop();
    EXPECT_FALSE(controller->isDictating());
    spinFor(600ms);
    EXPECT_TRUE(provider.connections().isEmpty());
    EXPECT_FALSE(controller->hasSocket());
    EXPECT_FALSE(controller->hasRecorder());

    // Finishing before the socket connected ends at once, without an end-of-stream frame.
    start();
    ASSERT_TRUE(service.waitForRequests(2));
    ASSERT_TRUE(finish());
    EXPECT_FALSE(controller->isTranscribing());
    spinFor(600ms);
    EXPECT_TRUE(provider.connections().isEmpty());
}

TEST_F(DictationControllerTest, StopClosesAtOnceAndCancelTakesTheWordsOut)
{
    grant(Protocol::assemblyai);
    composer.setText("Dear team,");
    start();
    ASSERT_TRUE(spinUntil([&] { return composer.text() == "Dear team, hello world"; }));
    controller->stop();
    EXPECT_FALSE(controller->isDictating());
    EXPECT_FALSE(controller->hasSocket());
    ASSERT_TRUE(provider.waitForDisconnect());
    EXPECT_EQ(provider.last().closeCode, 1000);
    EXPECT_TRUE(provider.last().textFrames().isEmpty());
    EXPECT_EQ(composer.text(), "Dear team, hello world");

    // Cancel takes the dictated words out again.
    start();
    ASSERT_TRUE(provider.waitForConnections(2));
    ASSERT_TRUE(spinUntil([&] { return composer.text() == "Dear team, hello world hello world"; }));
    controller->cancel();
    EXPECT_EQ(composer.text(), "Dear team, hello world");

    // ... unless the user typed meanwhile.
    start();
    ASSERT_TRUE(provider.waitForConnections(3));
    ASSERT_TRUE(spinUntil([&] { return composer.text().endsWith("world hello world"); }));
    composer.setText(composer.text() + "!");
    const QString edited = composer.text();
    controller->cancel();
    EXPECT_EQ(composer.text(), edited);
}

TEST_F(DictationControllerTest, FinishingWaitsThreeSecondsAtMostForTheLastWords)
{
    provider.script().answerEndOfStream = false;
    grant(Protocol::soniox);
    start();
    ASSERT_TRUE(spinUntil([&] { return composer.text() == "hello world"; }));
    bool done = false;
    const auto runner = [](DictationController *controller, bool &done) -> QCoro::Task<> {
        QCoro::Task<> finishing = controller->finishAndWait();
        co_await finishing;
        done = true;
    };
    runner(controller.get(), done);
    EXPECT_TRUE(controller->isTranscribing());
    spinFor(200ms);
    EXPECT_FALSE(done);
    // A cancel at this point changes nothing: the dictation is no longer on.
    controller->cancel();
    EXPECT_EQ(composer.text(), "hello world");
    clock.advance(3s);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(controller->isTranscribing());
    EXPECT_EQ(composer.text(), "hello world");

    // stop() during the wait ends it at once.
    start();
    ASSERT_TRUE(provider.waitForConnections(2));
    done = false;
    runner(controller.get(), done);
    controller->stop();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(controller->isTranscribing());
}

// The 3 s timer of a finish that ended early must not cut the wait of a later finish short.
TEST_F(DictationControllerTest, AnOldFinishTimerLeavesANewerWaitAlone)
{
    grant(Protocol::assemblyai);
    start();
    ASSERT_TRUE(spinUntil([&] { return composer.text() == "hello world"; }));
    ASSERT_TRUE(finish()); // answered at once; its timer is still running

    provider.script().answerEndOfStream = false;
    clock.advance(2s);
    start();
    ASSERT_TRUE(provider.waitForConnections(2));
    ASSERT_TRUE(provider.waitForBinaryFrames(1));
    bool done = false;
    const auto runner = [](DictationController *controller, bool &done) -> QCoro::Task<> {
        QCoro::Task<> finishing = controller->finishAndWait();
        co_await finishing;
        done = true;
    };
    runner(controller.get(), done);
    clock.advance(1500ms); // the first timer runs out here
    spinFor(100ms);
    EXPECT_FALSE(done);
    EXPECT_TRUE(controller->isTranscribing());
    clock.advance(1500ms);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(controller->isTranscribing());
}

// A recorder that finishes starting after the user stopped must not record on.
TEST_F(DictationControllerTest, StopWhileTheFallbackRecorderStartsRecordsNothing)
{
    Permission permission;
    controller->setMicrophoneAccessRequest(permission.request());
    service.on("POST", "/api/dictate/stream", FakeReply::json(500, QJsonObject()));
    start();
    permission.answer(true); // the dictation's own question
    // The grant fails and the recorder asks in turn.
    ASSERT_TRUE(spinUntil([&] { return permission.asked == 2; }))
        << "the recorder never asked for the microphone";
    EXPECT_TRUE(controller->isDictating());
    EXPECT_FALSE(controller->hasRecorder());
    controller->stop();
    EXPECT_FALSE(controller->isDictating());
    permission.answer(true);
    spinFor(300ms);
    EXPECT_FALSE(controller->hasRecorder());
    EXPECT_FALSE(controller->isDictating());
    EXPECT_TRUE(recorderFiles().isEmpty());
}

TEST_F(DictationControllerTest, SilentMicrophoneRestartsTwiceThenGivesUp)
{
    // PipeWire's pulse server has no null source; the fixture builds a silent microphone there.
    server.loadQuietMicrophone("vesko_silent_mic");
    ASSERT_TRUE(server.pactl({ "list", "short", "sources" }).contains("vesko_silent_mic"));
    server.setDefaultSource("vesko_silent_mic");
    service.on("POST", "/api/dictate/stream", FakeReply::stall());
    LogCapture log;
    composer.setText("Draft");
    start();
    ASSERT_TRUE(controller->isDictating());
    for (int attempt = 1; attempt <= 3; ++attempt) {
        spinFor(300ms); // silence flows from the source meanwhile
        clock.advance(1500ms);
        EXPECT_EQ(log.count("No microphone audio after 1.5 s"), attempt);
        EXPECT_EQ(log.count(QStringLiteral("(attempt %1)").arg(attempt)), 1);
        if (attempt < 3) {
            EXPECT_TRUE(controller->isDictating());
            EXPECT_TRUE(controller->hasCapture());
        }
    }
    EXPECT_FALSE(controller->isDictating());
    EXPECT_FALSE(controller->hasCapture());
    EXPECT_EQ(issues, QList<Issue> { Issue::microphoneUnavailable });
    EXPECT_EQ(composer.text(), "Draft");
}

TEST_F(DictationControllerTest, TheSineMicrophoneKeepsTheWatchdogQuiet)
{
    std::shared_ptr<DictationAudioPipe> pipe;
    controller->setPipeFactory([&pipe] { return pipe = DictationAudioPipe::create(); });
    service.on("POST", "/api/dictate/stream", FakeReply::stall());
    LogCapture log;
    start();
    // The checks come due when the clock moves on: by then the microphone has to have delivered,
    // however long the audio server took to start it.
    ASSERT_TRUE(spinUntil([&] { return pipe && pipe->anyAudio(); }))
        << "the microphone delivered no audio";
    clock.advance(5s);
    EXPECT_EQ(log.count("No microphone audio"), 0);
    EXPECT_TRUE(controller->isDictating());
    controller->stop();
}

TEST_F(DictationControllerTest, RefusedMicrophoneAndQuickTaps)
{
    Permission permission;
    controller->setMicrophoneAccessRequest(permission.request());
    start();
    permission.answer(false);
    ASSERT_TRUE(spinUntil([&] { return !issues.isEmpty(); }));
    EXPECT_EQ(issues, QList<Issue> { Issue::denied });
    EXPECT_FALSE(controller->isDictating());

    // Two taps before the answer: one dictation.
    issues.clear();
    grant(Protocol::assemblyai);
    controller->toggle(binding(), store, [this](Issue issue) { issues.append(issue); });
    controller->toggle(binding(), store, [this](Issue issue) { issues.append(issue); });
    permission.answer(true);
    ASSERT_TRUE(spinUntil([&] { return controller->isDictating(); }));
    ASSERT_TRUE(provider.waitForConnections(1));
    spinFor(100ms);
    EXPECT_EQ(requestsTo("/api/dictate/stream"), 1);
    EXPECT_EQ(provider.connections().size(), 1);
    controller->stop();

    // Refused when the fallback recorder starts.
    int asked = 0;
    controller->setMicrophoneAccessRequest([&asked]() -> QCoro::Task<bool> {
        return [](bool allowed) -> QCoro::Task<bool> { co_return allowed; }(++asked == 1);
    });
    service.on("POST", "/api/dictate/stream", FakeReply::json(500, QJsonObject()));
    start();
    ASSERT_TRUE(spinUntil([&] { return !issues.isEmpty(); }));
    EXPECT_EQ(issues, QList<Issue> { Issue::denied });
    EXPECT_FALSE(controller->isDictating());
}

TEST_F(DictationControllerTest, RecordingEndsAndTranscriptionRunsOn)
{
    service.on("POST", "/api/dictate/stream", FakeReply::json(500, QJsonObject()));
    // Cancel while recording: the file goes, nothing is sent.
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
    controller->cancel();
    EXPECT_FALSE(controller->isDictating());
    EXPECT_TRUE(recorderFiles().isEmpty());
    EXPECT_EQ(requestsTo("/api/dictate"), 0);

    // stop() hands the recording over; a cancel while it is transcribed changes nothing, and an
    // answer without text inserts nothing.
    service.on("POST", "/api/dictate", [](const RecordedRequest &) {
        FakeReply reply = FakeReply::json(200, QJsonObject { { "success", true } });
        reply.chunks.first().delay = 200ms;
        return reply;
    });
    composer.setText("Keep");
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
    ASSERT_TRUE(recorderHolds(0.3)) << "the recorder heard nothing";
    controller->stop();
    EXPECT_TRUE(controller->isTranscribing());
    controller->cancel();
    controller->stop();
    EXPECT_TRUE(controller->isTranscribing());
    ASSERT_TRUE(spinUntil([&] { return !controller->isTranscribing(); }));
    EXPECT_EQ(composer.text(), "Keep");
    EXPECT_TRUE(recorderFiles().isEmpty());

    // A transcription the service refuses for the clip itself: silent routing, the text as it
    // was, the file gone.
    service.on("POST", "/api/dictate", FakeReply::json(422, QJsonObject()));
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
    ASSERT_TRUE(recorderHolds(0.3)) << "the recorder heard nothing";
    ASSERT_TRUE(finish());
    EXPECT_EQ(composer.text(), "Keep");
    EXPECT_FALSE(store->toast());
    EXPECT_TRUE(recorderFiles().isEmpty());
    EXPECT_TRUE(issues.isEmpty());
}

// A clip the service could not transcribe now (a failure of its own, or offline) is the only copy
// of the words: it is kept, the user hears so, and its words go in at the next dictation, first.
TEST_F(DictationControllerTest, AClipThatCouldNotBeSentIsKeptForTheNextDictation)
{
    service.on("POST", "/api/dictate/stream", FakeReply::json(503, QJsonObject()));
    service.on("POST", "/api/dictate", FakeReply::json(503, QJsonObject()));
    composer.setText("Notes:");
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
    ASSERT_TRUE(recorderHolds(0.3)) << "the recorder heard nothing";
    ASSERT_TRUE(finish());
    EXPECT_EQ(composer.text(), "Notes:");
    EXPECT_EQ(issues, QList<Issue> { Issue::clipKept });
    const QDir kept(DictationController::keptClipsFolder("u-1"));
    ASSERT_EQ(kept.entryList({ "clip-*.m4a" }, QDir::Files).size(), 1);
    EXPECT_TRUE(recorderFiles().isEmpty());

    // The next dictation, live this time: the kept words go in before the new ones.
    service.on(
        "POST", "/api/dictate",
        FakeReply::json(200, QJsonObject { { "success", true }, { "text", "said offline" } }));
    grant(Protocol::assemblyai);
    composer.setText("Later:");
    start();
    ASSERT_TRUE(spinUntil([&] { return composer.text() == "Later: said offline hello world"; }))
        << composer.text().toStdString();
    ASSERT_TRUE(finish());
    EXPECT_EQ(composer.text(), "Later: said offline Hello world.");
    EXPECT_TRUE(kept.entryList({ "clip-*.m4a" }, QDir::Files).isEmpty());
}

// A clip that could not be written whole (a full disk, here a file-size limit) is a failed
// recording: the user hears so and nothing unplayable is sent.
TEST_F(DictationControllerTest, ARecordingTheDiskCouldNotTakeIsReportedAndNotSent)
{
    service.on("POST", "/api/dictate/stream", FakeReply::json(503, QJsonObject()));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
    const QString path = *controller->recorder()->filePath();
    rlimit small { 24 * 1024, previous.rlim_max };
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Three seconds are more than the limit allows at the recorder's bit rate.
    const bool recorded = recorderHolds(3.0);
    const bool finished = finish();
    setrlimit(RLIMIT_FSIZE, &previous);
    ASSERT_TRUE(recorded) << "the recorder never held three seconds";
    ASSERT_TRUE(finished);
    EXPECT_EQ(issues, QList<Issue> { Issue::recordingFailed });
    EXPECT_EQ(requestsTo("/api/dictate"), 0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(controller->isTranscribing());
    EXPECT_FALSE(controller->writesEnabled());
}

// A sign-out while recording takes the store away: the clip has nobody to go to, so it is
// deleted unsent and the dictation simply ends.
TEST_F(DictationControllerTest, RecordingWhoseStoreIsGoneIsDeletedUnsent)
{
    service.on("POST", "/api/dictate/stream", FakeReply::json(500, QJsonObject()));
    composer.setText("Kept");
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
    ASSERT_TRUE(recorderHolds(0.3)) << "the recorder heard nothing";
    ASSERT_EQ(recorderFiles().size(), 1);
    stores.clear();
    bool transcribing = false;
    QObject::connect(controller.get(), &DictationController::isTranscribingChanged,
                     [&] { transcribing = transcribing || controller->isTranscribing(); });
    ASSERT_TRUE(finish());
    EXPECT_FALSE(transcribing);
    EXPECT_FALSE(controller->isDictating());
    EXPECT_FALSE(controller->writesEnabled());
    EXPECT_TRUE(recorderFiles().isEmpty());
    EXPECT_EQ(requestsTo("/api/dictate"), 0);
    EXPECT_EQ(composer.text(), "Kept");
}

TEST_F(DictationControllerTest, NoPipeMeansARecordingFromTheStart)
{
    controller->setPipeFactory([] { return std::shared_ptr<DictationAudioPipe>(); });
    start();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRecorder(); }));
    EXPECT_EQ(requestsTo("/api/dictate/stream"), 0);
    controller->cancel();
}

#include "dictation_controller_tests.moc"
