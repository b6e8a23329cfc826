#pragma once

#include "platform/streaming_audio.h"

#include <QByteArray>
#include <QHash>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace vesko {

class Clock;

// The bytes of a note's audio for the media engine, fetched in ranged GETs through the client's
// own transfer. So the audio follows the client's rules: the header fields it is given (the
// bearer header only when the address is the service's own origin) go with every request, and a
// redirect to another origin loses "Authorization"; a 401 fails as `unauthorized`, another
// failed answer as the service's error, and a lost connection as the transfer's own error.
//
// The engine's reader thread calls read(); each fetch runs on the main thread, where the
// client's network manager lives, while the reader waits. A fetch after a jump asks for a small
// window (the first audio comes sooner); each fetch that carries on where the last one ended asks
// for twice as much, up to a largest window. A few recent windows are kept, so the header, the
// index at the end of the file and the first audio cost a request or two each.
//
// The address can name any host, so no answer is taken on trust: a ranged answer ends where the
// range asked ends, and an answer that ignores the range (the whole file, of any length) is read
// as one stream at the reader's pace, holding a bounded stretch of it.
class RangedAudioSource final : public MediaByteSource
{
public:
    static constexpr qint64 kSmallestWindow = 64 * 1024;
    static constexpr qint64 kLargestWindow = 1024 * 1024;

    // Create on the main thread.
    RangedAudioSource(std::shared_ptr<QNetworkAccessManager> session, QUrl url,
                      QHash<QByteArray, QByteArray> headers, Clock *clock = nullptr);
    ~RangedAudioSource() override;

    Chunk read(qint64 offset, qint64 maxLength) override;
    std::optional<qint64> size() const override;
    void close() override;
    qint64 bytesReceived() const override;

    struct State;
    class Fetcher;

private:
    template<typename F> void post(F call) const;

    std::shared_ptr<State> m_state;
    Fetcher *m_fetcher; // on the main thread; goes with this source
};

} // namespace vesko
