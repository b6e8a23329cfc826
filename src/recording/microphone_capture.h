#pragma once

#include "recording/audio_capture.h"

#include <stdexcept>

namespace vesko {

// The default input device as a stream of buffers in the device's own rate and channel count
// (float samples). Knows nothing of recordings: the recorder and dictation each make their own.
// A monitor of an output device does not count as an input: recording it would put the other
// side of the call into the microphone track a second time.
class MicrophoneCapture final : public AudioCapture
{
public:
    enum class CaptureError { NoInputDevice };
    class Error : public std::runtime_error
    {
    public:
        explicit Error(CaptureError code);
        CaptureError code() const { return m_code; }

    private:
        CaptureError m_code;
    };

    static constexpr int kBufferFrames = 4096;

    MicrophoneCapture();
    // Stops first, so no handler outlives the capture.
    ~MicrophoneCapture() override;

protected:
    std::unique_ptr<PulseRecordStream> openStream(const Handler &handler,
                                                  PulseAudio::FailureHandler failed) override;
};

} // namespace vesko
