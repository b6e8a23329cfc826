// The bytes of a note's audio as the media engine reads them: ranged fetches against hosts that
// keep to the range and hosts that do not, read from a thread of their own as the engine does.
#include "service_test_support.h"

#include "platform/streaming_audio.h"
#include "service/ranged_audio_source.h"
#include "support/generated_host.h"

#include <thread>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;

namespace {

// A byte of a body that can be checked anywhere: its own offset, mixed.
char patternAt(qint64 offset)
{
    return char((offset * 7919 + (offset >> 11)) & 0xff);
}

void pattern(qint64 offset, char *out, qint64 size)
{
    for (qint64 i = 0; i < size; ++i)
        out[i] = patternAt(offset + i);
}

// Reads `length` bytes from `offset` on the engine's side (another thread) while the event loop
// runs the fetches; the bytes, or an empty array when a read failed or came short.
QByteArray readOnAThread(MediaByteSource &source, qint64 offset, qint64 length)
{
    QByteArray bytes;
    std::atomic<bool> done { false };
    std::thread reader([&] {
        while (bytes.size() < length) {
            const MediaByteSource::Chunk chunk = source.read(
                offset + bytes.size(), std::min<qint64>(64 * 1024, length - bytes.size()));
            if (chunk.error || chunk.bytes.isEmpty())
                break;
            bytes.append(chunk.bytes);
        }
        done = true;
    });
    spinUntil([&] { return done.load(); }, 60s);
    reader.join();
    return bytes.size() == length ? bytes : QByteArray();
}

bool matches(const QByteArray &bytes, qint64 offset)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes.at(i) != patternAt(offset + i))
            return false;
    return true;
}

class RangedAudioSourceTest : public ServiceTest
{
protected:
    std::unique_ptr<MediaByteSource> open(const QUrl &url)
    {
        return api.openAudioStream(makeStreamingPlayerItem(url, {}));
    }
};

} // namespace

// A host that ignores Range and sends the whole file: it is read as one stream at the reader's
// pace. What has been taken in stays within the stream's bounded stretch, however long the file;
// reading on, or far ahead, continues on the same answer; reading back starts a new one.
TEST_F(RangedAudioSourceTest, AHostThatIgnoresTheRangeIsReadAtTheReadersPace)
{
    constexpr qint64 kLength = 200 * 1024 * 1024;
    GeneratedHost host(kLength, &pattern, "application/octet-stream");
    const std::unique_ptr<MediaByteSource> source = open(host.url());

    const QByteArray start = readOnAThread(*source, 0, 1024 * 1024);
    ASSERT_FALSE(start.isEmpty());
    EXPECT_TRUE(matches(start, 0));
    EXPECT_EQ(source->size(), kLength);
    // Whatever the host could push, the client took in no more than it holds.
    spinUntil([] { return false; }, 500ms);
    EXPECT_LE(source->bytesReceived(), 4 * 1024 * 1024);
    EXPECT_LT(host.bytesWritten(), 40 * 1024 * 1024) << "the connection waits for the reader";

    const QByteArray far = readOnAThread(*source, 120 * 1024 * 1024, 256 * 1024);
    ASSERT_FALSE(far.isEmpty());
    EXPECT_TRUE(matches(far, 120 * 1024 * 1024));
    EXPECT_EQ(host.requests(), 1);
    source->close();
}

// Going back to the start after a far read asks the host again, and that answer reaches the
// reader although it read much further on before.
TEST_F(RangedAudioSourceTest, AHostThatIgnoresTheRangeIsAskedAgainToGoBack)
{
    constexpr qint64 kLength = 200 * 1024 * 1024;
    GeneratedHost host(kLength, &pattern, "application/octet-stream");
    const std::unique_ptr<MediaByteSource> source = open(host.url());
    ASSERT_FALSE(readOnAThread(*source, 0, 1024 * 1024).isEmpty());
    ASSERT_FALSE(readOnAThread(*source, 120 * 1024 * 1024, 256 * 1024).isEmpty());

    const QByteArray again = readOnAThread(*source, 4096, 4096);
    EXPECT_TRUE(matches(again, 4096));
    EXPECT_EQ(host.requests(), 2);
    source->close();
}

// A ranged answer longer than the range asked for is cut where the range ends: the extra bytes
// are neither kept nor served.
TEST_F(RangedAudioSourceTest, ARangedAnswerEndsWhereTheRangeEnds)
{
    QByteArray body(4 * 1024 * 1024, Qt::Uninitialized);
    pattern(0, body.data(), body.size());
    service.on("GET", "/audio", [body](const RecordedRequest &) {
        return FakeReply::text(206, body, "audio/mp4")
            .withHeader("Content-Range",
                        "bytes 0-" + QByteArray::number(body.size() - 1) + "/"
                            + QByteArray::number(body.size()));
    });
    const std::unique_ptr<MediaByteSource> source
        = open(service.baseUrl().resolved(QUrl("/audio")));
    const QByteArray first = readOnAThread(*source, 0, 1000);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(matches(first, 0));
    EXPECT_LE(source->bytesReceived(), RangedAudioSource::kSmallestWindow);
    EXPECT_EQ(service.requests().size(), 1);
    source->close();
}
