/*
 * Opens the default PulseAudio source as a float stream, looking the device up again on each open
 * rather than keeping it. Whatever rules out recording here ends in the one NoInputDevice error,
 * thrown before a stream is requested.
 */
#include "recording/microphone_capture.h"

namespace vesko {

MicrophoneCapture::Error::Error(CaptureError code)
    : std::runtime_error("No input device")
    , m_code(code)
{
}

MicrophoneCapture::MicrophoneCapture()
    : AudioCapture(QStringLiteral("ai.tarnwick.app.recording.mic-control"),
                   PulseAudio::DefaultDevice::Input)
{
}

MicrophoneCapture::~MicrophoneCapture()
{
    stop();
}

std::unique_ptr<PulseRecordStream> MicrophoneCapture::openStream(const Handler &handler,
                                                                 PulseAudio::FailureHandler failed)
{
    // An empty handler is refused like a missing device, before the sound server is asked for
    // anything.
    if (!handler)
        throw Error(CaptureError::NoInputDevice);
    PulseAudio &pulse = PulseAudio::shared();
    const auto device = pulse.source(pulse.defaultSourceName());
    if (!device || device->isMonitor || !device->format.isValid())
        throw Error(CaptureError::NoInputDevice);
    AudioFormat format = device->format;
    format.sampleFormat = SampleFormat::Float32;
    return pulse.record(device->name, QStringLiteral("Microphone"), format, kBufferFrames, handler,
                        std::move(failed));
}

} // namespace vesko
