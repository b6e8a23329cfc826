#include "platform/display_platform.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace vesko;

namespace {

QProcessEnvironment environment(std::initializer_list<std::pair<const char *, const char *>> values)
{
    QProcessEnvironment result;
    for (const auto &[name, value] : values)
        result.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return result;
}

} // namespace

TEST(DisplayPlatformTest, AWaylandSessionWithXWaylandRunsAsAnX11Client)
{
    struct Case
    {
        const char *what;
        QProcessEnvironment environment;
        QByteArray platform;
    };
    const Case cases[] = {
        { "an X11 session",
          environment({ { "DISPLAY", ":0" }, { "XDG_SESSION_TYPE", "x11" } }),
          {} },
        { "Wayland with XWayland",
          environment({ { "WAYLAND_DISPLAY", "wayland-0" }, { "DISPLAY", ":0" } }), "xcb" },
        { "a Wayland session type with XWayland",
          environment({ { "XDG_SESSION_TYPE", "wayland" }, { "DISPLAY", ":1" } }), "xcb" },
        { "Wayland without XWayland", environment({ { "WAYLAND_DISPLAY", "wayland-0" } }), {} },
        { "Wayland with an empty DISPLAY",
          environment({ { "WAYLAND_DISPLAY", "wayland-0" }, { "DISPLAY", "" } }),
          {} },
        { "the user's own choice",
          environment({ { "WAYLAND_DISPLAY", "wayland-0" },
                        { "DISPLAY", ":0" },
                        { "QT_QPA_PLATFORM", "wayland" } }),
          {} },
        { "no display at all", environment({}), {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(preferredDisplayPlatform(c.environment), c.platform) << c.what;
}
