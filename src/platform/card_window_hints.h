#pragma once

class QWindow;

namespace vesko {

// What the floating card asks of the X11 window manager beyond Qt's window flags: to be on every
// workspace and out of the task bar and the pager. Without an X11 connection (Wayland, offscreen)
// these do nothing. Qt merges the window's existing state atoms when it maps a window, so the
// hints are set on the unmapped window before every show, and asked for again once it is mapped.
void applyCardWindowHints(QWindow *window);

// Whether a compositing manager runs on the window's screen: without one the parts of a window
// that are transparent show black, so the card is cut to its own shape instead.
bool hasCompositingManager();

} // namespace vesko
