#include "recording/system_audio_capture.h"

namespace vesko {

SystemAudioCapture::Error::Error(Kind kind, const std::string &what)
    : std::runtime_error(what)
    , m_kind(kind)
{
}

SystemAudioCapture::SystemAudioCapture()
    : AudioCapture(QStringLiteral("ai.tarnwick.app.recording.system-control"),
                   PulseAudio::DefaultDevice::Output)
{
}

SystemAudioCapture::~SystemAudioCapture()
{
    stop();
}

std::unique_ptr<PulseRecordStream> SystemAudioCapture::openStream(const Handler &handler,
                                                                  PulseAudio::FailureHandler failed)
{
    if (!handler)
        throw Error(Error::Kind::UnsupportedFormat, "No handler");
    PulseAudio &pulse = PulseAudio::shared();
    if (!pulse.isAvailable())
        throw Error(Error::Kind::Status, "No audio server answers");
    const auto sink = pulse.sink(pulse.defaultSinkName());
    if (!sink || sink->monitorSourceName.isEmpty())
        throw Error(Error::Kind::Status, "No output device");
    if (!sink->format.isValid())
        throw Error(Error::Kind::UnsupportedFormat, "Unsupported output format");
    // A stereo mixdown of the output at the device's own rate.
    const AudioFormat format { SampleFormat::Float32, sink->format.sampleRate, 2 };
    try {
        return pulse.record(sink->monitorSourceName, QStringLiteral("System Audio"), format,
                            kBufferFrames, handler, std::move(failed));
    } catch (const AudioDeviceError &error) {
        throw Error(Error::Kind::Status, error.what());
    }
}

} // namespace vesko
