#include "platform/aac_file_writer.h"
#include "platform/audio_duration.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vesko;

namespace {

// Makes an audio file of `seconds` with the ffmpeg tool; false when it could not.
bool ffmpegTone(const QString &path, double seconds, const QStringList &codec)
{
    QProcess ffmpeg;
    ffmpeg.start(
        "ffmpeg",
        QStringList {
            "-v", "error", "-y", "-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds) }
            + codec + QStringList { path });
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

qint64 durationOffTheMainThread(const QString &path)
{
    std::optional<qint64> result;
    const auto runner = [](QString path, std::optional<qint64> &result) -> QCoro::Task<> {
        QCoro::Task<qint64> reading = audioDurationSeconds(path);
        result = co_await reading;
    };
    runner(path, result);
    // The reading thread takes its time on a loaded machine.
    QDeadlineTimer deadline(30000);
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return result.value_or(-1);
}

} // namespace

TEST(AudioDuration, WholeSecondsOfRealFiles)
{
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        FAIL() << "ffmpeg is missing (scripts/bootstrap installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Our own AAC writer, as the recorder and the meeting mixdown use it.
    const QString m4a = dir.filePath("writer.m4a");
    {
        AacFileWriter writer;
        writer.open(m4a, 44100, 96000);
        std::vector<float> samples(size_t(44100 * 4.6));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.3f * float(std::sin(2 * M_PI * 440 * double(i) / 44100));
        writer.write(samples.data(), qint64(samples.size()));
        writer.finish();
    }

    struct Case
    {
        const char *name;
        double seconds; // < 0: not made with ffmpeg
        QStringList codec;
        qint64 expected;
    };
    const std::vector<Case> cases = {
        { "long.wav", 90.4, { "-c:a", "pcm_s16le" }, 90 },
        { "half.wav", 2.5, { "-c:a", "pcm_s16le" }, 3 },
        { "under-half.wav", 2.49, { "-c:a", "pcm_s16le" }, 2 },
        { "long.mp3", 90.4, { "-c:a", "libmp3lame", "-b:a", "64k" }, 90 },
        { "short.mp3", 7.2, { "-c:a", "libmp3lame", "-b:a", "64k" }, 7 },
        { "ffmpeg.m4a", 12.7, { "-c:a", "aac", "-b:a", "48k" }, 13 },
        { "tiny.wav", 0.2, { "-c:a", "pcm_s16le" }, 0 },
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(ffmpegTone(dir.filePath(c.name), c.seconds, c.codec)) << c.name;
        EXPECT_EQ(readAudioDurationSeconds(dir.filePath(c.name)), c.expected) << c.name;
    }
    EXPECT_EQ(readAudioDurationSeconds(m4a), 5);
    EXPECT_EQ(durationOffTheMainThread(dir.filePath("long.mp3")), 90);
    EXPECT_EQ(durationOffTheMainThread(m4a), 5);

    // Nothing that has no audio length.
    ASSERT_TRUE(writeFile(dir.filePath("notes.txt"), "Meeting notes\nNothing to hear here.\n"));
    ASSERT_TRUE(writeFile(dir.filePath("empty.m4a"), QByteArray()));
    ASSERT_TRUE(writeFile(dir.filePath("garbage.mp3"), QByteArray(4096, '\x5a')));
    QProcess image;
    image.start("ffmpeg",
                { "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=8x8", "-frames:v", "1",
                  dir.filePath("picture.png") });
    ASSERT_TRUE(image.waitForFinished(30000) && image.exitCode() == 0);
    for (const char *name :
         { "notes.txt", "empty.m4a", "garbage.mp3", "picture.png", "missing.wav" })
        EXPECT_EQ(readAudioDurationSeconds(dir.filePath(name)), 0) << name;
    EXPECT_EQ(durationOffTheMainThread(dir.filePath("notes.txt")), 0);
}

// A path is read as a local file and nothing else: a name that FFmpeg would take for an address
// (a note's import is a path the user picked) reaches no server, and neither does a subprotocol.
TEST(AudioDuration, OnlyLocalFilesAreOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(ffmpegTone(wav, 3, { "-c:a", "pcm_s16le" }));
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    vesko::test::FakeService service;
    service.on("GET", "/tone.wav", vesko::test::FakeReply::text(200, file.readAll(), "audio/wav"));

    EXPECT_EQ(durationOffTheMainThread(service.baseUrl().toString() + "/tone.wav"), 0);
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(durationOffTheMainThread("subfile,,start,0,end,0,,:" + wav), 0);
    EXPECT_EQ(durationOffTheMainThread("file:" + wav), 3);
}
