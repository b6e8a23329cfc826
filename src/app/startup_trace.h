#pragma once

class QQuickWindow;

namespace vesko {

class AuthenticationStore;

// With the "ai.tarnwick.app.Startup" debug category on, logs the monotonic clock (nanoseconds)
// at the first frame the window puts on screen in each sign-in phase, so that a benchmark can
// time start-up from outside the process. Off (the default), it does nothing.
void traceStartupFrames(QQuickWindow *window, AuthenticationStore *authentication);

} // namespace vesko
