#pragma once

#include "recording/audio_capture.h"

#include <stdexcept>

namespace vesko {

// What the computer plays: the monitor of the default output device, in stereo, which carries
// the output of every process (ours included). Rebuilt on the new device when the default
// output changes.
class SystemAudioCapture final : public AudioCapture
{
public:
    class Error : public std::runtime_error
    {
    public:
        enum class Kind { Status, UnsupportedFormat };
        Error(Kind kind, const std::string &what);
        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    static constexpr int kBufferFrames = 4096;

    SystemAudioCapture();
    ~SystemAudioCapture() override;

protected:
    std::unique_ptr<PulseRecordStream> openStream(const Handler &handler,
                                                  PulseAudio::FailureHandler failed) override;
};

} // namespace vesko
