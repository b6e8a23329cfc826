#include "platform/microphone_access.h"

namespace vesko {

QCoro::Task<bool> requestMicrophoneAccess()
{
    co_return true;
}

QString microphoneBlockedMessage()
{
    return QStringLiteral("Microphone access is blocked. Unmute or allow the microphone in your "
                          "system’s sound settings, then try again.");
}

} // namespace vesko
