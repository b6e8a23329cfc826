#include "platform/pulse_audio.h"

#include "platform/host_time.h"
#include "platform/logging.h"

#include <QFile>
#include <QSettings>

#include <pulse/pulseaudio.h>

#include <chrono>
#include <map>

#include <unistd.h>

VESKO_LOGGING_CATEGORY(lcPulse, "Audio")

namespace vesko {

namespace {

constexpr char kApplicationId[] = "ai.tarnwick.app";

QString property(const pa_proplist *list, const char *key)
{
    const char *value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// A sandboxed process names its application in the ".flatpak-info" at the root of its mount
// namespace; PipeWire's pulse server hands the same id over as a property.
QString flatpakIdOf(const pa_proplist *list, qint64 pid)
{
    QString id = property(list, "pipewire.access.portal.app_id");
    if (!id.isEmpty() || pid <= 0)
        return id;
    const QString info = QStringLiteral("/proc/%1/root/.flatpak-info").arg(pid);
    if (!QFile::exists(info))
        return {};
    QSettings settings(info, QSettings::IniFormat);
    return settings.value(QStringLiteral("Application/name")).toString();
}

AudioClient clientFrom(AudioClient::Direction direction, quint32 index, bool corked, quint32 owner,
                       const pa_proplist *list)
{
    AudioClient client;
    client.direction = direction;
    client.index = index;
    client.owner = owner;
    client.running = !corked;
    client.applicationId = property(list, PA_PROP_APPLICATION_ID);
    client.binary = property(list, PA_PROP_APPLICATION_PROCESS_BINARY);
    client.name = property(list, PA_PROP_APPLICATION_NAME);
    client.processId = property(list, PA_PROP_APPLICATION_PROCESS_ID).toLongLong();
    client.flatpakId = flatpakIdOf(list, client.processId);
    return client;
}

// Waits on the loop (whose lock the caller holds) until `state()` reaches `ready`; false once it
// has left the good states instead.
template<typename State, typename ReadState, typename IsGood>
bool waitUntilReady(pa_threaded_mainloop *loop, ReadState state, State ready, IsGood isGood)
{
    for (;;) {
        const State now = state();
        if (now == ready)
            return true;
        if (!isGood(now))
            return false;
        pa_threaded_mainloop_wait(loop);
    }
}

AudioFormat formatOf(const pa_sample_spec &spec)
{
    AudioFormat format;
    format.sampleFormat = SampleFormat::Float32;
    format.sampleRate = int(spec.rate);
    format.channels = int(spec.channels);
    return format;
}

} // namespace

struct PulseAudio::Private
{
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    std::mutex connectMutex;
    std::chrono::steady_clock::time_point lastAttempt {};
    bool everAttempted = false;

    // Touched on the server thread under the loop's lock; `tableMutex` lets readers copy without
    // taking the loop's lock.
    mutable std::mutex tableMutex;
    std::map<std::pair<int, quint32>, AudioClient> clients;
    // The process behind each of the server's clients, for streams that name none themselves.
    struct ClientProcess
    {
        QString binary;
        qint64 processId = 0;
        QString flatpakId;
    };
    std::map<quint32, ClientProcess> processes;
    QString defaultSource;
    QString defaultSink;

    std::mutex listenerMutex;
    std::map<quint64, DefaultDeviceListener> listeners;
    quint64 nextListenerId = 1;

    bool contextReady() const
    {
        return context && pa_context_get_state(context) == PA_CONTEXT_READY;
    }

    void notify(DefaultDevice which)
    {
        std::vector<DefaultDeviceListener> copy;
        {
            std::lock_guard lock(listenerMutex);
            for (auto &[id, listener] : listeners)
                copy.push_back(listener);
        }
        for (auto &listener : copy)
            listener(which);
    }

    // Runs an operation to its end; the callbacks signal the loop. Caller holds the loop's lock.
    bool finish(pa_operation *operation)
    {
        if (!operation)
            return false;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop);
        const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
        pa_operation_unref(operation);
        return done;
    }

