#include "recording/microphone_capture.h"
#include "recording/system_audio_capture.h"

#include "platform/host_time.h"
#include "pulse_server.h"
#include "support/test_environment.h"

#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <mutex>

using namespace vesko;
using vesko::testing::PulseServer;
using vesko::testing::waitUntil;

namespace {

// What a capture delivered, collected on the server's thread.
struct Received
{
    std::mutex mutex;
    int buffers = 0;
    AudioFormat lastFormat;
    quint64 firstHostTime = 0;
    quint64 lastHostTime = 0;
    bool hostTimesIncrease = true;
    double peak = 0;

    AudioCapture::Handler handler()
    {
        return [this](const AudioBuffer &buffer, quint64 hostTime) {
            std::lock_guard lock(mutex);
            ++buffers;
            lastFormat = buffer.format;
            if (firstHostTime == 0)
                firstHostTime = hostTime;
            if (hostTime < lastHostTime)
                hostTimesIncrease = false;
            lastHostTime = hostTime;
            const auto *samples = static_cast<const float *>(buffer.data);
            for (qint64 i = 0; i < buffer.frameLength * buffer.format.channels; ++i)
                peak = std::max(peak, double(std::fabs(samples[i])));
        };
    }
    int count()
    {
        std::lock_guard lock(mutex);
        return buffers;
    }
    AudioFormat format()
    {
        std::lock_guard lock(mutex);
        return lastFormat;
    }
    void clear()
    {
        std::lock_guard lock(mutex);
        buffers = 0;
        peak = 0;
    }
};

template<typename T> qint64 onQueue(AudioCapture &capture, T (AudioCapture::*getter)() const)
{
    qint64 value = 0;
    capture.queue().sync([&] { value = qint64((capture.*getter)()); });
    return value;
}

class AudioCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VESKO_REQUIRE_COMPONENT(server.isAvailable() && PulseAudio::shared().isAvailable(),
                                "The audio server");
    }

    PulseServer server;
    Received received;
};

} // namespace

TEST_F(AudioCaptureTest, MicrophoneDeliversTheDefaultSourceInItsOwnFormat)
{
    const PulseServer::Microphone microphone = server.loadMicrophone("vesko_mic_16k", 16000, 1);
    server.setDefaultSource("vesko_mic_16k");
    MicrophoneCapture capture;
    capture.queue().sync([&] { capture.start(received.handler()); });

    ASSERT_TRUE(waitUntil([&] { return received.count() >= 5; }));
    EXPECT_EQ(received.format().sampleRate, 16000);
    EXPECT_EQ(received.format().channels, 1);
    {
        std::lock_guard lock(received.mutex);
        EXPECT_TRUE(received.hostTimesIncrease);
        // Stamped on the host clock near their arrival (the test's sine source renders up to two
        // seconds ahead when it starts, so its stamps may run a little early).
        EXPECT_LT(received.lastHostTime, hostTimeNow() + 2000000000ULL);
        EXPECT_GT(received.lastHostTime + 2000000000ULL, hostTimeNow());
        EXPECT_GT(received.peak, 0.01);
    }
    capture.stop();
    const int after = received.count();
    QThread::msleep(300);
    EXPECT_EQ(received.count(), after);
    server.unloadMicrophone(microphone);
}

TEST_F(AudioCaptureTest, MonitorAsDefaultSourceIsNoInputDevice)
{
    server.setDefaultSource(server.defaultSink() + ".monitor");
    MicrophoneCapture capture;
    try {
        capture.queue().sync([&] { capture.start(received.handler()); });
        ADD_FAILURE() << "started on a monitor";
    } catch (const MicrophoneCapture::Error &error) {
        EXPECT_EQ(error.code(), MicrophoneCapture::CaptureError::NoInputDevice);
    }
    EXPECT_FALSE(onQueue(capture, &AudioCapture::isRunning));
    EXPECT_FALSE(onQueue(capture, &AudioCapture::hasStream));
    capture.stop();
    capture.stop();
}

TEST_F(AudioCaptureTest, MicrophoneFollowsTheDefaultSourceWithOneRebuild)
{
    server.loadMicrophone("vesko_mic_a", 22050);
    server.loadMicrophone("vesko_mic_b", 32000);
    MicrophoneCapture capture;
    capture.queue().sync([&] { capture.start(received.handler()); });
    ASSERT_TRUE(waitUntil([&] { return received.count() >= 2; }));
    auto notices = std::make_shared<std::atomic<int>>(0);
    const quint64 listener
        = PulseAudio::shared().addDefaultDeviceListener([notices](PulseAudio::DefaultDevice which) {
              if (which == PulseAudio::DefaultDevice::Input)
                  ++*notices;
          });
    const auto removeListener
        = qScopeGuard([listener] { PulseAudio::shared().removeDefaultDeviceListener(listener); });

    // Two notices make one rebuild, 0.3 s after the second. On a loaded machine two changes can
    // land further apart than that, so the control queue is held while they arrive: the capture
    // then takes both notices in one go, as it would two that came a tenth of a second apart.
    // Reading the default back asks the server, and the notice of a change is given before that
    // answer, so each change has reached the capture's listener when its wait ends.
    std::promise<void> release;
    capture.queue().async([held = release.get_future().share()] { held.wait(); });
    server.setDefaultSource("vesko_mic_a");
    EXPECT_TRUE(
        waitUntil([] { return PulseAudio::shared().defaultSourceName() == "vesko_mic_a"; }));
    server.setDefaultSource("vesko_mic_b");
    EXPECT_TRUE(
        waitUntil([] { return PulseAudio::shared().defaultSourceName() == "vesko_mic_b"; }));
    // A marker queued behind the notices, with the same delay, comes due after every rebuild
    // they scheduled: once it has run, a second rebuild would have shown.
    auto settled = std::make_shared<std::atomic_bool>(false);
    capture.queue().async([&capture, settled] {
        capture.queue().asyncAfter(AudioCapture::kRestartDelay, [settled] { *settled = true; });
    });
    release.set_value();
    ASSERT_TRUE(waitUntil([&] { return received.format().sampleRate == 32000; }));
    ASSERT_TRUE(waitUntil([&] { return settled->load(); }));

    EXPECT_EQ(*notices, 2);
    EXPECT_EQ(onQueue(capture, &AudioCapture::rebuildCount), 1);
    capture.stop();
}

