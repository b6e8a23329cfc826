#pragma once

#include <QCoro/QCoroTask>

namespace vesko {

// Whether the microphone may be used. Never fails; runs on the main thread. A desktop session
// grants every process of the user the audio server's sources, so there is no question to put
// to the user: the answer is yes, and a missing or silent device shows up when capture starts.
QCoro::Task<bool> requestMicrophoneAccess();

} // namespace vesko
