#include "settings/settings_escape.h"

#include <QGuiApplication>
#include <QWindow>

namespace vesko {

SettingsEscape settingsEscapeRule(const SettingsEscapeContext &context)
{
    if (!context.isEscape || context.applicationModal || context.otherWindow
        || context.selectMenuOpen || context.searchOpen || context.deleteAccountOpen)
        return SettingsEscape::ignore;
    if (context.connectorsWithQuery)
        return SettingsEscape::clearQuery;
    return SettingsEscape::close;
}

bool keyBelongsTo(const QWindow *window)
{
    if (!window || QGuiApplication::modalWindow())
        return false;
    // A key press goes to the window with the keyboard focus; a dialog or sheet of its own is
    // another window. (Without any focus window, presses are sent to a window directly.)
    const QWindow *focus = QGuiApplication::focusWindow();
    return !focus || focus == window;
}

} // namespace vesko
