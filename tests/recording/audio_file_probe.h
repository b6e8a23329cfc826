#pragma once

#include <QString>

#include <vector>

namespace vesko::testing {

struct AudioFileInfo
{
    bool ok = false;
    QString formatName; // libavformat's demuxer names
    QString codecName;
    int profile = -1;
    int sampleRate = 0;
    int channels = 0;
    double durationSeconds = 0; // from the decoded samples
    std::vector<float> samples; // mono, decoded
};

// Opens and decodes a compressed audio file with libavformat and libavcodec.
AudioFileInfo probeAudioFile(const QString &path);

double rms(const float *samples, size_t count);

} // namespace vesko::testing
