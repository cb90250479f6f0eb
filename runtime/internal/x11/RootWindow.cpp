#include "internal/x11/RootWindow.h"

#include "internal/WindowSystem.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace forms {

std::optional<QSize> RootWindow::size()
{
    xcb_connection_t* connection = WindowSystem::x11Connection();
    if (!connection)
        return std::nullopt;
    // The toolkit opens its windows on the screen that DISPLAY names.
    int screenNumber = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0)
        screenNumber = 0;
    std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return std::nullopt;
    // The setup gives the size the screen had when the connection opened;
    // RandR may have changed it since, so the server is asked.
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, it.data->root), nullptr), &std::free);
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return std::nullopt;
    return QSize(geometry->width, geometry->height);
}

} // namespace forms
