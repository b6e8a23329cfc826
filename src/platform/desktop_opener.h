#pragma once

#include "platform/cancellation.h"

#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

namespace vesko {

class Clock;

// Opens a link or a file with the desktop's default application through xdg-open, and says
// whether that worked. Qt's own desktop services only tell that a helper was started.
namespace DesktopOpener {

// How long xdg-open may run before it counts as having handed the address over: without a
// desktop environment it runs the application in its own place until that quits.
inline constexpr std::chrono::milliseconds kPatience { 10000 };

// Runs "xdg-open" from PATH with the address as its one argument (no shell). True when it exits
// with status 0 or is still running after `patience`; false when it cannot be started, exits
// with any other status, or `token` is cancelled first. Waits on `clock`.
QCoro::Task<bool> open(QUrl url, Clock &clock, std::chrono::milliseconds patience = kPatience,
                       CancellationToken token = {});

} // namespace DesktopOpener
} // namespace vesko