TEST_F(AudioCaptureTest, MicrophoneRetriesWithBackoffUntilAnInputReturns)
{
    const PulseServer::Microphone microphone = server.loadMicrophone("vesko_mic_usb");
    server.setDefaultSource("vesko_mic_usb");
    MicrophoneCapture capture;
    capture.queue().sync([&] { capture.start(received.handler()); });
    ASSERT_TRUE(waitUntil([&] { return received.count() >= 1; }));

    // The device goes and only a monitor is left as the default: rebuilds fail after 0.3 s,
    // then 1 s and 2 s later.
    server.setDefaultSource(server.defaultSink() + ".monitor");
    server.unloadMicrophone(microphone);
    ASSERT_TRUE(waitUntil([&] { return onQueue(capture, &AudioCapture::restartAttempts) >= 2; }))
        << "the capture never retried twice";
    EXPECT_TRUE(onQueue(capture, &AudioCapture::isRunning));
    EXPECT_FALSE(onQueue(capture, &AudioCapture::hasStream));

    received.clear();
    server.loadMicrophone("vesko_mic_usb2");
    server.setDefaultSource("vesko_mic_usb2");
    ASSERT_TRUE(waitUntil([&] { return received.count() >= 1; }))
        << "the capture never took the returning input";
    EXPECT_EQ(onQueue(capture, &AudioCapture::restartAttempts), 0);
    capture.stop();
}

TEST_F(AudioCaptureTest, StopCancelsAPendingRestart)
{
    server.loadMicrophone("vesko_mic_other");
    MicrophoneCapture capture;
    capture.queue().sync([&] { capture.start(received.handler()); });
    // The control queue is held while the default changes, so that the notice schedules its
    // rebuild just before the stop, however long the notice takes on a loaded machine. Reading
    // the default back asks the server, which gives the notice before that answer.
    std::promise<void> release;
    capture.queue().async([held = release.get_future().share()] { held.wait(); });
    server.setDefaultSource("vesko_mic_other");
    EXPECT_TRUE(
        waitUntil([] { return PulseAudio::shared().defaultSourceName() == "vesko_mic_other"; }));
    release.set_value();
    capture.stop();
    QThread::msleep(600);
    EXPECT_EQ(onQueue(capture, &AudioCapture::rebuildCount), 0);
    EXPECT_FALSE(onQueue(capture, &AudioCapture::hasStream));
}

TEST_F(AudioCaptureTest, StopWithoutStartDoesNothing)
{
    MicrophoneCapture microphone;
    SystemAudioCapture system;
    microphone.stop();
    microphone.stop();
    system.stop();
    EXPECT_FALSE(onQueue(microphone, &AudioCapture::isRunning));
}

// Needs no server: the handler is checked before any device is looked at.
TEST(AudioCaptureStartTest, StartWithoutHandlerFailsWithTheCapturesOwnError)
{
    MicrophoneCapture microphone;
    microphone.queue().sync([&] {
        try {
            microphone.start(nullptr);
            ADD_FAILURE() << "the microphone started without a handler";
        } catch (const MicrophoneCapture::Error &error) {
            EXPECT_EQ(error.code(), MicrophoneCapture::CaptureError::NoInputDevice);
        }
    });
    SystemAudioCapture system;
    system.queue().sync([&] {
        try {
            system.start(nullptr);
            ADD_FAILURE() << "system audio started without a handler";
        } catch (const SystemAudioCapture::Error &error) {
            EXPECT_EQ(error.kind(), SystemAudioCapture::Error::Kind::UnsupportedFormat);
        }
    });
    for (AudioCapture *capture :
         { static_cast<AudioCapture *>(&microphone), static_cast<AudioCapture *>(&system) }) {
        EXPECT_FALSE(onQueue(*capture, &AudioCapture::isRunning));
        EXPECT_FALSE(onQueue(*capture, &AudioCapture::hasStream));
    }
}

TEST_F(AudioCaptureTest, SystemAudioRecordsTheDefaultOutputInStereo)
{
    SystemAudioCapture capture;
    capture.queue().sync([&] { capture.start(received.handler()); });
    server.playTone(1.5, 0.5);

    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(received.mutex);
        return received.peak > 0.4;
    }));
    EXPECT_EQ(received.format().channels, 2);
    capture.stop();
}

TEST_F(AudioCaptureTest, SystemAudioFollowsTheDefaultOutput)
{
    server.loadModule("module-null-sink", { "sink_name=vesko_headphones", "rate=32000" });
    SystemAudioCapture capture;
    capture.queue().sync([&] { capture.start(received.handler()); });
    ASSERT_TRUE(waitUntil([&] { return received.count() >= 1; }));

    server.setDefaultSink("vesko_headphones");
    ASSERT_TRUE(waitUntil([&] { return received.format().sampleRate == 32000; }));
    EXPECT_EQ(onQueue(capture, &AudioCapture::rebuildCount), 1);
    capture.stop();
}
