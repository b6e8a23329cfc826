#pragma once

#include <QByteArray>

namespace vesko {

// The pipe's automatic gain: it tracks the noise floor and the speech level, steers a gain
// between 1x and 12x toward a target speech level, ramps the gain across each chunk and
// soft-clips peaks above 0.7 of full scale. All arithmetic is single precision.
struct DictationGain
{
    float target = 0.1f;
    float maxGain = 12.0f;
    float sampleRate = 16000.0f;
    float gain = 3.0f;
    float noise = 0.002f;
    float speech = 0.0f;
    float speechSeconds = 0.0f;

    // Rewrites `samples` (16-bit little-endian; a trailing odd byte is dropped) and returns the
    // RMS of the output, full scale = 1.
    float process(QByteArray &samples);
};

} // namespace vesko
