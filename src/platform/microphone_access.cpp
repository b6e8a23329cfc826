#include "platform/microphone_access.h"

namespace vesko {

QCoro::Task<bool> requestMicrophoneAccess()
{
    co_return true;
}

} // namespace vesko
