#pragma once

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace vesko {

class AudioFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes mono float samples as AAC-LC into an MPEG-4 audio file (".m4a") with libavcodec's
// native encoder and libavformat's muxer. Samples are fed in any amounts; the writer cuts them
// into encoder frames itself, so it holds at most one frame of samples between calls.
class AacFileWriter
{
public:
    AacFileWriter() = default;
    ~AacFileWriter();
    AacFileWriter(const AacFileWriter &) = delete;
    AacFileWriter &operator=(const AacFileWriter &) = delete;

    // Creates the file. Throws AudioFileError.
    void open(const QString &path, int sampleRate, int bitRate = 64000);
    // Throws AudioFileError.
    void write(const float *samples, qint64 count);
    // Encodes what is left, writes the trailer and closes the file. Throws AudioFileError.
    void finish();
    // Closes without finishing (after a failure); the file is left as it is.
    void abandon();

private:
    void encodeFrame(AVFrame *frame);

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    std::vector<float> m_pending;
    qint64 m_nextPts = 0;
    bool m_headerWritten = false;
};

} // namespace vesko