    // Asks the server for its defaults and reads one of them back.
    QString serverDefault(const QString Private::*name)
    {
        pa_threaded_mainloop_lock(loop);
        finish(pa_context_get_server_info(context, &Private::onServerInfo, this));
        pa_threaded_mainloop_unlock(loop);
        std::lock_guard lock(tableMutex);
        return this->*name;
    }

    // Looks one device up by name; `get` is a pa_context_get_*_info_by_name function.
    template<typename Get, typename Callback>
    std::optional<AudioDevice> deviceNamed(const QString &name, Get get, Callback callback);

    static void onContextState(pa_context *context, void *userdata)
    {
        auto *self = static_cast<Private *>(userdata);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            self->subscribe();
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
            {
                std::lock_guard lock(self->tableMutex);
                self->clients.clear();
                self->processes.clear();
                self->defaultSource.clear();
                self->defaultSink.clear();
            }
            if (self->context == context) {
                self->notify(DefaultDevice::Input);
                self->notify(DefaultDevice::Output);
            }
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    void subscribe()
    {
        pa_context_set_subscribe_callback(context, &Private::onEvent, this);
        const auto mask = pa_subscription_mask_t(
            PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT
            | PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_CLIENT);
        if (auto *op = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(op);
        if (auto *op = pa_context_get_server_info(context, &Private::onServerInfo, this))
            pa_operation_unref(op);
        if (auto *op = pa_context_get_client_info_list(context, &Private::onClient, this))
            pa_operation_unref(op);
        if (auto *op = pa_context_get_sink_input_info_list(context, &Private::onSinkInput, this))
            pa_operation_unref(op);
        if (auto *op
            = pa_context_get_source_output_info_list(context, &Private::onSourceOutput, this))
            pa_operation_unref(op);
    }

    static void onEvent(pa_context *context, pa_subscription_event_type_t type, quint32 index,
                        void *userdata)
    {
        auto *self = static_cast<Private *>(userdata);
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        pa_operation *op = nullptr;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            op = pa_context_get_server_info(context, &Private::onServerInfo, self);
        } else if (facility == PA_SUBSCRIPTION_EVENT_CLIENT) {
            if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
                std::lock_guard lock(self->tableMutex);
                self->processes.erase(index);
            } else {
                op = pa_context_get_client_info(context, index, &Private::onClient, self);
            }
        } else if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
            const int direction = facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT
                ? int(AudioClient::Direction::Output)
                : int(AudioClient::Direction::Input);
            std::lock_guard lock(self->tableMutex);
            self->clients.erase({ direction, index });
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
            op = pa_context_get_sink_input_info(context, index, &Private::onSinkInput, self);
        } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) {
            op = pa_context_get_source_output_info(context, index, &Private::onSourceOutput, self);
        }
        if (op)
            pa_operation_unref(op);
    }

    static void onServerInfo(pa_context *, const pa_server_info *info, void *userdata)
    {
        auto *self = static_cast<Private *>(userdata);
        if (info) {
            const QString source = QString::fromUtf8(info->default_source_name);
            const QString sink = QString::fromUtf8(info->default_sink_name);
            bool sourceChanged = false;
            bool sinkChanged = false;
            {
                std::lock_guard lock(self->tableMutex);
                sourceChanged = !self->defaultSource.isNull() && self->defaultSource != source;
                sinkChanged = !self->defaultSink.isNull() && self->defaultSink != sink;
                self->defaultSource = source;
                self->defaultSink = sink;
            }
            if (sourceChanged)
                self->notify(DefaultDevice::Input);
            if (sinkChanged)
                self->notify(DefaultDevice::Output);
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void onSinkInput(pa_context *, const pa_sink_input_info *info, int eol, void *userdata)
    {
        auto *self = static_cast<Private *>(userdata);
        if (eol == 0 && info) {
            std::lock_guard lock(self->tableMutex);
            self->clients[{ int(AudioClient::Direction::Output), info->index }]
                = clientFrom(AudioClient::Direction::Output, info->index, info->corked,
                             info->client, info->proplist);
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void onSourceOutput(pa_context *, const pa_source_output_info *info, int eol,
                               void *userdata)
    {
        auto *self = static_cast<Private *>(userdata);
        if (eol == 0 && info) {
            std::lock_guard lock(self->tableMutex);
            self->clients[{ int(AudioClient::Direction::Input), info->index }]
                = clientFrom(AudioClient::Direction::Input, info->index, info->corked, info->client,
                             info->proplist);
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void onClient(pa_context *, const pa_client_info *info, int eol, void *userdata)
    {
        auto *self = static_cast<Private *>(userdata);
        if (eol == 0 && info) {
            ClientProcess process;
            process.binary = property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
            process.processId
                = property(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong();
            // Read outside the table's lock: it may look at the process's files.
            process.flatpakId = flatpakIdOf(info->proplist, process.processId);
            std::lock_guard lock(self->tableMutex);
            self->processes[info->index] = std::move(process);
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // Caller holds connectMutex, not the loop's lock.
    bool connect()
    {
        if (!loop) {
            loop = pa_threaded_mainloop_new();
            if (!loop || pa_threaded_mainloop_start(loop) < 0)
                return false;
        }
        pa_threaded_mainloop_lock(loop);
        if (contextReady()) {
            pa_threaded_mainloop_unlock(loop);
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (everAttempted && now - lastAttempt < std::chrono::seconds(2)) {
            pa_threaded_mainloop_unlock(loop);
            return false;
        }
        everAttempted = true;
        lastAttempt = now;
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        pa_proplist *props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Vesko");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, kApplicationId);
        pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, kApplicationId);
        context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Vesko", props);
        pa_proplist_free(props);
        bool ready = false;
        if (context) {
            pa_context_set_state_callback(context, &Private::onContextState, this);
            if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
                ready = waitUntilReady(
                    loop, [this] { return pa_context_get_state(context); }, PA_CONTEXT_READY,
                    &PA_CONTEXT_IS_GOOD);
        }
        if (!ready)
            qCDebug(lcPulse) << "No audio server answers";
        pa_threaded_mainloop_unlock(loop);
        return ready;
    }
};

PulseAudio &PulseAudio::shared()
{
    static PulseAudio *instance = new PulseAudio; // lives until the process ends
    return *instance;
}

PulseAudio::PulseAudio()
    : d(std::make_unique<Private>())
{
}

PulseAudio::~PulseAudio() = default;

bool PulseAudio::isAvailable()
{
    std::lock_guard lock(d->connectMutex);
    return d->connect();
}

QString PulseAudio::defaultSourceName()
{
    if (!isAvailable())
        return {};
    return d->serverDefault(&Private::defaultSource);
}

QString PulseAudio::defaultSinkName()
{
    if (!isAvailable())
        return {};
    return d->serverDefault(&Private::defaultSink);
}

namespace {

struct DeviceQuery
{
    pa_threaded_mainloop *loop;
    std::optional<AudioDevice> device;
};

void onSourceInfo(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    auto *query = static_cast<DeviceQuery *>(userdata);
    if (eol == 0 && info) {
        AudioDevice device;
        device.name = QString::fromUtf8(info->name);
        device.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
        device.format = formatOf(info->sample_spec);
        query->device = device;
    }
    pa_threaded_mainloop_signal(query->loop, 0);
}

void onSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    auto *query = static_cast<DeviceQuery *>(userdata);
    if (eol == 0 && info) {
        AudioDevice device;
        device.name = QString::fromUtf8(info->name);
        device.monitorSourceName = QString::fromUtf8(info->monitor_source_name);
        device.format = formatOf(info->sample_spec);
        query->device = device;
    }
    pa_threaded_mainloop_signal(query->loop, 0);
}

} // namespace

template<typename Get, typename Callback>
std::optional<AudioDevice> PulseAudio::Private::deviceNamed(const QString &name, Get get,
                                                            Callback callback)
{
    DeviceQuery query { loop, std::nullopt };
    const QByteArray utf8 = name.toUtf8();
    pa_threaded_mainloop_lock(loop);
    finish(get(context, utf8.constData(), callback, &query));
    pa_threaded_mainloop_unlock(loop);
    return query.device;
}

std::optional<AudioDevice> PulseAudio::source(const QString &name)
{
    if (name.isEmpty() || !isAvailable())
        return std::nullopt;
    return d->deviceNamed(name, &pa_context_get_source_info_by_name, &onSourceInfo);
}

std::optional<AudioDevice> PulseAudio::sink(const QString &name)
{
    if (name.isEmpty() || !isAvailable())
        return std::nullopt;
    return d->deviceNamed(name, &pa_context_get_sink_info_by_name, &onSinkInfo);
}

quint64 PulseAudio::addDefaultDeviceListener(DefaultDeviceListener listener)
{
    std::lock_guard lock(d->listenerMutex);
    const quint64 id = d->nextListenerId++;
    d->listeners.emplace(id, std::move(listener));
    return id;
}

void PulseAudio::removeDefaultDeviceListener(quint64 id)
{
    // Taking the loop's lock waits out a listener that runs right now, so the caller may free
    // what the listener uses once this returns.
    const bool haveLoop = d->loop && !pa_threaded_mainloop_in_thread(d->loop);
    if (haveLoop)
        pa_threaded_mainloop_lock(d->loop);
    {
        std::lock_guard lock(d->listenerMutex);
        d->listeners.erase(id);
    }
    if (haveLoop)
        pa_threaded_mainloop_unlock(d->loop);
}

std::vector<AudioClient> PulseAudio::audioClients() const
{
    std::lock_guard lock(d->tableMutex);
    std::vector<AudioClient> result;
    result.reserve(d->clients.size());
    for (const auto &[key, client] : d->clients) {
        AudioClient copy = client;
        if (copy.binary.isEmpty() && copy.processId == 0) {
            if (const auto it = d->processes.find(copy.owner); it != d->processes.end()) {
                copy.binary = it->second.binary;
                copy.processId = it->second.processId;
                if (copy.flatpakId.isEmpty())
                    copy.flatpakId = it->second.flatpakId;
            }
        }
        result.push_back(std::move(copy));
    }
    return result;
}

std::unique_ptr<PulseRecordStream> PulseAudio::record(const QString &sourceName,
                                                      const QString &streamName,
                                                      const AudioFormat &format, int fragmentFrames,
                                                      BufferHandler handler, FailureHandler failed)
{
    if (!isAvailable())
        throw AudioDeviceError("No audio server answers");
    if (!format.isValid() || format.channels > int(PA_CHANNELS_MAX))
        throw AudioDeviceError("Unsupported audio format");

    std::unique_ptr<PulseRecordStream> stream(new PulseRecordStream);
    stream->m_owner = d.get();
    stream->m_format = format;
    stream->m_format.sampleFormat = SampleFormat::Float32;
    stream->m_handler = std::move(handler);
    stream->m_failed = std::move(failed);

    pa_sample_spec spec {};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = quint32(format.sampleRate);
    spec.channels = quint8(format.channels);
    pa_channel_map map;
    pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);

    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, streamName.toUtf8().constData());
    // No media role: some session managers route "phone" streams to the microphone, and the
    // monitor would then record silence.
    pa_buffer_attr attr;
    attr.maxlength = quint32(-1);
    attr.tlength = quint32(-1);
    attr.prebuf = quint32(-1);
    attr.minreq = quint32(-1);
    attr.fragsize = quint32(fragmentFrames) * quint32(pa_frame_size(&spec));

    const QByteArray device = sourceName.toUtf8();
    pa_threaded_mainloop_lock(d->loop);
    pa_stream *raw = pa_stream_new_with_proplist(d->context, streamName.toUtf8().constData(), &spec,
                                                 &map, props);
    pa_proplist_free(props);
    if (!raw) {
        const QString error = QString::fromUtf8(pa_strerror(pa_context_errno(d->context)));
        pa_threaded_mainloop_unlock(d->loop);
        throw AudioDeviceError(error.toStdString());
    }
    stream->m_stream = raw;
    pa_stream_set_state_callback(raw, &PulseRecordStream::onState, stream.get());
    pa_stream_set_read_callback(raw, &PulseRecordStream::onRead, stream.get());
    // We follow device changes ourselves, so the server must not move the stream behind our back.
    const auto flags
        = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE
                            | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    bool ready = false;
    if (pa_stream_connect_record(raw, device.isEmpty() ? nullptr : device.constData(), &attr, flags)
        >= 0)
        ready = waitUntilReady(
            d->loop, [raw] { return pa_stream_get_state(raw); }, PA_STREAM_READY,
            &PA_STREAM_IS_GOOD);
    QString error;
    if (ready)
        stream->m_ready = true;
    else
        error = QString::fromUtf8(pa_strerror(pa_context_errno(d->context)));
    pa_threaded_mainloop_unlock(d->loop);
    if (!ready)
        throw AudioDeviceError(error.toStdString()); // the destructor disconnects
    return stream;
}

PulseRecordStream::~PulseRecordStream()
{
    if (!m_stream)
        return;
    pa_threaded_mainloop *loop = m_owner->loop;
    pa_threaded_mainloop_lock(loop);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    pa_threaded_mainloop_unlock(loop);
}

void PulseRecordStream::onState(pa_stream *stream, void *userdata)
{
    auto *self = static_cast<PulseRecordStream *>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (self->m_ready && !PA_STREAM_IS_GOOD(state) && !self->m_failureReported) {
        self->m_failureReported = true;
        if (self->m_failed)
            self->m_failed();
    }
    pa_threaded_mainloop_signal(self->m_owner->loop, 0);
}

void PulseRecordStream::onRead(pa_stream *stream, size_t, void *userdata)
{
    auto *self = static_cast<PulseRecordStream *>(userdata);
    const int frameBytes = self->m_format.bytesPerFrame();
    const double rate = self->m_format.sampleRate;
    for (;;) {
        // Everything readable now arrived by now: its newest frame is about "now" old, so the
        // first frame of the next chunk is as old as all that is still unread.
        const size_t unread = pa_stream_readable_size(stream);
        if (unread == 0 || unread == size_t(-1))
            return;
        const void *data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        const qint64 frames = qint64(bytes) / frameBytes;
        const quint64 now = hostTimeNow();
        // The server's own figure, when it has one, also counts the device's latency.
        pa_usec_t latency = 0;
        int negative = 0;
        quint64 age = quint64(double(unread / frameBytes) / rate * 1e9);
        if (pa_stream_get_latency(stream, &latency, &negative) == 0 && !negative)
            age = std::max<quint64>(age, latency * 1000);
        const quint64 estimate = now > age ? now - age : 0;
        // Consecutive chunks follow each other exactly, while the estimate jitters with the
        // server's scheduling. Steer slowly toward it; jump ahead only after a real gap (a
        // suspended device, an overrun). Time never runs backwards: a source that delivers
        // ahead of real time is pulled back a little at each chunk.
        quint64 hostTime = estimate;
        if (self->m_nextHostTime != 0) {
            const double drift = double(qint64(estimate - self->m_nextHostTime));
            const double chunk = double(frames) / rate * 1e9;
            if (drift < 0.5e9)
                hostTime = self->m_nextHostTime + qint64(std::max(drift / 64, -chunk / 4));
            hostTime = std::max(hostTime, self->m_lastHostTime + 1);
        }
        self->m_lastHostTime = hostTime;
        self->m_nextHostTime = hostTime + quint64(double(frames) / rate * 1e9);
        if (data && frames > 0 && self->m_handler) {
            AudioBuffer buffer { self->m_format, data, frames };
            self->m_handler(buffer, hostTime);
        }
        pa_stream_drop(stream);
    }
}

} // namespace vesko
