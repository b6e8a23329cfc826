#pragma once

#include <QCoro/QCoroTask>

#include <QString>

namespace vesko {

// Whether the microphone may be used. Never fails; runs on the main thread. A desktop session
// grants every process of the user the audio server's sources, so there is no question to put
// to the user: the answer is yes, and a missing or silent device shows up when capture starts.
QCoro::Task<bool> requestMicrophoneAccess();

// What the user reads when the microphone cannot be used because it is blocked: the meeting
// recorder and the dictation recorder say the same, so it is said once, here. On a Linux desktop
// that is a muted or blocked input in the system's sound settings.
QString microphoneBlockedMessage();

} // namespace vesko
