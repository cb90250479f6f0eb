#include "internal/x11/RootWindow.h"

#include "internal/x11/XConnections.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace forms {

std::optional<QSize> RootWindow::size()
{
    const XConnections* connections = XConnections::current();
    xcb_connection_t* connection = connections ? connections->toolkit() : nullptr;
    if (!connection)
        return std::nullopt;
    // The toolkit opens its windows on the screen that DISPLAY names.
    const xcb_window_t root = connections->defaultRoot(connection);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    // The setup gives the size the screen had when the connection opened;
    // RandR may have changed it since, so the server is asked.
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr), &std::free);
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return std::nullopt;
    return QSize(geometry->width, geometry->height);
}

} // namespace forms
