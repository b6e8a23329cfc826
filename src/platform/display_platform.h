#pragma once

#include <QByteArray>

class QProcessEnvironment;

namespace vesko {

// The Qt platform plugin the application asks for, or empty to leave the choice to Qt.
//
// The meeting card is placed at the screen's corner, kept above other windows and on every
// workspace through X11 window hints; a Wayland client may do none of that. So on a Wayland
// session that also offers an X display (XWayland) the application runs as an X11 client. A
// platform the user chose (QT_QPA_PLATFORM) is kept, and a Wayland session without XWayland
// stays on Wayland, where the card shows but the compositor places it.
QByteArray preferredDisplayPlatform(const QProcessEnvironment &environment);

// Sets QT_QPA_PLATFORM from preferredDisplayPlatform() for this process; call it before the
// application object exists.
void choosePreferredDisplayPlatform();

} // namespace vesko
