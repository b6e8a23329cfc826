#include "platform/card_window_hints.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace vesko {

namespace {

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t *connection)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A client message to the root window, as the Extended Window Manager Hints ask of a client
// that changes the state of a mapped window.
void sendToRoot(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                const uint32_t (&data)[5])
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(connection, 0, rootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

void applyCardWindowHints(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t netWmState = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t states[] = { atom(connection, "_NET_WM_STATE_STICKY"),
                                  atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                  atom(connection, "_NET_WM_STATE_SKIP_PAGER") };
    const xcb_atom_t netWmDesktop = atom(connection, "_NET_WM_DESKTOP");
    constexpr uint32_t kAllDesktops = 0xFFFFFFFF;

    if (!window->isVisible()) {
        // Qt keeps what it finds here when it maps the window and adds its own (above). Without
        // a window manager nobody clears the property on a hide, so ours are added only once.
        QList<xcb_atom_t> atoms;
        const xcb_get_property_cookie_t cookie
            = xcb_get_property(connection, 0, id, netWmState, XCB_ATOM_ATOM, 0, 1024);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection, cookie, nullptr), &std::free);
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *existing
                = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
            const int count = xcb_get_property_value_length(reply.get()) / 4;
            for (int i = 0; i < count; ++i)
                atoms.append(existing[i]);
        }
        for (const xcb_atom_t state : states) {
            if (!atoms.contains(state))
                atoms.append(state);
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.constData());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmDesktop, XCB_ATOM_CARDINAL,
                            32, 1, &kAllDesktops);
    } else {
        constexpr uint32_t kAdd = 1;
        constexpr uint32_t kFromApplication = 1;
        sendToRoot(connection, id, netWmState, { kAdd, states[0], states[1], kFromApplication, 0 });
        sendToRoot(connection, id, netWmState, { kAdd, states[2], 0, kFromApplication, 0 });
        sendToRoot(connection, id, netWmDesktop, { kAllDesktops, kFromApplication, 0, 0, 0 });
    }
    xcb_flush(connection);
}

bool hasCompositingManager()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection) {
        // Wayland compositors always composite; offscreen has nothing behind the window.
        return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }
    const int screen = 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_atom_t selection = atom(connection, name.constData());
    const xcb_get_selection_owner_cookie_t cookie = xcb_get_selection_owner(connection, selection);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(connection, cookie, nullptr), &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace vesko
