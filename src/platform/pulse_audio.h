#pragma once

#include "platform/audio_format.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

struct pa_stream;

namespace vesko {

class AudioDeviceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A stream of another process (or of ours) as the audio server lists it: a source output records
// from a device, a sink input plays into one.
struct AudioClient
{
    enum class Direction { Input, Output };
    Direction direction = Direction::Input;
    quint32 index = 0;
    bool running = false; // not corked
    QString applicationId; // "application.id"
    QString flatpakId; // from the portal's property or the process's ".flatpak-info"
    QString binary; // "application.process.binary"
    QString name; // "application.name", the display name
    qint64 processId = 0; // "application.process.id"; 0 when unknown
    // The server's client the stream belongs to (PA_INVALID_INDEX for none). PipeWire's pulse
    // server names the process of a program that speaks PipeWire's own protocol (or ALSA or JACK
    // through PipeWire) on that client only; the table fills `binary`, `processId` and
    // `flatpakId` from it when the stream names no process.
    quint32 owner = 0xFFFFFFFFu;
};

struct AudioDevice
{
    QString name;
    QString monitorSourceName; // sinks only
    bool isMonitor = false; // sources only: the monitor of a sink, not a microphone
    AudioFormat format;
};

class PulseRecordStream;

// The one connection of the process to the audio server (PulseAudio, or PipeWire's pulse server),
// on a threaded main loop. It keeps the table of audio clients current from the server's events
// and tells listeners when the default input or output device changes. The server is found the
// usual way (PULSE_SERVER, else the socket under XDG_RUNTIME_DIR); nothing is spawned.
//
// Listeners and stream handlers run on the server thread with its lock held: they must return
// quickly and must not call back into this class.
class PulseAudio
{
public:
    static PulseAudio &shared();

    // True when a server answers. Connects on first use and again after a lost connection (at
    // most one attempt every two seconds, so a missing server costs little).
    bool isAvailable();

    // Empty when there is no default device or no server.
    QString defaultSourceName();
    QString defaultSinkName();
    std::optional<AudioDevice> source(const QString &name);
    std::optional<AudioDevice> sink(const QString &name);

    enum class DefaultDevice { Input, Output };
    // Also called for both kinds when the connection to the server is lost.
    using DefaultDeviceListener = std::function<void(DefaultDevice)>;
    quint64 addDefaultDeviceListener(DefaultDeviceListener listener);
    void removeDefaultDeviceListener(quint64 id);

    // A copy of the clients table; no round trip to the server.
    std::vector<AudioClient> audioClients() const;

    using BufferHandler = std::function<void(const AudioBuffer &, quint64 hostTime)>;
    using FailureHandler = std::function<void()>;
    // Records float samples at `format` from the named source. The handler gets each buffer
    // with the host time of its first frame; `failed` is called once if the stream dies (its
    // device went away, the server quit). Throws AudioDeviceError when the stream cannot start.
    std::unique_ptr<PulseRecordStream> record(const QString &sourceName, const QString &streamName,
                                              const AudioFormat &format, int fragmentFrames,
                                              BufferHandler handler, FailureHandler failed);

    ~PulseAudio();

private:
    PulseAudio();
    struct Private;
    std::unique_ptr<Private> d;
    friend class PulseRecordStream;
};

// A running record stream. Destroying it disconnects the stream; once the destructor returns no
// handler runs any more.
class PulseRecordStream
{
public:
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream &) = delete;
    PulseRecordStream &operator=(const PulseRecordStream &) = delete;

    const AudioFormat &format() const { return m_format; }

private:
    friend class PulseAudio;
    PulseRecordStream() = default;
    static void onRead(pa_stream *stream, size_t bytes, void *self);
    static void onState(pa_stream *stream, void *self);

    PulseAudio::Private *m_owner = nullptr;
    pa_stream *m_stream = nullptr;
    AudioFormat m_format;
    PulseAudio::BufferHandler m_handler;
    PulseAudio::FailureHandler m_failed;
    quint64 m_nextHostTime = 0;
    quint64 m_lastHostTime = 0;
    bool m_ready = false;
    bool m_failureReported = false;
};

} // namespace vesko
